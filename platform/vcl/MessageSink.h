// The seam through which the system's messages reach the user.
#pragma once

#include <string>

namespace vcl {

// Where the system's own messages to the user go. The window shows them in modal message
// boxes, the command-line converter writes them to standard error, tests record them.
// Each call returns once the user has taken note of the message.
class MessageSink {
public:
    virtual ~MessageSink() = default;

    // The plain message box: no icon, captioned with the application's title, one OK button.
    virtual void showMessage(const std::string& text) = 0;
    // The information message box: information icon, caption "Information", one OK button.
    virtual void showInformation(const std::string& text) = 0;
};

} // namespace vcl
