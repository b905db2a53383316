// A list of same-sized images addressed by index, over Qt icons.
#include "platform/vcl/ImageList.h"

#include "platform/vcl/Exceptions.h"

namespace vcl {

const QIcon& TImageList::image(int index) const {
    if (index < 0 || index >= Count()) {
        throw EListError(index);
    }
    return images_[static_cast<std::size_t>(index)];
}

} // namespace vcl
