#pragma once
// Fixtures of the microphone track over the audio engine stand-in: the
// engine of a call, a status sink that starts and stops the capture as the
// media engine does, "low-pri-stat" run by the test, the capture paced by
// hand and the trace captured.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "StandInSendSupport.h"
#include "TraceLines.h"
#include "ZeqLocalAudioTrack.h"
#include "ZeqUnknown.h"
#include "corekit/clock.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/RecordingRTPChannel.h"
#include "trackvault/testing.h"
#include "zeq/IZeqAudioCodec.h"

namespace zeqtest {

// A codec object that answers the media and codec types it is given.
class TypedCodec : public zeq::IZeqAudioCodec, public zeq::CZeqUnknown {
public:
    explicit TypedCodec(zeq::ZeqCodecType type, zeq::ZeqMediaType media = zeq::ZeqMediaType_Audio)
        : codecType(type), mediaType(media)
    {}
    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        return QueryUnknown(static_cast<zeq::IZeqMediaCodec*>(this), iid, ppInterface);
    }
    ZEQRESULT GetMediaType(zeq::ZeqMediaType& type) override
    {
        type = mediaType;
        return mediaTypeResult;
    }
    ZEQRESULT GetCodecType(zeq::ZeqCodecType& type) override
    {
        type = codecType;
        return codecTypeResult;
    }
    ZEQRESULT GetCodecName(char*, int&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetPayloadType(unsigned int&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetClockRate(unsigned int&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT SetCodecBandwidth(unsigned int) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetCodecBandwidth(unsigned int&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT SetEncodeFrameSize(unsigned int) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetEncodeFrameSize(unsigned int&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetCodecVersion(unsigned char&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT SetCodecVersion(unsigned char) override { return ZEQ_E_NOTIMPL; }

    zeq::ZeqCodecType codecType;
    zeq::ZeqMediaType mediaType;
    ZEQRESULT mediaTypeResult = ZEQ_S_OK;
    ZEQRESULT codecTypeResult = ZEQ_S_OK;
};

// The media engine's side of the status requests: records each one and,
// unless an answer is set for its status, starts or stops the record
// channel's capture through the wrapper.
class CaptureStatusSink : public zeq::IZeqAudioTrackStatusSink {
public:
    struct Call {
        zeq::AUDIOTRACKSTATUS status;
        uint32_t callId;
        long reserved;
    };
    ZEQRESULT AudioTrackStatusChanged(zeq::AUDIOTRACKSTATUS status, uint32_t callId, long reserved) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            calls.push_back({status, callId, reserved});
        }
        const auto answer = answers.find(status);
        if (answer != answers.end())
            return answer->second;
        if (!wrapper)
            return ZEQ_S_OK;
        if (status == zeq::AUDIO_LOCALTRACK_START)
            return wrapper->StartCapture(reserved);
        if (status == zeq::AUDIO_LOCALTRACK_STOP)
            return wrapper->StopCapture(reserved);
        return ZEQ_S_OK;
    }
    int Count(zeq::AUDIOTRACKSTATUS status)
    {
        std::lock_guard<std::mutex> lock(mutex);
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.status == status; }));
    }

    ITavAudioEngineWrapper* wrapper = nullptr;
    std::map<zeq::AUDIOTRACKSTATUS, ZEQRESULT> answers;
    std::mutex mutex;
    std::vector<Call> calls;
};

// A microphone track of call 4711 over the stand-in engine, initialised,
// with the capture sink, a recording RTP channel, "low-pri-stat" in manual
// mode, capture paced by the test and the mock clock set.
class LocalAudioTrackTest : public StandInSendTest {
public:
    static constexpr const char* kStatThread = "low-pri-stat";
    static constexpr unsigned long long kStartUs = 1'000'000'000ULL;

    void SetUp() override
    {
        m_iPreviousMask = corekit::get_external_trace_mask();
        corekit::set_external_trace_mask(4);
        zeqStore::testing::ResetStore();
        zeqStore::testing::ResetEntities();
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::Manual);
        StandInSendTest::SetUp();
        SetClockMs(kStartUs / 1000);
        sink.wrapper = wrapper.get();
        track = MakeTrack();
    }
    void TearDown() override
    {
        DropTrack();
        StandInSendTest::TearDown();
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Worker);
        zeqStore::testing::ResetEntities();
        zeqStore::testing::ResetStore();
        corekit::testing::ClearMockTime();
        corekit::set_external_trace_mask(m_iPreviousMask);
    }

    zeq::CZeqLocalAudioTrack* MakeTrack(bool init = true)
    {
        auto* made = new zeq::CZeqLocalAudioTrack(engine);
        made->AddRef();
        if (init) {
            EXPECT_EQ(made->Init(kCallId), ZEQ_S_OK);
        }
        return made;
    }
    void DropTrack()
    {
        if (track)
            track->Release();
        track = nullptr;
    }
    // The track bound to the channel, with the sink and a codec, started.
    void StartWith(zeq::ZeqCodecType type, bool startDevice = true)
    {
        ASSERT_EQ(track->SetRTPChannel(&channel), ZEQ_S_OK);
        ASSERT_EQ(track->SetAudioTrackStatusSink(&sink), ZEQ_S_OK);
        SetCodec(type);
        ASSERT_EQ(track->Start(startDevice), ZEQ_S_OK);
    }
    ZEQRESULT SetCodec(zeq::ZeqCodecType type)
    {
        auto* codec = new TypedCodec(type);
        codec->AddRef();
        const ZEQRESULT result = track->SetCodec(codec);
        codec->Release();
        return result;
    }
    static void SetClockMs(unsigned long long ms) { corekit::testing::SetMockTime(ms * 1000ULL); }
    static void AdvanceClockMs(unsigned long long ms)
    {
        corekit::testing::SetMockTime(corekit::get_mock_time() + ms * 1000ULL);
    }
    static int RunStatThread() { return corekit::testing::RunSingletonThreadQueue(kStatThread); }

    // One packet of `bytes` payload bytes handed to the transport as the
    // engine hands it over.
    int32_t SendEncoded(uint32_t bytes, uint8_t payloadType = 0)
    {
        std::vector<uint8_t> payload(bytes, 0x55);
        TAV_RtpMediaData data{};
        data.pPayload = payload.data();
        data.uPayloadLength = bytes;
        data.ePayloadType = payloadType;
        return track->GetAudioDataTransport()->SendPacket(track->GetChannelId(), &data);
    }

    // Lines of the track itself, and of its with the call id.
    std::string Line(const std::string& text) const { return text + " [this=" + Hex(track) + "]"; }
    std::string CidLine(const std::string& text, uint32_t cid = 0) const
    {
        return text + " [cid=" + std::to_string(cid) + "] [this=" + Hex(track) + "]";
    }
    bool HasLine(const std::string& text, unsigned long level) const
    {
        const auto lines = capture.Lines();
        return std::any_of(
            lines.begin(), lines.end(), [&](const auto& l) { return l.text == text && l.level == level; });
    }
    int CountCalls(const std::string& entry) const
    {
        const auto calls = journal.Calls();
        return static_cast<int>(std::count(calls.begin(), calls.end(), entry));
    }
    int CountCallsStartingWith(const std::string& prefix) const
    {
        const auto calls = journal.Calls();
        return static_cast<int>(
            std::count_if(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    zeqStore::testing::EntityRecord Entity(zeqStore::ITrackvaultEntity* entity) const
    {
        zeqStore::testing::EntityRecord record;
        EXPECT_TRUE(zeqStore::testing::ReadEntity(entity, record));
        return record;
    }

    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    CaptureStatusSink sink;
    RecordingRTPChannel channel;
    zeq::CZeqLocalAudioTrack* track = nullptr;

private:
    int m_iPreviousMask = 0;
};

} // namespace zeqtest
