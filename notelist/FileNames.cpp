// The file-name rules of the note list, on one set of separators.
#include "notelist/FileNames.h"

namespace ringscribe {

namespace {

constexpr const char* separators = "/\\:";

// Where the name after the last separator begins.
std::size_t nameStart(const std::string& path) {
    const std::size_t separator = path.find_last_of(separators);
    return separator == std::string::npos ? 0 : separator + 1;
}

// Where the extension of the name after the last separator begins; npos without one.
std::size_t extensionStart(const std::string& path) {
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos || dot < nameStart(path) ? std::string::npos : dot;
}

} // namespace

std::string fileNameOf(const std::string& path) {
    return path.substr(nameStart(path));
}

std::string baseNameOf(const std::string& path) {
    const std::size_t start = nameStart(path);
    const std::size_t dot = extensionStart(path);
    return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

std::string proposedFileName(const std::string& midiPath, const std::string& extension) {
    const std::size_t dot = extensionStart(midiPath);
    return (dot == std::string::npos ? midiPath : midiPath.substr(0, dot)) + "." + extension;
}

std::string proposedTextFileName(const std::string& midiPath) {
    return proposedFileName(midiPath, "txt");
}

} // namespace ringscribe
