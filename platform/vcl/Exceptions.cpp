// The system's errors and the texts of the system's input/output reasons.
#include "platform/vcl/Exceptions.h"

#include <cerrno>
#include <cstring>

namespace vcl {

EListError::EListError(int index)
    : Exception("List index out of bounds (" + std::to_string(index) + ")") {}

std::string inOutErrorText(int errnum) {
    switch (errnum) {
    case ENOENT:
        return "File not found";
    case ENOTDIR:
        return "Path not found";
    // A directory cannot be opened as a file: the system counts that as denied access.
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
        return "File access denied";
    case EMFILE:
    case ENFILE:
        return "Too many open files";
    case ENAMETOOLONG:
        return "Invalid filename";
    case ENOSPC:
    case EDQUOT:
        return "Disk full";
    default:
        return std::strerror(errnum);
    }
}

} // namespace vcl
