#pragma once
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "LocalVideoTrackSupport.h"
#include "TraceLines.h"
#include "VideoFrameInputSupport.h"
#include "fakes/RecordingRTPChannel.h"
#include "kodo/vyrclient.h"
#include "velo/VELOVideoMediaData.h"

namespace zeqtest {

// The bytes of a value, as an option takes them.
template <class V>
std::vector<uint8_t> BytesOf(V value)
{
    std::vector<uint8_t> bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// A line of the camera track's option setter for option `name`.
inline std::string CameraOptionLine(const std::string& name, const std::string& rest, const void* track)
{
    return ThisLine("CZeqLocalVideoTrack::SetOption(" + name + ")" + rest, track);
}

// Field by field (the record has padding).
inline bool SameMembers(const zeq::CZeqLocalVideoTrack::OptionMembers& a,
                        const zeq::CZeqLocalVideoTrack::OptionMembers& b)
{
    return a.bEnableFaceDetect == b.bEnableFaceDetect && a.bEnableLipDetect == b.bEnableLipDetect &&
           a.bForceEnableDataCallback == b.bForceEnableDataCallback &&
           a.bVideoProcessorParam7 == b.bVideoProcessorParam7 && a.uVideoResizeMethod == b.uVideoResizeMethod &&
           a.bEnableHardwareAccelerator == b.bEnableHardwareAccelerator && a.bEnableAV1 == b.bEnableAV1 &&
           a.bEnalbeSimulcastAVC == b.bEnalbeSimulcastAVC && a.bSendingData == b.bSendingData &&
           a.eVideoQualityType == b.eVideoQualityType && a.iAV1EncoderSpeed == b.iAV1EncoderSpeed &&
           a.bAsyncStartCamera == b.bAsyncStartCamera &&
           a.bVideoFrameTimestampAdjustment == b.bVideoFrameTimestampAdjustment &&
           a.bEnableVideoStabilization == b.bEnableVideoStabilization && a.bLandscapeForce == b.bLandscapeForce &&
           a.bEnableCVO == b.bEnableCVO && a.bEnableUpdateCapParam == b.bEnableUpdateCapParam &&
           a.bEnableSelfPreviewHorizontalMirror == b.bEnableSelfPreviewHorizontalMirror &&
           a.bEnableAdapFpsAdj == b.bEnableAdapFpsAdj && a.bEnable4KP == b.bEnable4KP &&
           a.iCaptureFailCount == b.iCaptureFailCount && a.uVideoBoostingMode == b.uVideoBoostingMode &&
           a.bEnableCscUseExternalVp == b.bEnableCscUseExternalVp && a.bEnableAdjustContrast == b.bEnableAdjustContrast;
}

// Whether the Annex B unit holds a NAL unit of `type` (5: an IDR slice).
inline bool HasNal(const std::vector<uint8_t>& unit, uint8_t type)
{
    for (size_t i = 0; i + 3 < unit.size(); ++i)
        if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1 && (unit[i + 3] & 0x1F) == type)
            return true;
    return false;
}

// A camera track whose state a test may set, as the camera start would.
class StatefulCameraTrack : public zeq::CZeqLocalVideoTrack {
public:
    void ForceState(zeq::ZeqTrackState state) { m_eState = state; }
};

// Camera tracks whose source channel sends into a recording RTP channel;
// the test hands the channel camera pictures itself, as the capture chain
// would, and the encoder's counts start at zero.
class CameraTrackSendTest : public LocalVideoTrackTest {
protected:
    void SetUp() override
    {
        LocalVideoTrackTest::SetUp();
        kodo::testing::ResetSourceEncoderCounts();
    }
    void TearDown() override
    {
        LocalVideoTrackTest::TearDown();
        kodo::testing::ResetSourceEncoderCounts();
    }

    // An initialised track the test can make live.
    StatefulCameraTrack* MakeStateful()
    {
        auto* t = new StatefulCameraTrack();
        t->AddRef();
        tracks.push_back(t);
        EXPECT_EQ(t->Init(kCallId), ZEQ_S_OK);
        return t;
    }
    // The track's channel sends into `rtp`.
    kodo::IVyrVideoSourceChannel* SendingChannel(zeq::CZeqLocalVideoTrack* track)
    {
        EXPECT_EQ(track->SetRTPChannel(&rtp), ZEQ_S_OK);
        auto* channel = static_cast<kodo::IVyrVideoSourceChannel*>(const_cast<void*>(Channel().channel));
        EXPECT_EQ(channel->StartSend(), kodo::VYR_OK);
        return channel;
    }
    // Camera picture number `frame` (I420), `spacingMs` after the last.
    static int32_t Picture(kodo::IVyrVideoDeliverer* to, uint32_t frame, uint32_t width = 1280, uint32_t height = 720,
                           uint32_t spacingMs = 33)
    {
        kodo::IVyrVideoSampleAllocator* allocator = nullptr;
        if (kodo::CreateVideoSampleAllocator2(64, &allocator, 4096, 4096) != kodo::VYR_OK || !allocator)
            return -1;
        kodo::video_frame_struct_ format{};
        format.eRawType = 1;
        format.iWidth = width;
        format.iHeight = height;
        format.fFrameRate = 30.0f;
        format.uTimestamp = 1000 + uint64_t{frame} * spacingMs;
        kodo::IVyrVideoSample* sample = nullptr;
        const int32_t made = allocator->GetVideoSample(format, &sample, 0);
        allocator->Release();
        if (made != kodo::VYR_OK || !sample)
            return -1;
        const std::vector<uint8_t> bytes = MovingI420(width, height, frame);
        const uint8_t* planes[3] = {
            bytes.data(), bytes.data() + width * height, bytes.data() + width * height + width * height / 4};
        for (uint32_t plane = 0; plane < 3; ++plane) {
            uint8_t* into = nullptr;
            uint64_t stride = 0;
            (void)sample->GetPlaneDataPointer(plane, &into);
            (void)sample->GetPlaneStride(plane, &stride);
            const uint32_t w = plane ? width / 2 : width;
            const uint32_t h = plane ? height / 2 : height;
            for (uint32_t row = 0; row < h; ++row)
                std::memcpy(into + row * stride, planes[plane] + size_t{row} * w, w);
        }
        const int32_t result = to->DeliverImage(sample);
        sample->Release();
        return result;
    }
    // The decoded size and key flag of each frame sent so far.
    struct Decoded {
        int width;
        int height;
        bool key;
    };
    std::vector<Decoded> DecodeSent()
    {
        std::vector<Decoded> out;
        H264Decoder decoder;
        for (auto& sent : rtp.Sent()) {
            uint8_t* planes[3];
            int width = 0;
            int height = 0;
            int stride = 0;
            std::vector<uint8_t> unit = sent.payload;
            if (!decoder.Decode(unit, planes, width, height, stride))
                width = height = 0;
            out.push_back({width, height, HasNal(sent.payload, 5)});
        }
        return out;
    }

    // The frames sent so far by stream (a simulcast's layers), each stream
    // decoded on its own.
    std::map<uint8_t, std::vector<Decoded>> DecodeStreams()
    {
        std::map<uint8_t, std::vector<Decoded>> out;
        std::map<uint8_t, std::unique_ptr<H264Decoder>> decoders;
        for (auto& sent : rtp.Sent()) {
            velo::VELOVideoMediaData video;
            std::memcpy(&video, &sent.record, sizeof video);
            std::unique_ptr<H264Decoder>& decoder = decoders[video.uStreamIndex];
            if (!decoder)
                decoder = std::make_unique<H264Decoder>();
            uint8_t* planes[3];
            int width = 0;
            int height = 0;
            int stride = 0;
            std::vector<uint8_t> unit = sent.payload;
            if (!decoder->Decode(unit, planes, width, height, stride))
                width = height = 0;
            out[video.uStreamIndex].push_back({width, height, HasNal(sent.payload, 5)});
        }
        return out;
    }

    // The NAL unit of `type` in the last frame sent; empty when none.
    std::vector<uint8_t> NalOf(uint8_t type)
    {
        const auto sent = rtp.Sent();
        if (sent.empty())
            return {};
        const std::vector<uint8_t>& unit = sent.back().payload;
        for (size_t i = 0; i + 4 < unit.size(); ++i) {
            if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1 && (unit[i + 3] & 0x1F) == type) {
                size_t end = i + 3;
                while (end + 3 < unit.size() && !(unit[end] == 0 && unit[end + 1] == 0 && unit[end + 2] <= 1))
                    ++end;
                return std::vector<uint8_t>(
                    unit.begin() + static_cast<long>(i + 3), unit.begin() + static_cast<long>(end));
            }
        }
        return {};
    }

    RecordingRTPChannel rtp;
};

} // namespace zeqtest
