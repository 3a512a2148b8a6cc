/*
 * Checks how the screen capture engine handles share options, its binding to a call and queries
 * about its capturer. A capturer comes into being when something is selected for sharing, or when
 * a bound call's filter sequence names a share type. Before that, valid options go into a limited
 * store that is replayed to the next capturer; afterwards they are forwarded at once. The tests
 * therefore often give options first, select a display later and then read back what the capturer
 * recorded.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ScreenCaptureNotifySupport.h"
#include "ZeqShareConfigOption.h"
#include "corekit/config_data.h"
#include "fakes/FailingArrayAllocation.h"
#include "trackvault/testing.h"

namespace {

using zeqtest::CapturerSetting;
using zeqtest::CapturerWasTold;
using zeqtest::LiveCapturer;
using zeqtest::LiveCapturers;
using zeqtest::ScreenCaptureEngineTest;

// The step through int32_t keeps the bit pattern of ids above 0x7FFFFFFF, so that 0xFFFFFFFB
// becomes -5, while the tables can go on writing them as unsigned hex.
zeq::ZeqShareConfigOption Option(uint32_t id)
{
    return static_cast<zeq::ZeqShareConfigOption>(static_cast<int32_t>(id));
}

// Counts matches anywhere in the capturer's recorded call text, resuming one character after each
// hit. Where ids share digits the prefix has to end in a delimiter: "ShareConfig(1," does not
// match "ShareConfig(12,5)".
int CountCalls(zeq::IShareCaptureEngine* capturer, const std::string& prefix)
{
    const std::string calls = zeqtest::CapturerCalls(capturer);
    int n = 0;
    for (size_t at = calls.find(prefix); at != std::string::npos; at = calls.find(prefix, at + 1))
        ++n;
    return n;
}

// The verdict belongs to id and size together. Id 11 takes 4 bytes but not 2, while 1002 takes 0
// to 1024, so its rows sit on both edges. The value array has 1100 bytes so that the oversized
// rows of 1025 still point at real memory.
TEST(ShareConfigOptionTest, TheTableFixesIdsAndSizes)
{
    struct Row {
        uint32_t id;
        uint32_t size;
        bool valid;
    };
    const Row rows[] = {
        {0, 4, false},           {19, 4, false},          {19, 1, false},
        {200, 1, false},         {215, 1, false},         {215, 4, false},
        {0xFFFFFFFBu, 4, false}, {220, 1, true},          {220, 4, false},
        {11, 4, true},           {11, 2, false},          {4, 1, true},
        {4, 4, false},           {1002, 1024, true},      {1002, 1025, false},
        {1002, 0, true},         {1003, 8, true},         {1003, 4, false},
        {1011, 4, false},        {0x40000001u, 10, true}, {0x40000001u, 1025, false},
        {0x80000001u, 1, true},  {0x80000001u, 4, false}, {0x80000020u, 4, true},
        {0x80000020u, 1, false}, {0x80000003u, 1, false},
    };
    uint8_t value[1100] = {};
    for (const Row& row : rows)
        EXPECT_EQ(zeq::IsValidShareConfigOption(Option(row.id), value, row.size), row.valid)
            << "id " << row.id << " size " << row.size;
    // Id 11 with 4 bytes passes in the table, so the null pointer alone can cause this refusal.
    EXPECT_FALSE(zeq::IsValidShareConfigOption(Option(11), nullptr, 4)) << "a null value";
}

class ShareConfigTest : public ScreenCaptureEngineTest {
protected:
    ZEQRESULT Give(uint32_t id, int32_t value)
    {
        return m_pEngine->ShareEngineConfigOption(Option(id), &value, sizeof value);
    }
};

// The store keeps an entry per call, not per id: 12 is given as 5 and then as 9, and the new
// capturer is told both in that order, so 9 stands at the end. Options that fail validation leave
// no entry, which is why 11 still reads 1280. A setting the capturer was not given reads -999.
TEST_F(ShareConfigTest, AnOptionWithoutCapturerIsKeptForTheNextOne)
{
    EXPECT_EQ(Give(11, 1280), ZEQ_E_NOTINIT);
    EXPECT_EQ(Give(12, 5), ZEQ_E_NOTINIT);
    EXPECT_EQ(Give(12, 9), ZEQ_E_NOTINIT);
    int16_t small = 3;
    EXPECT_EQ(m_pEngine->ShareEngineConfigOption(Option(11), &small, sizeof small), ZEQ_E_INVALIDARG);
    EXPECT_EQ(m_pEngine->ShareEngineConfigOption(Option(19), &small, 4), ZEQ_E_INVALIDARG);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    EXPECT_EQ(CapturerSetting(capturer, "shareConfig11"), 1280);
    EXPECT_EQ(CapturerSetting(capturer, "shareConfig12"), 9) << "the last value of an id given twice";
    EXPECT_EQ(CapturerSetting(capturer, "shareConfig19"), -999);
    EXPECT_TRUE(CapturerWasTold(capturer, "ShareConfig(12,5)")) << "replayed in the order given";
    EXPECT_EQ(Give(13, 30), ZEQ_S_OK) << "forwarded to the capturer that exists";
    EXPECT_EQ(CapturerSetting(capturer, "shareConfig13"), 30);
}

// The id appears in decimal, 1073741825, in the recorded calls. After Stop has taken the capturer
// away, the same call answers with a plain failure, not with the not-initialised code that means
// "kept for later".
TEST_F(ShareConfigTest, AnIdWithBit30ReachesOnlyTheCapturerThatExists)
{
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    uint8_t block[3] = {1, 2, 3};
    EXPECT_EQ(m_pEngine->ShareEngineConfigOption(Option(0x40000001u), block, sizeof block), ZEQ_S_OK);
    EXPECT_TRUE(CapturerWasTold(LiveCapturer(), "ShareConfig(1073741825,3 bytes)"));
    ASSERT_EQ(m_pEngine->Stop(), ZEQ_S_OK);
    // Without a capturer the value reaches nobody, and the answer does not
    // promise it to the next capturer, which indeed never gets it.
    EXPECT_EQ(m_pEngine->ShareEngineConfigOption(Option(0x40000001u), block, sizeof block), ZEQ_E_FAIL);
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    EXPECT_EQ(CountCalls(LiveCapturer(), "ShareConfig(1073741825"), 0);
}

// The warning carries the number of entries held before the add. The 101st add therefore logs 100
// and the 901st logs 900, while the 1000th finds 999 and is kept without a line. From then on the
// count stays at 1000, so the two refused adds log the same line twice.
TEST_F(ShareConfigTest, TheStoreWarnsEveryHundredAndStopsKeepingAtAThousand)
{
    auto lineWith = [&](int count) {
        return zeqtest::ThisLine("CZeqDkScreenCaptureEngine::_AddOneShareEngineConfig, add too much configs,times=" +
                                     std::to_string(count) + ",[ScreenShare]",
                                 Impl());
    };
    corekit::testing::TraceCapture capture;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(Give(1, i), ZEQ_E_NOTINIT);
    EXPECT_FALSE(capture.Contains("add too much configs"));
    ASSERT_EQ(Give(1, 100), ZEQ_E_NOTINIT);
    EXPECT_EQ(zeqtest::CountLines(capture, lineWith(100)), 1) << "the 101st entry";
    for (int i = 101; i < 1000; ++i)
        ASSERT_EQ(Give(1, i), ZEQ_E_NOTINIT);
    EXPECT_EQ(zeqtest::CountLines(capture, lineWith(900)), 1);
    EXPECT_EQ(zeqtest::CountLines(capture, lineWith(1000)), 0);
    EXPECT_EQ(Give(2, 77), ZEQ_E_FAIL) << "not kept, and no capturer to take it";
    EXPECT_EQ(Give(2, 78), ZEQ_E_FAIL);
    EXPECT_EQ(zeqtest::CountLines(capture, lineWith(1000)), 2) << "a line for every option past 1000";
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    // Entries with the same id are not merged, so one repeated id can fill the store, and the
    // replay makes 1000 calls that end on 999.
    EXPECT_EQ(CountCalls(capturer, "ShareConfig(1,"), 1000);
    EXPECT_EQ(CapturerSetting(capturer, "shareConfig1"), 999);
    EXPECT_EQ(CapturerSetting(capturer, "shareConfig2"), -999) << "not kept";
    EXPECT_EQ(Give(2, 79), ZEQ_S_OK) << "still forwarded";
    EXPECT_EQ(CapturerSetting(capturer, "shareConfig2"), 79);
}

// Without a capturer a value that could not be kept reaches nobody: the
// answer is the store's refusal, and a later capturer does not get it.
TEST_F(ShareConfigTest, AValueThatCouldNotBeKeptIsRefusedWithoutCapturer)
{
    struct Case {
        const char* name;
        uint32_t size;
        bool failAllocation;
        ZEQRESULT expected;
    };
    // Id 1002 accepts both 0 and 999 bytes, so validation passes in the three cases and the codes
    // come from the store. The third case is the first one again with a failing allocation.
    const Case cases[] = {
        {"kept", 999, false, ZEQ_E_NOTINIT},
        {"an empty block", 0, false, ZEQ_E_FAIL},
        {"no memory for the copy", 999, true, ZEQ_E_OUTOFMEMORY},
    };
    std::vector<uint8_t> block(1024, 0x5a);
    int kept = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The copy is allocated one byte longer than the value, so the failure is armed for 999 +
        // 1 = 1000 bytes. If the engine asked for another size, the failure would stay armed and
        // the check after the call would show it.
        if (c.failAllocation)
            zeqtest::FailNextArrayAllocationOf(c.size + 1);
        EXPECT_EQ(m_pEngine->ShareEngineConfigOption(Option(1002), block.data(), c.size), c.expected);
        EXPECT_FALSE(zeqtest::ArrayAllocationFailureArmed());
        kept += c.expected == ZEQ_E_NOTINIT ? 1 : 0;
    }
    zeqtest::DisarmArrayAllocationFailure();
    ASSERT_EQ(m_pEngine->SelectSharedDisplay(1ul), ZEQ_S_OK);
    EXPECT_EQ(CountCalls(LiveCapturer(), "ShareConfig(1002,"), kept) << "only the kept value is replayed";
}

// The low bits of the sequence give the share type: 0x50 yields 0 and 0x53 yields 3. Binding has
// to come first, since the value arrives through the subscription that InitZeqConfig makes. Once a
// capturer exists, 0x52 neither replaces it nor initialises it again, whereas a new binding does
// reach it.
TEST_F(ShareConfigTest, BindingFollowsTheCallAndTheFilterSequenceCanMakeTheCapturer)
{
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(m_pEngine->InitZeqConfig(
                  zeqStore::kNoCallId, static_cast<zeq::ZeqSessionType>(3), static_cast<zeq::ZeqDirection>(1)),
              ZEQ_E_FAIL);
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 0) << "a failed binding subscribes to nothing";
    ASSERT_EQ(
        m_pEngine->InitZeqConfig(7, static_cast<zeq::ZeqSessionType>(3), static_cast<zeq::ZeqDirection>(2)), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        "zeq::CZeqDkScreenCaptureEngine::InitZeqConfig, callId=7, sessionType=3, dir=2,[ScreenShare]", Impl())));
    ASSERT_EQ(
        m_pEngine->InitZeqConfig(7, static_cast<zeq::ZeqSessionType>(3), static_cast<zeq::ZeqDirection>(2)), ZEQ_S_OK);
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 1) << "one subscription per engine";
    zeqStore::testing::SetConfigValue(7, 3, "SetShareableContentFilterSeq", corekit::ConfigData(uint64_t{0x50}));
    EXPECT_EQ(LiveCapturers(), 0) << "share type 0 makes no capturer";
    zeqStore::testing::SetConfigValue(7, 3, "SetShareableContentFilterSeq", corekit::ConfigData(uint64_t{0x53}));
    ASSERT_EQ(LiveCapturers(), 1);
    int type = 0;
    EXPECT_EQ(m_pEngine->GetShareCaptureEngineType(type), ZEQ_S_OK);
    EXPECT_EQ(type, 3);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    EXPECT_EQ(CapturerSetting(capturer, "callId"), 7);
    EXPECT_EQ(CapturerSetting(capturer, "configValue"), 1) << "a new capturer gets 1 as the third value";
    zeqStore::testing::SetConfigValue(7, 3, "SetShareableContentFilterSeq", corekit::ConfigData(uint64_t{0x52}));
    EXPECT_EQ(LiveCapturers(), 1);
    EXPECT_EQ(LiveCapturer(), capturer) << "a later change does nothing";
    EXPECT_EQ(CountCalls(capturer, "InitConfig("), 1);
    ASSERT_EQ(
        m_pEngine->InitZeqConfig(8, static_cast<zeq::ZeqSessionType>(4), static_cast<zeq::ZeqDirection>(2)), ZEQ_S_OK);
    EXPECT_TRUE(CapturerWasTold(capturer, "InitConfig(8,4,2)")) << "the capturer that exists gets the direction";
    ReleaseEngine();
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 0) << "the destructor ends its subscription";
}

// The 42 is a marker that shows the query without a capturer leaves the caller's variable alone. A
// shared window gives type 4, where the filter sequence gave 3 in the binding test.
TEST_F(ShareConfigTest, CapturerQueriesAndTheKeyFrameNeedACapturer)
{
    int type = 42;
    EXPECT_EQ(m_pEngine->GetShareCaptureEngineType(type), ZEQ_S_FALSE);
    EXPECT_EQ(type, 42);
    uint64_t sequence = 5;
    EXPECT_EQ(m_pEngine->GetShareableContentFilterSeq(sequence), ZEQ_E_FAIL);
    EXPECT_EQ(m_pEngine->ForceKeyFrame(), ZEQ_E_NOTINIT);
    auto manual = zeqtest::DeskcastControl<deskcast::testing::SetManualFramesFn>("DeskcastTesting_SetManualFrames");
    auto frame = zeqtest::DeskcastControl<deskcast::testing::CaptureFrameFn>("DeskcastTesting_CaptureFrame");
    manual(1);
    ASSERT_EQ(m_pEngine->AddSharedWindow(reinterpret_cast<void*>(0x1001)), ZEQ_S_OK);
    zeq::IShareCaptureEngine* capturer = LiveCapturer();
    EXPECT_EQ(m_pEngine->GetShareCaptureEngineType(type), ZEQ_S_OK);
    EXPECT_EQ(type, 4);
    EXPECT_EQ(m_pEngine->SetShareableContentFilterSeq(0x1234), ZEQ_S_OK);
    EXPECT_EQ(m_pEngine->GetShareableContentFilterSeq(sequence), ZEQ_S_OK);
    EXPECT_EQ(sequence, 0x1234u);
    // After one frame the setting reads 0, so the 1 read further down can be put down to
    // ForceKeyFrame.
    ASSERT_EQ(frame(capturer, 0), 0);
    EXPECT_EQ(CapturerSetting(capturer, "keyFrame"), 0) << "the first frame was whole";
    EXPECT_EQ(m_pEngine->ForceKeyFrame(), ZEQ_S_OK);
    EXPECT_TRUE(CapturerWasTold(capturer, "SetOption(3,1)"));
    EXPECT_EQ(CapturerSetting(capturer, "keyFrame"), 1) << "the next frame is whole";
}

// The code for a missing out pointer depends on the interface asked for. An observer is held once,
// so a second add is refused. The last removal also matters for lifetime, as the observer is a
// local that ends before the engine does.
TEST_F(ShareConfigTest, InterfaceQueriesWithoutOutPointerAndObserverRegistration)
{
    EXPECT_EQ(m_pEngine->QueryInterface(zeq::IID_IZeqMediaEventNotifier, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(m_pEngine->QueryInterface(zeq::IID_IZeqExternalCaptureEngine, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(m_pEngine->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(m_pEngine->QueryInterface(zeq::IID_IZeqScreenSource, nullptr), ZEQ_E_POINTER);
    zeqtest::ScreenCaptureEventRecorder observer;
    EXPECT_EQ(m_pEngine->AddObserver(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(m_pEngine->RemoveObserver(nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(m_pEngine->RemoveObserver(&observer), ZEQ_E_FAIL);
    EXPECT_EQ(m_pEngine->AddObserver(&observer), ZEQ_S_OK);
    EXPECT_EQ(m_pEngine->AddObserver(&observer), ZEQ_E_ALREADYEXIST);
    EXPECT_EQ(m_pEngine->RemoveObserver(&observer), ZEQ_S_OK);
}

} // namespace
