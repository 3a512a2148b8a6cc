#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "CameraTrackOptionSupport.h"
#include "CaseTable.h"
#include "kodo/source_param_testing.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace {

using zeq::CZeqLocalVideoTrack;
using zeqtest::BytesOf;
using zeqtest::StatefulCameraTrack;
using zeqtest::ThisLine;
using Bytes = std::vector<uint8_t>;

std::string OptionLine(const std::string& name, const std::string& rest, const void* track)
{
    return zeqtest::CameraOptionLine(name, rest, track);
}

class CameraTrackSending : public zeqtest::CameraTrackSendTest {
protected:
    void TearDown() override
    {
        kodo::testing::FailSourceParam(0, 0);
        zeqtest::CameraTrackSendTest::TearDown();
    }
};

// ---- the sending switch ----

enum class Phase { NoChannel, Stopped, Live };

struct SendingCase {
    const char* name;
    Phase phase;
    bool before; // the flag the track holds
    uint8_t value;
    ZEQRESULT result;
    int startSends; // calls made by the option
    int stopSends;
    bool after;
    bool logged; // the information line is written
};

class CameraTrackSendingMatrix : public CameraTrackSending, public ::testing::WithParamInterface<SendingCase> {};

TEST_P(CameraTrackSendingMatrix, TheSwitchAsTheStateSays)
{
    const SendingCase& c = GetParam();
    auto* track = new StatefulCameraTrack();
    track->AddRef();
    tracks.push_back(track);
    if (c.phase != Phase::NoChannel) {
        ASSERT_EQ(track->Init(kCallId), ZEQ_S_OK);
    }
    if (!c.before) {
        uint8_t off = 0;
        (void)track->SetOption(zeq::ZeqTrackOption_SendingData, &off, 1);
    }
    if (c.phase == Phase::Live)
        track->ForceState(zeq::ZeqTrackState_Live);
    const auto before = Channel();
    uint8_t value = c.value;
    capture.Clear();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SendingData, &value, 1), c.result);
    EXPECT_EQ(track->ReadOptionMembers().bSendingData, c.after);
    if (c.phase != Phase::NoChannel) {
        EXPECT_EQ(Channel().startSends - before.startSends, c.startSends);
        EXPECT_EQ(Channel().stopSends - before.stopSends, c.stopSends);
    }
    const std::string state = c.phase == Phase::Live ? "3" : (c.phase == Phase::Stopped ? "2" : "1");
    const std::string line = ThisLine("CZeqLocalVideoTrack::SetOption(ZeqTrackOption_SendingData), m_bSendingData=" +
                                          std::to_string(c.value ? 1 : 0) + ",m_eState=" + state,
                                      track);
    EXPECT_EQ(capture.Has(line), c.logged) << line;
    if (!c.logged) {
        EXPECT_TRUE(capture.Lines().empty());
    }
    if (c.phase == Phase::NoChannel && c.result == ZEQ_E_POINTER) {
        EXPECT_TRUE(capture.Has(
            OptionLine("ZeqTrackOption_SendingData", ", Invalid pointer, m_pVideoSourceChannel = NULL", track)));
    }
    track->ForceState(zeq::ZeqTrackState_Stopped);
}

INSTANTIATE_TEST_SUITE_P(
    Matrix, CameraTrackSendingMatrix,
    ::testing::Values(SendingCase{"SameValueWithoutChannel", Phase::NoChannel, true, 1, 0, 0, 0, true, false},
                      SendingCase{"SameValueLive", Phase::Live, true, 1, 0, 0, 0, true, false},
                      SendingCase{"SameOffValueLive", Phase::Live, false, 0, 0, 0, 0, false, false},
                      SendingCase{
                          "NoChannelStoresAndFails", Phase::NoChannel, true, 0, ZEQ_E_POINTER, 0, 0, false, true},
                      SendingCase{"StoppedStoresForTheNextStart", Phase::Stopped, true, 0, 0, 0, 0, false, true},
                      SendingCase{"StoppedOnAgain", Phase::Stopped, false, 1, 0, 0, 0, true, true},
                      SendingCase{"LiveOffStopsSending", Phase::Live, true, 0, 0, 0, 1, false, true},
                      SendingCase{"LiveOnStartsSending", Phase::Live, false, 1, 0, 1, 0, true, true}),
    CaseName<SendingCase>);

// Off while live: nothing reaches the transport; on again: pictures go out
// again, the first a key frame.
TEST_F(CameraTrackSending, ALiveTrackSwitchedOffSendsNothingAndStartsAgainWithAKeyFrame)
{
    StatefulCameraTrack* track = MakeStateful();
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    track->ForceState(zeq::ZeqTrackState_Live);
    for (uint32_t frame = 0; frame < 3; ++frame)
        EXPECT_EQ(Picture(channel, frame, 320, 180), kodo::VYR_OK);
    uint8_t off = 0;
    uint8_t on = 1;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_SendingData, &off, 1), ZEQ_S_OK);
    for (uint32_t frame = 3; frame < 6; ++frame)
        EXPECT_NE(Picture(channel, frame, 320, 180), kodo::VYR_OK);
    EXPECT_EQ(rtp.SentCount(), 3u);
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_SendingData, &on, 1), ZEQ_S_OK);
    for (uint32_t frame = 6; frame < 9; ++frame)
        EXPECT_EQ(Picture(channel, frame, 320, 180), kodo::VYR_OK);
    const auto decoded = DecodeSent();
    ASSERT_EQ(decoded.size(), 6u);
    EXPECT_TRUE(decoded[3].key);
    EXPECT_FALSE(decoded[4].key);
    EXPECT_GT(decoded[5].width, 0);
    track->ForceState(zeq::ZeqTrackState_Stopped);
}

// Simulcast AVC is refused while live, before its value is looked at.
TEST_F(CameraTrackSending, SimulcastIsRefusedWhileLive)
{
    StatefulCameraTrack* track = MakeStateful();
    track->ForceState(zeq::ZeqTrackState_Live);
    uint8_t off = 0;
    capture.Clear();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableSimulcastAVC, nullptr, 7), ZEQ_E_FAIL);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableSimulcastAVC, &off, 1), ZEQ_E_FAIL);
    EXPECT_TRUE(track->ReadOptionMembers().bEnalbeSimulcastAVC);
    EXPECT_TRUE(capture.Has(
        ThisLine("CZeqLocalVIdeoTrack::SetOption(ZeqTrackOption_ZeqTrackOption_EnableSimulcastAVC) fialed! 1", track)));
    track->ForceState(zeq::ZeqTrackState_Stopped);
}

// ---- quality, payload, dynamic performance, DPC limit and AV1 speed ----

struct ValueCase {
    const char* name;
    zeq::ZeqTrackOption option;
    const char* optionName;
    Bytes value;
    bool channel;
    int32_t param; // -1: the engine is not called
    int64_t paramValue;
    Bytes paramData;
    ZEQRESULT result;
    std::string line; // the information line, without the object mark
    uint32_t quality; // m_eVideoQualityType after the call
    int32_t av1Speed; // m_iAV1EncoderSpeed after the call
};

class CameraTrackSendingValues : public CameraTrackSending, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(CameraTrackSendingValues, EachOptionAsTheTableSays)
{
    const ValueCase& c = GetParam();
    CZeqLocalVideoTrack* track = Make(c.channel);
    const auto before = Channel();
    Bytes value = c.value;
    capture.Clear();
    EXPECT_EQ(track->SetOption(c.option, value.data(), static_cast<uint32_t>(value.size())), c.result);
    EXPECT_TRUE(capture.Has(ThisLine(c.line, track))) << c.line;
    const auto members = track->ReadOptionMembers();
    EXPECT_EQ(members.eVideoQualityType, c.quality);
    EXPECT_EQ(members.iAV1EncoderSpeed, c.av1Speed);
    if (!c.channel) {
        if (c.result == ZEQ_E_POINTER) {
            EXPECT_TRUE(
                capture.Has(OptionLine(c.optionName, ", Invalid pointer, m_pVideoSourceChannel = NULL", track)));
        }
        return;
    }
    const auto after = Channel();
    if (c.param < 0) {
        EXPECT_EQ(after.params.size(), before.params.size());
        return;
    }
    ASSERT_EQ(after.params.count(c.param), 1u);
    EXPECT_EQ(after.params.at(c.param).value, c.paramValue);
    EXPECT_EQ(after.params.at(c.param).data, c.paramData);
    // A wrong size is refused, naming the size the option needs.
    Bytes longer(value.size() + 1, 0);
    capture.Clear();
    EXPECT_EQ(track->SetOption(c.option, longer.data(), static_cast<uint32_t>(longer.size())), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(
        capture.Has(OptionLine(c.optionName, ", Invalid argument, uSize = " + std::to_string(value.size()), track)));
    EXPECT_EQ(Channel().params.at(c.param).sets, after.params.at(c.param).sets);
}

Bytes Quality(uint32_t type, uint8_t flag)
{
    Bytes bytes(8, 0xAB);
    std::memcpy(bytes.data(), &type, 4);
    bytes[4] = flag;
    return bytes;
}

Bytes DpcRecord(uint32_t maxMBPS)
{
    Bytes bytes(80, 0xEE);
    std::memcpy(bytes.data() + 4, &maxMBPS, 4);
    return bytes;
}

Bytes OnlyMBPS(uint32_t maxMBPS)
{
    Bytes bytes(80, 0);
    std::memcpy(bytes.data() + 4, &maxMBPS, 4);
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Table, CameraTrackSendingValues,
    ::testing::Values(
        ValueCase{
            "Quality", zeq::ZeqTrackOption_VideoQuality, "ZeqTrackOption_VideoQuality", Quality(5, 7), true, 3, 5,
            Bytes{5, 0, 0, 0, 7, 0, 0, 0}, 0,
            "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoQuality), quality_type = 5, m_eVideoQualityType = 4", 5,
            -1},
        ValueCase{"QualityWithoutChannel",
                  zeq::ZeqTrackOption_VideoQuality,
                  "ZeqTrackOption_VideoQuality",
                  Quality(0xFFFFFFFFu, 1),
                  false,
                  -1,
                  0,
                  {},
                  ZEQ_E_POINTER,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoQuality), quality_type = 4294967295, "
                  "m_eVideoQualityType = 4",
                  0xFFFFFFFFu,
                  -1},
        ValueCase{"PayloadSize",
                  zeq::ZeqTrackOption_MaxPayloadSize,
                  "ZeqTrackOption_MaxPayloadSize",
                  BytesOf<uint32_t>(0x80000000u),
                  true,
                  19,
                  0x80000000ll,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_MaxPayloadSize) uMaxPayloadSize = 2147483648",
                  4,
                  -1},
        ValueCase{"PayloadSizeWithoutChannel",
                  zeq::ZeqTrackOption_MaxPayloadSize,
                  "ZeqTrackOption_MaxPayloadSize",
                  BytesOf<uint32_t>(900),
                  false,
                  -1,
                  0,
                  {},
                  ZEQ_E_POINTER,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_MaxPayloadSize) uMaxPayloadSize = 900",
                  4,
                  -1},
        ValueCase{"DynamicPerf",
                  zeq::ZeqTrackOption_DynamicPerf,
                  "ZeqTrackOption_DynamicPerf",
                  BytesOf<uint32_t>(3),
                  true,
                  37,
                  3,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_DynamicPerf), quality_type = 3",
                  4,
                  -1},
        ValueCase{"DynamicPerfWithoutChannel",
                  zeq::ZeqTrackOption_DynamicPerf,
                  "ZeqTrackOption_DynamicPerf",
                  BytesOf<uint32_t>(3),
                  false,
                  -1,
                  0,
                  {},
                  ZEQ_E_POINTER,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_DynamicPerf), quality_type = 3",
                  4,
                  -1},
        ValueCase{"DPCLimit", zeq::ZeqTrackOption_DPCEncodeCapability, "ZeqTrackOption_DPCEncodeCapability",
                  DpcRecord(1000), true, 41, 0, OnlyMBPS(1000), 0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_DPCEncodeCapability), MaxMBPS = 1000", 4, -1},
        ValueCase{"DPCLimitWithoutChannel",
                  zeq::ZeqTrackOption_DPCEncodeCapability,
                  "ZeqTrackOption_DPCEncodeCapability",
                  DpcRecord(1000),
                  false,
                  -1,
                  0,
                  {},
                  ZEQ_E_POINTER,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_DPCEncodeCapability), MaxMBPS = 1000",
                  4,
                  -1},
        // No AV1 encoder: the speed is refused and not kept.
        ValueCase{"AV1Speed",
                  zeq::ZeqTrackOption_AV1_ENCODER_SPEED,
                  "ZeqTrackOption_AV1_ENCODER_SPEED",
                  BytesOf<int32_t>(7),
                  true,
                  -1,
                  0,
                  {},
                  kodo::VYR_E_NOTIMPL,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_AV1_ENCODER_SPEED), nValue = 7",
                  4,
                  -1},
        ValueCase{"AV1SpeedWithoutChannel",
                  zeq::ZeqTrackOption_AV1_ENCODER_SPEED,
                  "ZeqTrackOption_AV1_ENCODER_SPEED",
                  BytesOf<int32_t>(7),
                  false,
                  -1,
                  0,
                  {},
                  0,
                  "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_AV1_ENCODER_SPEED), nValue = 7",
                  4,
                  7}),
    CaseName<ValueCase>);

// The refused type is the previous one the next call reports.
TEST_F(CameraTrackSending, TheQualityTypeIsKeptBeforeTheChannelIsLookedAt)
{
    CZeqLocalVideoTrack* bare = Make(false);
    Bytes first = Quality(6, 0);
    Bytes second = Quality(7, 0);
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_VideoQuality, first.data(), 8), ZEQ_E_POINTER);
    capture.Clear();
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_VideoQuality, second.data(), 8), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(ThisLine(
        "CZeqLocalVideoTrack::SetOption(ZeqTrackOption_VideoQuality), quality_type = 7, m_eVideoQualityType = 6",
        bare)));
    // A failing engine: its result and line, the type kept all the same.
    CZeqLocalVideoTrack* track = Make();
    kodo::testing::FailSourceParam(3, kodo::VYR_E_FAIL);
    capture.Clear();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoQuality, second.data(), 8), kodo::VYR_E_FAIL);
    EXPECT_TRUE(
        capture.Has(OptionLine("ZeqTrackOption_VideoQuality",
                               ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_MEETING_QUALITY, q_type, &quality, "
                               "sizeof(quality)) return " +
                                   std::to_string(kodo::VYR_E_FAIL),
                               track)));
    EXPECT_EQ(track->ReadOptionMembers().eVideoQualityType, 7u);
}

// The speed goes to the engine once per change, and a refusal is not the
// caller's business.
TEST_F(CameraTrackSending, ARefusedAV1SpeedIsNotKept)
{
    CZeqLocalVideoTrack* track = Make();
    int32_t speed = 5;
    // This engine has no AV1 encoder: the speed is refused and not kept.
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_AV1_ENCODER_SPEED, &speed, 4), kodo::VYR_E_NOTIMPL);
    EXPECT_EQ(track->ReadOptionMembers().iAV1EncoderSpeed, -1);
    EXPECT_EQ(Channel().params.count(40), 0u);
    speed = 6;
    kodo::testing::FailSourceParam(40, kodo::VYR_E_FAIL);
    capture.Clear();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_AV1_ENCODER_SPEED, &speed, 4), kodo::VYR_E_FAIL);
    EXPECT_EQ(track->ReadOptionMembers().iAV1EncoderSpeed, -1);
    for (const auto& line : capture.Lines())
        EXPECT_NE(line.level, 0u) << line.text;
    kodo::testing::FailSourceParam(40, 0);
    // Kept without a channel.
    CZeqLocalVideoTrack* bare = Make(false);
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_AV1_ENCODER_SPEED, &speed, 4), ZEQ_S_OK);
    EXPECT_EQ(bare->ReadOptionMembers().iAV1EncoderSpeed, 6);
}

// ---- over the stand-in's encoder ----

TEST_F(CameraTrackSending, APayloadSizeKeepsNalUnitsWithinIt)
{
    CZeqLocalVideoTrack* track = Make();
    uint32_t payload = 500;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_MaxPayloadSize, &payload, 4), ZEQ_S_OK);
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    for (uint32_t frame = 0; frame < 4; ++frame)
        ASSERT_EQ(Picture(channel, frame), kodo::VYR_OK);
    const auto sent = rtp.Sent();
    ASSERT_EQ(sent.size(), 4u);
    for (const auto& frame : sent) {
        const Bytes& unit = frame.payload;
        size_t start = 0;
        for (size_t i = 0; i + 3 <= unit.size(); ++i) {
            if (unit[i] == 0 && unit[i + 1] == 0 && unit[i + 2] == 1) {
                if (start) {
                    EXPECT_LE(i - start, 500u + 1);
                }
                start = i + 3;
            }
        }
        EXPECT_LE(unit.size() - start, 500u);
    }
    for (const auto& d : DecodeSent())
        EXPECT_EQ(d.width, 1280);
}

// A limit below the top layer's macroblock rate sends a smaller layer and
// tells the track why.
TEST_F(CameraTrackSending, ADPCLimitLowersTheSentLayer)
{
    CZeqLocalVideoTrack* track = Make();
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    ASSERT_EQ(Picture(channel, 0), kodo::VYR_OK);
    // 1280x720 at 30 is 108000 macroblocks a second, 640x360 at 30 27600.
    Bytes limit = DpcRecord(30000);
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_DPCEncodeCapability, limit.data(), 80), ZEQ_S_OK);
    ASSERT_EQ(Picture(channel, 1), kodo::VYR_OK);
    kodo::testing::WaitForSourceNotifications(channel);
    const auto decoded = DecodeSent();
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].width, 1280);
    EXPECT_EQ(decoded[1].width, 640);
    EXPECT_EQ(decoded[1].height, 360);
    EXPECT_TRUE(capture.Has(ThisLine(
        "CZeqLocalVideoTrack::OnNotifyResDownChangeInfo, uScrMaxFS=3600,uActualMaxFS=920,eDownType=2", track)));
    // 0 lifts the limit.
    limit = DpcRecord(0);
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_DPCEncodeCapability, limit.data(), 80), ZEQ_S_OK);
    ASSERT_EQ(Picture(channel, 2), kodo::VYR_OK);
    EXPECT_EQ(DecodeSent().back().width, 1280);
}

} // namespace
