// The companion's audio ring tone: the score rendered and written as the audio file.
#include "notelist/NoteList.h"
#include "platform/audio/AudioRendering.h"
#include "tools/AudioRingTone.h"

namespace ringscribe {

int writeAudioRingTone(const AudioJob& job) {
    try {
        // Refused before the part is looked at: the name alone tells.
        audio::audioFileTypeOf(job.path);
    } catch (const audio::EAudioError& error) {
        job.report(job.path + ": " + error.message());
        return 2;
    }
    const RingTone<SoundScore> score = job.score();
    if (score.cut) {
        job.report(noteListLimitText());
    }
    try {
        audio::renderAudioFile(job.path, score.contents);
    } catch (const audio::EAudioError& error) {
        job.report(job.path + ": " + error.message());
        return 2;
    } catch (const vcl::EInOutError& error) {
        job.report(job.path + ": " + error.message());
        return 2;
    }
    return 0;
}

} // namespace ringscribe
