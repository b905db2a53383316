// The name of a row of a table of cases, in gtest's test names and failure messages.
#pragma once

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace ringscribe::test {

// A row of a table of cases: derive the row from it and give the name first.
struct NamedCase {
    const char* name = "";

    // gtest prints a failing row by its name.
    friend std::ostream& operator<<(std::ostream& os, const NamedCase& row) {
        return os << row.name;
    }
};

// Names each instantiated test after its row.
struct CaseName {
    template <typename Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return info.param.name;
    }
};

} // namespace ringscribe::test
