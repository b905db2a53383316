// Saving the note list's text export as a file, written as a whole or not at all.
#pragma once

#include "notelist/ListedPart.h"
#include "notelist/NoteList.h"
#include "platform/vcl/SaveFile.h"

#include <string>

namespace ringscribe {

// Saves the text export of the note list (under the MIDI file's path midiPath) as the file
// textPath, replacing an existing file without a question. Written as a whole or not at all: on
// failure an existing file stays as it was, no partial file is left, and vcl::EInOutError is thrown
// with the reason. wrap is for tests (see SaveFile.h).
void saveNoteList(const std::string& textPath, const std::string& midiPath, const NoteList& list,
                  const vcl::StreamBufferWrap& wrap = {});
// The same for a listed part: its list under its song's path.
void saveNoteList(const std::string& textPath, const ListedPart& listed);

} // namespace ringscribe
