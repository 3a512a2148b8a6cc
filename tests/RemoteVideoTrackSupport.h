#pragma once
// A remote video track of a real engine, bound to a video session that
// knows H.264 at 90 kHz as payload type 97, and an application renderer
// that keeps what reaches it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "kodo/testing.h"
#include "zeq/IZeqExternalRenderer.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqRemoteVideoTrack.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqSessionOption.h"

namespace zeqtest {

// An external renderer of a chosen type: I420 pictures are kept as tight
// luma planes, encoded access units by size.
class RecordingVideoRenderer : public zeq::IZeqExternalRenderer {
public:
    explicit RecordingVideoRenderer(int32_t type) : m_iType(type) {}

    ZEQRESULT IsPushModeSupport(bool& supported) override
    {
        supported = true;
        return ZEQ_S_OK;
    }
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage* package) override
    {
        uint8_t* format = nullptr;
        uint8_t* data = nullptr;
        uint32_t offset = 0;
        if (!package || package->GetFormatPointer(&format) != ZEQ_S_OK || !format ||
            package->GetDataPointer(&data) != ZEQ_S_OK || !data)
            return ZEQ_E_FAIL;
        (void)package->GetDataOffset(offset);
        zeq::_tagVideoRawFormatWithStride f;
        std::memcpy(&f, format, sizeof f);
        const auto width = static_cast<uint32_t>(f.stVideoRawFormat.iWidth);
        const auto height = static_cast<uint32_t>(f.stVideoRawFormat.iHeight);
        const size_t stride = f.bPlaneFlag ? static_cast<size_t>(f.iPlaneStride[0]) : width;
        const uint8_t* luma = data + offset + (f.bPlaneFlag ? f.iPlaneOffset[0] : 0);
        std::vector<uint8_t> tight(size_t{width} * height);
        for (uint32_t y = 0; y < height; ++y)
            std::memcpy(tight.data() + size_t{y} * width, luma + y * stride, width);
        int64_t timestamp = 0;
        (void)package->GetTimestamp(timestamp);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pictures.push_back(Picture{width, height, timestamp, std::move(tight)});
        return ZEQ_S_OK;
    }
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t length) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_encoded.push_back(length);
        return ZEQ_S_OK;
    }
    ZEQRESULT IsPullModeSupport(bool& supported) override
    {
        supported = false;
        return ZEQ_S_OK;
    }
    ZEQRESULT RegisterRequestAnswerer(zeq::IZeqExternalRenderAnswerer*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT UnregisterRequestAnswerer() override { return ZEQ_E_NOTIMPL; }
    zeq::ZeqMediaExternalRenderTypeConfig GetExternalRenderType() override
    {
        return static_cast<zeq::ZeqMediaExternalRenderTypeConfig>(m_iType);
    }
    int32_t GetRequestedVideoRawType() override { return 1; }

    struct Picture {
        uint32_t width;
        uint32_t height;
        int64_t timestamp;
        std::vector<uint8_t> luma;
    };
    std::vector<Picture> Pictures()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures;
    }
    size_t EncodedUnits()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_encoded.size();
    }

private:
    const int32_t m_iType;
    std::mutex m_mutex;
    std::vector<Picture> m_pictures;
    std::vector<uint32_t> m_encoded;
};

// Names the thread-mode parameter of a suite: engine type 0 decodes on the
// channel's own thread, any other on the delivering thread.
inline std::string ThreadModeName(const ::testing::TestParamInfo<int32_t>& info)
{
    return info.param == 0 ? "OwnThread" : "CallerThread";
}

// The index of the first packet of picture `frame`; the packet count when
// the stream has no such picture.
inline size_t FirstPacketOf(const kodo::testing::TestStream& stream, uint32_t frame)
{
    for (size_t i = 0; i < stream.packets.size(); ++i)
        if (stream.packets[i].frame == frame)
            return i;
    return stream.packets.size();
}

// The engine, a video session with payload type 97 for H.264, and a remote
// video track made by the engine (for engine type `EngineType()`).
class RemoteVideoTrackTest : public ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
        ASSERT_EQ(engine->SetVideoEngineType(EngineType()), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateMediaSession(zeq::ZeqSessionType_Video, &session), ZEQ_S_OK);
        zeq::ZeqCodecPayloadTypeMap map{zeq::ZeqCodecType_Video1, 97, 90000};
        ASSERT_EQ(session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateRemoteVideoTrack(&track), ZEQ_S_OK);
        ASSERT_NE(track, nullptr);
    }
    void TearDown() override
    {
        for (zeq::IZeqUnknown* object : std::vector<zeq::IZeqUnknown*>{session, track, engine})
            if (object)
                object->Release();
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }
    virtual zeq::ZeqEngineType EngineType() const { return static_cast<zeq::ZeqEngineType>(0); }

    // Bound to the session and started.
    void GoLive()
    {
        ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
        ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    }
    // Every packet of the stream but those `skip` says to leave out, then
    // until the channel decoded them.
    template <class Skip>
    void Feed(const kodo::testing::TestStream& stream, Skip&& skip)
    {
        for (size_t i = 0; i < stream.packets.size(); ++i) {
            if (skip(i))
                continue;
            std::vector<uint8_t> bytes = stream.packets[i].rtp;
            EXPECT_EQ(
                session->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false), ZEQ_S_OK);
        }
        kodo::testing::WaitForListenChannels();
    }
    void Feed(const kodo::testing::TestStream& stream)
    {
        Feed(stream, [](size_t) { return false; });
    }
    static kodo::testing::ListenChannelReport OnlyChannel()
    {
        const auto channels = kodo::testing::ListenChannels();
        EXPECT_EQ(channels.size(), 1u);
        return channels.empty() ? kodo::testing::ListenChannelReport{} : channels.front();
    }

    corekit::testing::TraceCapture capture;
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
    zeq::IZeqRemoteVideoTrack* track = nullptr;
};

} // namespace zeqtest
