// Saving the note list's text export through the all-or-nothing writer.
#include "notelist/SaveNoteList.h"

#include "notelist/TextExport.h"

namespace ringscribe {

void saveNoteList(const std::string& textPath, const std::string& midiPath, const NoteList& list,
                  const vcl::StreamBufferWrap& wrap) {
    vcl::saveFileAtomically(
        textPath, [&](std::ostream& out) { writeNoteListText(out, midiPath, list); }, wrap);
}

void saveNoteList(const std::string& textPath, const ListedPart& listed) {
    saveNoteList(textPath, listed.song().path(), listed.list());
}

} // namespace ringscribe
