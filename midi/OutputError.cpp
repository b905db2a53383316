// The texts of the driver's result codes, as the output device raises them.
#include "midi/OutputError.h"

#include "platform/winmm/Mmsystem.h"

namespace ringscribe {

std::string outputResultText(std::uint16_t code) {
    char text[128];
    if (winmm::midiOutGetErrorTextA(code, text, sizeof text) == winmm::MMSYSERR_NOERROR) {
        return text;
    }
    return "Specified error number is out of range";
}

} // namespace ringscribe
