// Walks every row of the re-entry table once per action, and checks that the
// table knows every interface of the public headers (include/zeq/ and the
// stand-ins' headers): each one has rows or is named below as no callback of
// the application.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "RowTable.h"
#include "TortureSupport.h"
#include "reentry/ReentryTable.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::ActionName;
using zeqtest::reentry::Row;
using zeqtest::reentry::Rows;

// The interfaces of the public headers that carry no call of the library or
// a stand-in into application code, with the reason.
enum class Kind {
    // The application (or the library) calls it; nothing calls back through it.
    CalledByApplication,
    // A stand-in calls it and the library implements it: what reaches the
    // application through it is walked by the rows of the interface named.
    Relayed,
};
struct Listed {
    const char* name;
    Kind kind;
    const char* relayedTo; // with Relayed: the application interface whose rows walk it
};

const Listed kListed[] = {
#include "reentry/ReentryInterfaces.inc"
#include "reentry/ReentryInterfaces_camera.inc"
#include "reentry/ReentryInterfaces_capture.inc"
#include "reentry/ReentryInterfaces_engine.inc"
#include "reentry/ReentryInterfaces_file.inc"
#include "reentry/ReentryInterfaces_localaudio.inc"
#include "reentry/ReentryInterfaces_remotevideo.inc"
#include "reentry/ReentryInterfaces_rtp.inc"
#include "reentry/ReentryInterfaces_shared.inc"
};

struct Case {
    const Row* row;
    Action action;
    std::string name;
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    std::set<std::string> names;
    for (const Row& row : Rows()) {
        for (Action action : row.actions) {
            std::string name = zeqtest::TestIdentifier(std::string(row.interfaceName) + "_" + row.callback + "_" +
                                                       row.caller + "_" + ActionName(action));
            while (!names.insert(name).second)
                name += "_";
            cases.push_back(Case{&row, action, name});
        }
    }
    return cases;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Callback : public ::testing::TestWithParam<Case> {};

TEST_P(Callback, TakesTheActionFromInside)
{
    const Case& c = GetParam();
    zeqtest::Torture watch({});
    watch.Watched(c.name, [&] { c.row->run(c.action); });
}

INSTANTIATE_TEST_SUITE_P(ReentryThreads, Callback, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

// Every interface declared (not just named) in the public headers, with the
// header it stands in.
std::map<std::string, std::string> DeclaredInterfaces()
{
    namespace fs = std::filesystem;
    const fs::path top(ZEQ_SOURCE_DIR);
    std::vector<fs::path> folders{top / "include" / "zeq"};
    for (const auto& standIn : fs::directory_iterator(top / "platform")) {
        const fs::path include = standIn.path() / "include";
        if (fs::is_directory(include))
            for (const auto& sub : fs::directory_iterator(include))
                folders.push_back(sub.path());
    }
    const std::regex declaration(R"(^\s*(class|struct)\s+(\w+\s+)?(I[A-Z]\w*)\s*(:|\{|$))");
    std::map<std::string, std::string> found;
    for (const fs::path& folder : folders) {
        for (const auto& entry : fs::directory_iterator(folder)) {
            if (entry.path().extension() != ".h")
                continue;
            std::ifstream in(entry.path());
            std::string line;
            std::smatch m;
            while (std::getline(in, line))
                if (std::regex_search(line, m, declaration))
                    found.emplace(m[3].str(), fs::relative(entry.path(), top).string());
        }
    }
    return found;
}

TEST(ReentryTable, KnowsEveryInterfaceOfThePublicHeaders)
{
    const std::map<std::string, std::string> declared = DeclaredInterfaces();
    ASSERT_GT(declared.size(), 100u) << "the headers were not found below " << ZEQ_SOURCE_DIR;
    std::set<std::string> withRows;
    for (const Row& row : Rows())
        withRows.insert(row.interfaceName);
    std::map<std::string, const Listed*> listed;
    for (const Listed& entry : kListed)
        EXPECT_TRUE(listed.emplace(entry.name, &entry).second) << entry.name << " is listed twice";

    for (const auto& [name, header] : declared) {
        const bool hasRows = withRows.count(name) != 0;
        const bool isListed = listed.count(name) != 0;
        EXPECT_TRUE(hasRows || isListed) << name << " (" << header
                                         << ") is neither walked by a row nor listed as no callback";
        EXPECT_FALSE(hasRows && isListed)
            << name << " has rows and is listed as no callback";
    }
    for (const auto& [name, entry] : listed) {
        EXPECT_TRUE(declared.count(name)) << name << " is listed but declared in no public header";
        if (entry->kind == Kind::Relayed) {
            EXPECT_TRUE(withRows.count(entry->relayedTo))
                << name << " is relayed to " << entry->relayedTo << ", which has no rows";
        }
    }
    for (const std::string& name : withRows)
        EXPECT_TRUE(declared.count(name)) << "a row walks " << name << ", declared in no public header";
}

TEST(ReentryTable, EveryRowTakesEveryActionOrSaysWhyNot)
{
    for (const Row& row : Rows()) {
        for (Action action : zeqtest::reentry::kEveryAction) {
            const bool takes = std::find(row.actions.begin(), row.actions.end(), action) != row.actions.end();
            const std::string why = std::string(ActionName(action)) + ":";
            const bool explained = row.missing && std::string(row.missing).find(why) != std::string::npos;
            EXPECT_TRUE(takes != explained)
                << row.interfaceName << "::" << row.callback << " from the " << row.caller << ": " << ActionName(action)
                << (takes ? " is taken and also said missing"
                          : " is neither taken nor said missing (\"" + why + " why\")");
        }
    }
}

} // namespace
