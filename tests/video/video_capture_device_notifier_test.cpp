// Camera hot-plug: the video engine stand-in reports cameras plugged in and
// out on the notifier's own thread; the library looks arrivals up, leaves
// mobile devices out and tells its observers there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "QueryChecks.h"
#include "TraceLines.h"
#include "ZeqVideoCaptureDeviceNotifier.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/AudioDeviceTestSupport.h"
#include "fakes/CameraObserver.h"
#include "kodo/testing.h"
#include "zeq/ZeqVideoDevices.h"

namespace {

using zeqtest::CameraChange;
using zeqtest::CameraObserver;
using zeqtest::This;
using zeqtest::ZeqRef;

// Copies the first default camera, so a test's camera differs from it only in name and type. The
// type comes in as a plain integer because the tests want to choose it by value, such as 1 for a
// camera the notifier must leave out.
kodo::testing::CameraSpec Camera(const std::string& name, int32_t cameraType = 0)
{
    kodo::testing::CameraSpec camera = kodo::testing::DefaultCameras()[0];
    camera.uniqueName = name;
    camera.cameraType = static_cast<kodo::VyrCameraDeviceType>(cameraType);
    return camera;
}

class VideoCaptureDeviceNotifier : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        // The mask is set before the notifier exists because the factory test looks for lines
        // traced during construction and Init.
        corekit::set_external_trace_mask(3);
        ASSERT_EQ(zeq::CreateVideoInputDeviceNotifier(notifier.out()), ZEQ_S_OK);
        // Casting to const void* with dynamic_cast gives the address of the complete object,
        // whichever interface the pointer is for. The text made from it is the suffix the traced
        // lines are matched with.
        self = This(dynamic_cast<const void*>(notifier.get()));
    }
    // Members are destroyed in reverse order, so the observers and the log would go before the
    // notifier. Dropping the notifier here ends its callbacks while they still exist, and lets the
    // count be compared with its start.
    void TearDown() override
    {
        notifier.reset();
        EXPECT_EQ(kodo::testing::LiveCaptureNotifiers(), liveNotifiers);
    }
    // Gives the tests OnCameraNotify, which they call on the concrete class. The cast is not
    // checked at run time and rests on the factory having made this type.
    zeq::CZeqVideoCaptureDeviceNotifier* Object() const
    {
        return static_cast<zeq::CZeqVideoCaptureDeviceNotifier*>(notifier.get());
    }
    // Converts to the base that observers get as their first argument, so that the recorded
    // pointer can be compared with it.
    zeq::IZeqMediaEventNotifier* View() const { return notifier.get(); }
    // Raised notifications are handled on the notifier's thread, so the log is complete only after
    // the wait. Tests that call OnCameraNotify themselves read the log directly, since that call
    // runs on their own thread.
    std::vector<CameraChange> Delivered()
    {
        kodo::testing::WaitForCameraNotifications();
        return log.Changes();
    }

    // Taken while the fixture is constructed, before SetUp makes the notifier. While that notifier
    // lives the count is therefore one higher.
    const int liveNotifiers = kodo::testing::LiveCaptureNotifiers();
    corekit::testing::TraceCapture capture;
    ZeqRef<zeq::IZeqMediaDeviceNotifier> notifier;
    std::string self;
    // Both observers write to this one log, which makes the order between them visible. It has to
    // be declared before them because they are constructed from it.
    CameraObserver::Log log;
    CameraObserver first{"A", log};
    CameraObserver second{"B", log};
};

TEST_F(VideoCaptureDeviceNotifier, APluggedCameraReachesTheObserversInOrderOnTheNotifiersThread)
{
    ASSERT_EQ(notifier->AddObserver(&first), ZEQ_S_OK);
    ASSERT_EQ(notifier->AddObserver(&second), ZEQ_S_OK);
    // Read while the notifier is alive, since its thread is listed only that long. The single
    // entry is what each recorded callback thread is compared with.
    const std::vector<std::thread::id> threads = kodo::testing::CameraNotifierThreads();
    ASSERT_EQ(threads.size(), 1u);
    ASSERT_EQ(kodo::testing::AddCamera(Camera("plugged")), 0);
    const auto changes = Delivered();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].observer, "A");
    EXPECT_EQ(changes[1].observer, "B");
    for (const CameraChange& change : changes) {
        EXPECT_EQ(change.guid, "plugged");
        EXPECT_EQ(change.length, 7u);
        EXPECT_EQ(change.changeType, 0u);
        EXPECT_EQ(change.notifier, View());
        EXPECT_EQ(change.thread, threads[0]);
        EXPECT_NE(change.thread, std::this_thread::get_id());
    }
    EXPECT_EQ(changes[0].pGUID, changes[1].pGUID) << "the same record";
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDeviceNotifier::OnCameraNotify begin" + self));
    EXPECT_TRUE(capture.Has(
        "CZeqVideoCaptureDeviceNotifier::OnCameraNotify end, zeqResult = 0, iType = 0, device = plugged" + self));
    // The device's address differs from run to run, so the line is matched only up to the start of
    // that address.
    EXPECT_TRUE(capture.Contains("CZeqVideoCaptureDeviceNotifier::SearchVideoCapDevice success, pVyrCapDevice=0x"));
}

TEST_F(VideoCaptureDeviceNotifier, AnUnpluggedCameraIsReportedWithoutALookup)
{
    ASSERT_EQ(notifier->AddObserver(&first), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::RemoveCamera("kodo-camera-1"), 0);
    // No camera has this name, yet type 1 makes it a removal and it is reported like the real one
    // before it.
    kodo::testing::RaiseCameraNotify(std::string("ghost"), 5, 1);
    const auto changes = Delivered();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].guid, "kodo-camera-1");
    EXPECT_EQ(changes[0].changeType, 1u);
    EXPECT_EQ(changes[1].guid, "ghost");
    EXPECT_EQ(changes[1].changeType, 1u);
    // An unplugged camera can no longer be found, so a lookup would lose the report. The absence
    // of any line from the search shows that none was made.
    EXPECT_FALSE(capture.Contains("SearchVideoCapDevice"));
    EXPECT_TRUE(capture.Has(
        "CZeqVideoCaptureDeviceNotifier::OnCameraNotify end, zeqResult = 0, iType = 1, device = ghost" + self));
}

TEST_F(VideoCaptureDeviceNotifier, AMobileDeviceIsNotReported)
{
    ASSERT_EQ(notifier->AddObserver(&first), ZEQ_S_OK);
    ASSERT_EQ(kodo::testing::AddCamera(Camera("phone", 1)), 0);
    // Delivered waits first, so the empty log means the arrival was dropped and not merely still
    // on its way.
    EXPECT_TRUE(Delivered().empty());
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDeviceNotifier::OnCameraNotify end. It is iOS device, don't handle it. "
                            "iType = 0, device = phone" +
                            self));
}

TEST_F(VideoCaptureDeviceNotifier, AnUnknownArrivalIsNotReported)
{
    ASSERT_EQ(notifier->AddObserver(&first), ZEQ_S_OK);
    // The explicit size 7 keeps the terminator inside the string, where a plain literal would stop
    // before it. The length handed to the callback is 6, the letters alone.
    kodo::testing::RaiseCameraNotify(std::string("nobody\0", 7), 6, 0);
    EXPECT_TRUE(Delivered().empty());
    EXPECT_TRUE(capture.Has("CZeqVideoCaptureDeviceNotifier::OnCameraNotify SearchVideoCapDevice fail, iType = 0, "
                            "device = nobody" +
                            self));
}

// The engine's callback as the engine makes it, each case on a fresh
// notifier-observed record.
struct NotifyCase {
    const char* name;
    const char* bytes;
    // Passed on as it stands and independent of the text's real length: 5 with the 13 letters of
    // kodo-camera-0 leaves kodo-, and -1 leaves nothing.
    int length;
    int type;
    ZEQRESULT result;
    // Whether the observer is called at all. The changeType below is compared only when this is
    // true.
    bool raised;
    uint32_t changeType;
    const char* traced; // the device text the end or failure line shows
};
// Type 0 is an arrival and must name a listed camera within the given length, or the call fails.
// The other types succeed with any text: 1 stays 1, 2 becomes 5, 3 becomes 6, and 7 and -1 become
// 0xFFFFFFFF.
const NotifyCase kNotifyCases[] = {
    {"Arrival", "kodo-camera-0", 13, 0, ZEQ_S_OK, true, 0, "kodo-camera-0"},
    {"ArrivalUnterminated", "kodo-camera-0garbage", 13, 0, ZEQ_S_OK, true, 0, "kodo-camera-0"},
    {"ArrivalShortLength", "kodo-camera-0", 5, 0, ZEQ_E_FAIL, false, 0, "kodo-"},
    {"ArrivalNegativeLength", "kodo-camera-0", -1, 0, ZEQ_E_FAIL, false, 0, ""},
    {"ArrivalUnknown", "nobody", 6, 0, ZEQ_E_FAIL, false, 0, "nobody"},
    {"Removal", "anything", 8, 1, ZEQ_S_OK, true, 1, "anything"},
    {"Type2", "x", 1, 2, ZEQ_S_OK, true, 5, "x"},
    {"Type3", "x", 1, 3, ZEQ_S_OK, true, 6, "x"},
    {"Type7", "x", 1, 7, ZEQ_S_OK, true, 0xFFFFFFFFu, "x"},
    {"TypeMinus1", "x", 1, -1, ZEQ_S_OK, true, 0xFFFFFFFFu, "x"},
};

class VideoCaptureDeviceNotifierCallback : public VideoCaptureDeviceNotifier,
                                           public ::testing::WithParamInterface<NotifyCase> {};

TEST_P(VideoCaptureDeviceNotifierCallback, ConvertsTheChangeAndTracesTheTextWithinItsLength)
{
    const NotifyCase& c = GetParam();
    ASSERT_EQ(notifier->AddObserver(&first), ZEQ_S_OK);
    // OnCameraNotify takes a writable char pointer, so the literal is copied into a string. That
    // string has to stay alive until the recorded pointer is compared with it.
    std::string bytes(c.bytes);
    EXPECT_EQ(Object()->OnCameraNotify(&bytes[0], c.length, static_cast<kodo::VyrDeviceChangeType>(c.type)), c.result);
    const auto changes = log.Changes();
    ASSERT_EQ(changes.size(), c.raised ? 1u : 0u);
    if (c.raised) {
        EXPECT_EQ(changes[0].pGUID, bytes.data()) << "the engine's text, not a copy";
        // The raised rows have no negative length, so the cast keeps the value. For
        // ArrivalUnterminated the text is 20 letters long but the record says 13.
        EXPECT_EQ(changes[0].length, static_cast<uint32_t>(c.length));
        EXPECT_EQ(changes[0].changeType, c.changeType);
        EXPECT_TRUE(capture.Has("CZeqVideoCaptureDeviceNotifier::OnCameraNotify end, zeqResult = 0, iType = " +
                                std::to_string(c.type) + ", device = " + c.traced + self));
    } else {
        EXPECT_TRUE(capture.Has("CZeqVideoCaptureDeviceNotifier::OnCameraNotify SearchVideoCapDevice fail, iType = 0, "
                                "device = " +
                                std::string(c.traced) + self));
    }
}

INSTANTIATE_TEST_SUITE_P(Engine, VideoCaptureDeviceNotifierCallback, ::testing::ValuesIn(kNotifyCases),
                         CaseName<NotifyCase>);

// Observers are given the text's own length, whatever length the engine
// passed with it.
TEST_F(VideoCaptureDeviceNotifier, TheRecordCarriesTheLengthOfTheTextUpToItsTerminator)
{
    ASSERT_EQ(notifier->AddObserver(&first), ZEQ_S_OK);
    char text[] = "ghost";
    // Length 6 counts the terminator in, 69 reaches far past the six-byte array, and -1 is no
    // length at all. The first two end at the terminator and give 5, the last gives 0.
    for (int length : {6, 5 + 64, -1}) {
        SCOPED_TRACE(length);
        EXPECT_EQ(Object()->OnCameraNotify(text, length, kodo::VyrDeviceChangeType_Removal), ZEQ_S_OK);
    }
    const auto changes = log.Changes();
    ASSERT_EQ(changes.size(), 3u);
    EXPECT_EQ(changes[0].length, 5u);
    EXPECT_EQ(changes[1].length, 5u);
    EXPECT_EQ(changes[2].length, 0u);
}

TEST_F(VideoCaptureDeviceNotifier, WithoutObserversOrWithoutTheGroup)
{
    char text[] = "x";
    EXPECT_EQ(Object()->OnCameraNotify(text, 1, kodo::VyrDeviceChangeType_Removal), ZEQ_S_OK);
    // Made with new instead of by the factory. It refuses the change with ZEQ_E_FAIL, while the
    // fixture's notifier, also without observers, accepts the same change with ZEQ_S_OK.
    auto* bare = new zeq::CZeqVideoCaptureDeviceNotifier();
    bare->AddRef();
    EXPECT_EQ(bare->OnCameraNotify(text, 1, kodo::VyrDeviceChangeType_Removal), ZEQ_E_FAIL);
    bare->Release();
}

TEST_F(VideoCaptureDeviceNotifier, SearchFindsOnlyANamedCameraOfTheSelector)
{
    const int liveDevices = kodo::testing::LiveCaptureDevices();
    const int liveLists = kodo::testing::LiveCaptureEnumerators();
    char name[] = "kodo-camera-1";
    // The length 64 is larger than the 14-byte array, so the name has to end at its terminator.
    kodo::IVyrVideoCapDevice* found =
        zeq::CZeqVideoCaptureDeviceNotifier::SearchVideoCapDevice(kodo::VyrCameraDeviceType_Unknown, name, 64);
    ASSERT_NE(found, nullptr);
    char buffer[32] = {};
    int length = sizeof buffer;
    EXPECT_EQ(found->GetUniqueName(buffer, length), 0);
    EXPECT_EQ(std::string(buffer), "kodo-camera-1");
    // The search hands its caller a reference. Without this Release the device count compared at
    // the end would stay one too high.
    found->Release();
    // The name exists, but selector 2 matches no camera, so the name alone is not enough.
    EXPECT_EQ(
        zeq::CZeqVideoCaptureDeviceNotifier::SearchVideoCapDevice(static_cast<kodo::VyrCameraDeviceType>(2), name, 64),
        nullptr);
    EXPECT_EQ(zeq::CZeqVideoCaptureDeviceNotifier::SearchVideoCapDevice(kodo::VyrCameraDeviceType_Unknown, nullptr, 64),
              nullptr);
    // Makes the next list creation fail with -3. The search can only return a device or null, so
    // the failure shows as null and in the trace.
    kodo::testing::FailNextEnumeratorCreations(1, -3);
    EXPECT_EQ(zeq::CZeqVideoCaptureDeviceNotifier::SearchVideoCapDevice(kodo::VyrCameraDeviceType_Unknown, name, 64),
              nullptr);
    EXPECT_TRUE(capture.Has(
        "CZeqVideoCaptureDeviceNotifier::SearchVideoCapDevice fail. KodoVyrCreateEnumVideoCapDevice error"));
    EXPECT_EQ(kodo::testing::LiveCaptureDevices(), liveDevices);
    EXPECT_EQ(kodo::testing::LiveCaptureEnumerators(), liveLists);
}

TEST_F(VideoCaptureDeviceNotifier, ConvertsTheEnginesChangeTypes)
{
    // Pairs each engine value with the library's. Values from 4 up and negative ones share
    // 0xFFFFFFFF, so an unknown change is not mistaken for an arrival or a removal.
    const struct {
        int engine;
        uint32_t library;
    } rows[] = {{0, 0}, {1, 1}, {2, 5}, {3, 6}, {4, 0xFFFFFFFFu}, {7, 0xFFFFFFFFu}, {-1, 0xFFFFFFFFu}};
    for (const auto& row : rows)
        EXPECT_EQ(zeq::CZeqVideoCaptureDeviceNotifier::ConvertDeviceChangeType(
                      static_cast<kodo::VyrDeviceChangeType>(row.engine)),
                  row.library)
            << row.engine;
}

TEST_F(VideoCaptureDeviceNotifier, AnswersAsANotifier) { zeqtest::ExpectAnswersAsNotifier(notifier.get()); }

TEST_F(VideoCaptureDeviceNotifier, ReleasingItStopsTheCallbacksAndTracesItsLife)
{
    ASSERT_EQ(notifier->AddObserver(&first), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveCaptureNotifiers(), liveNotifiers + 1);
    notifier.reset();
    EXPECT_EQ(kodo::testing::LiveCaptureNotifiers(), liveNotifiers);
    // The thread is already gone when reset returns, so nothing is left that could call the
    // observer for the camera added next.
    EXPECT_TRUE(kodo::testing::CameraNotifierThreads().empty());
    ASSERT_EQ(kodo::testing::AddCamera(Camera("after")), 0);
    EXPECT_TRUE(Delivered().empty());
    // The suffix was saved as text in SetUp, so the lines can still be matched after the object is
    // destroyed. Their order is not checked.
    for (const char* line :
         {"CZeqVideoCaptureDeviceNotifier::~CZeqVideoCaptureDeviceNotifier begin",
          "CZeqVideoCaptureDeviceNotifier::Uninit begin", "CZeqVideoCaptureDeviceNotifier::Uninit end",
          "CZeqVideoCaptureDeviceNotifier::~CZeqVideoCaptureDeviceNotifier end"})
        EXPECT_TRUE(capture.Has(line + self)) << line;
}

TEST_F(VideoCaptureDeviceNotifier, FactoryTracesItsStartAndRefusesWhatTheEngineRefuses)
{
    for (const char* line : {"CZeqVideoCaptureDeviceNotifier::CZeqVideoCaptureDeviceNotifier begin",
                             "CZeqVideoCaptureDeviceNotifier::CZeqVideoCaptureDeviceNotifier end",
                             "CZeqVideoCaptureDeviceNotifier::Init begin", "CZeqVideoCaptureDeviceNotifier::Init end"})
        EXPECT_TRUE(capture.Has(line + self)) << line;
    EXPECT_EQ(zeq::CreateVideoInputDeviceNotifier(nullptr), ZEQ_E_INVALIDARG);
    kodo::testing::FailNextNotifierCreations(1, -2);
    // A recognisable value that is never dereferenced. It shows that a failing factory leaves the
    // caller's pointer as it was instead of setting it to null.
    zeq::IZeqMediaDeviceNotifier* const untouched = reinterpret_cast<zeq::IZeqMediaDeviceNotifier*>(uintptr_t{0x71});
    zeq::IZeqMediaDeviceNotifier* refused = untouched;
    // The engine's -2 is not passed on: the caller sees ZEQ_E_FAIL, and the number appears only in
    // the trace line.
    EXPECT_EQ(zeq::CreateVideoInputDeviceNotifier(&refused), ZEQ_E_FAIL);
    EXPECT_EQ(refused, untouched);
    EXPECT_TRUE(capture.Contains("CZeqVideoCaptureDeviceNotifier::Init register device notify fail-2 [this="));
    // The one above the start is the fixture's own notifier, so the refused one left nothing
    // behind.
    EXPECT_EQ(kodo::testing::LiveCaptureNotifiers(), liveNotifiers + 1);
}

// Drops the last reference on its notifier from inside the callback.
class ReleasingObserver : public zeq::IZeqMediaDeviceObserver {
public:
    ZEQRESULT OnDeviceChanged(zeq::IZeqMediaEventNotifier*, zeq::_tagEventDataDeviceChanged&) override
    {
        // The pointer is cleared before Release, which may destroy the notifier. A further
        // callback would find null and release nothing twice.
        if (zeq::IZeqMediaDeviceNotifier* last = std::exchange(held, nullptr))
            last->Release();
        return ZEQ_S_OK;
    }
    // Carries one reference that the test took for it. The observer gives it back in its first
    // callback.
    zeq::IZeqMediaDeviceNotifier* held = nullptr;
};

TEST_F(VideoCaptureDeviceNotifier, MayBeReleasedFromInsideItsCallback)
{
    ReleasingObserver releasing;
    ASSERT_EQ(notifier->AddObserver(&releasing), ZEQ_S_OK);
    ASSERT_EQ(notifier->AddObserver(&first), ZEQ_S_OK);
    // This observer is added and removed again, so the empty log at the end shows that a removed
    // observer is not told.
    ASSERT_EQ(notifier->RemoveObserver(&first), ZEQ_S_OK);
    // The extra reference belongs to the observer and must be taken before the fixture drops its
    // own. After the reset, the observer holds the last one.
    notifier->AddRef();
    releasing.held = notifier.get();
    notifier.reset();
    kodo::testing::RaiseCameraNotify("x", 1, 1);
    // The callback runs on the notifier's thread, so held may be read here only once the wait has
    // returned.
    kodo::testing::WaitForCameraNotifications();
    EXPECT_EQ(releasing.held, nullptr);
    EXPECT_TRUE(log.Changes().empty());
}

} // namespace
