/*
 * Pushes raw, strided and encoded pictures into a local external video track and follows them to
 * the encoder, the RTP packets and the render windows. Most tests bring the track live, push, and
 * then compare the answer with the encoder's counters, the captured trace lines and the packets
 * the transport recorded. Refused input must not reach the encoder. Where the picture itself
 * matters, the encoded output is decoded and its luma compared with what was pushed. Size and
 * frame rate come from a notification thread, so that test polls for them with a time limit.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "VideoFrameInputSupport.h"
#include "fakes/FakeExternalRenderer.h"
#include "kodo/testing.h"
#include "velo/VELOVideoMediaData.h"

namespace {

using zeqtest::ThisLine;
using VideoFrameInput = zeqtest::VideoFrameInputTest;

constexpr uint32_t kW = 320;
constexpr uint32_t kH = 180;

// The refusals in the order the track checks them, each with its answer and
// line.
struct Refusal {
    const char* name;
    bool start;
    // When false, the track is not added to the session and so has no RTP channel.
    bool bind;
    int kind; // format kind; -1 for the null-package case
    int rawType;
    int lengthDelta; // bytes added to the exact I420 length
    bool nullFormat;
    bool nullData;
    ZEQRESULT result;
    // Only the start of the line is compared, since some lines go on with pointer values that
    // differ from run to run.
    const char* line; // prefix of the error line
};

TEST_F(VideoFrameInput, RefusalsInTheirOrder)
{
    // Each row meets the conditions checked earlier and breaks a later one, so moving a check in
    // the track can change the answer of a row. The two "no RTP channel" rows show that raw and
    // encoded kinds pass through the same check.
    const Refusal cases[] = {
        {"null package", true, true, -1, 1, 0, false, false, ZEQ_E_INVALIDARG,
         "CZeqLocalVideoExternalTrack::InputMediaData, Invalid arguments, pPackage = "},
        {"not live", false, true, 3, 1, 0, false, false, ZEQ_E_FAIL,
         "CZeqLocalVideoExternalTrack::InputMediaData, Track is not live, eState = 2"},
        {"no RTP channel", true, false, 3, 1, 0, false, false, ZEQ_E_POINTER,
         "CZeqLocalVideoExternalTrack::InputMediaData, Invalid RTP channnel"},
        {"no RTP channel, encoded", true, false, 6, 1, 0, false, false, ZEQ_E_POINTER,
         "CZeqLocalVideoExternalTrack::InputMediaData, Invalid RTP channnel"},
        {"null format", true, true, 3, 1, 0, true, false, ZEQ_E_INVALIDARG,
         "CZeqLocalVideoExternalTrack::InputMediaData, Invalid arguments, pFormat = "},
        {"null data", true, true, 3, 1, 0, false, true, ZEQ_E_INVALIDARG,
         "CZeqLocalVideoExternalTrack::InputMediaData, Invalid arguments, pFormat = "},
        {"kind 5", true, true, 5, 1, 0, false, false, ZEQ_E_INVALIDARG,
         "CZeqLocalVideoExternalTrack::InputMediaData, Unsupported format type, eFormatType = 5"},
        {"still image that is not PNG", true, true, 3, 19, 0, false, false, ZEQ_E_FAIL,
         "CZeqLocalVideoExternalTrack::InputMediaData, Decode fail, ret = "},
        {"one byte short", true, true, 3, 1, -1, false, false, ZEQ_E_INVALIDARG,
         "CZeqLocalVideoExternalTrack::InputMediaData, Invalid argument, uDataLength=86400, uLength=86399"},
        {"one byte long", true, true, 3, 1, 1, false, false, ZEQ_E_INVALIDARG,
         "CZeqLocalVideoExternalTrack::InputMediaData, Invalid argument, uDataLength=86400, uLength=86401"},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is rebuilt by hand so that every row starts with a new track and session.
        // The capture is cleared after the teardown, which keeps earlier lines from satisfying
        // this row's match. The last SetUp is paired with the TearDown that the test framework
        // runs.
        TearDown();
        capture.Clear();
        SetUp();
        if (c.bind) {
            ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
        }
        if (c.start) {
            ASSERT_EQ(track->Start(false), ZEQ_S_OK);
        }
        // An exact I420 picture takes 320 * 180 * 3 / 2 = 86400 bytes, so a delta of -1 gives the
        // 86399 quoted in the expected line.
        std::vector<uint8_t> data(kW * kH * 3 / 2 + c.lengthDelta, 7);
        zeq::_tagVideoRawFormat raw{c.rawType, int32_t(kW), int32_t(kH), 30.0f, 0, {}};
        ZeqEncodedVideoFrameInfo encoded{};
        encoded.eCodecType = 100;
        // Kind 6 reads the encoded record. The other kinds in the table get the raw one, including
        // kind 5, which is refused for its type.
        void* format = c.kind == 6 ? static_cast<void*>(&encoded) : static_cast<void*>(&raw);
        ZEQRESULT result = 0;
        if (c.kind < 0)
            result = inputter->InputMediaData(nullptr);
        else
            result = inputter->InputMediaData(0, static_cast<zeq::ZeqMediaFormatType>(c.kind),
                                              c.nullFormat ? nullptr : format, c.nullData ? nullptr : data.data(),
                                              static_cast<uint32_t>(data.size()));
        EXPECT_EQ(result, c.result);
        EXPECT_TRUE(capture.Contains(c.line)) << c.line;
        // A refusal must leave no trace further on: nothing handed to the encoder and no packet
        // sent.
        EXPECT_EQ(kodo::testing::SourceEncoderCounts().delivered, 0u);
        EXPECT_TRUE(transport.rtp.empty());
    }
}

TEST_F(VideoFrameInput, ZeroLengthAndShortPackageFormatAreInvalidArguments)
{
    GoLive();
    std::vector<uint8_t> data(16, 1);
    zeq::_tagVideoRawFormat raw{1, 4, 4, 30.0f, 0, {}};
    EXPECT_EQ(inputter->InputMediaData(0, zeq::ZeqMediaFormatVideoRaw, &raw, data.data(), 0), ZEQ_E_INVALIDARG);

    zeq::IZeqMediaPackageAllocator* allocator = nullptr;
    ASSERT_EQ(ZeqCreateMediaPackageAllocator(0, &allocator), ZEQ_S_OK);
    // A stride-described kind whose block has only the short record's room.
    zeq::IZeqMediaPackage* package = nullptr;
    ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatVideoRawWithStride, 32, 64, &package), ZEQ_S_OK);
    // 24 bytes is the exact size of a 4x4 I420 picture. Setting it keeps this case apart from the
    // zero length refused above, so the size of the format block is what is tested.
    ASSERT_EQ(package->SetDataLength(24), ZEQ_S_OK);
    EXPECT_EQ(inputter->InputMediaData(package), ZEQ_E_INVALIDARG);
    package->Release();
    // An encoded kind with a block of the raw record's size.
    ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatVideoEncoded, 32, 64, &package), ZEQ_S_OK);
    ASSERT_EQ(package->SetDataLength(24), ZEQ_S_OK);
    EXPECT_EQ(inputter->InputMediaData(package), ZEQ_E_INVALIDARG);
    package->Release();
    allocator->Release();
    EXPECT_TRUE(transport.rtp.empty());
}

TEST_F(VideoFrameInput, PackageFormOfAnI420FrameIsEncodedAndSent)
{
    GoLive();
    zeq::IZeqMediaPackageAllocator* allocator = nullptr;
    ASSERT_EQ(ZeqCreateMediaPackageAllocator(0, &allocator), ZEQ_S_OK);
    zeq::IZeqMediaPackage* package = nullptr;
    const uint32_t bytes = kW * kH * 3 / 2;
    // The picture is placed 8 bytes into the data, so the package needs 86400 + 8 bytes, and
    // SetDataOffset below tells the track where to start reading.
    ASSERT_EQ(allocator->GetPackage(zeq::ZeqMediaFormatVideoRaw, 32, bytes + 8, &package), ZEQ_S_OK);
    uint8_t* format = nullptr;
    uint8_t* data = nullptr;
    ASSERT_EQ(package->GetFormatPointer(&format), ZEQ_S_OK);
    ASSERT_EQ(package->GetDataPointer(&data), ZEQ_S_OK);
    zeq::_tagVideoRawFormat raw{1, int32_t(kW), int32_t(kH), 30.0f, 0, {}};
    std::memcpy(format, &raw, sizeof raw);
    const std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, 0);
    std::memcpy(data + 8, picture.data(), picture.size());
    ASSERT_EQ(package->SetDataOffset(8), ZEQ_S_OK);
    ASSERT_EQ(package->SetDataLength(bytes), ZEQ_S_OK);
    EXPECT_EQ(inputter->InputMediaData(package), ZEQ_S_OK);
    package->Release();
    allocator->Release();
    const auto counts = kodo::testing::SourceEncoderCounts();
    EXPECT_EQ(counts.encoded, 1u);
    // The first picture after going live has to be a key frame, as a receiver has nothing earlier
    // to decode from.
    EXPECT_EQ(counts.keyFrames, 1u);
    EXPECT_FALSE(transport.rtp.empty());
}

// 30 frames leave as RFC 6184 packets that decode back to what was pushed;
// they come at their layer's rate (12 frames/s at 320x180), so that each of
// them is encoded.
TEST_F(VideoFrameInput, ThirtyFramesDecodeBackToWhatWasPushed)
{
    // At 12 frames/s a frame is due every 83.3 ms. 84 ms is just longer, so no picture arrives
    // early enough to be left out by the rate limit.
    constexpr uint32_t kSpacingMs = 84;
    // The larger limit is near a usual network packet; the smaller one makes sure that slices have
    // to be split into FU-A fragments, which is checked further down.
    for (const uint32_t packetSize : {1200u, 300u}) {
        SCOPED_TRACE(packetSize);
        // The framework has already called SetUp once, so each size first tears down and then
        // begins with a new track and empty counters.
        TearDown();
        SetUp();
        transport.rtp.clear();
        SetMaxPacketSize(packetSize);
        GoLive();
        std::vector<std::vector<uint8_t>> pushed;
        for (uint32_t i = 0; i < 30; ++i) {
            // The originals are kept because the decoded pictures are compared with them by index
            // at the end.
            pushed.push_back(zeqtest::MovingI420(kW, kH, i));
            ASSERT_EQ(PushRaw(1, kW, kH, pushed.back(), 1000 + kSpacingMs * i), ZEQ_S_OK);
        }
        const auto counts = kodo::testing::SourceEncoderCounts();
        EXPECT_EQ(counts.encoded, 30u);
        EXPECT_EQ(counts.dropped, 0u);
        EXPECT_GE(counts.keyFrames, 1u);

        zeqtest::H264Depacketizer depacketizer;
        std::set<uint8_t> payloadTypes;
        for (const auto& bytes : transport.rtp) {
            zeqtest::RtpPacketSeen packet;
            ASSERT_TRUE(zeqtest::ParseRtp(bytes, packet));
            // The size covers the whole packet with its RTP header, not just the payload.
            EXPECT_LE(bytes.size(), packetSize);
            payloadTypes.insert(packet.payloadType);
            depacketizer.Add(packet);
        }
        EXPECT_EQ(payloadTypes, std::set<uint8_t>{98}); // "H264-SVC", the default codec
        EXPECT_EQ(depacketizer.errors, 0);
        ASSERT_EQ(depacketizer.frames.size(), 30u);
        if (packetSize == 300u) {
            EXPECT_GT(depacketizer.fuaPackets, 0);
        }
        // Video RTP timestamps count at 90 kHz, which is 90 per millisecond: the first frame has
        // 1000 * 90 = 90000 and the second 1084 * 90 = 97560.
        for (uint32_t i = 0; i < 30; ++i)
            EXPECT_EQ(depacketizer.timestamps[i], (1000 + kSpacingMs * i) * 90);
        // The first frame is an IDR: its first slice is of type 5 after the
        // parameter sets.
        bool idr = false;
        const auto& first = depacketizer.frames[0];
        // Looks for a four-byte start code and takes the low five bits of the byte after it, which
        // hold the NAL unit type. The bound k + 4 keeps that byte inside the frame.
        for (size_t k = 0; k + 4 < first.size(); ++k)
            if (first[k] == 0 && first[k + 1] == 0 && first[k + 2] == 0 && first[k + 3] == 1 &&
                (first[k + 4] & 0x1F) == 5)
                idr = true;
        EXPECT_TRUE(idr);

        zeqtest::H264Decoder decoder;
        int pictures = 0;
        for (uint32_t i = 0; i < 30; ++i) {
            uint8_t* planes[3];
            int width = 0;
            int height = 0;
            int stride = 0;
            // A frame without a picture is skipped here, but the count of 30 after the loop still
            // demands one from each. That also keeps index i matched to the picture that was
            // pushed.
            if (!decoder.Decode(depacketizer.frames[i], planes, width, height, stride))
                continue;
            ++pictures;
            EXPECT_EQ(width, int(kW));
            EXPECT_EQ(height, int(kH));
            // H.264 is lossy, so the luma is compared by signal-to-noise ratio and not byte by
            // byte. The decoder's stride is passed on because its rows may be longer than the
            // picture is wide.
            EXPECT_GT(zeqtest::LumaPsnr(pushed[i].data(), planes[0], kW, kH, size_t(stride)), 30.0) << i;
        }
        EXPECT_EQ(pictures, 30);
    }
}

// Pictures pushed at 30 frames/s are held to their layer's rate, here 15:
// every second one is encoded, and the others are neither failures nor
// dropped.
TEST_F(VideoFrameInput, PushedPicturesAreHeldToTheirLayersRate)
{
    GoLive();
    auto* channel =
        static_cast<kodo::IVyrVideoSourceChannel*>(const_cast<void*>(kodo::testing::SourceChannels().back().channel));
    kodo::st_VyrSourceConfigParams config{};
    // The configuration is read, changed for the 320x180 layer alone and written back whole, so
    // that the other layers keep their values. The found flag stops the test if no layer has that
    // size, since the rate would then not have been changed.
    ASSERT_EQ(channel->GetConfigParams(&config), kodo::VYR_OK);
    bool found = false;
    for (uint64_t i = 0; i < config.uNumLayers; ++i) {
        if (config.stLayers[i].uWidth == kW && config.stLayers[i].uHeight == kH) {
            config.stLayers[i].fMaxFrameRate = 15.0f;
            found = true;
        }
    }
    ASSERT_TRUE(found);
    ASSERT_EQ(channel->SetConfigParams(&config), kodo::VYR_OK);
    // 30 pictures 33 ms apart cover about one second, which at 15 frames/s leaves 15 encoded and
    // 15 under rateDropped. PushRaw answers ZEQ_S_OK for both halves, so only the counters tell
    // them apart.
    for (uint32_t i = 0; i < 30; ++i) {
        std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, i);
        ASSERT_EQ(PushRaw(1, kW, kH, picture, 1000 + 33 * i), ZEQ_S_OK) << i;
    }
    const auto counts = kodo::testing::SourceEncoderCounts();
    EXPECT_EQ(counts.encoded, 15u);
    EXPECT_EQ(counts.rateDropped, 15u);
    EXPECT_EQ(counts.dropped, 0u);
}

TEST_F(VideoFrameInput, StrideDescribedFramesLandInThatLayout)
{
    // Switched on before the first push, because the access unit is read back at the end of the
    // test.
    kodo::testing::KeepLastEncodedAccessUnit(true);
    GoLive();
    // Luma rows of 336 bytes, chroma rows of 176: the engine's sample is
    // that large, and the frame must have exactly as many bytes.
    zeq::_tagVideoRawFormatWithStride format{};
    format.stVideoRawFormat = {1, int32_t(kW), int32_t(kH), 30.0f, 500, {}};
    format.bPlaneFlag = 1;
    format.uPlaneCount = 3;
    format.iPlaneStride[0] = 336;
    format.iPlaneStride[1] = 176;
    format.iPlaneStride[2] = 176;
    // 336 * 180 + 2 * 176 * 90 = 92160 bytes. The same picture without row padding has 86400 bytes
    // and is refused below, since its length does not fit the strides.
    const size_t bytes = 336 * kH + 2 * 176 * (kH / 2);
    std::vector<uint8_t> data(bytes, 90);
    EXPECT_EQ(inputter->InputMediaData(
                  0, zeq::ZeqMediaFormatVideoRawWithStride, &format, data.data(), static_cast<uint32_t>(bytes)),
              ZEQ_S_OK);
    std::vector<uint8_t> tight(kW * kH * 3 / 2, 90);
    EXPECT_EQ(inputter->InputMediaData(
                  0, zeq::ZeqMediaFormatVideoRawWithStride, &format, tight.data(), static_cast<uint32_t>(tight.size())),
              ZEQ_E_INVALIDARG);
    // A stride no data of this length can fill is refused before the engine
    // is asked for a sample of that size.
    for (int plane : {-1, 0, 1, 2, 3}) {
        // Plane -1 stands for the single iStride field and 0 to 2 for the planes in use. Plane 3
        // lies beyond uPlaneCount, and a huge value there is refused as well.
        zeq::_tagVideoRawFormatWithStride huge = format;
        (plane < 0 ? huge.iStride : huge.iPlaneStride[plane]) = INT32_MAX;
        capture.Clear();
        EXPECT_EQ(inputter->InputMediaData(
                      0, zeq::ZeqMediaFormatVideoRawWithStride, &huge, data.data(), static_cast<uint32_t>(bytes)),
                  ZEQ_E_INVALIDARG)
            << plane;
        EXPECT_TRUE(capture.Contains("CZeqLocalVideoExternalTrack::InputMediaData, Stride larger than the frame data"))
            << plane;
    }
    // A still-image raw type in this kind is not decoded: the engine has no
    // sample size for it, so the allocation is what refuses it.
    format.stVideoRawFormat.eRawType = 19;
    capture.Clear();
    EXPECT_EQ(inputter->InputMediaData(
                  0, zeq::ZeqMediaFormatVideoRawWithStride, &format, data.data(), static_cast<uint32_t>(bytes)),
              ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Contains("CZeqLocalVideoExternalTrack::InputMediaData, Get video sample fail"));
    // This text would show that the still image had gone down the decoding path, which this kind
    // must not enter.
    EXPECT_FALSE(capture.Contains("don't support PNG"));
    const auto counts = kodo::testing::SourceEncoderCounts();
    // Of all the pushes above only the first was accepted. Its timestamp of 500 ms comes back as
    // 500 * 90 = 45000.
    EXPECT_EQ(counts.encoded, 1u);
    const auto unit = kodo::testing::LastEncodedAccessUnit();
    EXPECT_EQ(unit.width, kW);
    EXPECT_EQ(unit.height, kH);
    EXPECT_EQ(unit.rtpTimestamp, 500u * 90);
}

// Chroma strides whose sum is odd: the second chroma plane starts after
// 360 rows of 33 bytes and ends 360 bytes after the 69,120 bytes that
// 720 rows of 64 + (33 + 32) / 2 would give. Only data that holds every
// plane is taken; the encoder then reads the planes within it.
TEST_F(VideoFrameInput, StrideDescribedPlanesMustAllLieInTheData)
{
    GoLive();
    // With 720 rows the planes need 46080 + 11880 + 11520 = 69480 bytes, so 69120 is 360 short.
    // With 9 rows the chroma planes have (9 + 1) / 2 = 5 rows each: 576 + 2 * 32 * 5 = 896 bytes
    // are needed, and 576 + 288 = 864 is refused.
    const struct {
        int32_t height;
        int32_t strides[3];
        uint32_t length;
        ZEQRESULT result;
    } rows[] = {
        {720, {64, 33, 32}, 69120, ZEQ_E_INVALIDARG},
        {720, {64, 33, 32}, 64 * 720 + (33 + 32) * 360, ZEQ_S_OK},
        {9, {64, 32, 32}, 64 * 9 + 32 * 9, ZEQ_E_INVALIDARG}, // an odd last row has chroma of its own
        {9, {64, 32, 32}, 64 * 9 + 2 * 32 * 5, ZEQ_S_OK},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.height << " rows, " << row.length << " bytes");
        zeq::_tagVideoRawFormatWithStride format{};
        format.stVideoRawFormat = {1, 64, row.height, 30.0f, 500, {}};
        format.bPlaneFlag = 1;
        format.uPlaneCount = 3;
        for (int plane = 0; plane < 3; ++plane)
            format.iPlaneStride[plane] = row.strides[plane];
        std::vector<uint8_t> data(row.length, 90);
        capture.Clear();
        EXPECT_EQ(inputter->InputMediaData(0, zeq::ZeqMediaFormatVideoRawWithStride, &format, data.data(), row.length),
                  row.result);
        // The stride line has to appear for exactly the refused rows, so both a silent refusal and
        // a line on an accepted frame would fail.
        EXPECT_EQ(capture.Contains("CZeqLocalVideoExternalTrack::InputMediaData, Stride larger than the frame data"),
                  row.result != ZEQ_S_OK);
    }
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().delivered, 2u);
}

// Sides the allocator would accept but that no data of this length can
// fill: refused before a sample of gigabytes is asked for, in both kinds.
TEST_F(VideoFrameInput, PictureLargerThanItsDataIsRefusedBeforeAllocation)
{
    GoLive();
    std::vector<uint8_t> data(4096, 3);
    // 30000 * 30000 is 900 million pixels, so even one byte for each is far beyond the 4096 bytes
    // given. The strided record keeps its strides at 0, which leaves the width and height as the
    // only thing to judge by.
    zeq::_tagVideoRawFormat raw{11, 30000, 30000, 30.0f, 0, {}};
    zeq::_tagVideoRawFormatWithStride strided{};
    strided.stVideoRawFormat = raw;
    for (zeq::ZeqMediaFormatType kind : {zeq::ZeqMediaFormatVideoRaw, zeq::ZeqMediaFormatVideoRawWithStride}) {
        SCOPED_TRACE(kind);
        capture.Clear();
        void* format = kind == zeq::ZeqMediaFormatVideoRaw ? static_cast<void*>(&raw) : static_cast<void*>(&strided);
        EXPECT_EQ(inputter->InputMediaData(0, kind, format, data.data(), static_cast<uint32_t>(data.size())),
                  ZEQ_E_INVALIDARG);
        EXPECT_TRUE(capture.Contains(
            "CZeqLocalVideoExternalTrack::InputMediaData, Picture larger than the frame data, uLength = 4096"));
        // The line of a failed allocation must be absent: the refusal has to come before a sample
        // is requested.
        EXPECT_FALSE(capture.Contains("Get video sample fail"));
    }
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().delivered, 0u);
}

TEST_F(VideoFrameInput, CountOnlyChannelEncodesNothing)
{
    GoLive();
    // In this mode a delivered picture raises counted and goes no further. The push still
    // succeeds, so a caller cannot tell the difference from the answer.
    kodo::testing::SetSourceEncoderCountOnly(true);
    std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, 1);
    EXPECT_EQ(PushRaw(1, kW, kH, picture), ZEQ_S_OK);
    const auto counts = kodo::testing::SourceEncoderCounts();
    EXPECT_EQ(counts.counted, 1u);
    EXPECT_EQ(counts.encoded, 0u);
    EXPECT_TRUE(transport.rtp.empty());
}

TEST_F(VideoFrameInput, PackedPicturesAreConvertedOtherRawTypesDropped)
{
    GoLive();
    // Four bytes for each pixel, 320 * 180 * 4 = 230400.
    std::vector<uint8_t> bgra(kW * kH * 4, 128);
    EXPECT_EQ(PushRaw(12, kW, kH, bgra), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().encoded, 1u);
    // 24-bit packed: the channel has no conversion for it and drops it.
    std::vector<uint8_t> rgb(kW * kH * 3, 128);
    // The track accepts the frame although the channel then drops it. The loss shows only in
    // dropped, which is separate from the rateDropped count of the frame rate limit.
    EXPECT_EQ(PushRaw(7, kW, kH, rgb), ZEQ_S_OK);
    const auto counts = kodo::testing::SourceEncoderCounts();
    EXPECT_EQ(counts.encoded, 1u);
    EXPECT_EQ(counts.dropped, 1u);
}

TEST_F(VideoFrameInput, FramesAfterStopAreRefusedNotEncoded)
{
    kodo::testing::KeepLastEncodedAccessUnit(true);
    GoLive();
    std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, 1);
    // A stopped track is no longer live, so the push gets the same ZEQ_E_FAIL as a track that was
    // never started, and the picture does not reach the encoder.
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_EQ(PushRaw(1, kW, kH, picture), ZEQ_E_FAIL);
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().delivered, 0u);
    // Started again, the first frame is an IDR.
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    EXPECT_EQ(PushRaw(1, kW, kH, picture), ZEQ_S_OK);
    EXPECT_TRUE(kodo::testing::LastEncodedAccessUnit().key);
}

// Kind 6: an encoded access unit goes to the RTP channel as it is.
TEST_F(VideoFrameInput, EncodedFramesGoStraightToTheRtpChannel)
{
    // The slice below is 501 bytes long, so a limit of 200 forces it into at least three
    // fragments.
    SetMaxPacketSize(200);
    GoLive();
    // A small SPS, PPS and one large slice of made-up bytes.
    std::vector<uint8_t> unit = {0, 0, 0, 1, 0x67, 1, 2, 3, 0, 0, 1, 0x68, 4, 5, 0, 0, 1, 0x65};
    // The filler runs from 7 to 206 and is never 0, so no start code can appear inside the slice
    // and split it in two.
    for (int i = 0; i < 500; ++i)
        unit.push_back(static_cast<uint8_t>(7 + i % 200));
    ZeqEncodedVideoFrameInfo info{};
    info.eCodecType = 100;
    // The two timestamps differ on purpose. The packets must carry uRTPTimestamp as it is, without
    // the factor 90 used for raw frames, and not the low bits of uTimestamp.
    info.uTimestamp = 0x100000001ull;
    info.uRTPTimestamp = 0x1000ABCDull;
    info.bKeyFrame = 1;
    info.uWidth = 720;
    info.uHeight = 1280;
    ASSERT_EQ(inputter->InputMediaData(
                  0, zeq::ZeqMediaFormatVideoEncoded, &info, unit.data(), static_cast<uint32_t>(unit.size())),
              ZEQ_S_OK);
    zeqtest::H264Depacketizer depacketizer;
    for (const auto& bytes : transport.rtp) {
        zeqtest::RtpPacketSeen packet;
        ASSERT_TRUE(zeqtest::ParseRtp(bytes, packet));
        EXPECT_EQ(packet.timestamp, 0x0000ABCDu + 0x10000000u);
        depacketizer.Add(packet);
    }
    // The two parameter sets, 4 and 3 bytes long, each fit in a packet of their own; only the
    // slice is fragmented.
    EXPECT_EQ(depacketizer.singlePackets, 2);
    EXPECT_GT(depacketizer.fuaPackets, 2);
    EXPECT_EQ(depacketizer.errors, 0);
    ASSERT_EQ(depacketizer.frames.size(), 1u);
    // The first unit takes 8 bytes, so the next start code begins at index 8 and gets its extra
    // zero there. The second unit then fills 7 bytes, which puts the last start code at 15. That
    // index already counts the first insertion, so the order of the two inserts matters.
    std::vector<uint8_t> expected = unit;
    // Units come back with four-byte start codes.
    expected.insert(expected.begin() + 8, 0);
    expected.insert(expected.begin() + 15, 0);
    EXPECT_EQ(depacketizer.frames[0], expected);
    // Encoded input goes past the source encoder, so its counter must not move.
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().delivered, 0u);

    info.eCodecType = 104; // AV1: no packetiser for it
    EXPECT_EQ(inputter->InputMediaData(
                  0, zeq::ZeqMediaFormatVideoEncoded, &info, unit.data(), static_cast<uint32_t>(unit.size())),
              ZEQ_E_FAIL);
}

TEST(VideoMediaRecord, PackedSizePutsTheLargerSideAbove)
{
    // The sides are sorted before packing, so portrait and landscape give the same number,
    // 83886800, and the orientation cannot be recovered from it.
    EXPECT_EQ(velo::VELOVideoMediaData::PackSize(720, 1280), (1280u << 16) | 720u);
    EXPECT_EQ(velo::VELOVideoMediaData::PackSize(1280, 720), (1280u << 16) | 720u);
    EXPECT_EQ(velo::VELOVideoMediaData::PackSize(640, 640), (640u << 16) | 640u);
}

} // namespace

namespace {

using VideoFrameInputRenderers = zeqtest::VideoFrameInputTest;

// A frame is shown in every render window and the window-less renderer and
// encoded; an external renderer of the track gets nothing.
TEST_F(VideoFrameInputRenderers, FramesReachWindowsAndWindowLessRendererOnly)
{
    // The addresses of these two locals serve as distinct window handles.
    int windowA = 0;
    int windowB = 0;
    ASSERT_EQ(track->AddRenderWindow(&windowA), ZEQ_S_OK);
    ASSERT_EQ(track->AddRenderWindow(&windowB), ZEQ_S_OK);
    bool on = true;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1), ZEQ_S_OK);
    // This renderer is local to the test while the track lives on until TearDown, so it is removed
    // again at the end.
    zeqtest::FakeExternalRenderer external(0);
    (void)track->AddExternalRenderer(&external, nullptr);
    GoLive();
    std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, 2);
    ASSERT_EQ(PushRaw(1, kW, kH, picture), ZEQ_S_OK);
    // One byte short, so it is refused. The windows must not show it either, which is why
    // framesTotal is expected to stay at 1 below.
    std::vector<uint8_t> shortPicture(picture.size() - 1, 0);
    ASSERT_EQ(PushRaw(1, kW, kH, shortPicture), ZEQ_E_INVALIDARG);

    int windows = 0;
    int windowLess = 0;
    for (const auto& report : kodo::testing::LiveRenderers()) {
        EXPECT_EQ(report.framesTotal, 1u);
        EXPECT_EQ(report.lastRawType, 1u);
        EXPECT_EQ(report.lastWidth, int64_t(kW));
        EXPECT_EQ(report.lastHeight, int64_t(kH));
        (report.windowLess ? windowLess : windows) += 1;
    }
    EXPECT_EQ(windows, 2);
    EXPECT_EQ(windowLess, 1);
    EXPECT_EQ(external.rendered, 0);
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().encoded, 1u);
    (void)track->RemoveExternalRenderer(&external);
}

} // namespace

namespace {

using VideoFrameInputProcessing = zeqtest::VideoFrameInputTest;

// With source type 5 the processing object cuts each picture to 16:9 on its
// way to the source channel.
TEST_F(VideoFrameInputProcessing, PicturesReachTheChannelAsTheirCentre)
{
    kodo::testing::KeepLastEncodedAccessUnit(true);
    // The source type is given when a track is created, so the fixture's track is replaced. The
    // new pointers go into the same members, because GoLive and PushRaw work through those.
    inputter->Release();
    inputter = nullptr;
    track->Release();
    track = nullptr;
    ASSERT_EQ(engine->CreateLocalVideoExternalTrack(&track, static_cast<zeq::ZeqSourceType>(5)), ZEQ_S_OK);
    ASSERT_EQ(track->GetExternalInputter(&inputter), ZEQ_S_OK);
    ASSERT_EQ(track->SetTrackLabel(10), ZEQ_S_OK);
    GoLive();
    // Rows 60 to 419 carry the picture; the bands above and below are cut.
    std::vector<uint8_t> picture(640 * 480 * 3 / 2, 128);
    // A width of 640 at 16:9 leaves 360 of the 480 rows, so 60 are cut at the top and 60 at the
    // bottom. The bands hold luma 16 and the picture 60 to 179; a cut at the wrong rows would
    // bring in dark rows and pull the ratio below the limit.
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x)
            picture[y * 640 + x] = (y < 60 || y >= 420) ? 16 : static_cast<uint8_t>(60 + (x + y) % 120);
    ASSERT_EQ(PushRaw(1, 640, 480, picture), ZEQ_S_OK);
    const auto unit = kodo::testing::LastEncodedAccessUnit();
    EXPECT_EQ(unit.width, 640u);
    EXPECT_EQ(unit.height, 360u);
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().encoded, 1u);

    std::vector<uint8_t> bytes = unit.bytes;
    zeqtest::H264Decoder decoder;
    uint8_t* planes[3];
    int width = 0;
    int height = 0;
    int stride = 0;
    ASSERT_TRUE(decoder.Decode(bytes, planes, width, height, stride));
    ASSERT_EQ(width, 640);
    ASSERT_EQ(height, 360);
    // The comparison starts 60 * 640 = 38400 bytes into the pushed luma, at the first row that is
    // kept.
    EXPECT_GT(zeqtest::LumaPsnr(picture.data() + 60 * 640, planes[0], 640, 360, size_t(stride)), 30.0);
}

} // namespace

namespace {

// Records the encoded size and frame rate. The callbacks arrive on the channel's notification
// thread while the test reads from its own, so the values are atomics; the remaining callbacks
// only answer success.
class RateObserver final : public zeq::IZeqLocalVideoTrackObserver {
public:
    ZEQRESULT OnEncoderStateChanged(zeq::IZeqMediaTrack*, int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnEncodedResolutionUpdate(uint32_t w, uint32_t h) override
    {
        width.store(w);
        height.store(h);
        return ZEQ_S_OK;
    }
    ZEQRESULT OnEncodedFrameRateUpdate(uint32_t fps) override
    {
        frameRate.store(fps);
        return ZEQ_S_OK;
    }
    ZEQRESULT OnStreamBandwidthUpdate(zeq::ZeqStreamBandwidthInfo*) override { return ZEQ_S_OK; }
    ZEQRESULT OnEncoderError(zeq::IZeqMediaTrack*, int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo*) override { return ZEQ_S_OK; }
    ZEQRESULT OnGestureDetectionResult(int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnBrbResult(bool) override { return ZEQ_S_OK; }

    std::atomic<uint32_t> width{0};
    std::atomic<uint32_t> height{0};
    // 0 means that nothing has been reported yet, and the test's wait loop depends on that.
    std::atomic<uint32_t> frameRate{0};
};

using VideoFrameInputReports = zeqtest::VideoFrameInputTest;

// The encoded size, and after a second of media the frame rate, reach the
// track's observers from the channel's notification thread; pictures pushed
// at 25 frames/s are held to their layer's 12 (320x180).
TEST_F(VideoFrameInputReports, EncodedSizeAndFrameRateReachObservers)
{
    RateObserver observer;
    ASSERT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
    GoLive();
    // 45 pictures 40 ms apart span 44 * 40 = 1760 ms of media time, more than the one second
    // needed for a frame rate report. The timestamps count here, not how fast the loop runs.
    for (uint32_t i = 0; i < 45; ++i) {
        std::vector<uint8_t> picture = zeqtest::MovingI420(kW, kH, i);
        ASSERT_EQ(PushRaw(1, kW, kH, picture, 40 * i), ZEQ_S_OK);
    }
    // Waits at most 500 * 10 ms = 5 seconds. If no report comes, the loop ends and the frame rate
    // check fails with 0 instead of hanging.
    for (int wait = 0; wait < 500 && observer.frameRate.load() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(observer.width.load(), kW);
    EXPECT_EQ(observer.height.load(), kH);
    EXPECT_EQ(observer.frameRate.load(), 12u);
    // The observer is a local object, so it has to be taken off the track before the test body
    // ends.
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
    ASSERT_EQ(track->RemoveObserver(&observer), ZEQ_S_OK);
}

} // namespace
