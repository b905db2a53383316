// A message sink that records every message instead of showing it.
#pragma once

#include "platform/vcl/MessageSink.h"

#include <string>
#include <vector>

namespace ringscribe::test {

// Keeps each message and each information text, in the order they came.
class RecordingSink : public vcl::MessageSink {
public:
    void showMessage(const std::string& text) override { messages.push_back(text); }
    void showInformation(const std::string& text) override { information.push_back(text); }

    std::vector<std::string> messages;
    std::vector<std::string> information;
};

} // namespace ringscribe::test
