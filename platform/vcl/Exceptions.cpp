#include "platform/vcl/Exceptions.h"

namespace vcl {

EListError::EListError(int index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

} // namespace vcl
