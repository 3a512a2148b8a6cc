/*
 * Checks the exported library functions that work without an engine object: version and text
 * queries, trace and crash callbacks, network metrics and the sharing host. These functions work
 * on process-wide state, so most tests that change it hold a guard for the defaults and take their
 * own sinks and hooks out again. Buffers and structs are filled with a known byte before a call,
 * which shows both what was written and what was left alone. The sharing host tests also follow
 * whether the framework is loaded into the process.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "ZeqDkModule.h"
#include "ZeqLibraryState.h"
#include "corekit/crash.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/OptionRecordingKodoHook.h"
#include "trackvault/testing.h"
#include "velo/network_testing.h"
#include "zeq/ZeqClientApi.h"

namespace {

// 36 characters, so a caller needs 37 bytes with the final zero. The buffer rows below depend on
// this length.
const std::string kBuildText = "ZEQ build:5337, ZEQ revision:2bde162";
const std::string kModuleDescription =
    "{\"modules\":[{\"name\":\"hexel\",\"priority\":1},{\"name\":\"orvik_engine\",\"priority\":2},"
    "{\"name\":\"ferun\",\"priority\":3},{\"name\":\"selmo\",\"priority\":3}]}";

// True for n = 0, which lets the rows with an empty buffer pass this check.
bool AllZero(const char* buffer, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (buffer[i] != 0)
            return false;
    }
    return true;
}

// The fourth number is the same build number that the build text contains.
TEST(LibraryInfo, VersionIsTheFourNumbers)
{
    uint32_t version[4] = {};
    ASSERT_EQ(ZeqGetVersion(version), ZEQ_S_OK);
    EXPECT_EQ(std::vector<uint32_t>(version, version + 4), (std::vector<uint32_t>{16, 8, 0, 5337}));
    EXPECT_EQ(ZeqGetVersion(nullptr), ZEQ_E_INVALIDARG);
}

// The text buffers: what each length gives, with the buffer prefilled so
// that a missing clear shows.
struct BufferCase {
    const char* name;
    // The length goes both ways: the size of the buffer on entry, and what the function reports on
    // return.
    ZEQRESULT (*fn)(char*, uint32_t*);
    uint32_t length;
    ZEQRESULT result;
    // The functions differ on success: the build info reports the text length without the zero, 36
    // for a buffer of 200, while the module description leaves the caller's value, 400 for a
    // buffer of 400.
    uint32_t lengthAfter;
    std::string text; // what the buffer holds afterwards (empty: all zero)
};

// Found by googletest when it prints a parameter, so a failure shows the row's name instead of raw
// bytes.
void PrintTo(const BufferCase& c, std::ostream* os) { *os << c.name; }

class TextBuffers : public ::testing::TestWithParam<BufferCase> {};

TEST_P(TextBuffers, Row)
{
    const BufferCase& row = GetParam();
    // Has to be larger than every row's length, as the byte right after that length is read at the
    // end. The longest row uses 400.
    char buffer[512];
    std::memset(buffer, 'x', sizeof(buffer));
    uint32_t length = row.length;
    EXPECT_EQ(row.fn(buffer, &length), row.result);
    EXPECT_EQ(length, row.lengthAfter);
    if (row.text.empty()) {
        // A call that fails for lack of room must still clear the whole length it was given, not
        // only the first byte.
        EXPECT_TRUE(AllZero(buffer, row.length));
    } else {
        EXPECT_EQ(std::string(buffer), row.text);
        // Everything after the text is cleared as well: 36 characters in a buffer of 200 leave 164
        // zero bytes.
        EXPECT_TRUE(AllZero(buffer + row.text.size(), row.length - row.text.size()));
    }
    EXPECT_EQ(buffer[row.length], 'x'); // nothing beyond the length
}

// Counts the text without its final zero, so a buffer of exactly this size is refused and one byte
// more fits. It must stay below kModuleDescription, since objects like these are initialised in
// the order of their definition.
const uint32_t kDescriptionSize = static_cast<uint32_t>(kModuleDescription.size());

// An empty buffer is answered differently: ZEQ_E_OUTOFMEMORY from the build info and the Ferun SDK
// version, ZEQ_E_INVALIDARG from the module description. Before ZeqInit the Ferun SDK version
// succeeds with length 0.
INSTANTIATE_TEST_SUITE_P(
    Exported, TextBuffers,
    ::testing::Values(BufferCase{"BuildInfoTooShort", ZeqGetBuildInfo, 36, ZEQ_E_OUTOFMEMORY, 36, ""},
                      BufferCase{"BuildInfoFits", ZeqGetBuildInfo, 37, ZEQ_S_OK, 36, kBuildText},
                      BufferCase{"BuildInfoRoomy", ZeqGetBuildInfo, 200, ZEQ_S_OK, 36, kBuildText},
                      BufferCase{"BuildInfoEmpty", ZeqGetBuildInfo, 0, ZEQ_E_OUTOFMEMORY, 0, ""},
                      BufferCase{"DescriptionOneByte", ZeqGetAIModuleDescription, 1, ZEQ_E_OUTOFMEMORY, 1, ""},
                      BufferCase{"DescriptionNoRoomForZero", ZeqGetAIModuleDescription, kDescriptionSize,
                                 ZEQ_E_OUTOFMEMORY, kDescriptionSize, ""},
                      BufferCase{"DescriptionFits", ZeqGetAIModuleDescription, kDescriptionSize + 1, ZEQ_S_OK,
                                 kDescriptionSize + 1, kModuleDescription},
                      BufferCase{"DescriptionRoomy", ZeqGetAIModuleDescription, 400, ZEQ_S_OK, 400, kModuleDescription},
                      BufferCase{"DescriptionEmpty", ZeqGetAIModuleDescription, 0, ZEQ_E_INVALIDARG, 0, ""},
                      BufferCase{"FerunSDKVersionBeforeInit", ZeqGetFerunSDKVersion, 8, ZEQ_S_OK, 0, ""},
                      BufferCase{"FerunSDKVersionEmptyBuffer", ZeqGetFerunSDKVersion, 0, ZEQ_E_OUTOFMEMORY, 0, ""}),
    [](const ::testing::TestParamInfo<BufferCase>& info) { return std::string(info.param.name); });

// A refused call must have no side effects: the other argument is checked afterwards, so neither
// the buffer nor the length may be touched before both pointers are tested.
TEST(LibraryInfo, NullPointersOfTheBufferFunctionsAreRefused)
{
    char buffer[64] = {'x'};
    uint32_t length = sizeof(buffer);
    for (auto fn : {ZeqGetBuildInfo, ZeqGetAIModuleDescription, ZeqGetFerunSDKVersion}) {
        EXPECT_EQ(fn(nullptr, &length), ZEQ_E_INVALIDARG);
        EXPECT_EQ(fn(buffer, nullptr), ZEQ_E_INVALIDARG);
        EXPECT_EQ(buffer[0], 'x');
        EXPECT_EQ(length, sizeof(buffer));
    }
}

TEST(LibraryInfo, ModuleDescriptionIsTracedAsWritten)
{
    corekit::testing::TraceCapture capture;
    char buffer[400];
    uint32_t length = sizeof(buffer);
    ASSERT_EQ(ZeqGetAIModuleDescription(buffer, &length), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has("ZeqGetAIModuleRequiredVersion, version:" + kModuleDescription));
}

// The configured version is visible only between ZeqInit and ZeqUninit. The reported length, 6 for
// "3.14.1", leaves out the zero, so 7 bytes are needed.
TEST(LibraryInfo, FerunSDKVersionComesFromTheStoreWhileTheLibraryRuns)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeqStore::testing::SetConfigValue(0, 0, "FerunSDKVersion", corekit::ConfigData("3.14.1"), 5);
    char buffer[16];
    uint32_t length = sizeof(buffer);
    ASSERT_EQ(ZeqGetFerunSDKVersion(buffer, &length), ZEQ_S_OK);
    EXPECT_EQ(length, 6u);
    EXPECT_STREQ(buffer, "3.14.1");
    length = 6; // no room for the zero
    // On this failure the length stays as passed and the six bytes are cleared, so no part of the
    // earlier text remains.
    EXPECT_EQ(ZeqGetFerunSDKVersion(buffer, &length), ZEQ_E_OUTOFMEMORY);
    EXPECT_EQ(length, 6u);
    EXPECT_TRUE(AllZero(buffer, 6));
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    // The length was changed by the calls above and has to be set to the buffer size again.
    length = sizeof(buffer);
    ASSERT_EQ(ZeqGetFerunSDKVersion(buffer, &length), ZEQ_S_OK);
    EXPECT_EQ(length, 0u);
}

// Fails whatever the arguments are: null pointers give ZEQ_E_FAIL too, not ZEQ_E_INVALIDARG.
TEST(LibraryInfo, FerunVersionIsNeverAvailable)
{
    char buffer[8];
    uint32_t length = sizeof(buffer);
    EXPECT_EQ(ZeqGetFerunVersion(buffer, &length), ZEQ_E_FAIL);
    EXPECT_EQ(ZeqGetFerunVersion(nullptr, nullptr), ZEQ_E_FAIL);
}

// Never needs to run; the journal only notes that a callback was set.
void FerunError(int32_t) {}

// Sending answers 4 and receiving 5, so two queries that were mixed up would be noticed. The
// result 9 shows that the hook's code is returned unchanged.
TEST(LibraryInfo, VideoEngineQueriesGoThroughTheHook)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::testing::CallJournal journal;
    auto* hook = new zeqtest::OptionRecordingKodoHook();
    zeq::setKodoHook(hook);
    hook->cvo = 4;
    EXPECT_EQ(ZeqDeviceSupportCVOSend(), 4);
    EXPECT_EQ(ZeqDeviceSupportCVORecv(), 5);
    hook->result = 9;
    EXPECT_EQ(ZeqSetFerunSDKSetUnrecoverableErrorCallback(FerunError), 9);
    EXPECT_EQ(journal.Calls(), (std::vector<std::string>{"kodo.DeviceSupportCVOSend", "kodo.DeviceSupportCVORecv",
                                                         "kodo.SetFerunSDKUnrecoverableErrorCallback(set)"}));
    zeq::setKodoHook(nullptr);
    // The stand-in video engine supports no orientation.
    EXPECT_EQ(ZeqDeviceSupportCVOSend(), 0);
    EXPECT_EQ(ZeqDeviceSupportCVORecv(), 0);
}

// Copies each text into a string, so the lines can be compared after the trace call has returned.
struct RecordingSink : zeq::IZeqTraceSink {
    void OnTraceMessage(unsigned long level, const char* text) override { lines.emplace_back(level, text); }
    std::vector<std::pair<unsigned long, std::string>> lines;
};

// A ZeqUninit without a matching ZeqInit returns ZEQ_S_OK but traces one line at level 1, which
// makes it a simple source of a known message.
TEST(LibraryTrace, SinkReceivesLevelAndTextUntilRemoved)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    RecordingSink sink;
    ASSERT_EQ(ZeqSetTraceSink(&sink), ZEQ_S_OK);
    EXPECT_EQ(zeq::g_externalTraceSink, &sink);
    ASSERT_EQ(ZeqSetTraceMaxLevel(1), ZEQ_S_OK);
    EXPECT_EQ(corekit::get_external_trace_mask(), 1);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK); // warns: not initialised
    ASSERT_EQ(sink.lines.size(), 1u);
    EXPECT_EQ(sink.lines[0].first, 1u);
    EXPECT_EQ(sink.lines[0].second, "ZeqUninit done already, g_uGlobalRef=0");

    // The sink is a local object, so it must be taken out before the test ends. The second
    // ZeqUninit traces again, but the line count stays at 1.
    ASSERT_EQ(ZeqSetTraceSink(nullptr), ZEQ_S_OK);
    EXPECT_EQ(corekit::get_rido_external_trace_sink(), nullptr);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    EXPECT_EQ(sink.lines.size(), 1u);
}

// The same unbalanced ZeqUninit that yields a line at level 1 yields none at -1.
TEST(LibraryTrace, NegativeLevelSilencesEverything)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    RecordingSink sink;
    ASSERT_EQ(ZeqSetTraceSink(&sink), ZEQ_S_OK);
    ASSERT_EQ(ZeqSetTraceMaxLevel(-1), ZEQ_S_OK);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    EXPECT_TRUE(sink.lines.empty());
    ASSERT_EQ(ZeqSetTraceSink(nullptr), ZEQ_S_OK);
}

// The crash callback is a plain function pointer and cannot capture, so it stores what it receives
// in globals.
int g_crashCode = 0;
std::string g_crashText;

// The report function's return value tells whether a callback took the event: true while one is
// set, false after it is removed.
TEST(LibraryTrace, CrashEventsReachTheApplicationsCallback)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    ASSERT_EQ(ZeqSetCrashEventFunc([](int code, const char* text) {
                  g_crashCode = code;
                  g_crashText = text;
              }),
              ZEQ_S_OK);
    EXPECT_TRUE(corekit::rido_report_crash_event(11, "segv"));
    EXPECT_EQ(g_crashCode, 11);
    EXPECT_EQ(g_crashText, "segv");
    ASSERT_EQ(ZeqSetCrashEventFunc(nullptr), ZEQ_S_OK);
    EXPECT_FALSE(corekit::rido_report_crash_event(6, "abort"));
}

// With nothing from the stack, the output is still filled completely with defaults: ratio 1,
// states 3 and zeros elsewhere. The input length is passed on to the stack.
TEST(NetworkMetrics, WithoutMetricsOfTheStackEveryStateReadsThree)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    zeq::ZeqNetworkMetrics metrics;
    // A fill byte other than zero shows which fields the call writes. The zeros checked below must
    // come from the call, and 0xAB in the reserved bytes means they were skipped.
    std::memset(&metrics, 0xAB, sizeof(metrics));
    const uint8_t input[3] = {1, 2, 3};
    ASSERT_EQ(ZeqGetNetworkMetrics(&metrics, input, 3), ZEQ_S_OK);
    EXPECT_EQ(velo::testing::LastMetricsInputLength(), 3u);
    EXPECT_FLOAT_EQ(metrics.fRatio, 1.0f);
    EXPECT_EQ(metrics.dMeasure, 0.0);
    EXPECT_EQ(metrics.bFlag, 0);
    EXPECT_EQ(metrics.aMetricBlocks[5][191], 0);
    for (const auto& entry : metrics.aEntries) {
        EXPECT_EQ(entry.uState, 3u);
        EXPECT_EQ(entry.iValue, 0);
        EXPECT_EQ(entry.dValue, 0.0);
    }
    // The three bytes after the flag are not the stack's to write.
    EXPECT_EQ(metrics.aReserved[0], 0xAB);
    EXPECT_EQ(metrics.aReserved[2], 0xAB);
}

// Each entry gets values derived from its index, so a shifted or swapped entry is noticed. States
// are capped at 3, so indices 0 to 8 read 0, 1, 2, 3, 3, 3, 3, 3, 3.
TEST(NetworkMetrics, TheStacksMetricsAreCopiedAndStatesCapped)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    velo::AggregateNetworkMetricStats stats{};
    stats.aBlocks[0].aData[0] = 7;
    stats.aBlocks[5].aData[191] = 9;
    stats.dMeasure = 2.5;
    stats.fRatio = 0.25f;
    stats.bFlag = 1;
    // Must not reach the caller: the reserved bytes of the output keep their 0xCD.
    stats.aReserved[1] = 0x77;
    for (uint32_t i = 0; i < velo::kNetworkMetricEntries; ++i) {
        stats.aEntries[i].uState = i; // 4 and above become 3
        // Negative values would reveal a lost sign in the copy.
        stats.aEntries[i].iValue = -static_cast<int32_t>(i);
        stats.aEntries[i].aDetail[15] = static_cast<uint8_t>(i + 1);
        stats.aEntries[i].dValue = i * 0.5;
    }
    velo::testing::SetNetworkMetrics(stats);
    zeq::ZeqNetworkMetrics metrics;
    std::memset(&metrics, 0xCD, sizeof(metrics));
    // A null input with length 0 is allowed. Only a null output is refused, as the last check
    // shows.
    ASSERT_EQ(ZeqGetNetworkMetrics(&metrics, nullptr, 0), ZEQ_S_OK);
    EXPECT_EQ(metrics.aMetricBlocks[0][0], 7);
    EXPECT_EQ(metrics.aMetricBlocks[5][191], 9);
    EXPECT_EQ(metrics.dMeasure, 2.5);
    EXPECT_FLOAT_EQ(metrics.fRatio, 0.25f);
    EXPECT_EQ(metrics.bFlag, 1);
    EXPECT_EQ(metrics.aReserved[1], 0xCD);
    const uint32_t states[9] = {0, 1, 2, 3, 3, 3, 3, 3, 3};
    for (uint32_t i = 0; i < zeq::kZeqNetworkMetricEntries; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(metrics.aEntries[i].uState, states[i]);
        EXPECT_EQ(metrics.aEntries[i].iValue, -static_cast<int32_t>(i));
        EXPECT_EQ(metrics.aEntries[i].aDetail[15], i + 1);
        EXPECT_EQ(metrics.aEntries[i].dValue, i * 0.5);
    }
    EXPECT_EQ(ZeqGetNetworkMetrics(nullptr, nullptr, 0), ZEQ_E_INVALIDARG);
}

// The framework stand-in's own state, read without loading it.
template <class Fn>
Fn FrameworkEntry(const char* name)
{
    // RTLD_NOLOAD returns a handle only if the library is already in the process, so asking does
    // not change what the test observes.
    void* handle = dlopen(zeq::CZeqDkModule::GetModuleFileName().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    auto fn = reinterpret_cast<Fn>(dlsym(handle, name));
    // Gives back only the reference taken by this dlopen. The function pointer stays usable as
    // long as the library is kept loaded elsewhere.
    dlclose(handle);
    return fn;
}

// Launching the host loads the framework; the affinity calls do not. Before that, setting an
// affinity fails with ZEQ_E_NOTINIT, while reading it gives 0. Launching or stopping twice returns
// ZEQ_S_FALSE the second time.
TEST(SharingHost, HostAndDisplayAffinityReachTheFramework)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    int window = 0;
    // Not loaded yet: the affinity calls do not load the framework, and a
    // window cannot be kept out of captures without it.
    EXPECT_EQ(ZeqSetWindowDisplayAffinity(&window, true), ZEQ_E_NOTINIT);
    EXPECT_EQ(ZeqGetWindowDisplayAffinity(&window), 0);
    EXPECT_EQ(FrameworkEntry<int (*)()>("DeskcastTesting_HostRunning"), nullptr);

    EXPECT_EQ(ZeqLaunchPLXHost(), ZEQ_S_OK);
    // Asked for again, since the lookup before the launch gave null. The pointer is used only up
    // to the call of Fini at the end.
    auto running = FrameworkEntry<int (*)()>("DeskcastTesting_HostRunning");
    ASSERT_NE(running, nullptr);
    EXPECT_EQ(running(), 1);
    EXPECT_EQ(ZeqLaunchPLXHost(), ZEQ_S_FALSE); // already running
    EXPECT_EQ(ZeqStopPLXHost(), ZEQ_S_OK);
    EXPECT_EQ(ZeqStopPLXHost(), ZEQ_S_FALSE);
    EXPECT_EQ(running(), 0);

    EXPECT_EQ(ZeqGetWindowDisplayAffinity(&window), 0);
    EXPECT_EQ(ZeqSetWindowDisplayAffinity(&window, true), 0);
    EXPECT_EQ(ZeqGetWindowDisplayAffinity(&window), 1);
    // The framework's own answer, not mapped.
    EXPECT_EQ(ZeqSetWindowDisplayAffinity(nullptr, true), ZEQ_E_INVALIDARG);
    zeq::CZeqDkModule::Fini();
}

// When the framework cannot be loaded, launching, stopping and setting an affinity return
// ZEQ_E_NOTINIT. Reading an affinity still answers 0, so that value alone does not tell whether
// the framework is present.
TEST(SharingHost, WithoutTheFrameworkTheHostIsNotAvailable)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::testing::OverrideModulePath("");
    EXPECT_EQ(ZeqLaunchPLXHost(), ZEQ_E_NOTINIT);
    EXPECT_EQ(ZeqStopPLXHost(), ZEQ_E_NOTINIT);
    int window = 0;
    EXPECT_EQ(ZeqGetWindowDisplayAffinity(&window), 0);
    EXPECT_EQ(ZeqSetWindowDisplayAffinity(&window, true), ZEQ_E_NOTINIT);
    // Takes back the module path override, which would otherwise keep later tests from finding the
    // framework.
    corekit::testing::ClearModuleControls();
}

} // namespace
