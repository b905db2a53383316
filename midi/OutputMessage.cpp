// The long message's pinned header and data block.
#include "midi/OutputMessage.h"

#include "midi/OutputError.h"
#include "midi/PinnedMemory.h"

#include <new>

namespace ringscribe {

// Keeps a long message's header and data in two pinned blocks that live and die together. The
// constructor allocates both and links the header to the data; release, shared by the destructor
// and the failure path, frees both and clears every pointer.
TMyMidiHdr::TMyMidiHdr(std::uint16_t size) {
    if (size == 0) {
        return;
    }
    void* headerBlock = NewPinnedBlock(sizeof(winmm::MIDIHDR), headerMemory_);
    void* bufferBlock = NewPinnedBlock(size, bufferMemory_);
    // A constructor that throws gets no destructor call, so whichever block was obtained is freed
    // here.
    if (headerBlock == nullptr || bufferBlock == nullptr) {
        release();
        throw EmidioutputError(outputResultText(winmm::MMSYSERR_NOMEM));
    }
    header_ = new (headerBlock) winmm::MIDIHDR{};
    buffer_ = static_cast<std::uint8_t*>(bufferBlock);
    header_->lpData = reinterpret_cast<char*>(buffer_);
    header_->dwBufferLength = size;
}

TMyMidiHdr::~TMyMidiHdr() {
    release();
}

void TMyMidiHdr::release() {
    FreePinnedBlock(headerMemory_);
    FreePinnedBlock(bufferMemory_);
    headerMemory_ = nullptr;
    header_ = nullptr;
    bufferMemory_ = nullptr;
    buffer_ = nullptr;
}

} // namespace ringscribe
