/*
 * Writes lines through ZEQ_TRACE and ZEQ_TRACE_MODULE and checks their level, module and exact
 * text, and that a line above the mask does not even evaluate its arguments. A TraceCapture in the
 * fixture collects the lines. The mask and the external sink are settings outside the fixture, so
 * SetUp sets the mask before each test and TearDown removes the sink after it.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "ProcessDefaults.h"
#include "ZeqTrace.h"
#include "corekit/testing.h"
#include "corekit/trace.h"

namespace {

// Must match the text that self() produces: lower-case digits after 0x, without leading zeros.
// Sixteen digits, the prefix and the final zero need 19 of the 32 bytes.
std::string Hex(const void* p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%lx", reinterpret_cast<unsigned long>(p));
    return buf;
}

class TraceTest : public zeqtest::ProcessDefaultsTest {
protected:
    // Levels 0 to 2 pass with this mask, which covers the error, warning and info lines below.
    // Tests that need another mask set it themselves.
    void SetUp() override { corekit::set_external_trace_mask(2); }
    // Also covers a test that ends early, so that later tests do not go on feeding RecordingSink.
    void TearDown() override { corekit::set_rido_external_trace_sink(nullptr); }
    corekit::testing::TraceCapture capture;
};

TEST_F(TraceTest, LineFollowsTheConventions)
{
    int object = 0;
    // The pieces bring their own separators: kv adds a comma and a space before the key, self a
    // space before its bracket, and checkpoint a bare comma.
    ZEQ_TRACE(zeq::ZEQ_TRACE_INFO, "CZeqThing::Start" << zeq::kv("cid", 7) << zeq::kv("name", "mic")
                                                      << zeq::self(&object) << zeq::checkpoint);
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, 2u);
    EXPECT_EQ(lines[0].module, "ZEQ");
    EXPECT_EQ(lines[0].text, "CZeqThing::Start, cid=7, name=mic [this=" + Hex(&object) + "],[CheckPoint]");
}

TEST_F(TraceTest, JobPrefixComesFirst)
{
    {
        // The prefix lasts as long as the scope object, hence the inner braces; the third line,
        // written after both scopes, has none. An empty id drops the JobId part and keeps the
        // name.
        corekit::JobScope job("42", "call-setup");
        ZEQ_TRACE(zeq::ZEQ_TRACE_ERROR, "CZeqThing::Fail" << zeq::kv("res", -1));
    }
    {
        corekit::JobScope job("", "named-only");
        ZEQ_TRACE(zeq::ZEQ_TRACE_ERROR, "CZeqThing::Fail");
    }
    ZEQ_TRACE(zeq::ZEQ_TRACE_ERROR, "CZeqThing::Fail");
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].text, "[JobId=42] [Job=call-setup] CZeqThing::Fail, res=-1");
    EXPECT_EQ(lines[1].text, "[Job=named-only] CZeqThing::Fail");
    EXPECT_EQ(lines[2].text, "CZeqThing::Fail");
}

TEST_F(TraceTest, ModuleNameIsCarried)
{
    ZEQ_TRACE_MODULE(zeq::ZEQ_TRACE_INFO, "COREKIT", "ZeqInit enter");
    ASSERT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Lines()[0].module, "COREKIT");
}

int g_evaluations = 0;
int CountedValue()
{
    ++g_evaluations;
    return 1;
}

TEST_F(TraceTest, MaskDecidesAndBelowMaskNothingIsFormatted)
{
    struct Case {
        int mask;
        int level;
        bool written;
    };
    // A line is written when its level is not above the mask: with mask 2, level 2 passes and
    // level 3 does not. Mask -1 shuts out even level 0.
    const Case cases[] = {
        {2, 0, true}, {2, 2, true}, {2, 3, false}, {4, 4, true}, {0, 0, true}, {0, 1, false}, {-1, 0, false},
    };
    for (const Case& c : cases) {
        corekit::set_external_trace_mask(c.mask);
        // Captured lines and the evaluation counter would otherwise carry over from the previous
        // row.
        capture.Clear();
        g_evaluations = 0;
        ZEQ_TRACE(c.level, "CZeqThing::Tick" << zeq::kv("v", CountedValue()));
        EXPECT_EQ(capture.Lines().size(), c.written ? 1u : 0u) << c.mask << "/" << c.level;
        EXPECT_EQ(g_evaluations, c.written ? 1 : 0) << c.mask << "/" << c.level;
    }
}

// The prefix has 17 characters, so 1006 of the 2000 x fit into 1023 and the "after" pair is lost
// completely.
TEST_F(TraceTest, LongLinesAreCutAt1023Characters)
{
    const std::string longText(2000, 'x');
    ZEQ_TRACE(zeq::ZEQ_TRACE_INFO, "CZeqThing::Long, " << longText << zeq::kv("after", 1));
    ASSERT_EQ(capture.Lines().size(), 1u);
    const std::string text = capture.Lines()[0].text;
    EXPECT_EQ(text.size(), 1023u);
    EXPECT_EQ(text.substr(0, 17), "CZeqThing::Long, ");
}

TEST_F(TraceTest, EmptyTextsAddNothing)
{
    // A default view has no pointer behind it; a full line has no room left.
    const std::string full(1100, 'y');
    ZEQ_TRACE(zeq::ZEQ_TRACE_INFO, "CZeqThing::Empty, " << std::string_view{} << std::string() << "[" << std::string_view{}
                                                        << "]");
    // The 1100 characters have already filled the line, so the later z must vanish without
    // disturbing what is there.
    ZEQ_TRACE(zeq::ZEQ_TRACE_INFO, full << std::string_view{} << "z");
    const auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "CZeqThing::Empty, []");
    EXPECT_EQ(lines[1].text, std::string(1023, 'y'));
}

// Global because the sink is a plain function pointer with no context argument through which a
// test could pass its own list.
std::vector<std::pair<unsigned long, std::string>> g_sinkLines;
void RecordingSink(unsigned long level, char* text, unsigned int length)
{
    // The text is taken by its length, not up to a zero byte, and copied so that it outlives the
    // call.
    g_sinkLines.emplace_back(level, std::string(text, length));
}

TEST_F(TraceTest, ExternalSinkReceivesLevelAndText)
{
    g_sinkLines.clear();
    corekit::set_rido_external_trace_sink(&RecordingSink);
    ZEQ_TRACE(zeq::ZEQ_TRACE_WARNING, "CZeqThing::Warn" << zeq::kv("ptr", static_cast<const void*>(nullptr)));
    corekit::set_rido_external_trace_sink(nullptr);
    // Written after the sink is gone, so the count below stays at 1.
    ZEQ_TRACE(zeq::ZEQ_TRACE_WARNING, "CZeqThing::Warn");
    ASSERT_EQ(g_sinkLines.size(), 1u);
    EXPECT_EQ(g_sinkLines[0].first, 1u);
    EXPECT_EQ(g_sinkLines[0].second, "CZeqThing::Warn, ptr=0x0");
}

} // namespace
