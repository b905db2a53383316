// Applying a short message to a FluidSynth synthesizer.
#include "platform/winmm/SynthMessages.h"

namespace winmm {

// Picks the FluidSynth call by the status's high four bits, the low four being the channel:
// 0x644890 is a note-on, channel 0, key 72, velocity 100.
void applyShortMessage(fluid_synth_t* synth, std::uint32_t message) {
    const int status = message & 0xFF;
    const int data1 = (message >> 8) & 0x7F;
    const int data2 = (message >> 16) & 0x7F;
    const int channel = status & 0x0F;
    switch (status & 0xF0) {
    case 0x80:
        // The release velocity in data2 is dropped, as this call takes none.
        fluid_synth_noteoff(synth, channel, data1);
        break;
    case 0x90:
        fluid_synth_noteon(synth, channel, data1, data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth, channel, data1, data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth, channel, data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth, channel, data1);
        break;
    case 0xE0:
        // The low seven bits come first: data bytes 0x00 and 0x40 give 8192, the centre.
        fluid_synth_pitch_bend(synth, channel, data1 | (data2 << 7));
        break;
    default:
        // 0xF0 to 0xFF carry no channel, so the whole status is compared; the others do nothing.
        if (status == 0xFF) {
            fluid_synth_system_reset(synth);
        }
        break;
    }
}

} // namespace winmm
