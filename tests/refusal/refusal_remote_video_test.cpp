// Refusal rows of the remote video track: the video engine keeps the
// listen channel the track deletes. The track takes itself off the channel
// first, so a kept channel calls nothing of the track's; the refusal is the
// answer of the call that gave the channel back.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "corekit/trace.h"
#include "kodo/IVyrVideoListenChannel.h"
#include "kodo/listen_testing.h"
#include "refusal/RefusalSupport.h"
#include "refusal/RefusalTable.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqRemoteVideoTrack.h"
#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqSessionOption.h"

namespace {

using zeqtest::refusal::Refuse;
using zeqtest::refusal::Way;

constexpr const char* kDeleteListenChannel = "kodo::IVyrEngine::DeleteVideoListenChannel";
constexpr const char* kRemoveRender = "kodo::IVyrVideoListenChannel::RemoveRender";

// Every listen channel still in the engine tells its sink of a lost key
// frame: a sink freed under the channel is called.
void ListenChannelsCallTheirSinks()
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
        for (const kodo::testing::TestPacket& packet : kodo::testing::BuildTestStream(options).packets) {
            std::vector<uint8_t> bytes = packet.rtp;
            (void)m_pSession->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false);
        }
        kodo::testing::WaitForListenChannels();
    }
    // The application unbinds the track and lets it go.
    void Release()
    {
        EXPECT_EQ(m_pSession->RemoveTrack(track), ZEQ_S_OK);
        track->Release();
        track = nullptr;
    }

    zeq::IZeqRemoteVideoTrack* track = nullptr;

private:
    zeq::IZeqMediaEngine* m_pEngine = nullptr;
    zeq::IZeqMediaSession* m_pSession = nullptr;
    int m_iFeeds = 0;
};

ZEQ_REFUSAL_ROW({"remote video", Way::UnInit, nullptr, [] {
                     RemoteVideoRefusalCall call;
                     ASSERT_NE(call.track, nullptr);
                     Refuse(kDeleteListenChannel);
                     zeqtest::refusal::GiveBackAndRelease(
                         [&] { EXPECT_NE(call.track->UnInit(), ZEQ_S_OK) << "the engine keeps the listen channel"; },
                         [&] { call.Release(); }, ListenChannelsCallTheirSinks, false);
                 }});

// The last Release uninitialises the track itself.
ZEQ_REFUSAL_ROW({"remote video", Way::LastRelease, nullptr, [] {
                     RemoteVideoRefusalCall call;
                     ASSERT_NE(call.track, nullptr);
                     Refuse(kDeleteListenChannel);
                     zeqtest::refusal::GiveBackAndRelease(
                         [] {}, [&] { call.Release(); }, ListenChannelsCallTheirSinks, true);
                 }});

ZEQ_REFUSAL_ROW({"remote video", Way::Stop,
                 "Stop gives nothing back to the engine: the listen channel is stopped, and its sink and deliverers "
                 "stay until UnInit",
                 nullptr});

// The listen channel keeps a renderer's deliverer it was asked to give up:
// the removal answers the refusal and the renderer stays the track's, so
// that the next removal takes it off the channel.
ZEQ_REFUSAL_ROW({"remote video", Way::Remove, nullptr, [] {
                     RemoteVideoRefusalCall call;
                     ASSERT_NE(call.track, nullptr);
                     zeqtest::refusal::RendererRemovalRefused(call.track, kRemoveRender, [&] { call.Feed(); });
                     call.Release();
                 }});

} // namespace
