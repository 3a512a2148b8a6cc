#include <gtest/gtest.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "ZeqSafeConstraint.h"
#include "ZeqSafeLog.h"
#include "ZeqSafeMem.h"
#include "ZeqSafeString.h"

namespace {

// Collects what safe_log hands to a log function, one formatted line each.
std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}

void CollectLine(const char* format, va_list args)
{
    char buffer[512];
    std::vsnprintf(buffer, sizeof buffer, format, args);
    Logged().push_back(buffer);
}

class SafeLogTest : public ::testing::Test {
protected:
    void SetUp() override { Logged().clear(); }
    void TearDown() override
    {
        safe_init_logger(1, nullptr);
        set_constraint_handler_s(nullptr);
    }
};

struct HandlerCall {
    std::string message;
    void* pointer;
    int error;
    int errnoSeen;
};
std::vector<HandlerCall> g_calls;

void RecordCall(const char* message, void* pointer, int error) { g_calls.push_back({message, pointer, error, errno}); }

TEST_F(SafeLogTest, DefaultHandlerWritesOneLineThroughTheLogger)
{
    ASSERT_EQ(safe_init_logger(1, &CollectLine), 0);
    char buffer[4] = {};
    EXPECT_EQ(memcpy_s(nullptr, 4, "abc", 3), 22);
    EXPECT_EQ(strncpy_s(buffer, sizeof buffer, "abcdef", 10), 84);
    EXPECT_EQ(Logged(), (std::vector<std::string>{
                            "DATA INCONSISTENCY/DATA CORRUPTION: (22) memcpy_s: dest is NULL\n",
                            "DATA INCONSISTENCY/DATA CORRUPTION: (84) strncpy_s: copy was truncated (not enough "
                            "space in dest)\n",
                        }));
}

TEST_F(SafeLogTest, DefaultHandlerTakesANullMessageAsEmpty)
{
    safe_init_logger(1, &CollectLine);
    dcdi_handler_s(nullptr, nullptr, 22);
    EXPECT_EQ(Logged(), (std::vector<std::string>{"DATA INCONSISTENCY/DATA CORRUPTION: (22) \n"}));
}

TEST_F(SafeLogTest, InstalledHandlerSeesTheErrorInErrnoAndNullRestoresTheDefault)
{
    safe_init_logger(1, &CollectLine);
    g_calls.clear();
    EXPECT_EQ(set_constraint_handler_s(&RecordCall), &dcdi_handler_s);

    char buffer[4] = {};
    EXPECT_EQ(memset_s(nullptr, 4, 0, 4), 22);
    EXPECT_EQ(strncpy_s(buffer, sizeof buffer, "abcdef", 10), 84);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].message, "memset_s: s is null");
    EXPECT_EQ(g_calls[0].error, 22);
    EXPECT_EQ(g_calls[0].errnoSeen, 22);
    EXPECT_EQ(g_calls[1].error, 84);
    EXPECT_EQ(g_calls[1].errnoSeen, 84);
    EXPECT_EQ(errno, 84);
    EXPECT_TRUE(Logged().empty());

    EXPECT_EQ(set_constraint_handler_s(nullptr), &RecordCall);
    EXPECT_EQ(memset_s(nullptr, 4, 0, 4), 22);
    EXPECT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(Logged(), (std::vector<std::string>{"DATA INCONSISTENCY/DATA CORRUPTION: (22) memset_s: s is null\n"}));
    EXPECT_EQ(set_constraint_handler_s(nullptr), &dcdi_handler_s);
}

TEST_F(SafeLogTest, InvokersPassTheirArgumentsOn)
{
    g_calls.clear();
    set_constraint_handler_s(&RecordCall);
    int object = 0;
    invoke_safe_mem_constraint_handler("mem message", &object, 7);
    invoke_safe_str_constraint_handler("str message", &object, 84);
    ASSERT_EQ(g_calls.size(), 2u);
    EXPECT_EQ(g_calls[0].message, "mem message");
    EXPECT_EQ(g_calls[0].pointer, &object);
    EXPECT_EQ(g_calls[0].errnoSeen, 7);
    EXPECT_EQ(g_calls[1].message, "str message");
    EXPECT_EQ(g_calls[1].errnoSeen, 84);
}

TEST_F(SafeLogTest, LinesAboveTheLoggerLevelAreDropped)
{
    struct Case {
        unsigned loggerLevel;
        unsigned lineLevel;
        bool written;
    };
    const Case cases[] = {
        {1, 0, true}, {1, 1, true}, {1, 2, false}, {3, 3, true}, {3, 4, false}, {0, 0, true}, {0, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "logger " << c.loggerLevel << ", line " << c.lineLevel);
        Logged().clear();
        ASSERT_EQ(safe_init_logger(c.loggerLevel, &CollectLine), 0);
        safe_log(c.lineLevel, "value=%d\n", 5);
        EXPECT_EQ(Logged(), c.written ? std::vector<std::string>{"value=5\n"} : std::vector<std::string>{});
    }
}

TEST_F(SafeLogTest, WithoutALogFunctionLinesGoToStandardError)
{
    safe_init_logger(1, nullptr);
    testing::internal::CaptureStderr();
    safe_log(1, "first %s\n", "line");
    safe_log(2, "dropped\n");
    safe_log_backtrace();
    safe_enable_backtrace();
    memcpy_s(nullptr, 4, "abc", 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "first line\nDATA INCONSISTENCY/DATA CORRUPTION: (22) memcpy_s: dest is NULL\n");
}

} // namespace
