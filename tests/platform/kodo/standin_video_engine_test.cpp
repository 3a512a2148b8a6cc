#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "Eventually.h"
#include "ProcessDefaults.h"
#include "fakes/FakeRTPChannel.h"
#include "kodo/IVyrEngine.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"

namespace {

// A source-channel sink that notes the kinds it was told, and can hold its
// first call until the test lets it go.
class NotedSink : public kodo::IVyrVideoSourceChannelNotifySink {
public:
    // Each callback notes a number of its own from 100 up, so that one list shows both which calls
    // came and their order.
    int32_t OnSourceChannelStateChanged(unsigned long, unsigned long) override { return Note(100); }
    int32_t OnSourceParameterChanged(unsigned long, unsigned long kind, unsigned long) override
    {
        // Parameter changes are noted by their own kind: an 8 in the list is this call with kind
        // 8.
        return Note(static_cast<int>(kind));
    }
    int32_t OnSourceCaptureInfo(unsigned long, unsigned long) override { return Note(101); }
    int32_t OnNotifySourceBitrateInfo(unsigned long, unsigned long, unsigned long) override { return Note(102); }
    int32_t OnCaptureParameterChanged(kodo::VyrCameraCapability) override { return Note(103); }
    int32_t OnMqeInfoUpdate(void*) override { return Note(104); }
    int32_t OnVideoContentTypeChanged(int32_t, uint64_t, int32_t) override { return Note(105); }
    int32_t OnVideoUseEarlyDenoise(bool) override { return Note(106); }
    int32_t OnNotifyAV1RGBEncoding(bool) override { return Note(107); }
    int32_t OnNewShareDpcStatus(int32_t) override { return Note(108); }
    int32_t OnNotifyVideoEncoderBitrateInfo(unsigned long, unsigned long) override { return Note(109); }
    int32_t OnNotifyIDRInfo(unsigned long, unsigned long, int) override { return Note(110); }
    int32_t OnVideoSourceChannelError(uint32_t, uint32_t) override { return Note(111); }
    int32_t OnNotifyStreamBandwidthChanged(unsigned int count, kodo::tagStreamInfo*) override
    {
        // The stream count is part of the number, so a call with 9 streams is noted as 209.
        return Note(200 + static_cast<int>(count));
    }
    int32_t OnNotifyResDownChangeInfo(unsigned int, unsigned int, int32_t) override { return Note(112); }

    std::vector<int> Kinds()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return kinds;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return threads;
    }

    // Set this before the sink is given to a channel: the test writes it without the lock, while
    // Note reads it on the channel's thread.
    bool holdFirst = false;
    // Set once the held call is running. A promise can be set only once, which is why just the
    // first call is held.
    std::promise<void> entered;
    // A test that sets holdFirst must set this too, or the held call never returns and whoever
    // waits for it hangs.
    std::promise<void> letGo;

private:
    int32_t Note(int kind)
    {
        bool hold = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            kinds.push_back(kind);
            threads.push_back(std::this_thread::get_id());
            // The kind is already in the list here, so a size of 1 marks the first call.
            hold = holdFirst && kinds.size() == 1;
        }
        // Waits outside the lock, so that Kinds() and Threads() still answer while the call is
        // held.
        if (hold) {
            entered.set_value();
            letGo.get_future().wait();
        }
        return 0;
    }

    std::mutex mutex;
    std::vector<int> kinds;
    std::vector<std::thread::id> threads;
};

// An engine with one source channel. The engine owns the channel, so a test may delete it early,
// but must not use the pointer afterwards.
class StandInVideoEngine : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        ASSERT_EQ(KodoVyrCreateEngine(&engine), kodo::VYR_OK);
        ASSERT_EQ(engine->CreateVideoSourceChannel(7, 0, 1, nullptr, &channel), kodo::VYR_OK);
        ASSERT_NE(channel, nullptr);
    }
    void TearDown() override
    {
        if (engine) {
            EXPECT_EQ(engine->Release(), 0u);
        }
        // These counts cover the whole process, so an engine or channel left over by a test shows
        // up here.
        EXPECT_EQ(kodo::testing::LiveEngines(), 0);
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    }
    // Only the kind is filled in; the notification's type stays at its default, which reaches the
    // sink as OnSourceParameterChanged. The ASSERT ends this helper, not the test that called it.
    void Raise(int kind)
    {
        kodo::testing::SourceNotification n;
        n.a = static_cast<uint64_t>(kind);
        ASSERT_TRUE(kodo::testing::RaiseSourceNotification(channel, n));
    }

    kodo::IVyrEngine* engine = nullptr;
    kodo::IVyrVideoSourceChannel* channel = nullptr;
};

TEST_F(StandInVideoEngine, EngineOwnsItsChannels)
{
    kodo::IVyrVideoSourceChannel* second = nullptr;
    ASSERT_EQ(engine->CreateVideoSourceChannel(8, 0, 5, nullptr, &second), kodo::VYR_OK);
    EXPECT_NE(second->GetChannelId(), channel->GetChannelId());
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 2);
    const auto reports = kodo::testing::SourceChannels();
    ASSERT_EQ(reports.size(), 2u);
    // Reports come in order of creation, so index 1 is the channel made here and index 0 the
    // fixture's.
    EXPECT_EQ(reports[1].label, 8u);
    EXPECT_EQ(reports[1].sourceType, 5);
    EXPECT_EQ(reports[1].engine, engine);
    const int32_t id = second->GetChannelId();
    EXPECT_EQ(engine->DeleteVideoSourceChannel(id), kodo::VYR_OK);
    // The id is used up by the first deletion; a second one is refused and leaves the other
    // channel alone.
    EXPECT_EQ(engine->DeleteVideoSourceChannel(id), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 1);
    EXPECT_EQ(engine->CreateVideoSourceChannel(9, 0, 1, nullptr, nullptr), kodo::VYR_E_INVALIDARG);
    // The engine's last Release takes the first channel with it (TearDown).
}

TEST_F(StandInVideoEngine, ParametersAreKeptPerNumber)
{
    int64_t value = 12;
    uint8_t data[3] = {1, 2, 3};
    ASSERT_EQ(channel->SetParams(7, value, data, sizeof data), kodo::VYR_OK);
    int64_t read = 0;
    uint8_t back[3] = {};
    ASSERT_EQ(channel->GetParams(7, read, back, sizeof back), kodo::VYR_OK);
    EXPECT_EQ(read, 12);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), std::vector<uint8_t>(data, data + 3));
    // Three bytes are kept under 7, so room for two is refused.
    EXPECT_EQ(channel->GetParams(7, read, back, 2), kodo::VYR_E_OUTOFMEMORY);
    // Nothing was ever set under 8, which is a failure to read, not a value of 0.
    EXPECT_EQ(channel->GetParams(8, read, nullptr, 0), kodo::VYR_E_FAIL);
    // A size of 4 without memory is refused.
    EXPECT_EQ(channel->SetParams(9, value, nullptr, 4), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(kodo::testing::SourceChannels()[0].params.at(7).sets, 1);
}

TEST_F(StandInVideoEngine, RTPChannelIsHeldOnceUntilLetGo)
{
    zeqtest::FakeRTPChannel rtp;
    ASSERT_EQ(channel->SetRTPChannel(&rtp), kodo::VYR_OK);
    // AddRef and Release are used as a pair to read the count: 2 is the channel's one reference
    // plus this probe.
    EXPECT_EQ(rtp.AddRef(), 2u);
    EXPECT_EQ(rtp.Release(), 1u);
    EXPECT_EQ(kodo::testing::SourceChannels()[0].rtpChannel, &rtp);
    ASSERT_EQ(channel->SetRTPChannel(nullptr), kodo::VYR_OK);
    // The probe alone now makes 1, so the channel has let its reference go.
    EXPECT_EQ(rtp.AddRef(), 1u);
    EXPECT_EQ(rtp.Release(), 0u);
    // A channel that goes lets its RTP channel go too.
    ASSERT_EQ(channel->SetRTPChannel(&rtp), kodo::VYR_OK);
    // The channel pointer is dead after this; only the RTP channel's count is looked at from here
    // on.
    ASSERT_EQ(engine->DeleteVideoSourceChannel(channel->GetChannelId()), kodo::VYR_OK);
    EXPECT_EQ(rtp.AddRef(), 1u);
    EXPECT_EQ(rtp.Release(), 0u);
}

TEST_F(StandInVideoEngine, SendingReportsTheConfiguration)
{
    NotedSink sink;
    ASSERT_EQ(channel->SetNotifySink(&sink), kodo::VYR_OK);
    kodo::st_VyrSourceConfigParams config{};
    ASSERT_EQ(channel->SetConfigParams(&config), kodo::VYR_OK);
    // Without this wait, an empty list could just mean that a notification was still on its way.
    kodo::testing::WaitForSourceNotifications(channel);
    EXPECT_TRUE(sink.Kinds().empty()) << "nothing is reported before sending starts";
    ASSERT_EQ(channel->StartSend(), kodo::VYR_OK);
    ASSERT_EQ(channel->SetConfigParams(&config), kodo::VYR_OK);
    ASSERT_EQ(channel->StopSend(), kodo::VYR_OK);
    ASSERT_EQ(channel->SetConfigParams(&config), kodo::VYR_OK);
    kodo::testing::WaitForSourceNotifications(channel);
    // The comparison is exact: after sending starts, the calls above may lead to only two pairs,
    // each bitrate info (102) followed by parameter kind 8.
    EXPECT_EQ(sink.Kinds(), (std::vector<int>{102, 8, 102, 8}));
    // The sink is a local and goes before TearDown releases the channel, so it has to be taken
    // away here.
    ASSERT_EQ(channel->SetNotifySink(nullptr), kodo::VYR_OK);
}

TEST_F(StandInVideoEngine, ProcessingKeepsItsOptionsAndDeliverers)
{
    kodo::IVyrVideoProcessing* processing = nullptr;
    ASSERT_EQ(KodoVyrCreateVideoProcessing(7, nullptr, &processing, 1), kodo::VYR_OK);
    // Switches of work it does not do (landscape forcing, face and lip
    // detection, early denoising, contrast) are refused on and read back
    // off; the report shows what was asked.
    struct Switch {
        int32_t option;
        uint8_t value;
        int32_t answer;
        uint8_t readBack;
    };
    // Option 34 appears twice: turning it on is refused, while turning it off asks for what
    // already holds and is taken.
    for (const Switch& c : {Switch{1, 1, kodo::VYR_E_NOTIMPL, 0}, Switch{10, 1, kodo::VYR_E_NOTIMPL, 0},
                            Switch{12, 1, kodo::VYR_E_NOTIMPL, 0}, Switch{13, 1, kodo::VYR_E_NOTIMPL, 0},
                            Switch{27, 1, kodo::VYR_E_NOTIMPL, 0}, Switch{34, 1, kodo::VYR_E_NOTIMPL, 0},
                            Switch{34, 0, kodo::VYR_OK, 0}, Switch{17, 1, kodo::VYR_OK, 1}}) {
        uint8_t value = c.value;
        EXPECT_EQ(processing->SetOption(c.option, &value, 1), c.answer) << c.option;
        // Starts at a value that no row expects, so a GetOption that wrote nothing would be
        // noticed.
        uint8_t readBack = 0xFF;
        EXPECT_EQ(processing->GetOption(c.option, &readBack, 1), kodo::VYR_OK) << c.option;
        EXPECT_EQ(readBack, c.readBack) << c.option;
        // For the row {1, 1, VYR_E_NOTIMPL, 0} the option reads back 0, yet the report holds the 1
        // that was asked for.
        EXPECT_EQ(kodo::testing::VideoProcessings().back().options.at(c.option), std::vector<uint8_t>{c.value});
    }
    // Options it does not act on are kept too, with their bytes and size.
    const uint32_t word = 0x01020304;
    EXPECT_EQ(processing->SetOption(2, const_cast<uint32_t*>(&word), sizeof word), kodo::VYR_OK);
    EXPECT_EQ(processing->SetOption(12, nullptr, 1), kodo::VYR_E_INVALIDARG);
    uint8_t read = 0;
    // Option 17 was turned on in the loop's last row and must survive the calls for options 2 and
    // 12.
    EXPECT_EQ(processing->GetOption(17, &read, 1), kodo::VYR_OK);
    EXPECT_EQ(read, 1);
    uint32_t readWord = 0;
    EXPECT_EQ(processing->GetOption(2, &readWord, sizeof readWord), kodo::VYR_OK);
    EXPECT_EQ(readWord, word);
    EXPECT_EQ(kodo::testing::VideoProcessings().back().options.at(2).size(), sizeof word);
    void* view = nullptr;
    ASSERT_EQ(processing->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view), kodo::VYR_OK);
    auto* provider = static_cast<kodo::IVyrVideoProvider*>(view);
    EXPECT_EQ(provider->AppendDeliverer(channel), kodo::VYR_OK);
    EXPECT_EQ(provider->AppendDeliverer(channel), kodo::VYR_S_ALREADY);
    // A copy taken while the deliverer is attached, so the removal below does not change what is
    // checked.
    const auto report = kodo::testing::VideoProcessings().back();
    EXPECT_EQ(report.kind, 7);
    EXPECT_EQ(report.value, 1u);
    EXPECT_EQ(report.deliverers.size(), 1u);
    EXPECT_EQ(provider->RemoveDeliverer(channel), kodo::VYR_OK);
    // Removing a deliverer that is no longer there is an error, whereas adding one twice is
    // answered with VYR_S_ALREADY.
    EXPECT_EQ(provider->RemoveDeliverer(channel), kodo::VYR_E_INVALIDARG);
    // The view and the processing share one count: it falls from 2 to 1 here and to 0 with the
    // next Release.
    EXPECT_EQ(provider->Release(), 1u);
    EXPECT_EQ(processing->Release(), 0u);
    EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);
}

using StandInVideoEngineThreads = StandInVideoEngine;

// The alias gives the thread tests a suite name of their own over the same fixture.
TEST_F(StandInVideoEngineThreads, NotificationsRunInOrderOnTheChannelsThread)
{
    NotedSink sink;
    ASSERT_EQ(channel->SetNotifySink(&sink), kodo::VYR_OK);
    for (int kind : {1, 2, 8, 4})
        Raise(kind);
    kodo::testing::SourceNotification streams;
    streams.what = kodo::testing::SourceNotify::StreamBandwidth;
    // The list and streamCount are set to the same 9, so the count told to the sink matches the
    // entries behind it.
    streams.streams.resize(9);
    streams.streamCount = 9;
    ASSERT_TRUE(kodo::testing::RaiseSourceNotification(channel, streams));
    kodo::testing::WaitForSourceNotifications(channel);
    EXPECT_EQ(sink.Kinds(), (std::vector<int>{1, 2, 8, 4, 209}));
    // Every call must come on the channel's thread, and the check after the loop makes sure that
    // this is not the test's own.
    for (std::thread::id id : sink.Threads())
        EXPECT_EQ(id, kodo::testing::SourceChannelThread(channel));
    EXPECT_NE(kodo::testing::SourceChannelThread(channel), std::this_thread::get_id());
    ASSERT_EQ(channel->SetNotifySink(nullptr), kodo::VYR_OK);
}

TEST_F(StandInVideoEngineThreads, DeletingDropsWhatIsQueuedAndWaitsForTheRunningCall)
{
    NotedSink sink;
    sink.holdFirst = true;
    ASSERT_EQ(channel->SetNotifySink(&sink), kodo::VYR_OK);
    Raise(1);
    // Once the first call is known to be running, kinds 2 and 8 can only queue up behind it.
    sink.entered.get_future().wait();
    Raise(2);
    Raise(8);
    std::atomic<bool> deleted{false};
    // Read before the thread starts, since the remover may destroy the channel at any time after
    // that.
    const int32_t id = channel->GetChannelId();
    std::thread remover([&] {
        EXPECT_EQ(engine->DeleteVideoSourceChannel(id), kodo::VYR_OK);
        deleted.store(true);
    });
    // Returns once the deletion has dropped what is queued; it cannot end
    // while the call runs. Then the call is let go.
    kodo::testing::WaitForSourceNotifications(channel);
    EXPECT_FALSE(deleted.load());
    // Must come before the join: the deletion waits for the held call, so joining first would
    // never end.
    sink.letGo.set_value();
    remover.join();
    EXPECT_TRUE(deleted.load());
    // Kinds 2 and 8 were still queued when the deletion began and never reach the sink.
    EXPECT_EQ(sink.Kinds(), std::vector<int>{1});
}

TEST_F(StandInVideoEngineThreads, ClearingTheSinkWaitsForTheRunningCall)
{
    NotedSink sink;
    sink.holdFirst = true;
    ASSERT_EQ(channel->SetNotifySink(&sink), kodo::VYR_OK);
    Raise(1);
    sink.entered.get_future().wait();
    Raise(2);
    std::atomic<bool> cleared{false};
    std::thread clearer([&] {
        EXPECT_EQ(channel->SetNotifySink(nullptr), kodo::VYR_OK);
        cleared.store(true);
    });
    // The clearer has taken the sink away once the channel reports none;
    // it cannot end while the call runs.
    EXPECT_TRUE(zeqtest::Eventually([&] {
        // The clearer runs on its own thread, so the report is polled until its hasSink turns
        // false.
        for (const kodo::testing::SourceChannelReport& report : kodo::testing::SourceChannels()) {
            if (report.channel == channel)
                return !report.hasSink;
        }
        // A channel that is not listed does not count as cleared, so its absence fails the test.
        return false;
    }));
    EXPECT_FALSE(cleared.load());
    sink.letGo.set_value();
    clearer.join();
    // Gives the queued kind 2 its turn; without this wait the list could hold only 1 because 2 had
    // not been handled yet.
    kodo::testing::WaitForSourceNotifications(channel);
    EXPECT_EQ(sink.Kinds(), std::vector<int>{1}) << "the second came after the sink left";
}

} // namespace
