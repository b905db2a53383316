// The MIDI output functions of the multimedia layer, their result codes and records.
#pragma once

#include "platform/winapi/WinTypes.h"

#include <cstdint>

// The MIDI output functions of the multimedia layer, over the device table of Driver.h.
// Every function answers a result code; MMSYSERR_NOERROR (0) is success.
namespace winmm {

using winapi::DWORD;
using winapi::DWORD_PTR;
using winapi::UINT;

using MMRESULT = UINT;
using MMVERSION = UINT;
using HMIDIOUT = struct HMIDIOUT__*;

// Result codes. midiOutGetErrorTextA gives each a text of our own.
inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_NOTENABLED = 3;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_NOTSUPPORTED = 8;
inline constexpr MMRESULT MMSYSERR_BADERRNUM = 9;
inline constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT MIDIERR_BASE = 64;
inline constexpr MMRESULT MIDIERR_UNPREPARED = MIDIERR_BASE + 0;
inline constexpr MMRESULT MIDIERR_STILLPLAYING = MIDIERR_BASE + 1;
inline constexpr MMRESULT MIDIERR_NOTREADY = MIDIERR_BASE + 3;
inline constexpr MMRESULT MIDIERR_NODEVICE = MIDIERR_BASE + 4;
// Our synthesizer's own failures.
inline constexpr MMRESULT MIDIERR_NOSOUNDFONT = MIDIERR_BASE + 16;
inline constexpr MMRESULT MIDIERR_NOAUDIO = MIDIERR_BASE + 17;

// Device number of the MIDI mapper.
inline constexpr UINT MIDI_MAPPER = 0xFFFFFFFF;

// midiOutOpen's callback kinds.
inline constexpr DWORD CALLBACK_NULL = 0x00000;
inline constexpr DWORD CALLBACK_FUNCTION = 0x30000;

// Notices to the callback: opened, closed, long message done (param1: its MIDIHDR address).
inline constexpr UINT MOM_OPEN = 0x3C7;
inline constexpr UINT MOM_CLOSE = 0x3C8;
inline constexpr UINT MOM_DONE = 0x3C9;

// wTechnology
inline constexpr std::uint16_t MOD_MIDIPORT = 1;
inline constexpr std::uint16_t MOD_SYNTH = 2;
inline constexpr std::uint16_t MOD_MAPPER = 5;
inline constexpr std::uint16_t MOD_SWSYNTH = 7;

inline constexpr int MAXPNAMELEN = 32;

// Capabilities of one output device.
struct MIDIOUTCAPSA {
    std::uint16_t wMid;
    std::uint16_t wPid;
    MMVERSION vDriverVersion;  // major version in the high byte, minor in the low byte
    char szPname[MAXPNAMELEN]; // zero-terminated product name
    std::uint16_t wTechnology;
    std::uint16_t wVoices;
    std::uint16_t wNotes;
    std::uint16_t wChannelMask;
    DWORD dwSupport;
};
static_assert(sizeof(MIDIOUTCAPSA) == 52);

// dwFlags of MIDIHDR
inline constexpr DWORD MHDR_DONE = 0x1;
inline constexpr DWORD MHDR_PREPARED = 0x2;
inline constexpr DWORD MHDR_INQUEUE = 0x4;

// The header of a long message. The caller sets lpData, dwBufferLength and dwUser and keeps
// the header and its data at a fixed address from midiOutPrepareHeader to
// midiOutUnprepareHeader; dwFlags belongs to the driver meanwhile.
struct MIDIHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    MIDIHDR* lpNext;
    DWORD_PTR reserved;
    DWORD dwOffset;
    DWORD_PTR dwReserved[8];
};

// The callback given to midiOutOpen with CALLBACK_FUNCTION. It runs on whatever thread the
// device reports from, possibly while the caller is inside a midiOut function.
using MidiOutProc = void (*)(HMIDIOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                             DWORD_PTR param2);

UINT midiOutGetNumDevs();
MMRESULT midiOutGetDevCapsA(UINT deviceId, MIDIOUTCAPSA* caps, UINT capsSize);
// Opens a device; with CALLBACK_FUNCTION, callback is a MidiOutProc cast to DWORD_PTR and
// instance is handed back to it with every notice (MOM_OPEN before this returns).
MMRESULT midiOutOpen(HMIDIOUT* device, UINT deviceId, DWORD_PTR callback, DWORD_PTR instance,
                     DWORD flags);
// Fails with MIDIERR_STILLPLAYING while a long message is queued or its MOM_DONE notice is
// still running; so once it succeeds, no notice reads the instance any more. MOM_CLOSE follows
// success.
MMRESULT midiOutClose(HMIDIOUT device);
// message: status in the low byte, then the data bytes. A status that begins no short
// message (a data byte, 0xF0, 0xF7) is dropped as a port drops stray bytes.
MMRESULT midiOutShortMsg(HMIDIOUT device, DWORD message);
MMRESULT midiOutPrepareHeader(HMIDIOUT device, MIDIHDR* header, UINT headerSize);
// Queues a prepared header; MOM_DONE reports it sent, after which it may be unprepared.
MMRESULT midiOutLongMsg(HMIDIOUT device, MIDIHDR* header, UINT headerSize);
MMRESULT midiOutUnprepareHeader(HMIDIOUT device, MIDIHDR* header, UINT headerSize);
// Silences every channel and hands back every queued long message (each with MOM_DONE).
MMRESULT midiOutReset(HMIDIOUT device);
// Copies the text of a result code, cut to fit and zero-terminated. MMSYSERR_BADERRNUM for a
// code without a text, MMSYSERR_INVALPARAM for no buffer.
MMRESULT midiOutGetErrorTextA(MMRESULT result, char* text, UINT textSize);

} // namespace winmm
