#pragma once
// A call receiving H.264 on a started remote video track, for the refusal
// rows of the remote video track and of what renders for it.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ListenStreamFeeding.h"
#include "corekit/refusal_testing.h"
#include "kodo/IVyrVideoListenChannel.h"
#include "kodo/listen_testing.h"
#include "kodo/testing.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqRemoteVideoTrack.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqSessionOption.h"

namespace zeqtest::refusal {

inline constexpr const char* kDeleteListenChannel = "kodo::IVyrEngine::DeleteVideoListenChannel";
inline constexpr const char* kRemoveRender = "kodo::IVyrVideoListenChannel::RemoveRender";

// Every listen channel still in the engine tells its sink of a lost key
// frame: a sink freed under the channel is called.
inline void ListenChannelsCallTheirSinks()
{
    for (const kodo::testing::ListenChannelReport& channel : kodo::testing::ListenChannels())
        (void)kodo::testing::RaiseOnListenChannel(
            channel.channel, [](kodo::IVyrVideoListenChannelNotifySink* sink, IAVSyncListenController*) {
                bool msync = false;
                return sink ? sink->OnKeyFrameLost(0, 0, false, msync) : 0;
            });
}

// The engine, a video session that knows H.264 as payload type 97, and a
// started remote video track bound to it that decoded a few pictures.
class RemoteVideoRefusalCall {
public:
    RemoteVideoRefusalCall()
    {
        EXPECT_EQ(ZeqInit(0), ZEQ_S_OK);
        EXPECT_EQ(ZeqCreateMediaEngineEx(&m_pEngine, false, 101, false), ZEQ_S_OK);
        if (!m_pEngine)
            return;
        EXPECT_EQ(m_pEngine->CreateMediaSession(zeq::ZeqSessionType_Video, &m_pSession), ZEQ_S_OK);
        zeq::ZeqCodecPayloadTypeMap map{zeq::ZeqCodecType_Video1, 97, 90000};
        EXPECT_EQ(m_pSession->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        EXPECT_EQ(m_pEngine->CreateRemoteVideoTrack(&track), ZEQ_S_OK);
        if (!track)
            return;
        EXPECT_EQ(m_pSession->AddTrack(track), ZEQ_S_OK);
        EXPECT_EQ(track->Start(false), ZEQ_S_OK);
        Feed();
    }
    ~RemoteVideoRefusalCall()
    {
        corekit::testing::ClearRefusals();
        if (track)
            Release();
        if (m_pSession)
            m_pSession->Release();
        if (m_pEngine)
            m_pEngine->Release();
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }
    RemoteVideoRefusalCall(const RemoteVideoRefusalCall&) = delete;
    RemoteVideoRefusalCall& operator=(const RemoteVideoRefusalCall&) = delete;

    // Two key frames, decoded before this returns; each call's follow the
    // last call's.
    void Feed()
    {
        kodo::testing::TestStreamOptions options;
        options.frames = 2;
        options.idrPeriod = 1;
        options.firstSequence = static_cast<uint16_t>(1000 + 10 * m_iFeeds);
        options.firstTimestamp = 90000u * static_cast<uint32_t>(1 + m_iFeeds);
        ++m_iFeeds;
        EXPECT_TRUE(zeqtest::FeedListenStream(options, [this](std::vector<uint8_t>& bytes) {
            (void)m_pSession->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
            return true;
        }));
    }
    // The application unbinds the track and lets it go.
    void Release()
    {
        EXPECT_EQ(m_pSession->RemoveTrack(track), ZEQ_S_OK);
        track->Release();
        track = nullptr;
    }

    zeq::IZeqMediaEngine* Engine() const { return m_pEngine; }

    zeq::IZeqRemoteVideoTrack* track = nullptr;

private:
    zeq::IZeqMediaEngine* m_pEngine = nullptr;
    zeq::IZeqMediaSession* m_pSession = nullptr;
    int m_iFeeds = 0;
};

} // namespace zeqtest::refusal
