/*
 * Gives tests a sharing track that runs without real audio, time or background work. A test calls
 * MakeTrack or StartTrack itself, since SetUp leaves `track` null. Status requests from the track
 * go to the sink, which logs them and drives the same wrapper the base fixture owns, while encoded
 * packets are pushed in through SendEncoded and leave over the recording channel. Statistics jobs
 * and the clock move when the test calls RunStatThread and AdvanceClockMs. The outcome is then
 * read from the sink's calls, the journal and the trace lines.
 */
#pragma once
// Fixtures of the sharing track over the audio engine stand-in: the engine
// of a call, a status sink that starts and stops the shared-audio capture as
// the media engine does, "low-pri-stat" run by the test, the mock clock and
// the trace and the engine journal captured.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "LocalAudioTrackSupport.h"
#include "ZeqLocalAudioSharingTrack.h"

namespace zeqtest {

// The media engine's side of the sharing track's requests: records each
// one and answers what is set for its status, else starts or stops the
// wrapper's shared-audio capture.
class SharingStatusSink : public zeq::IZeqAudioTrackStatusSink {
public:
    ZEQRESULT AudioTrackStatusChanged(zeq::AUDIOTRACKSTATUS status, uint32_t callId, long reserved) override
    {
        {
            // The lock covers the log entry alone. It is released before the wrapper is called, so
            // a nested status request or a Count from another thread doesn't block on this
            // non-recursive mutex.
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back({status, callId, reserved});
        }
        // Read without the lock, so tests should fill `answers` before a request can arrive from
        // another thread. An answer set here also keeps the wrapper from being called.
        const auto answer = answers.find(status);
        if (answer != answers.end())
            return answer->second;
        if (!wrapper)
            return ZEQ_S_OK;
        if (status == zeq::AUDIO_SHARINGTRACK_START)
            return wrapper->StartAudioSharing();
        if (status == zeq::AUDIO_SHARINGTRACK_STOP)
            return wrapper->StopAudioSharing();
        return ZEQ_S_OK;
    }
    int Count(zeq::AUDIOTRACKSTATUS status)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(std::count_if(
            calls.begin(), calls.end(), [&](const CaptureStatusSink::Call& c) { return c.status == status; }));
    }
    int Total()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(calls.size());
    }

    ITavAudioEngineWrapper* wrapper = nullptr;
    std::map<zeq::AUDIOTRACKSTATUS, ZEQRESULT> answers;
    std::mutex mutex;
    std::vector<CaptureStatusSink::Call> calls;
};

class LocalAudioSharingTrackTest : public StandInSendTest {
public:
    static constexpr const char* kStatThread = "low-pri-stat";
    static constexpr unsigned long long kStartMs = 1'000'000ULL;

    void SetUp() override
    {
        // Saved before the mask is changed, so that TearDown can put the earlier one back.
        m_iPreviousMask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(4);
        zeqStore::testing::ResetStore();
        zeqStore::testing::ResetEntities();
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::Manual);
        StandInSendTest::SetUp();
        // The mock clock counts microseconds: 1,000,000 ms * 1000 sets it to 1,000,000,000.
        corekit::testing::SetMockTime(kStartMs * 1000ULL);
        sink.wrapper = wrapper.get();
    }
    void TearDown() override
    {
        // The track goes first, while the engine it was built on and the sink and channel it was
        // given still exist.
        DropTrack();
        StandInSendTest::TearDown();
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Worker);
        zeqStore::testing::ResetEntities();
        zeqStore::testing::ResetStore();
        corekit::testing::ClearMockTime();
        corekit::set_external_trace_mask(m_iPreviousMask);
    }

    zeq::CZeqLocalAudioSharingTrack* MakeTrack(bool init = true)
    {
        // Gives up the fixture's reference to an earlier track, so pointers from a previous
        // MakeTrack must not be used afterwards.
        DropTrack();
        track = new zeq::CZeqLocalAudioSharingTrack(engine);
        track->AddRef();
        if (init) {
            EXPECT_EQ(track->Init(kCallId), ZEQ_S_OK);
        }
        return track;
    }
    void DropTrack()
    {
        if (track)
            track->Release();
        track = nullptr;
    }
    // Initialised, bound to the recording channel, with the sink, started.
    void StartTrack()
    {
        // A failed ASSERT below leaves just this helper, not the calling test; wrap the call in
        // ASSERT_NO_FATAL_FAILURE to stop there.
        MakeTrack();
        ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
        ASSERT_EQ(track->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
        ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    }
    ZEQRESULT SetCodecType(zeq::ZeqCodecType type)
    {
        auto* codec = new TypedCodec(type);
        codec->AddRef();
        const ZEQRESULT result = track->SetCodec(codec);
        // Drops the local reference whatever the result was; the codec lives on only through
        // references taken by others.
        codec->Release();
        return result;
    }
    static void AdvanceClockMs(unsigned long long ms)
    {
        corekit::testing::SetMockTime(corekit::get_mock_time() + ms * 1000ULL);
    }
    static int RunStatThread() { return corekit::testing::RunSingletonThreadQueue(kStatThread); }

    // One encoded packet of `bytes` payload bytes as the engine hands it over.
    int32_t SendEncoded(uint32_t bytes)
    {
        // The payload is a local buffer, valid only until SendPacket returns.
        std::vector<uint8_t> payload(bytes, 0x55);
        TAV_RtpMediaData data{};
        data.pPayload = payload.data();
        data.uPayloadLength = bytes;
        data.ePayloadType = 101;
        return track->GetAudioDataTransport()->SendPacket(track->GetChannelId(), &data);
    }

    std::string Line(const std::string& text) const { return text + " [this=" + Hex(track) + "]"; }
    bool HasLine(const std::string& text, unsigned long level) const
    {
        const auto lines = capture.Lines();
        return std::any_of(
            lines.begin(), lines.end(), [&](const auto& l) { return l.text == text && l.level == level; });
    }
    bool HasLineOf(const std::string& fragment) const
    {
        const auto lines = capture.Lines();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) {
            // Both texts may stand anywhere in the line, and the level is ignored, unlike in
            // HasLine.
            return l.text.find(fragment) != std::string::npos && l.text.find(Hex(track)) != std::string::npos;
        });
    }
    int CountCalls(const std::string& entry) const
    {
        const auto calls = journal.Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), entry));
    }
    int CountCallsStartingWith(const std::string& prefix) const
    {
        const auto calls = journal.Calls();
        // rfind with position 0 matches at the start only: "Stop" counts "StopRecord" but not
        // "DoStop".
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }

    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    SharingStatusSink sink;
    RecordingRTPChannel channel;
    zeq::CZeqLocalAudioSharingTrack* track = nullptr;

private:
    int m_iPreviousMask = 0;
};

} // namespace zeqtest
