// A Stop that an application's capture-engine observer makes while the
// share track's Start is still under way (the track tells its content type,
// event 104, from inside Start) wins: Start answers so, the track ends
// stopped with no capture running, and it starts again afterwards.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "ScreenCaptureTestSupport.h"
#include "ShareSourceSupport.h"
#include "fakes/ShareEngineObserver.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::CameraShareHarness;

constexpr int32_t kContentTypeEvent = 104;

// Runs `act` from inside the first event 104 it hears.
class ActingOnContentType final : public zeqtest::RecordingCaptureEventObserver {
public:
    explicit ActingOnContentType(std::function<ZEQRESULT()> act) : m_act(std::move(act)) {}
    ZEQRESULT OnCaptureEvent(zeq::IZeqMediaEventNotifier* notifier, zeq::ZeqShareCaptureEvent event, int32_t data,
                             void* detail) override
    {
        (void)RecordingCaptureEventObserver::OnCaptureEvent(notifier, event, data, detail);
        if (static_cast<int32_t>(event) == kContentTypeEvent && !m_bActed.exchange(true))
            m_acted = m_act();
        return ZEQ_S_OK;
    }
    [[nodiscard]] bool Acted() const { return m_bActed.load(); }
    [[nodiscard]] ZEQRESULT Answer() const { return m_acted.load(); }

private:
    std::function<ZEQRESULT()> m_act;
    std::atomic<bool> m_bActed{false};
    std::atomic<ZEQRESULT> m_acted{ZEQ_E_FAIL};
};

class ShareTrackStopWithinStartThreads : public zeqtest::CameraShareTest {
protected:
    void SetUp() override
    {
        CameraShareTest::SetUp();
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    }
    void TearDown() override
    {
        CameraShareTest::TearDown();
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }
    static zeq::ZeqTrackState State(CameraShareHarness* t)
    {
        zeq::ZeqTrackState state = zeq::ZeqTrackState_Init;
        EXPECT_EQ(t->GetTrackState(state), ZEQ_S_OK);
        return state;
    }
};

TEST_F(ShareTrackStopWithinStartThreads, TheStopWins)
{
    CameraShareHarness* t = MakeCameraShare();
    ASSERT_EQ(t->Init(7), ZEQ_S_OK);
    ActingOnContentType observer([t] { return t->Stop(); });
    ASSERT_EQ(t->AddObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&observer)), ZEQ_S_OK);
    ASSERT_EQ(t->CaptureEngine()->SelectSharedDisplay(1ul), ZEQ_S_OK);

    EXPECT_EQ(t->Start(false), ZEQ_E_INVALIDSTATUS);
    ASSERT_TRUE(observer.Acted());
    EXPECT_EQ(observer.Answer(), ZEQ_S_OK);
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(zeqtest::LiveCapturer(), nullptr) << "no capture left running";

    // The track starts again afterwards, on a display chosen again (a stop
    // lets the capture engine's choice go).
    ASSERT_EQ(t->CaptureEngine()->SelectSharedDisplay(1ul), ZEQ_S_OK);
    EXPECT_EQ(t->Start(false), ZEQ_S_OK);
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Live);
    EXPECT_NE(zeqtest::LiveCapturer(), nullptr);
    EXPECT_EQ(t->Stop(), ZEQ_S_OK);
    EXPECT_EQ(State(t), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(t->RemoveObserver(static_cast<zeq::IZeqScreenCaptureEngineEventObserver*>(&observer)), ZEQ_S_OK);
    EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
}

} // namespace
