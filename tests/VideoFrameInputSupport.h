/*
 * Feeds video frames into an external-input track and helps check what leaves as RTP. The fixture
 * opens an engine and session over a capturing transport, and a test calls GoLive to bind and
 * start the track. Packets can then go through ParseRtp, H264Depacketizer::Add in sending order
 * and H264Decoder::Decode, and LumaPsnr can compare decoded luma with a picture from MovingI420.
 * The depacketiser keeps state between packets, so one instance serves one stream.
 */
#pragma once
#include <gtest/gtest.h>

#include <wels/codec_api.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <vector>

#include "EngineSessionSupport.h"
#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/RtpTestSupport.h"
#include "kodo/encoder_testing.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqLocalVideoExternalTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaPackageAllocator.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqEncodedVideoFrameInfo.h"
#include "zeq/ZeqSessionOption.h"

namespace zeqtest {

// An external-input video track of a real engine, bound to a video session
// whose transport keeps every packet; the source channel's counts start at
// zero and count-only mode is off again at the end.
class VideoFrameInputTest : public ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper only leaves that helper, so ASSERT_NO_FATAL_FAILURE is
        // what stops SetUp before a null engine is used.
        ASSERT_NO_FATAL_FAILURE(OpenEngineSession(zeq::ZeqSessionType_Video, &transport, engine, session));
        ASSERT_EQ(engine->CreateLocalVideoExternalTrack(&track, zeq::Zeq_SourceType_Meeting_Camera), ZEQ_S_OK);
        ASSERT_EQ(track->GetExternalInputter(&inputter), ZEQ_S_OK);
        ASSERT_NE(inputter, nullptr);
        ASSERT_EQ(track->SetTrackLabel(10), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs after a SetUp that stopped halfway, hence the null checks. The
        // inputter goes before the track it came from, and the engine goes last, ahead of
        // ZeqUninit.
        for (zeq::IZeqUnknown* object : std::vector<zeq::IZeqUnknown*>{inputter, session, track, engine})
            if (object)
                object->Release();
        kodo::testing::SetSourceEncoderCountOnly(false);
        kodo::testing::ResetSourceEncoderCounts();
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }
    // Bound to the session and started.
    void GoLive(bool bind = true)
    {
        if (bind) {
            ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
        }
        ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    }
    void SetMaxPacketSize(uint32_t size)
    {
        ASSERT_EQ(session->SetOption(zeq::ZeqSessionOption_MaxPacketSize, &size, sizeof size), ZEQ_S_OK);
    }
    // Sends one raw frame at a nominal 30 fps, with `ms` travelling in uReserved1. The buffer's
    // own size is passed on, so a test can hand in data that does not fit the given dimensions.
    ZEQRESULT PushRaw(int32_t rawType, int32_t width, int32_t height, std::vector<uint8_t>& data, uint64_t ms = 0)
    {
        zeq::_tagVideoRawFormat format{};
        format.eRawType = rawType;
        format.iWidth = width;
        format.iHeight = height;
        format.fFrameRate = 30.0f;
        format.uReserved1 = ms;
        return inputter->InputMediaData(
            0, zeq::ZeqMediaFormatVideoRaw, &format, data.data(), static_cast<uint32_t>(data.size()));
    }

    corekit::testing::TraceCapture capture;
    CapturingTransport transport;
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
    zeq::IZeqLocalVideoExternalTrack* track = nullptr;
    zeq::IZeqExternalInputter* inputter = nullptr;
};

// A smooth moving picture in I420 (tight planes), different per `frame`.
inline std::vector<uint8_t> MovingI420(uint32_t width, uint32_t height, uint32_t frame)
{
    // Both dimensions must be even for the three planes to fill the buffer exactly: 4 x 2 gives 8
    // luma bytes and two chroma planes of 2 bytes, 12 in total.
    std::vector<uint8_t> bytes(width * height * 3 / 2);
    // The sine factor spans 0 to 2 and the cosine factor 0.2 to 1, so luma stays between 40 and
    // 200 and the cast cannot wrap. Each frame moves the pattern two pixels to the left.
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            bytes[y * width + x] = static_cast<uint8_t>(40 + 80 * (1 + std::sin((x + 2.0 * frame) / 23.0)) *
                                                                 (0.6 + 0.4 * std::cos(y / 31.0)));
    const size_t luma = size_t{width} * height;
    for (size_t i = 0; i < luma / 4; ++i) {
        // U stays within 110 to 129 and V within 126 to 140, and both patterns move by one sample
        // per frame.
        bytes[luma + i] = static_cast<uint8_t>(110 + (i + frame) % 20);
        bytes[luma + luma / 4 + i] = static_cast<uint8_t>(140 - (i + frame) % 15);
    }
    return bytes;
}

// Picture `a` is tightly packed, while the rows of `b` lie strideB bytes apart, as in decoder
// output. A mean squared error of 65.025 gives 65025 / 65.025 = 1000, which is 30 dB.
inline double LumaPsnr(const uint8_t* a, const uint8_t* b, uint32_t width, uint32_t height, size_t strideB)
{
    double sum = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const double d = double(a[y * width + x]) - double(b[y * strideB + x]);
            sum += d * d;
        }
    const double mse = sum / (double(width) * height);
    // Identical pictures would divide by zero, so they score a fixed 99.
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// One RTP packet as the test reads it.
struct RtpPacketSeen {
    bool marker = false;
    uint8_t payloadType = 0;
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    std::vector<uint8_t> payload;
};

// Returns false for a packet that is too short or not version 2. `out` is then untouched, because
// its fields are written only after the last length check.
inline bool ParseRtp(const std::vector<uint8_t>& bytes, RtpPacketSeen& out)
{
    if (bytes.size() < 12 || (bytes[0] >> 6) != 2)
        return false;
    // Each CSRC entry adds 4 bytes to the 12-byte header: a count of 2 puts pos at 20.
    size_t pos = 12 + 4 * size_t(bytes[0] & 0x0F);
    if (bytes[0] & 0x10) {
        if (bytes.size() < pos + 4)
            return false;
        // The extension length counts 32-bit words after its own 4-byte header, so a length of 1
        // moves pos on by 8.
        pos += 4 + 4 * ((size_t(bytes[pos + 2]) << 8) | bytes[pos + 3]);
    }
    if (bytes.size() < pos)
        return false;
    out.marker = (bytes[1] & 0x80) != 0;
    out.payloadType = bytes[1] & 0x7F;
    out.sequence = static_cast<uint16_t>((bytes[2] << 8) | bytes[3]);
    out.timestamp = (uint32_t(bytes[4]) << 24) | (uint32_t(bytes[5]) << 16) | (uint32_t(bytes[6]) << 8) | bytes[7];
    out.payload.assign(bytes.begin() + static_cast<long>(pos), bytes.end());
    return true;
}

// RFC 6184 depacketiser of single NAL unit and FU-A packets: one Annex B
// access unit per run of packets that ends with the marker.
struct H264Depacketizer {
    std::vector<std::vector<uint8_t>> frames;
    std::vector<uint32_t> timestamps;
    std::vector<uint8_t> current;
    int fuaPackets = 0;
    int singlePackets = 0;
    int errors = 0;
    bool inFragment = false;

    void Add(const RtpPacketSeen& packet)
    {
        static const uint8_t kStart[] = {0, 0, 0, 1};
        const std::vector<uint8_t>& p = packet.payload;
        if (p.empty()) {
            ++errors;
            return;
        }
        const uint8_t type = p[0] & 0x1F;
        if (type == 28) {
            ++fuaPackets;
            if (p.size() < 3) {
                ++errors;
                return;
            }
            const bool start = (p[1] & 0x80) != 0;
            const bool end = (p[1] & 0x40) != 0;
            if (start) {
                // The previous fragmented unit never got its end bit; the new one is still taken.
                if (inFragment)
                    ++errors;
                current.insert(current.end(), kStart, kStart + 4);
                // Fragments do not carry the NAL header itself, so it is rebuilt from the two FU
                // bytes: indicator 0x7C and header 0x85 give 0x60 | 0x05 = 0x65, an IDR slice.
                current.push_back(static_cast<uint8_t>((p[0] & 0xE0) | (p[1] & 0x1F)));
                inFragment = true;
            } else if (!inFragment) {
                // Without its start fragment there is no NAL unit to append to, so the packet is
                // dropped before its marker is looked at.
                ++errors;
                return;
            }
            current.insert(current.end(), p.begin() + 2, p.end());
            if (end)
                inFragment = false;
        } else if (type >= 1 && type <= 23) {
            ++singlePackets;
            current.insert(current.end(), kStart, kStart + 4);
            current.insert(current.end(), p.begin(), p.end());
        } else {
            ++errors;
        }
        if (packet.marker) {
            // A marker in the middle of a fragmented unit counts as an error, yet the frame is
            // still stored, so check `errors` before relying on `frames`.
            if (inFragment)
                ++errors;
            frames.push_back(std::move(current));
            timestamps.push_back(packet.timestamp);
            // A moved-from vector has an unspecified value, so it is emptied explicitly.
            current.clear();
        }
    }
};

// OpenH264's decoder over whole access units.
class H264Decoder {
public:
    H264Decoder()
    {
        if (WelsCreateDecoder(&m_decoder) != 0)
            m_decoder = nullptr;
        SDecodingParam param;
        std::memset(&param, 0, sizeof param);
        param.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_AVC;
        // When creation or Initialize fails, m_decoder ends up null and Decode returns false from
        // then on; the constructor itself reports nothing.
        if (m_decoder && m_decoder->Initialize(&param) != 0) {
            WelsDestroyDecoder(m_decoder);
            m_decoder = nullptr;
        }
    }
    ~H264Decoder()
    {
        if (m_decoder) {
            (void)m_decoder->Uninitialize();
            WelsDestroyDecoder(m_decoder);
        }
    }
    H264Decoder(const H264Decoder&) = delete;
    H264Decoder& operator=(const H264Decoder&) = delete;

    // True with a picture: its planes, size and luma stride (and chroma
    // stride when asked).
    bool Decode(std::vector<uint8_t>& unit, uint8_t* planes[3], int& width, int& height, int& stride,
                int* chromaStride = nullptr)
    {
        if (!m_decoder)
            return false;
        SBufferInfo info;
        std::memset(&info, 0, sizeof info);
        planes[0] = planes[1] = planes[2] = nullptr;
        // A zero return can still come without a picture, which iBufferStatus tells. The planes
        // point into the decoder's own buffers, so use or copy them before the next Decode.
        if (m_decoder->DecodeFrameNoDelay(unit.data(), static_cast<int>(unit.size()), planes, &info) != 0 ||
            info.iBufferStatus != 1)
            return false;
        width = info.UsrData.sSystemBuffer.iWidth;
        height = info.UsrData.sSystemBuffer.iHeight;
        stride = info.UsrData.sSystemBuffer.iStride[0];
        if (chromaStride)
            *chromaStride = info.UsrData.sSystemBuffer.iStride[1];
        return true;
    }

private:
    ISVCDecoder* m_decoder = nullptr;
};

} // namespace zeqtest
