// Walks every row of the refusal table, and checks that the table gives
// every track kind back every way.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "RowTable.h"
#include "TortureSupport.h"
#include "refusal/RefusalTable.h"

namespace {

using zeqtest::refusal::Row;
using zeqtest::refusal::Rows;
using zeqtest::refusal::Way;
using zeqtest::refusal::WayName;

// Turns the rows of the refusal table into separately named tests and checks that the table is
// complete. Cases reads the rows for the parameterised suite, which runs a row under a Torture
// watch or skips it with the reason the row gives. The last test reads the same rows and counts
// them by kind and way, so a missing or doubled row fails even though the suite itself would not
// notice.
struct Case {
    const Row* row;
    std::string name;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    // The loop must bind by reference: a Case keeps the row's address, and a copy would be gone
    // after its iteration.
    for (const Row& row : Rows())
        cases.push_back(Case{&row, zeqtest::TestIdentifier(std::string(row.kind) + "_" + WayName(row.way))});
    return cases;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Refused : public ::testing::TestWithParam<Case> {};

TEST_P(Refused, GivesBackWhatTheEngineLetGoOfAndKeepsTheRest)
{
    const Case& c = GetParam();
    // A skipped row may carry a null run, so the skip has to leave the test before run is called.
    if (c.row->skipped)
        GTEST_SKIP() << c.row->skipped;
    zeqtest::Torture watch({});
    watch.Watched(c.name, [&] { c.row->run(); });
}

INSTANTIATE_TEST_SUITE_P(Refusal, Refused, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(RefusalTable, GivesEveryTrackKindBackEveryWay)
{
    std::map<std::pair<std::string, Way>, int> rows;
    for (const Row& row : Rows()) {
        bool known = false;
        for (const char* kind : zeqtest::refusal::kEveryKind)
            known = known || std::string(kind) == row.kind;
        EXPECT_TRUE(known) << "a row names the unknown track kind \"" << row.kind << "\"";
        EXPECT_TRUE(row.skipped || row.run) << row.kind << " " << WayName(row.way) << " neither runs nor says why not";
        ++rows[{row.kind, row.way}];
    }
    // Looking up an absent pair creates a zero count, so a missing row shows as 0 and a doubled
    // one as 2.
    for (const char* kind : zeqtest::refusal::kEveryKind)
        for (Way way : zeqtest::refusal::kEveryWay)
            EXPECT_EQ((rows[{kind, way}]), 1) << kind << " given back by " << WayName(way);
}

} // namespace
