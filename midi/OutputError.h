// The output device's error and the texts of the driver's result codes, shared by the device
// and its message buffers.
#pragma once

#include "platform/vcl/Exceptions.h"

#include <cstdint>
#include <string>

namespace ringscribe {

// Every failure of the output device: the driver's text for its result code, or one of the
// component's own messages.
class EmidioutputError : public vcl::Exception {
public:
    using Exception::Exception;
};

// The driver's text for a result code, or "Specified error number is out of range".
std::string outputResultText(std::uint16_t code);

} // namespace ringscribe
