// Tests of the General MIDI program names.
#include "notelist/GeneralMidi.h"

#include "tests/support/NamedCase.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace ringscribe {
namespace {

// Checks program names at chosen numbers, one test run for each row, and then the refusal of
// numbers outside the range. Programs count from 0, so the first of a family is a multiple of
// eight and the last program is 127. Program 73 is the one row that is neither a family's first
// nor an end of the range.
struct ProgramCase : test::NamedCase {
    int program;
    const char* programName;
};

class GeneralMidiNameTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(GeneralMidiNameTest, NamesTheProgram) {
    EXPECT_EQ(generalMidiProgramName(GetParam().program), GetParam().programName);
}

// The first program of each family of eight, and both ends: a name missing or doubled anywhere
// shifts every family after it.
INSTANTIATE_TEST_SUITE_P(
    FamilyStarts, GeneralMidiNameTest,
    testing::Values(
        ProgramCase{"Program0", 0, "Acoustic Grand Piano"}, ProgramCase{"Program8", 8, "Celesta"},
        ProgramCase{"Program16", 16, "Drawbar Organ"},
        ProgramCase{"Program24", 24, "Acoustic Guitar (nylon)"},
        ProgramCase{"Program32", 32, "Acoustic Bass"}, ProgramCase{"Program40", 40, "Violin"},
        ProgramCase{"Program48", 48, "String Ensemble 1"}, ProgramCase{"Program56", 56, "Trumpet"},
        ProgramCase{"Program64", 64, "Soprano Sax"}, ProgramCase{"Program72", 72, "Piccolo"},
        ProgramCase{"Program73", 73, "Flute"}, ProgramCase{"Program80", 80, "Lead 1 (square)"},
        ProgramCase{"Program88", 88, "Pad 1 (new age)"},
        ProgramCase{"Program96", 96, "FX 1 (rain)"}, ProgramCase{"Program104", 104, "Sitar"},
        ProgramCase{"Program112", 112, "Tinkle Bell"},
        ProgramCase{"Program120", 120, "Guitar Fret Noise"},
        ProgramCase{"Program127", 127, "Gunshot"}),
    test::CaseName());

// The two numbers lie directly beside the valid range of 0 to 127, so a bound one too wide fails
// here, and one too narrow fails the rows for 0 and 127.
TEST(GeneralMidiTest, NumbersOutsideTheProgramsAreRefused) {
    EXPECT_THROW(generalMidiProgramName(-1), std::out_of_range);
    EXPECT_THROW(generalMidiProgramName(128), std::out_of_range);
}

} // namespace
} // namespace ringscribe
