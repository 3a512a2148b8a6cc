/*
 * Drives options of a local video track and checks three things for them: the result code, the
 * logged line, and what arrived at the source channel behind the track. The first tests look at
 * the channel's recorded configuration and numbered parameters; the later ones push pictures
 * through the channel and decode what went out over the recording RTP channel. Most tests use a
 * track with a channel from Make(), while Make(false) gives one without, for the paths where the
 * channel is missing. Failure switches, pictures, counters and the log capture are shared through
 * the fixture and the kodo testing functions, so expectations about counts are often taken
 * relative to a value read just before the step under test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CameraTrackOptionSupport.h"
#include "LocalVideoTrackSupport.h"
#include "VideoExternalTrackSupport.h"
#include "VideoFrameInputSupport.h"
#include "fakes/RecordingRTPChannel.h"
#include "kodo/encoder_testing.h"
#include "kodo/source_param_testing.h"
#include "kodo/vyrclient.h"
#include "zeq/ZeqLocalVideoRecords.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace {

using zeq::CZeqLocalVideoTrack;
using zeqtest::ReadAt;
using zeqtest::ThisLine;
using zeqtest::WriteAt;
using zeqtest::HasNal;
using Bytes = std::vector<uint8_t>;

using zeqtest::BytesOf;

// The track pointer is part of the expected line, so a test that holds both a bare and a connected
// track can tell which of the two must have logged.
std::string OptionLine(const std::string& name, const std::string& rest, const void* track)
{
    return zeqtest::CameraOptionLine(name, rest, track);
}

// A hook whose platform encodes H.264 in hardware when the test says so; it
// counts the questions.
class HardwareKodoHook : public zeqtest::CameraTrackKodoHook {
public:
    // The question is counted before the answer is given, so a "no" counts as much as a "yes". The
    // counter is not reset between options; tests compare it with the value read just before.
    bool KodoVyrCheckHardwareAcceleratorSupportH264() override
    {
        ++questions;
        return hardware;
    }
    bool hardware = false;
    int questions = 0;
};

// Fixture for all tests here. It puts the hardware hook in place of the one the base fixture set
// up, and takes back any injected engine failure at the end.
class CameraTrackEncoder : public zeqtest::CameraTrackSendTest {
protected:
    void SetUp() override
    {
        // The base goes first so that the hook installed below has the last word; in the other
        // order the base could put its own hook back over it.
        zeqtest::CameraTrackSendTest::SetUp();
        hardwareHook = new HardwareKodoHook();
        hook = hardwareHook;
        zeq::setKodoHook(hook);
    }
    void TearDown() override
    {
        // The failure switches are set through free functions and not through the fixture, so they
        // would outlive a test that set them. Clearing them here also covers a test that a failed
        // ASSERT left early. Zero as the result means no failure.
        kodo::testing::FailSourceParam(0, 0);
        kodo::testing::FailSourceConfigWrites(0);
        zeqtest::CameraTrackSendTest::TearDown();
    }

    // The values go in by position: width, height, number of spatial layers, frame rate.
    static zeq::_tagVideoEncodeConfiguration Config(uint32_t w, uint32_t h, uint32_t layers, float fps)
    {
        return {w, h, layers, fps};
    }
    // The configuration is taken by value, so the option gets the address of a local copy that
    // lives until SetOption returns.
    ZEQRESULT SetConfig(CZeqLocalVideoTrack* track, zeq::_tagVideoEncodeConfiguration config)
    {
        return track->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &config, sizeof config);
    }
    // Compares bytes, not numbers: 0.0 and -0.0 differ here, though the track's own check for an
    // equal configuration treats them as the same.
    static bool Same(const zeq::_tagVideoEncodeConfiguration& a, const zeq::_tagVideoEncodeConfiguration& b)
    {
        return std::memcmp(&a, &b, sizeof a) == 0;
    }

    // Points to the same object as the inherited hook, but with its full type, so tests can set
    // the platform's answer and read the question count without a cast.
    HardwareKodoHook* hardwareHook = nullptr;
};

// ---- encode configuration ----

TEST_F(CameraTrackEncoder, AnEqualConfigurationChangesNothing)
{
    CZeqLocalVideoTrack* track = Make();
    // Read after Make(), since setting up the track may already have written a configuration; just
    // the difference from here on matters.
    const int writes = Channel().configWrites;
    // The journal proves more than the write count does: a configuration that is refused later
    // still reads the channel's parameters first, and here not even that read may happen.
    corekit::testing::CallJournal journal;
    capture.Clear();
    EXPECT_EQ(SetConfig(track, Config(1280, 720, 4, 30.0f)), ZEQ_S_OK);
    EXPECT_TRUE(journal.Calls().empty());
    EXPECT_TRUE(capture.Lines().empty());
    EXPECT_EQ(Channel().configWrites, writes);
    // Without a channel the all-zero record is the one held; -0.0 equals 0.0.
    CZeqLocalVideoTrack* bare = Make(false);
    capture.Clear();
    // The bytes of -0.0f differ from those of the held 0.0f, so a byte comparison would take this
    // for a change, go on to the missing channel and answer ZEQ_E_POINTER. ZEQ_S_OK shows that the
    // fields are compared as numbers.
    EXPECT_EQ(SetConfig(bare, Config(0, 0, 0, -0.0f)), ZEQ_S_OK);
    EXPECT_TRUE(capture.Lines().empty());
}

TEST_F(CameraTrackEncoder, ANaNRateAlwaysGoesOn)
{
    CZeqLocalVideoTrack* track = Make();
    const int writes = Channel().configWrites;
    // NaN compares unequal to itself. The second call passes exactly the record the first one
    // stored and is still seen as a change, hence two writes and not one.
    const auto nan = Config(640, 360, 2, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(SetConfig(track, nan), ZEQ_S_OK);
    EXPECT_EQ(SetConfig(track, nan), ZEQ_S_OK);
    EXPECT_EQ(Channel().configWrites, writes + 2);
}

// A refused record is not kept: the same request tried again reaches the
// engine.
TEST_F(CameraTrackEncoder, AFailedConfigurationKeepsThePreviousRecord)
{
    static const std::string kName = "ZeqTrackOption_VideoEncodeConfiguraion";
    CZeqLocalVideoTrack* bare = Make(false);
    capture.Clear();
    // Unlike the all-zero record, this one differs from what the bare track holds, so it gets past
    // the equality check and runs into the missing channel.
    EXPECT_EQ(SetConfig(bare, Config(640, 360, 1, 30.0f)), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(OptionLine(kName, ", Invalid pointer, m_pVideoSourceChannel = NULL", bare)));
    EXPECT_TRUE(Same(bare->ReadEncodeConfiguration(), Config(0, 0, 0, 0.0f)));

    CZeqLocalVideoTrack* track = Make();
    // Both the starting record and the reference for every refusal below: after each failed call
    // the track must still hold 1280x720, 4 layers, 30 frames/s.
    const auto held = track->ReadEncodeConfiguration();
    EXPECT_TRUE(Same(held, Config(1280, 720, 4, 30.0f)));
    const int writes = Channel().configWrites;
    struct Refusal {
        uint32_t layers;
        std::string line;
    };
    // Zero and 8 lie just outside the accepted 1 to 7. 0xFFFFFFFF would be -1 if the count were
    // read as signed and would slip under an upper limit, so it must be reported as too large. The
    // double space in "over  8" belongs to the logged text.
    for (const Refusal& r : {Refusal{0, ", Invalid argument, iMaxSpacialLayer = 0"},
                             Refusal{8, ", Invalid argument, iMaxSpacialLayer over  8"},
                             Refusal{0xFFFFFFFFu, ", Invalid argument, iMaxSpacialLayer over  8"}}) {
        SCOPED_TRACE(r.layers);
        corekit::testing::CallJournal journal;
        capture.Clear();
        EXPECT_EQ(SetConfig(track, Config(640, 360, r.layers, 30.0f)), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(capture.Has(OptionLine(kName, r.line, track)));
        // The single journal entry fixes the order of steps: the channel's configuration is read,
        // the layer count is then refused, and no write follows.
        EXPECT_EQ(journal.Calls(), std::vector<std::string>{"kodo::IVyrVideoSourceChannel::GetConfigParams"});
        EXPECT_TRUE(Same(track->ReadEncodeConfiguration(), held));
    }
    // With a valid count the request gets as far as the write. The engine's own code must come
    // back from SetOption unchanged and stand at the end of the log line.
    kodo::testing::FailSourceConfigWrites(kodo::VYR_E_FAIL);
    capture.Clear();
    EXPECT_EQ(SetConfig(track, Config(640, 360, 1, 30.0f)), kodo::VYR_E_FAIL);
    EXPECT_TRUE(capture.Has(OptionLine(
        kName, ", m_pVideoSourceChannel->SetConfigParams(&config) return " + std::to_string(kodo::VYR_E_FAIL), track)));
    EXPECT_TRUE(Same(track->ReadEncodeConfiguration(), held));
    kodo::testing::FailSourceConfigWrites(0);
    // The refused write is not counted either, so the counter still shows the value from before
    // the loop.
    EXPECT_EQ(Channel().configWrites, writes);
    // Exactly the request that just failed. Had the track stored it on failure, the equality check
    // would answer ZEQ_S_OK here without the channel ever getting the new size.
    EXPECT_EQ(SetConfig(track, Config(640, 360, 1, 30.0f)), ZEQ_S_OK);
    EXPECT_TRUE(Same(track->ReadEncodeConfiguration(), Config(640, 360, 1, 30.0f)));
}

// The layer count n selects entry n - 1: a count of 7 writes stLayers[6]. Seven is the largest
// count accepted, so this is also the upper edge of the table.
TEST_F(CameraTrackEncoder, SevenLayersWriteTheSeventhEntry)
{
    CZeqLocalVideoTrack* track = Make();
    // auto makes a copy, so the write below cannot change the entries that the loop at the end
    // compares with.
    const auto before = Channel().config;
    EXPECT_EQ(SetConfig(track, Config(1920, 1080, 7, 25.0f)), ZEQ_S_OK);
    const auto config = Channel().config;
    EXPECT_EQ(config.uNumLayers, 7u);
    EXPECT_EQ(config.stLayers[6].uWidth, 1920u);
    EXPECT_EQ(config.stLayers[6].uHeight, 1080u);
    EXPECT_EQ(config.stLayers[6].fMaxFrameRate, 25.0f);
    // Every other entry stays as the engine had it.
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(std::memcmp(&config.stLayers[k], &before.stLayers[k], sizeof config.stLayers[k]), 0) << k;
}

// ---- layer type, entropy coder, IDR period, AV1 ----

TEST_F(CameraTrackEncoder, LayerTypeRules)
{
    static const std::string kName = "ZeqTrackOption_VideoEncodeLayerType";
    CZeqLocalVideoTrack* track = Make();
    // Parameter 0 is expected to be 1 for layer type 0 and 0 for the others. Type 0 comes first,
    // so the next row also shows that a later type replaces the value the channel kept.
    struct Row {
        uint32_t layerType;
        int64_t p2p;
    };
    // The track's own codec (H.264 SVC) is not plain H.264.
    for (const Row& row : {Row{0, 1}, Row{1, 0}, Row{2, 0}, Row{7, 0}}) {
        SCOPED_TRACE(row.layerType);
        uint32_t value = row.layerType;
        EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeLayerType, &value, 4), ZEQ_S_OK);
        EXPECT_EQ(Channel().params.at(0).value, row.p2p);
    }
    // Without codec and channel: type 0 asks for no codec, type 1 does.
    CZeqLocalVideoTrack* bare = Make(false);
    uint32_t zero = 0;
    uint32_t one = 1;
    capture.Clear();
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_VideoEncodeLayerType, &zero, 4), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(OptionLine(kName, ", Invalid pointer, m_pVideoSourceChannel = NULL", bare)));
    // The absence of the codec line matters as much as the channel line: type 0 must not look at
    // the codec, although this track has none.
    EXPECT_FALSE(capture.Has(OptionLine(kName, ", Invalid pointer, m_pCodec = NULL", bare)));
    capture.Clear();
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_VideoEncodeLayerType, &one, 4), ZEQ_E_POINTER);
    // Codec and channel are both missing here, and with type 1 the codec is what the log names.
    EXPECT_TRUE(capture.Has(OptionLine(kName, ", Invalid pointer, m_pCodec = NULL", bare)));
}

// One row of the byte option table: what is set, which numbered channel parameter it ends up in,
// and how the channel answers. In a refused row callText stops just before the result code, which
// the test appends.
struct ByteCase {
    const char* name;
    zeq::ZeqTrackOption option;
    uint8_t value;
    int32_t param;
    int64_t sent;         // the value the channel keeps
    bool keptByChannel;   // false: the stand-in refuses it
    const char* callText; // the failure line's call
};

class CameraTrackEncoderBytes : public CameraTrackEncoder, public ::testing::WithParamInterface<ByteCase> {};

// A row goes one of two ways. If the channel keeps the value, it must be found under the row's
// parameter; if it refuses, the parameter must have no entry at all and the result must show up in
// the log.
TEST_P(CameraTrackEncoderBytes, TheByteReachesTheEngineUnchanged)
{
    const ByteCase& c = GetParam();
    CZeqLocalVideoTrack* track = Make();
    uint8_t value = c.value;
    capture.Clear();
    // The refusal's code is not fixed in the table. It is kept here because the expected log line
    // ends with that same number.
    const ZEQRESULT result = track->SetOption(c.option, &value, 1);
    const auto params = Channel().params;
    if (c.keptByChannel) {
        EXPECT_EQ(result, ZEQ_S_OK);
        ASSERT_EQ(params.count(c.param), 1u);
        EXPECT_EQ(params.at(c.param).value, c.sent);
    } else {
        EXPECT_NE(result, ZEQ_S_OK);
        EXPECT_EQ(params.count(c.param), 0u);
        EXPECT_TRUE(capture.Has(OptionLine(c.name, std::string(c.callText) + std::to_string(result), track)));
    }
}

// The row with value 2 shows that the byte is not folded to 0 or 1 on its way: had it become 1,
// the channel would have kept it as it does in the first row.
INSTANTIATE_TEST_SUITE_P(
    Table, CameraTrackEncoderBytes,
    ::testing::Values(ByteCase{"ZeqTrackOption_VideoEncoderCabacSupport", zeq::ZeqTrackOption_VideoEncoderCabacSupport,
                               1, 16, 1, true, ""},
                      ByteCase{"ZeqTrackOption_VideoEncoderCabacSupport", zeq::ZeqTrackOption_VideoEncoderCabacSupport,
                               0, 16, 0, true, ""},
                      ByteCase{"ZeqTrackOption_VideoEncoderCabacSupport", zeq::ZeqTrackOption_VideoEncoderCabacSupport,
                               2, 16, 2, false,
                               ", m_pVideoSourceChannel->SetParams(VYR_ENTROPY_MODE, ulValue, NULL, 0) return "},
                      ByteCase{"ZeqTrackOption_EnableAV1", zeq::ZeqTrackOption_EnableAV1, 0, 51, 0, true, ""},
                      ByteCase{"ZeqTrackOption_EnableAV1", zeq::ZeqTrackOption_EnableAV1, 1, 51, 1, false,
                               ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_ENABLE_AV1, ulValue, NULL, 0) return "}),
    [](const ::testing::TestParamInfo<ByteCase>& info) {
        // Cuts off the 15 characters of "ZeqTrackOption_" and appends the value, giving for
        // example "VideoEncoderCabacSupport2". The value is needed because gtest wants distinct
        // names and several rows share an option.
        return std::string(info.param.name).substr(15) + std::to_string(info.param.value);
    });

TEST_F(CameraTrackEncoder, TheChannelOptionsNeedTheChannel)
{
    CZeqLocalVideoTrack* bare = Make(false);
    // One buffer serves all four options, so it has the size of the largest, the 488-byte
    // subscription. The 1 in its first word is a valid stream count; a count of 0 is an invalid
    // argument of its own and could hide the answer about the channel.
    Bytes value(488, 0);
    WriteAt<uint32_t>(value.data(), 0, 1);
    struct Row {
        zeq::ZeqTrackOption option;
        const char* name;
        uint32_t size;
    };
    for (const Row& row :
         {Row{zeq::ZeqTrackOption_VideoEncoderCabacSupport, "ZeqTrackOption_VideoEncoderCabacSupport", 1},
          Row{zeq::ZeqTrackOption_VideoEncodeMaxCapability, "ZeqTrackOption_VideoEncodeMaxCapability", 80},
          Row{zeq::ZeqTrackOption_VideoMultiStreamSubscribe, "ZeqTrackOption_VideoMultiStreamSubscribe", 488},
          Row{zeq::ZeqTrackOption_VideoEncodeIdrPeriod, "ZeqTrackOption_VideoEncodeIdrPeriod", 4}}) {
        SCOPED_TRACE(row.name);
        capture.Clear();
        EXPECT_EQ(bare->SetOption(row.option, value.data(), row.size), ZEQ_E_POINTER);
        EXPECT_TRUE(capture.Has(OptionLine(row.name, ", Invalid pointer, m_pVideoSourceChannel = NULL", bare)));
    }
    // The switches are kept for the next channel.
    uint8_t on = 1;
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_EnableAV1, &on, 1), ZEQ_S_OK);
    EXPECT_TRUE(bare->ReadOptionMembers().bEnableAV1);
    // The platform has to say yes first. With a "no" the switch would be stored as off, and the
    // check below could not tell whether it was kept.
    hardwareHook->hardware = true;
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_EnableHardwareVideoCapencoder, &on, 1), ZEQ_S_OK);
    EXPECT_TRUE(bare->ReadOptionMembers().bEnableHardwareAccelerator);
    // Simulcast is stored and refused without a channel, taken with one.
    uint8_t off = 0;
    capture.Clear();
    // This option answers ZEQ_E_INVALIDARG and not ZEQ_E_POINTER, and keeps the value in spite of
    // the refusal. A new track reads back true, as the check on the second track shows, so false
    // here can come from nothing but this call.
    EXPECT_EQ(bare->SetOption(zeq::ZeqTrackOption_EnableSimulcastAVC, &off, 1), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(
        OptionLine("ZeqTrackOption_EnableSimulcastAVC", ", Invalid argument, m_pVideoSourceChannel = NULL", bare)));
    EXPECT_FALSE(bare->ReadOptionMembers().bEnalbeSimulcastAVC);
    CZeqLocalVideoTrack* track = Make();
    EXPECT_TRUE(track->ReadOptionMembers().bEnalbeSimulcastAVC);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableSimulcastAVC, &off, 1), ZEQ_S_OK);
    EXPECT_FALSE(track->ReadOptionMembers().bEnalbeSimulcastAVC);
}

// The stand-in encodes no AV1: the refused switch reads back off.
TEST_F(CameraTrackEncoder, ARefusedAV1SwitchReadsBackOff)
{
    CZeqLocalVideoTrack* track = Make();
    uint8_t on = 1;
    EXPECT_NE(track->SetOption(zeq::ZeqTrackOption_EnableAV1, &on, 1), ZEQ_S_OK);
    // The same call on a track without a channel leaves the switch on, as the test above shows.
    // The engine's refusal is what turns it off here.
    EXPECT_FALSE(track->ReadOptionMembers().bEnableAV1);
}

TEST_F(CameraTrackEncoder, IdrPeriodHandsTheIntervalAndItsSwitch)
{
    CZeqLocalVideoTrack* track = Make();
    // The nonzero interval comes first so that 0 has something to undo. 5 arrives as value 1 with
    // the four bytes of 5 as data; 0 arrives as value 0 with four zero bytes.
    for (uint32_t interval : {5u, 0u}) {
        uint32_t value = interval;
        EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeIdrPeriod, &value, 4), ZEQ_S_OK);
        const kodo::testing::SourceParam kept = Channel().params.at(6);
        EXPECT_EQ(kept.value, interval ? 1 : 0);
        EXPECT_EQ(kept.data, BytesOf(interval));
    }
    // The failure is tied to parameter 6, the one the interval travels in, and its code must come
    // back as the option's result.
    kodo::testing::FailSourceParam(6, kodo::VYR_E_FAIL);
    uint32_t value = 3;
    capture.Clear();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeIdrPeriod, &value, 4), kodo::VYR_E_FAIL);
    EXPECT_TRUE(capture.Has(OptionLine("ZeqTrackOption_VideoEncodeIdrPeriod",
                                       ", m_pVideoSourceChannel->SetParams(VYR_PERIAD_INTRA_CODING, bEnableIdrPeriod, "
                                       "&uIdrInterval, sizeof(uIdrInterval)) return " +
                                           std::to_string(kodo::VYR_E_FAIL),
                                       track)));
}

TEST_F(CameraTrackEncoder, HardwareEncodingNeedsThePlatform)
{
    CZeqLocalVideoTrack* track = Make();
    uint8_t on = 1;
    uint8_t off = 0;
    // The platform's answer decides what is asked for; the stand-in's
    // channel encodes with OpenH264 only, so it refuses hardware encoding,
    // the refusal is the option's answer, and it reads back off.
    struct Row {
        bool hardware;
        uint8_t* value;
        int64_t sent;
        ZEQRESULT result;
    };
    for (const Row& row : {Row{false, &on, 0, ZEQ_S_OK}, Row{true, &on, 1, kodo::VYR_E_NOTIMPL},
                           Row{true, &off, 0, ZEQ_S_OK}, Row{false, &off, 0, ZEQ_S_OK}}) {
        SCOPED_TRACE(std::to_string(row.hardware) + std::to_string(*row.value));
        hardwareHook->hardware = row.hardware;
        // One question is expected in each row, also when the switch is turned off: the platform
        // is asked whatever the caller wants.
        const int asked = hardwareHook->questions;
        EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableHardwareVideoCapencoder, row.value, 1), row.result);
        EXPECT_EQ(hardwareHook->questions, asked + 1);
        EXPECT_FALSE(track->ReadOptionMembers().bEnableHardwareAccelerator) << "asked for, refused, or off";
        // The channel does not keep a refused 1, so the value is 0 in all four rows, including the
        // one that asks for hardware encoding.
        EXPECT_EQ(Channel().params.at(30).value, 0);
        // Starts at -1 so that a GetParams that succeeds without writing its answer is not
        // mistaken for an answer of 0.
        int64_t answered = -1;
        EXPECT_EQ(static_cast<kodo::IVyrVideoSourceChannel*>(const_cast<void*>(Channel().channel))
                      ->GetParams(30, answered, nullptr, 0),
                  kodo::VYR_OK);
        EXPECT_EQ(answered, 0);
    }
}

// ---- encoder capability and subscription ----

TEST_F(CameraTrackEncoder, TheCapabilityReachesTheEngineTrimmed)
{
    CZeqLocalVideoTrack* track = Make();
    zeq::_tagVideoEncoderCapability given;
    // Fills every byte with 0xEE, so a field that is copied without being set below shows up as
    // nonzero in what the engine receives.
    std::memset(&given, 0xEE, sizeof given);
    // Three VIDs count, so of the eight 0xEE bytes in the array the engine must see the first
    // three and zeros after them.
    given.nNumVids = 3;
    given.ProfileLevelID = 1;
    given.MaxMBPS = 2;
    given.MaxFS = 3;
    given.MaxFPS = 4;
    given.MaxBitRate = 5;
    given.MaxNalUnitSize = 6;
    given.MaxDPB = 7;
    given.uMaxWidth = 8;
    given.uMaxHeight = 9;
    given.uTier = 10;
    given.uProfile = 11;
    given.uLevel = 12;
    given.maxPicSize = 13;
    given.maxDecodeRate = 14;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeMaxCapability, &given, 80), ZEQ_S_OK);
    const Bytes data = Channel().params.at(20).data;
    ASSERT_EQ(data.size(), 80u);
    zeq::_tagVideoEncoderCapability sent;
    std::memcpy(&sent, data.data(), sizeof sent);
    // The record travels as the parameter's data; the plain value beside it stays 0.
    EXPECT_EQ(Channel().params.at(20).value, 0);
    EXPECT_EQ(sent.ProfileLevelID, 1u);
    EXPECT_EQ(sent.MaxFS, 3u);
    EXPECT_EQ(sent.MaxDPB, 7u);
    EXPECT_EQ(sent.uMaxHeight, 9u);
    EXPECT_EQ(sent.uTier, 10);
    EXPECT_EQ(sent.uProfile, 11u);
    EXPECT_EQ(sent.uLevel, 12);
    EXPECT_EQ(sent.maxPicSize, 13u);
    EXPECT_EQ(sent.maxDecodeRate, 14u);
    EXPECT_EQ(sent.nNumVids, 3u);
    EXPECT_EQ(Bytes(sent.VIDs, sent.VIDs + 8), (Bytes{0xEE, 0xEE, 0xEE, 0, 0, 0, 0, 0}));
    // Not handed on.
    EXPECT_EQ(sent.bMAvatar, 0);
    // These fields still hold 0xEE bytes in the caller's record, so a zero here means they were
    // left out, not that they happened to be zero.
    EXPECT_EQ(sent.uEngineFeedback, 0);
    EXPECT_EQ(sent.uMaxNumRef, 0);
    EXPECT_EQ(sent.maxHSize, 0);
    EXPECT_EQ(sent.maxVSize, 0);
    // More VIDs than the record holds: refused, nothing reaches the engine.
    given.nNumVids = 9;
    // The number of sets is compared because the parameter already has an entry from the accepted
    // call; a look at its presence alone would prove nothing.
    const int sets = Channel().params.at(20).sets;
    capture.Clear();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeMaxCapability, &given, 80), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(
        OptionLine("ZeqTrackOption_VideoEncodeMaxCapability", ", Invalid parameters, nNumVids = 9", track)));
    EXPECT_EQ(Channel().params.at(20).sets, sets);
}

// Builds the 488-byte record by offset: 8 bytes of head with the stream count first, then six
// entries of 80 bytes (8 + 6 * 80 = 488). All six entries are filled whatever the count says, so a
// test can see whether entries beyond the count are read or changed.
Bytes Subscription(uint32_t count, uint32_t maxFS)
{
    Bytes record(488, 0);
    WriteAt<uint32_t>(record.data(), 0, count);
    for (uint32_t i = 0; i < 6; ++i) {
        // Entry 0 starts at byte 8, entry 1 at 88, entry 5 at 408; the offsets below are relative
        // to this start.
        const size_t entry = 8 + 80 * i;
        WriteAt<uint32_t>(record.data(), entry + 8, maxFS);
        // The VID count, which stands after the VIDs themselves: the two written next at 28 and 29
        // are the ones it covers.
        WriteAt<uint32_t>(record.data(), entry + 36, 2);
        record[entry + 28] = 0x11;
        record[entry + 29] = 0x22;
        record[entry + 40] = 1;    // bMAvatar
        record[entry + 41] = 0x55; // the caller's stale answer
        record[entry + 52] = 3;    // MaxNumRef
        WriteAt<uint16_t>(record.data(), entry + 62, 640);
    }
    return record;
}

TEST_F(CameraTrackEncoder, SubscriptionCountsPointersAndAnswers)
{
    static const std::string kName = "ZeqTrackOption_VideoMultiStreamSubscribe";
    CZeqLocalVideoTrack* track = Make();
    // The two counts just outside the valid 1 to 6. With 7 the last stream would lie behind the
    // end of the 488 bytes.
    for (uint32_t count : {0u, 7u}) {
        Bytes record = Subscription(count, 10000);
        const Bytes before = record;
        capture.Clear();
        EXPECT_EQ(
            track->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, record.data(), 488), ZEQ_E_INVALIDARG);
        // This refusal is logged in a form of its own, so the line is built with ThisLine and not
        // with OptionLine.
        EXPECT_TRUE(capture.Has(
            ThisLine("CZeqLocalVideoTrack::SetOption(" + kName +
                         ") Invalid arguments, pVideoSubscribeMulStr->uNumbStreams = " + std::to_string(count),
                     track)));
        EXPECT_EQ(record, before);
    }
    EXPECT_EQ(Channel().params.count(22), 0u);
    // Two streams: one the smallest layer (160x90, 60 macroblocks) fits in,
    // one it does not.
    Bytes record = Subscription(2, 60);
    // Sets the second stream's limit, at byte 8 + 80 + 8 = 96, to one macroblock less than the
    // smallest layer needs (160x90 is 10 x 6 = 60).
    WriteAt<uint32_t>(record.data(), 8 + 80 + 8, 59);
    const Bytes before = record;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, record.data(), 488), ZEQ_S_OK);
    for (size_t i = 0; i < record.size(); ++i) {
        // Of all 488 bytes just two may change: 49 and 129, the answers of the two counted
        // streams. The stale 0x55 there becomes 1 for the stream that is served and 0 for the
        // other, while the four entries beyond the count keep theirs.
        if (i == 8 + 41)
            EXPECT_EQ(record[i], 1);
        else if (i == 8 + 80 + 41)
            EXPECT_EQ(record[i], 0);
        else
            EXPECT_EQ(record[i], before[i]) << i;
    }
    // What the engine was handed: every field but the answer, only for the
    // streams counted.
    const Bytes sent = Channel().params.at(22).data;
    ASSERT_EQ(sent.size(), 488u);
    EXPECT_EQ(ReadAt<uint32_t>(sent.data(), 0), 2u);
    EXPECT_EQ(sent[8 + 40], 1);
    EXPECT_EQ(sent[8 + 52], 3);
    EXPECT_EQ(ReadAt<uint16_t>(sent.data(), 8 + 62), 640);
    EXPECT_EQ(sent[8 + 28], 0x11);
    EXPECT_EQ(sent[8 + 29], 0x22);
    EXPECT_EQ(sent[8 + 30], 0);
    // Starts at byte 168, behind the second entry. The caller's record has data in the entries
    // there, so zeros show that the engine's copy is built from the counted streams alone.
    for (size_t i = 8 + 2 * 80; i < 488; ++i)
        EXPECT_EQ(sent[i], 0) << i;
    // Nine VIDs in a counted stream: refused, the caller's record untouched.
    Bytes nine = Subscription(2, 60);
    // Byte 8 + 80 + 36 = 124 is the VID count of the second stream. The first stream is valid, so
    // this also shows that one bad stream refuses the whole record.
    WriteAt<uint32_t>(nine.data(), 8 + 80 + 36, 9);
    const Bytes nineBefore = nine;
    const int sets = Channel().params.at(22).sets;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, nine.data(), 488), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(OptionLine(kName, ", Invalid parameters, nNumVids = 9", track)));
    EXPECT_EQ(nine, nineBefore);
    EXPECT_EQ(Channel().params.at(22).sets, sets);
    // A failing engine: its result, the record not written.
    kodo::testing::FailSourceParam(22, kodo::VYR_E_FAIL);
    // One stream with a limit of 60, which would be served if the engine took the record. A
    // written answer would replace the stale 0x55, so an unchanged record proves that answers are
    // stored after success and not before.
    Bytes failed = Subscription(1, 60);
    const Bytes failedBefore = failed;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, failed.data(), 488), kodo::VYR_E_FAIL);
    EXPECT_EQ(failed, failedBefore);
}

// ---- what the stand-in's encoder makes of them ----

TEST_F(CameraTrackEncoder, OneLayerOf640x360IsWhatIsSentAfterAKeyFrame)
{
    CZeqLocalVideoTrack* track = Make();
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    for (uint32_t frame = 0; frame < 3; ++frame)
        ASSERT_EQ(Picture(channel, frame), kodo::VYR_OK);
    ASSERT_EQ(SetConfig(track, Config(640, 360, 1, 30.0f)), ZEQ_S_OK);
    for (uint32_t frame = 3; frame < 6; ++frame)
        ASSERT_EQ(Picture(channel, frame), kodo::VYR_OK);
    const auto decoded = DecodeSent();
    ASSERT_EQ(decoded.size(), 6u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(decoded[i].width, 1280);
        EXPECT_EQ(decoded[i].height, 720);
    }
    // A change of picture size needs new parameter sets and a picture that refers to none before
    // it; without a key frame the decoder could not go on at 640x360.
    EXPECT_TRUE(decoded[3].key);
    for (size_t i = 3; i < 6; ++i) {
        EXPECT_EQ(decoded[i].width, 640) << i;
        EXPECT_EQ(decoded[i].height, 360) << i;
    }
}

TEST_F(CameraTrackEncoder, TheIdrPeriodGivesAKeyFrameEveryNPictures)
{
    CZeqLocalVideoTrack* track = Make();
    uint32_t interval = 4;
    // Set before the first picture, so the period counts from frame 0 and the key frames fall on
    // 0, 4 and 8.
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeIdrPeriod, &interval, 4), ZEQ_S_OK);
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    for (uint32_t frame = 0; frame < 12; ++frame)
        ASSERT_EQ(Picture(channel, frame, 320, 180), kodo::VYR_OK);
    const auto decoded = DecodeSent();
    ASSERT_EQ(decoded.size(), 12u);
    for (size_t i = 0; i < decoded.size(); ++i) {
        EXPECT_EQ(decoded[i].key, i % 4 == 0) << i;
        // Just that each picture decodes is checked, not its size: the 320x180 input does not go
        // out at its own size under the default four layers.
        EXPECT_GT(decoded[i].width, 0) << i;
    }
}

TEST_F(CameraTrackEncoder, CabacSwitchesTheBitStream)
{
    CZeqLocalVideoTrack* track = Make();
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    ASSERT_EQ(Picture(channel, 0, 320, 180), kodo::VYR_OK);
    // pic_parameter_set_id 0 and seq_parameter_set_id 0 are one bit each;
    // then entropy_coding_mode_flag.
    Bytes pps = NalOf(8);
    ASSERT_GE(pps.size(), 2u);
    // Byte 0 is the NAL header. In byte 1 the two parameter set ids take the top two bits, 0x80
    // and 0x40, which leaves 0x20 for the entropy flag.
    EXPECT_EQ(pps[1] & 0x20, 0);
    uint8_t cabac = 1;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncoderCabacSupport, &cabac, 1), ZEQ_S_OK);
    ASSERT_EQ(Picture(channel, 1, 320, 180), kodo::VYR_OK);
    // NalOf gave a copy, so the parameter set has to be fetched again after the second picture;
    // the old one would still show the flag clear.
    pps = NalOf(8);
    ASSERT_GE(pps.size(), 2u);
    EXPECT_EQ(pps[1] & 0x20, 0x20);
    const Bytes sps = NalOf(7);
    ASSERT_GE(sps.size(), 2u);
    EXPECT_EQ(sps[1], 77); // a profile with CABAC
    // The 320x180 pictures go out as the top layer; the CABAC frame decodes
    // (a main-profile decoder holds the picture until it is flushed).
    ISVCDecoder* decoder = nullptr;
    // Uses the OpenH264 decoder directly because the picture may have to be flushed out, a step
    // this test wants to control itself.
    ASSERT_EQ(WelsCreateDecoder(&decoder), 0);
    SDecodingParam param;
    std::memset(&param, 0, sizeof param);
    param.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_AVC;
    ASSERT_EQ(decoder->Initialize(&param), 0);
    // The new decoder has not seen the first picture, so this unit must bring its own parameter
    // sets and a key frame. Switching the entropy coder in mid-stream therefore has to start the
    // stream afresh.
    Bytes unit = rtp.Sent().back().payload;
    uint8_t* planes[3] = {};
    SBufferInfo info;
    std::memset(&info, 0, sizeof info);
    EXPECT_EQ(decoder->DecodeFrameNoDelay(unit.data(), static_cast<int>(unit.size()), planes, &info), 0);
    if (info.iBufferStatus != 1) {
        // Cleared again before the flush, so that a buffer status of 1 afterwards can come from
        // nowhere but the flush.
        std::memset(&info, 0, sizeof info);
        EXPECT_EQ(decoder->FlushFrame(planes, &info), 0);
    }
    EXPECT_EQ(info.iBufferStatus, 1);
    EXPECT_EQ(info.UsrData.sSystemBuffer.iWidth, 1280);
    EXPECT_EQ(info.UsrData.sSystemBuffer.iHeight, 720);
    (void)decoder->Uninitialize();
    WelsDestroyDecoder(decoder);
}

TEST_F(CameraTrackEncoder, TheCapabilityAndTheSubscriptionChooseTheSentLayer)
{
    CZeqLocalVideoTrack* track = Make();
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    ASSERT_EQ(Picture(channel, 0), kodo::VYR_OK);
    // 640x360 has 40 x 23 macroblocks.
    zeq::_tagVideoEncoderCapability capability;
    std::memset(&capability, 0, sizeof capability);
    // 40 x 23 = 920, the height of 360 being rounded up to whole macroblocks (22.5 to 23). The
    // 1280x720 layer needs 80 x 45 = 3600 and drops out.
    capability.MaxFS = 920;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeMaxCapability, &capability, 80), ZEQ_S_OK);
    ASSERT_EQ(Picture(channel, 1), kodo::VYR_OK);
    // The first served stream takes 320x180 (20 x 12 macroblocks).
    Bytes record = Subscription(1, 240);
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, record.data(), 488), ZEQ_S_OK);
    EXPECT_EQ(record[8 + 41], 1);
    ASSERT_EQ(Picture(channel, 2), kodo::VYR_OK);
    // That layer's 12 frames/s leaves out the next picture of the 30 the
    // camera gives, and takes the one due after it.
    ASSERT_EQ(Picture(channel, 3), kodo::VYR_OK);
    // Picture 3 comes about 33 ms after picture 2, while 12 frames/s ask for about 83 ms. The
    // channel still answers VYR_OK for a picture it skips, so the counter is the place where the
    // drop shows.
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().rateDropped, 1u);
    // Picture 4 is not given at all. Picture 5 is 100 ms after the last one sent, enough for the
    // layer's rate.
    ASSERT_EQ(Picture(channel, 5), kodo::VYR_OK);
    const auto decoded = DecodeSent();
    // Five pictures went in and one was skipped for its rate.
    ASSERT_EQ(decoded.size(), 4u);
    EXPECT_EQ(decoded[0].width, 1280);
    EXPECT_EQ(decoded[1].width, 640);
    EXPECT_EQ(decoded[1].height, 360);
    for (size_t i = 2; i < 4; ++i) {
        EXPECT_EQ(decoded[i].width, 320) << i;
        EXPECT_EQ(decoded[i].height, 180) << i;
    }
}

// A camera at 30 frames/s sends a layer of 15 at that rate.
TEST_F(CameraTrackEncoder, ACameraAtThirtyFramesIsHeldToItsLayersFifteen)
{
    CZeqLocalVideoTrack* track = Make();
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    ASSERT_EQ(SetConfig(track, Config(320, 180, 1, 15.0f)), ZEQ_S_OK);
    for (uint32_t frame = 0; frame < 30; ++frame)
        ASSERT_EQ(Picture(channel, frame), kodo::VYR_OK) << frame;
    // Pictures left out for the frame rate are counted apart from the other drops: 15 encoded and
    // 15 rate drops account for all 30, so the last counter must be 0.
    const kodo::testing::EncoderCounts counts = kodo::testing::SourceEncoderCounts();
    EXPECT_EQ(counts.encoded, 15u);
    EXPECT_EQ(counts.rateDropped, 15u);
    EXPECT_EQ(counts.dropped, 0u);
    const auto decoded = DecodeSent();
    ASSERT_EQ(decoded.size(), 15u);
    for (size_t i = 0; i < decoded.size(); ++i)
        EXPECT_EQ(decoded[i].width, 320) << i;
}

// The subscription of `maxFS.size()` streams, stream i taking frames of up
// to maxFS[i] macroblocks.
Bytes SubscriptionOf(const std::vector<uint32_t>& maxFS)
{
    Bytes record = Subscription(static_cast<uint32_t>(maxFS.size()), 0);
    for (size_t i = 0; i < maxFS.size(); ++i)
        WriteAt<uint32_t>(record.data(), 8 + 80 * i + 8, maxFS[i]);
    return record;
}

// A subscription of several streams makes a simulcast: the layer of every
// served stream is encoded by an encoder of its own and goes out as a
// stream of its own, smallest first, each decodable alone from its first
// frame, a key frame. The camera's layers are 160x90 (60 macroblocks),
// 320x180 (240), 640x360 (920) and 1280x720 (3600).
struct SimulcastCase {
    std::string name;
    std::vector<uint32_t> maxFS;
    std::vector<std::pair<int, int>> sizes; // by stream
};

class CameraTrackSimulcast : public CameraTrackEncoder, public ::testing::WithParamInterface<SimulcastCase> {};

TEST_P(CameraTrackSimulcast, EverySubscribedLayerIsEncodedAndSent)
{
    const SimulcastCase& c = GetParam();
    CZeqLocalVideoTrack* track = Make();
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    Bytes record = SubscriptionOf(c.maxFS);
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, record.data(), 488), ZEQ_S_OK);
    // The answer is given per subscriber, not per stream sent: two subscribers that share one
    // layer both read 1.
    for (size_t i = 0; i < c.maxFS.size(); ++i)
        EXPECT_EQ(record[8 + 80 * i + 41], 1) << "stream " << i << " is served";
    for (uint32_t frame = 0; frame < 8; ++frame)
        ASSERT_EQ(Picture(channel, frame), kodo::VYR_OK) << frame;
    const auto streams = DecodeStreams();
    ASSERT_EQ(streams.size(), c.sizes.size());
    for (size_t stream = 0; stream < c.sizes.size(); ++stream) {
        // Checked before at(), which would throw on a missing stream instead of reporting which
        // one is absent.
        ASSERT_EQ(streams.count(static_cast<uint8_t>(stream)), 1u) << stream;
        const std::vector<Decoded>& frames = streams.at(static_cast<uint8_t>(stream));
        ASSERT_FALSE(frames.empty()) << stream;
        // Each stream has to open with a key frame of its own, since a receiver that takes just
        // one layer has nothing else to start from.
        EXPECT_TRUE(frames.front().key) << stream;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_EQ(frames[i].width, c.sizes[stream].first) << stream << " " << i;
            EXPECT_EQ(frames[i].height, c.sizes[stream].second) << stream << " " << i;
        }
    }
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().dropped, 0u);
}

// Each limit picks the largest layer that fits in it. In the last row 920 and 1000 both end at
// 640x360, because the next layer needs 3600, so two subscribers give one stream. The row with the
// limits swapped expects the same stream order as the one before it.
INSTANTIATE_TEST_SUITE_P(Subscriptions, CameraTrackSimulcast,
                         ::testing::Values(SimulcastCase{"One", {240}, {{320, 180}}},
                                           SimulcastCase{"Two", {240, 3600}, {{320, 180}, {1280, 720}}},
                                           SimulcastCase{"TwoInTheOtherOrder", {3600, 240}, {{320, 180}, {1280, 720}}},
                                           SimulcastCase{
                                               "Three", {60, 920, 3600}, {{160, 90}, {640, 360}, {1280, 720}}},
                                           SimulcastCase{"TwoOfOneLayer", {920, 1000}, {{640, 360}}}),
                         [](const ::testing::TestParamInfo<SimulcastCase>& info) { return info.param.name; });

// The layers 320x180 at 15 frames/s and 640x360 at 30 (the encode
// configuration writes the largest layer of the count it names and keeps
// the ones below), both subscribed: from a camera at 30 frames/s the low
// stream takes every other picture, the high one every picture.
TEST_F(CameraTrackEncoder, EachSubscribedLayerKeepsItsFrameRate)
{
    CZeqLocalVideoTrack* track = Make();
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    // A count of 2 writes entry 1, the next call's count of 3 writes entry 2 and leaves entry 1
    // alone. The order matters: the last call also sets the number of layers, so swapping the two
    // would end with two layers and no 640x360.
    ASSERT_EQ(SetConfig(track, Config(320, 180, 2, 15.0f)), ZEQ_S_OK);
    ASSERT_EQ(SetConfig(track, Config(640, 360, 3, 30.0f)), ZEQ_S_OK);
    Bytes record = SubscriptionOf({240, 920});
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, record.data(), 488), ZEQ_S_OK);
    for (uint32_t frame = 0; frame < 30; ++frame)
        ASSERT_EQ(Picture(channel, frame, 640, 360), kodo::VYR_OK) << frame;
    const auto streams = DecodeStreams();
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams.at(0).size(), 15u);
    EXPECT_EQ(streams.at(1).size(), 30u);
    for (const Decoded& frame : streams.at(0))
        EXPECT_EQ(frame.width, 320);
    for (const Decoded& frame : streams.at(1))
        EXPECT_EQ(frame.width, 640);
    const kodo::testing::EncoderCounts counts = kodo::testing::SourceEncoderCounts();
    // The counters add up both layers: 30 pictures for two encoders make 60, of which 15 + 30 are
    // encoded and the low layer leaves out 15.
    EXPECT_EQ(counts.encoded, 45u);
    EXPECT_EQ(counts.rateDropped, 15u);
    EXPECT_EQ(counts.dropped, 0u);
}

// A key-frame request that names a layer's size is answered on that layer
// alone; one that names no layer sent is answered on every layer.
TEST_F(CameraTrackEncoder, AKeyFrameRequestIsAnsweredOnTheLayerThatAsked)
{
    CZeqLocalVideoTrack* track = Make();
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    Bytes record = SubscriptionOf({240, 920});
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, record.data(), 488), ZEQ_S_OK);
    // One running picture number for the whole test, so the pictures keep moving forward in time
    // across all the loops below.
    uint32_t frame = 0;
    // Past the low layer's first picture after the opening key frames.
    for (; frame < 6; ++frame)
        ASSERT_EQ(Picture(channel, frame), kodo::VYR_OK);
    // Decodes everything sent since the start, so the result is a running total and the expected
    // numbers below only grow.
    const auto keysOf = [this](uint8_t stream) {
        size_t keys = 0;
        const auto streams = DecodeStreams();
        for (const Decoded& decoded : streams.at(stream))
            keys += decoded.key ? 1 : 0;
        return keys;
    };
    ASSERT_EQ(keysOf(0), 1u);
    ASSERT_EQ(keysOf(1), 1u);
    // The size is packed into one word, width in the upper 16 bits and height in the lower.
    ASSERT_EQ(channel->ForceKeyFrame(true, 640u << 16 | 360u, 0, 0), kodo::VYR_OK);
    // The end is fixed before the loop, as the loop itself advances frame: from 6 it runs up to
    // 12.
    for (const uint32_t end = frame + 6; frame < end; ++frame)
        ASSERT_EQ(Picture(channel, frame), kodo::VYR_OK);
    EXPECT_EQ(keysOf(0), 1u);
    EXPECT_EQ(keysOf(1), 2u);
    // The low layer at 12 frames/s skips pictures, but not the one after a
    // request: it answers on the next picture whatever its rate, and goes on
    // at its rate from there.
    const auto picturesOf = [this](uint8_t stream) { return DecodeStreams().at(stream).size(); };
    for (int request = 0; request < 3; ++request) {
        SCOPED_TRACE(request);
        // Also a running total, so the pictures of each step are found as a difference.
        const size_t before = picturesOf(0);
        ASSERT_EQ(channel->ForceKeyFrame(true, 320u << 16 | 180u, 0, 0), kodo::VYR_OK);
        ASSERT_EQ(Picture(channel, frame++), kodo::VYR_OK);
        EXPECT_EQ(picturesOf(0), before + 1);
        // One opening key frame plus one for each request so far: 2 after the first, 4 after the
        // third.
        EXPECT_EQ(keysOf(0), 2u + request);
        // This picture is about 33 ms after the key frame, short of the 83 ms that 12 frames/s ask
        // for, and has to be left out.
        ASSERT_EQ(Picture(channel, frame++), kodo::VYR_OK);
        EXPECT_EQ(picturesOf(0), before + 1) << "the rate counts from the key frame";
    }
    EXPECT_EQ(keysOf(1), 2u);
    const size_t before = picturesOf(0);
    for (const uint32_t end = frame + 30; frame < end; ++frame)
        ASSERT_EQ(Picture(channel, frame), kodo::VYR_OK);
    // Thirty pictures are one second of camera time. The tolerance of one allows for where in the
    // low layer's interval that second begins.
    EXPECT_NEAR(static_cast<double>(picturesOf(0) - before), 12.0, 1.0) << "its rate over a second";
    // A size of 0 matches no layer, so both answer: the low stream goes from 4 key frames to 5,
    // the high one from 2 to 3.
    ASSERT_EQ(channel->ForceKeyFrame(true, 0, 0, 0), kodo::VYR_OK);
    for (const uint32_t end = frame + 6; frame < end; ++frame)
        ASSERT_EQ(Picture(channel, frame), kodo::VYR_OK);
    EXPECT_EQ(keysOf(0), 5u);
    EXPECT_EQ(keysOf(1), 3u);
}

// Processor parameter 16 turns the pictures it passes on.
TEST_F(CameraTrackEncoder, RotationTurnsWhatTheProcessorPassesOn)
{
    CZeqLocalVideoTrack* track = Make();
    kodo::IVyrVideoSourceChannel* channel = SendingChannel(track);
    // Takes the processing recorded last, which is why it is looked up before anything else could
    // create another.
    auto* processor =
        static_cast<kodo::IVyrVideoProcessing*>(const_cast<void*>(kodo::testing::VideoProcessings().back().processing));
    void* view = nullptr;
    ASSERT_EQ(processor->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view), kodo::VYR_OK);
    auto* provider = static_cast<kodo::IVyrVideoProvider*>(view);
    // Puts the channel behind the processor. The picture is handed to the processor's input below
    // and not straight to the channel as in the other tests, since the rotation happens in
    // between.
    ASSERT_EQ(provider->AppendDeliverer(channel), kodo::VYR_OK);
    ASSERT_EQ(processor->QueryInterface(kodo::VYRIID_IVyrVideoDeliverer, &view), kodo::VYR_OK);
    auto* input = static_cast<kodo::IVyrVideoDeliverer*>(view);
    int32_t degrees = 90;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoRotation, &degrees, 4), ZEQ_S_OK);
    // The camera's four layers with the rotated picture's own size: the
    // pictures are sent as they come.
    ASSERT_EQ(SetConfig(track, Config(720, 1280, 4, 30.0f)), ZEQ_S_OK);
    ASSERT_EQ(Picture(input, 0), kodo::VYR_OK);
    int32_t odd = 45;
    // Asked of the processor itself, so the refusal seen is its own and not one of the track. The
    // picture has already passed, so the attempt cannot affect what is decoded.
    EXPECT_EQ(processor->SetOption(16, &odd, 4), kodo::VYR_E_INVALIDARG);
    (void)provider->RemoveDeliverer(channel);
    // Both interfaces came from QueryInterface with a reference each, given back here. The channel
    // is taken off first, while the provider is still held.
    provider->Release();
    input->Release();
    const auto decoded = DecodeSent();
    ASSERT_EQ(decoded.size(), 1u);
    // Width and height have changed places against the 1280x720 picture given in, as a quarter
    // turn demands.
    EXPECT_EQ(decoded[0].width, 720);
    EXPECT_EQ(decoded[0].height, 1280);
}

} // namespace
