// External-input video tracks under torture: application threads loop over
// the control calls while another pushes real pictures into the tracks, the
// stand-in encodes them and its source channels report, and an observer
// calls back into its track from the reports (an option, a query, an event,
// Stop) or lets the track's last reference go from inside one. A call that
// never returns fails the case through the watchdog.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "SendTrackTortureSupport.h"
#include "VideoFrameInputSupport.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqLocalVideoExternalTrack.h"

namespace zeqtest {
namespace {

class ExternalVideoTrackTortureThreads : public SendTrackTorture<zeq::IZeqLocalVideoExternalTrack> {
protected:
    static constexpr uint32_t kWidth = 64;
    static constexpr uint32_t kHeight = 36;

    ZEQRESULT CreateTrack(zeq::IZeqLocalVideoExternalTrack** track) override
    {
        return engine->CreateLocalVideoExternalTrack(track, zeq::Zeq_SourceType_Meeting_Camera);
    }

    void SetUp() override
    {
        SendTrackTorture::SetUp();
        for (uint32_t i = 0; i < kPictures; ++i)
            pictures[i] = MovingI420(kWidth, kHeight, i);
    }
    void TearDown() override
    {
        StopPictures();
        SendTrackTorture::TearDown();
    }

    // One picture into the track of the round, through its inputter.
    void PushPicture(uint32_t round)
    {
        const Box box = Pick(round);
        zeq::IZeqExternalInputter* inputter = nullptr;
        if (box->track->GetExternalInputter(&inputter) != ZEQ_S_OK || !inputter)
            return;
        zeq::_tagVideoRawFormat format{};
        format.eRawType = 1;
        format.iWidth = kWidth;
        format.iHeight = kHeight;
        format.fFrameRate = 30.0f;
        format.uReserved1 = 33ull * round;
        std::vector<uint8_t>& picture = pictures[round % kPictures];
        (void)inputter->InputMediaData(
            0, zeq::ZeqMediaFormatVideoRaw, &format, picture.data(), static_cast<uint32_t>(picture.size()));
        inputter->Release();
    }
    void StartPictures()
    {
        pusher = std::thread([this] {
            for (uint32_t round = 0; !picturesDone.load(); ++round)
                PushPicture(round);
        });
    }
    void StopPictures()
    {
        picturesDone.store(true);
        if (pusher.joinable())
            pusher.join();
    }

    void RunWithPictures(std::vector<TortureCall> calls, int threads)
    {
        StartPictures();
        RunUnderReports(std::move(calls), threads);
        StopPictures();
    }

    static constexpr uint32_t kPictures = 4;
    std::vector<uint8_t> pictures[kPictures];
    std::thread pusher;
    std::atomic<bool> picturesDone{false};
};

TEST_F(ExternalVideoTrackTortureThreads, TeardownBesideAnObserverCallingBack)
{
    RunWithPictures(TeardownCalls(), 2);
}

TEST_F(ExternalVideoTrackTortureThreads, ControlCallsWhilePicturesArrive)
{
    std::vector<TortureCall> calls = CommonCalls();
    calls.push_back({"InputMediaData", [this](uint32_t round) { PushPicture(round); }});
    RunWithPictures(std::move(calls), 4);
}

} // namespace
} // namespace zeqtest
