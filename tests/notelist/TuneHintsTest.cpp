// Tests of what a track name says of its part being the tune.
#include "notelist/TuneHints.h"

#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <string>

namespace ringscribe {
namespace {

// Checks the score a track name gets as a hint that its part is the tune: 1 for tune words, -1 for
// accompaniment words, and 0 for neither or for both. The track name is an owned string because
// some cases build theirs at run time.
struct NameCase : test::NamedCase {
    std::string trackName;
    double affinity;
};

class NameAffinityTest : public testing::TestWithParam<NameCase> {};

TEST_P(NameAffinityTest, OfTheWordsOfTheName) {
    // Exact comparison of doubles is fine here, as -1, 0 and 1 are represented exactly.
    EXPECT_EQ(nameAffinity(GetParam().trackName), GetParam().affinity);
}

std::string repeated(const std::string& text, int times) {
    std::string whole;
    for (int i = 0; i < times; ++i) {
        whole += text;
    }
    return whole;
}

// A listed word counts at the start of a word, not inside or at its end: "Arpeggio" scores,
// "Contrabass" does not. Both kinds cancel out whatever their number, so one bass word against two
// tune words still gives 0. "Strings " is 8 characters, so 131072 copies make 1 MiB before the
// word that decides. An instrument name is neutral only when it is the whole track name; with
// "chords" after it, the words count again.
INSTANTIATE_TEST_SUITE_P(
    Cases, NameAffinityTest,
    testing::Values(NameCase{"Empty", "", 0.0}, NameCase{"NoWordOfEither", "Strings 2", 0.0},
                    NameCase{"TuneWordWithNumber", "Melody 2", 1.0},
                    NameCase{"WordBeginningWithOne", "Arpeggio", -1.0},
                    NameCase{"WordOnlyEndingWithOne", "Contrabass", 0.0},
                    NameCase{"WordHoldingOneInside", "Harp", 0.0},
                    NameCase{"LongWordInCapitals", "BACKINGVOCALS", -1.0},
                    NameCase{"LongerThanAnyListedWord", "Accompaniment", -1.0},
                    NameCase{"ListedWordWithinALongerOne", "Backinvoice", 0.0},
                    NameCase{"WordsOfBothKinds", "Lead over bass", 0.0},
                    NameCase{"BothKindsThenMore", "Bass, lead, then melody", 0.0},
                    NameCase{"TuneWordAfterAMegabyte", repeated("Strings ", 131072) + "Solo", 1.0},
                    NameCase{"MegabyteOfOneWord", repeated("x", 1 << 20) + " Pad", -1.0},
                    // An instrument's name says nothing of the part's role, whatever its words.
                    NameCase{"InstrumentNamedBass", "Bassoon", 0.0},
                    NameCase{"InstrumentNamedPad", "Pad 2 (warm)", 0.0},
                    NameCase{"InstrumentNamedLead", "Lead 1 (square)", 0.0},
                    NameCase{"InstrumentNameWithMore", "Pad 2 (warm) chords", -1.0}),
    test::CaseName());

} // namespace
} // namespace ringscribe
