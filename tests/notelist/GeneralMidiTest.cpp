// Tests of the General MIDI program names.
#include "notelist/GeneralMidi.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace ringscribe {
namespace {

struct ProgramCase {
    int program;
    const char* name;
};

// Names the row in failure messages.
void PrintTo(const ProgramCase& row, std::ostream* os) {
    *os << row.program;
}

class GeneralMidiNameTest : public testing::TestWithParam<ProgramCase> {};

TEST_P(GeneralMidiNameTest, NamesTheProgram) {
    EXPECT_EQ(generalMidiProgramName(GetParam().program), GetParam().name);
}

// The first program of each family of eight, and both ends: a name missing or doubled anywhere
// shifts every family after it.
INSTANTIATE_TEST_SUITE_P(
    FamilyStarts, GeneralMidiNameTest,
    testing::Values(ProgramCase{0, "Acoustic Grand Piano"}, ProgramCase{8, "Celesta"},
                    ProgramCase{16, "Drawbar Organ"}, ProgramCase{24, "Acoustic Guitar (nylon)"},
                    ProgramCase{32, "Acoustic Bass"}, ProgramCase{40, "Violin"},
                    ProgramCase{48, "String Ensemble 1"}, ProgramCase{56, "Trumpet"},
                    ProgramCase{64, "Soprano Sax"}, ProgramCase{72, "Piccolo"},
                    ProgramCase{73, "Flute"}, ProgramCase{80, "Lead 1 (square)"},
                    ProgramCase{88, "Pad 1 (new age)"}, ProgramCase{96, "FX 1 (rain)"},
                    ProgramCase{104, "Sitar"}, ProgramCase{112, "Tinkle Bell"},
                    ProgramCase{120, "Guitar Fret Noise"}, ProgramCase{127, "Gunshot"}),
    [](const testing::TestParamInfo<ProgramCase>& info) {
        return "Program" + std::to_string(info.param.program);
    });

TEST(GeneralMidiTest, NumbersOutsideTheProgramsAreRefused) {
    EXPECT_THROW(generalMidiProgramName(-1), std::out_of_range);
    EXPECT_THROW(generalMidiProgramName(128), std::out_of_range);
}

} // namespace
} // namespace ringscribe
