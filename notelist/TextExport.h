// The text export of the note list: heading lines and one line per entry.
#pragma once

#include "notelist/ListedPart.h"
#include "notelist/NoteList.h"

#include <ostream>
#include <string>
#include <vector>

namespace ringscribe {

// One entry line of the export: the number right-aligned in 6 characters, the tone
// right-aligned in 4, a space, the length. A longer text is written whole.
std::string noteListRowLine(const std::string& number, const std::string& tone,
                            const std::string& length);

// The entry lines of the export for `entries` (numbered from 1, as the grid's rows), in the
// order given, each ending with CR LF: what a copy of those entries pastes. A number that is no
// entry (a blank row past the list) gives nothing.
std::string noteListEntryLines(const NoteList& list, const std::vector<int>& entries);

// Writes the text export of the note list: seven heading lines (line 3 is `midiPath`), then
// one line per row the grid shows for it (see noteListRows). Every line ends with CR LF. Once the
// stream has failed it takes nothing more; the caller tests it.
void writeNoteListText(std::ostream& out, const std::string& midiPath, const NoteList& list);
// The same for a listed part: its list under its song's path.
void writeNoteListText(std::ostream& out, const ListedPart& listed);

} // namespace ringscribe
