// The note names of key numbers.
#include "notelist/NoteName.h"

#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>

namespace ringscribe {
namespace {

// Each row pairs a key with its expected text: twelve keys make an octave, and key / 12 rounded
// down, minus 3, is its number, so 60 gives 5 - 3, "C2".
struct NoteNameCase : test::NamedCase {
    int key;
    const char* text;
};

class NoteNameTest : public testing::TestWithParam<NoteNameCase> {};

TEST_P(NoteNameTest, NamesTheKey) {
    EXPECT_EQ(NoteName(GetParam().key), GetParam().text);
}

// Rows outside 0 to 127 follow the same rule: 255 is 21 * 12 + 3, "D#18", and -1 rounds down to
// octave -4.
INSTANTIATE_TEST_SUITE_P(
    Cases, NoteNameTest,
    testing::Values(NoteNameCase{"MiddleC", 60, "C2"}, NoteNameCase{"SharpNotFlat", 61, "C#2"},
                    NoteNameCase{"A", 69, "A2"}, NoteNameCase{"NegativeOctave", 35, "B-1"},
                    NoteNameCase{"Lowest", 0, "C-3"}, NoteNameCase{"Highest", 127, "G7"},
                    NoteNameCase{"OctaveZero", 36, "C0"}, NoteNameCase{"EveryName", 46, "A#0"},
                    NoteNameCase{"KeyByteAbove127", 255, "D#18"},
                    NoteNameCase{"NegativeKey", -1, "B-4"}),
    test::CaseName());

} // namespace
} // namespace ringscribe
