// The system's errors: the base with its message, list errors and input/output errors.
#pragma once

#include <exception>
#include <string>

namespace vcl {

// Base of every error the system raises: it carries the text shown to the user.
class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}

    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

// An index outside a list: "List index out of bounds (<index>)".
class EListError : public Exception {
public:
    explicit EListError(int index);
};

// A file that cannot be opened, read or written; the message is the system's reason.
class EInOutError : public Exception {
public:
    using Exception::Exception;
};

// The reason an EInOutError gives for a failed file operation with the given errno value:
// "File not found", "File access denied", "Disk full" and a few more in the system's words,
// the C library's text for the rest.
std::string inOutErrorText(int errnum);

} // namespace vcl
