// The test-stream builder: a moving pattern encoded with OpenH264 and cut
// into RFC 6184 payloads (single NAL units, FU-A, and SPS with PPS in one
// STAP-A), each also written as a whole RTP packet.
#include <wels/codec_api.h>

#include <cmath>
#include <cstring>

#include "../../velo/src/h264_packetizer.h"
#include "kodo/listen_testing.h"
#include "openh264_setup.h"

namespace kodo {
namespace testing {

namespace {

constexpr uint8_t kStapA = 24;
constexpr uint8_t kFuA = 28;
constexpr uint8_t kSps = 7;
constexpr uint8_t kPps = 8;
constexpr uint32_t kRtpClock = 90000;
constexpr size_t kRtpHeaderBytes = 12;

// Numbers and stores the packets of one stream. It holds references to the stream and the options,
// so both must outlive it, and one writer serves all frames because the sequence number runs on
// between them.
class StreamWriter {
public:
    StreamWriter(TestStream& stream, const TestStreamOptions& options)
        : m_stream(stream), m_options(options), m_sequence(options.firstSequence)
    {}

    // Cuts one frame's units into packets in bitstream order. Frame number and timestamp are kept
    // in members for Emit, so the frame's packets share them, and only the last packet of the
    // frame gets the marker bit.
    void Frame(const std::vector<velo::NalUnit>& nals, uint32_t frame, uint32_t timestamp)
    {
        m_frame = frame;
        m_timestamp = timestamp;
        const size_t room = m_options.maxPayload;
        size_t i = 0;
        while (i < nals.size()) {
            const bool last = i + 1 == nals.size();
            // SPS and PPS of a key frame travel together when they fit.
            if (m_options.stapA && i + 1 < nals.size() && Type(nals[i]) == kSps && Type(nals[i + 1]) == kPps &&
                1 + 4 + nals[i].uSize + nals[i + 1].uSize <= room) {
                // The first byte keeps the NRI bits of the SPS and takes type 24. Each unit
                // follows behind a 16-bit big-endian size, which explains the 1 + 4 bytes of
                // overhead above: an SPS of 10 and a PPS of 4 bytes make a 19-byte payload.
                std::vector<uint8_t> p{static_cast<uint8_t>((nals[i].pData[0] & 0x60) | kStapA)};
                for (size_t k = i; k < i + 2; ++k) {
                    p.push_back(static_cast<uint8_t>(nals[k].uSize >> 8));
                    p.push_back(static_cast<uint8_t>(nals[k].uSize));
                    p.insert(p.end(), nals[k].pData, nals[k].pData + nals[k].uSize);
                }
                Emit(std::move(p), i + 2 == nals.size(), kStapA);
                i += 2;
                continue;
            }
            const velo::NalUnit& nal = nals[i];
            if (nal.uSize <= room) {
                Emit(std::vector<uint8_t>(nal.pData, nal.pData + nal.uSize), last, Type(nal));
            } else {
                // The FU indicator keeps the top three bits of the unit's header byte and the FU
                // header carries its type. The header byte itself is therefore not sent, which is
                // why `pos` starts at 1.
                const uint8_t indicator = static_cast<uint8_t>((nal.pData[0] & 0xE0) | kFuA);
                // Two bytes of each payload go to the FU-A headers. With room 1200, a 3000-byte
                // unit has 2999 bytes to send, cut into 1198, 1198 and 603. BuildTestStream
                // demands at least 3 bytes of room, so a chunk is never empty and the loop
                // advances.
                const size_t chunk = room - 2;
                for (size_t pos = 1; pos < nal.uSize;) {
                    const size_t bytes = std::min(chunk, nal.uSize - pos);
                    const bool end = pos + bytes == nal.uSize;
                    // 0x80 marks the first fragment and 0x40 the last. A unit larger than `room`
                    // needs at least two fragments, so no packet carries both bits.
                    std::vector<uint8_t> p{
                        indicator, static_cast<uint8_t>((pos == 1 ? 0x80 : 0) | (end ? 0x40 : 0) | Type(nal))};
                    p.insert(p.end(), nal.pData + pos, nal.pData + pos + bytes);
                    Emit(std::move(p), last && end, kFuA);
                    pos += bytes;
                }
            }
            ++i;
        }
    }

private:
    static uint8_t Type(const velo::NalUnit& nal) { return nal.pData[0] & 0x1F; }

    // Puts the fixed 12-byte RTP header, without CSRC entries or extension, before a copy of the
    // payload and also stores the payload alone. The sequence number wraps from 65535 to 0.
    void Emit(std::vector<uint8_t> payload, bool marker, uint8_t type)
    {
        TestPacket packet;
        packet.sequence = m_sequence++;
        packet.timestamp = m_timestamp;
        packet.marker = marker;
        packet.frame = m_frame;
        packet.packetType = type;
        packet.rtp.resize(kRtpHeaderBytes);
        packet.rtp[0] = 0x80;
        packet.rtp[1] = static_cast<uint8_t>((marker ? 0x80 : 0) | (m_options.payloadType & 0x7F));
        packet.rtp[2] = static_cast<uint8_t>(packet.sequence >> 8);
        packet.rtp[3] = static_cast<uint8_t>(packet.sequence);
        for (int b = 0; b < 4; ++b) {
            packet.rtp[4 + b] = static_cast<uint8_t>(m_timestamp >> (24 - 8 * b));
            packet.rtp[8 + b] = static_cast<uint8_t>(m_options.ssrc >> (24 - 8 * b));
        }
        packet.rtp.insert(packet.rtp.end(), payload.begin(), payload.end());
        packet.payload = std::move(payload);
        m_stream.packets.push_back(std::move(packet));
    }

    TestStream& m_stream;
    const TestStreamOptions& m_options;
    uint16_t m_sequence;
    uint32_t m_frame = 0;
    uint32_t m_timestamp = 0;
};

// Null leaves nothing to clean up, as a failed initialisation destroys the encoder here.
[[nodiscard]] ISVCEncoder* OpenEncoder(const TestStreamOptions& options)
{
    ISVCEncoder* encoder = CreateQuietEncoder();
    if (!encoder)
        return nullptr;
    SEncParamExt param = OneLayerParams(*encoder, options.width, options.height, options.bitrate, options.frameRate);
    SSpatialLayerConfig& layer = param.sSpatialLayers[0];
    if (options.sliceBytes) {
        param.uiMaxNalSize = options.sliceBytes;
        layer.sSliceArgument.uiSliceMode = SM_SIZELIMITED_SLICE;
        layer.sSliceArgument.uiSliceSizeConstraint = options.sliceBytes;
    }
    if (encoder->InitializeExt(&param) != 0) {
        WelsDestroySVCEncoder(encoder);
        return nullptr;
    }
    int period = static_cast<int>(options.idrPeriod);
    (void)encoder->SetOption(ENCODER_OPTION_IDR_INTERVAL, &period);
    int format = videoFormatI420;
    (void)encoder->SetOption(ENCODER_OPTION_DATAFORMAT, &format);
    return encoder;
}

} // namespace

// The picture depends on nothing but its size and frame number, so it can be built again. Luma
// stays within 40 to 200, since the sine factor reaches 2 and the cosine factor 1: 40 + 80 * 2 *
// 1. Each frame shifts the waves 3 pixels left and 1 row up.
std::vector<uint8_t> TestPicture(uint32_t width, uint32_t height, uint32_t frame)
{
    std::vector<uint8_t> bytes(size_t{width} * height * 3 / 2);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            bytes[size_t{y} * width + x] = static_cast<uint8_t>(40 + 80 * (1 + std::sin((x + 3.0 * frame) / 17.0)) *
                                                                         (0.6 + 0.4 * std::cos((y + frame) / 23.0)));
    const size_t luma = size_t{width} * height;
    for (size_t i = 0; i < luma / 4; ++i) {
        bytes[luma + i] = static_cast<uint8_t>(110 + (i / 8 + frame) % 20);
        bytes[luma + luma / 4 + i] = static_cast<uint8_t>(140 - (i / 8 + frame) % 15);
    }
    return bytes;
}

// Returns an empty stream when the options are unusable or no encoder can be made. Otherwise
// `pictures`, `idr` and `units` gain one entry per frame, so the frame number in a packet indexes
// all three.
TestStream BuildTestStream(const TestStreamOptions& options)
{
    TestStream stream;
    // Even sides let the chroma planes be exactly half as large, 3 payload bytes leave one for
    // data behind the two FU-A header bytes, and the frame rate is a divisor below.
    if (options.width < 16 || options.height < 16 || options.width % 2 || options.height % 2 ||
        options.maxPayload < 3 || options.frameRate <= 0)
        return stream;
    ISVCEncoder* encoder = OpenEncoder(options);
    if (!encoder)
        return stream;
    stream.width = options.width;
    stream.height = options.height;
    StreamWriter writer(stream, options);
    for (uint32_t frame = 0; frame < options.frames; ++frame) {
        std::vector<uint8_t> picture = TestPicture(options.width, options.height, frame);
        SSourcePicture source;
        std::memset(&source, 0, sizeof source);
        source.iColorFormat = videoFormatI420;
        source.iPicWidth = static_cast<int>(options.width);
        source.iPicHeight = static_cast<int>(options.height);
        source.iStride[0] = static_cast<int>(options.width);
        source.iStride[1] = source.iStride[2] = static_cast<int>(options.width / 2);
        source.pData[0] = picture.data();
        source.pData[1] = picture.data() + size_t{options.width} * options.height;
        source.pData[2] = source.pData[1] + size_t{options.width} * options.height / 4;
        // Time is cut to whole milliseconds and the RTP timestamp counts 90 ticks for each: at 30
        // frames per second frame 1 is at 33 ms and 2970 ticks, frame 3 at 100 ms and 9000.
        const auto ms = static_cast<uint64_t>(frame * 1000.0 / options.frameRate);
        source.uiTimeStamp = static_cast<long long>(ms);
        SFrameBSInfo info;
        std::memset(&info, 0, sizeof info);
        const bool encoded = encoder->EncodeFrame(&source, &info) == cmResultSuccess &&
                             info.eFrameType != videoFrameTypeSkip && info.eFrameType != videoFrameTypeInvalid;
        // Recorded before the skip below, so a frame without a bitstream still has its picture, a
        // false `idr` and an empty unit, and later frames keep their index.
        stream.idr.push_back(encoded && info.eFrameType == videoFrameTypeIDR);
        stream.pictures.push_back(std::move(picture));
        stream.units.emplace_back();
        if (!encoded)
            continue;
        std::vector<uint8_t> unit;
        for (int l = 0; l < info.iLayerNum; ++l) {
            const SLayerBSInfo& layer = info.sLayerInfo[l];
            size_t bytes = 0;
            for (int n = 0; n < layer.iNalCount; ++n)
                bytes += static_cast<size_t>(layer.pNalLengthInByte[n]);
            unit.insert(unit.end(), layer.pBsBuf, layer.pBsBuf + bytes);
        }
        std::vector<velo::NalUnit> nals;
        (void)velo::ForEachNalUnit(
            unit.data(), unit.size(), [&nals](const velo::NalUnit& nal, bool) { nals.push_back(nal); });
        const auto timestamp = static_cast<uint32_t>(options.firstTimestamp + ms * (kRtpClock / 1000));
        // The collected units carry pointers to their bytes, so `unit` moves into the stream only
        // after Frame has copied them into packets.
        writer.Frame(nals, frame, timestamp);
        stream.units.back() = std::move(unit);
    }
    (void)encoder->Uninitialize();
    WelsDestroySVCEncoder(encoder);
    return stream;
}

// Gives decibels; `picture` has no row padding, `plane` is read by its stride. Identical pictures
// would divide by zero and report 99 instead, while a difference of 1 in every pixel gives about
// 48.1.
double LumaPsnr(const uint8_t* picture, const uint8_t* plane, uint32_t width, uint32_t height, size_t stride)
{
    double sum = 0;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            const double d = double(picture[size_t{y} * width + x]) - double(plane[y * stride + x]);
            sum += d * d;
        }
    const double mse = sum / (double(width) * height);
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

} // namespace testing
} // namespace kodo
