// The clip mixer: admission of application clips, their handles and
// statuses, the growth of the mix buffers, and the mixing of the clips into
// the blocks of the mixer's processing location.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "ZeqMediaDataPlaybackManager.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/ClipMixerTestSupport.h"
#include "fakes/LocalPlaybackTestSupport.h"
#include "tavaudioengine/CtavResample.h"

namespace {

using zeq::CZeqMediaDataPlaybackManager;
using zeq::InputMediaDataMode_Mix;
using zeq::InputMediaDataMode_Replace;
using zeq::InputMediaDataMode_Waiting;
using zeq::MediaDataPlayingStatus_Playing;
using zeq::MediaDataPlayingStatus_Waiting;
using zeqtest::AddClip;
using zeqtest::PcmBytes;
using zeqtest::PcmSamples;
using zeqtest::RawFormat;
using zeqtest::WithThis;

// The location a mixer works at decides which destination it accepts: destination 1 maps to
// location 5 and destination 0 to location 2, as the refusal table and the tests of default clips
// show.
constexpr auto kRemote = static_cast<zeq::ZeqMediaExternalProcessingLocation>(5);
constexpr auto kMicrophone = static_cast<zeq::ZeqMediaExternalProcessingLocation>(2);
// Both prefixes must stay defined above the tables that build on them: within one source file such
// strings are initialised in order of definition, and the rows concatenate them while the tables
// are being built.
const std::string kAdd = "CZeqMediaDataPlaybackManager::AddMediaDataStream";
const std::string kMix = "CZeqMediaDataPlaybackManager::MixAudioStreams: ";

// The parameters come in another order than the struct's fields, which are loop count,
// destination, mode. Config(3, InputMediaDataMode_Mix) therefore gives {3, 1, Mix}, with
// destination 1 matching the fixture's mixer at location 5.
zeq::_tagInputMediaDataConfig Config(int32_t loops, int32_t mode, int32_t destination = 1)
{
    return zeq::_tagInputMediaDataConfig{loops, destination, mode};
}

// Owns one mixer and a capture of the trace lines. Tests add clips, push blocks through the mixer
// and look at both the samples and the lines; handles start at 1 for a new mixer, so tests name
// clips by the order in which they were added.
class ClipMixerTest : public ::testing::Test {
protected:
    // Runs after the members are made, so the constructor line of the fixture's own mixer is
    // traced under the mask that stood before.
    void SetUp() override { corekit::set_external_trace_mask(2); }

    // The text is built with the address of the mixer held at the moment of the call. Once a test
    // has put another mixer in place, the same text stands for the new one, and after a reset the
    // address has to come from a saved copy.
    std::string Line(const std::string& text) const { return WithThis(text, mixer.get()); }
    bool HasLine(const std::string& text) const { return capture.Has(Line(text)); }

    // A 16-bit mono clip at 48000 Hz of `frames` frames of one value.
    ZEQRESULT AddShorts(uint32_t frames, int16_t value, std::optional<zeq::_tagInputMediaDataConfig> config)
    {
        // An empty optional turns into a null configuration pointer, which takes the mixer's
        // default path. That is a different case from passing a configuration that happens to hold
        // the same values.
        return AddClip(*mixer, std::vector<int16_t>(frames, value), 48000, 1, config ? &*config : nullptr);
    }

    // One 16-bit mono block of 48000 Hz of `frames` frames, all `base`.
    ZEQRESULT Block(std::vector<int16_t>& out, uint32_t frames = 480, int16_t base = 0)
    {
        // `out` goes both ways: it is filled with `base` as the content the block already has, and
        // afterwards holds what the mixer left. With the defaults that is 480 frames, or 960
        // bytes.
        out.assign(frames, base);
        std::vector<uint8_t> bytes = PcmBytes(out);
        zeq::_tagAudioRawFormat format = RawFormat(48000, 1, 16);
        const ZEQRESULT result = mixer->OnMediaProcessing(
            zeq::ZeqMediaFormatAudioRaw, &format, bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr, 0);
        // Copied back whatever the result was, so a test can also see that a block was left
        // untouched: the samples still equal `base`.
        out = PcmSamples<int16_t>(bytes);
        return result;
    }

    // A handle that is no longer stored gives None, so a removed clip fails a comparison with
    // Playing or Waiting and needs no null check in the test.
    zeq::MediaDataPlayingStatus StatusOf(uint32_t handle)
    {
        auto stream = mixer->FindStream(handle);
        return stream ? stream->status : zeq::MediaDataPlayingStatus_None;
    }

    // Declared before the mixer because members are made in order and destroyed in reverse: the
    // capture is there for the mixer's constructor line and is still there when its destructor
    // traces.
    corekit::testing::TraceCapture capture;
    std::unique_ptr<CZeqMediaDataPlaybackManager> mixer = std::make_unique<CZeqMediaDataPlaybackManager>(kRemote);
};

// ---- admission -------------------------------------------------------------

struct RefusalCase {
    const char* name;
    zeq::ZeqMediaExternalProcessingLocation mixerLocation;
    bool bNullFormat;
    // Kept as a plain integer and cast at the call, so that a row can carry a value the mixer does
    // not support, such as 3.
    int32_t type;
    int32_t channels;
    int32_t bits;
    int32_t rate;
    // Bytes announced to the mixer. The test hands over a buffer of 16 bytes, so a row must not go
    // beyond that.
    uint32_t length;
    // When false, a null configuration is passed and the `config` field of the row is ignored.
    bool bConfig;
    zeq::_tagInputMediaDataConfig config;
    // The trace level expected with the line: 1 for the refusals of rate, channels or sample size,
    // 0 for the other rows.
    unsigned long level;
    std::string line;
};

// Each row spoils one thing and keeps the rest valid, so that the line found belongs to that
// check. Eight bytes are two frames of 16-bit stereo; the three-channel row takes 12 bytes to hold
// two whole frames as well. The last two rows use destinations that exist but lead to locations 3
// and 2, while the mixer works at 5.
const RefusalCase kRefusals[] = {
    {"NullFormat", kRemote, true, 0, 2, 16, 48000, 8, false, {}, 0, kAdd + ": Invalid parameters"},
    {"ZeroLength", kRemote, false, 0, 2, 16, 48000, 0, false, {}, 0, kAdd + ": Invalid parameters"},
    {"FormatType",
     kRemote,
     false,
     3,
     2,
     16,
     48000,
     8,
     false,
     {},
     0,
     kAdd + ": Unsupported format type: 3 (only ZeqMediaFormatAudioRaw is supported)"},
    {"ThreeChannels",
     kRemote,
     false,
     0,
     3,
     16,
     48000,
     12,
     false,
     {},
     1,
     kAdd +
         ":Invalid audio format - sampleRate:48000 channels:3 bitsPerSample:16 (supported: 8000-384000 Hz, 1-2 channels, 16/32 bits)"},
    {"EightBits",
     kRemote,
     false,
     0,
     1,
     8,
     48000,
     8,
     false,
     {},
     1,
     kAdd +
         ":Invalid audio format - sampleRate:48000 channels:1 bitsPerSample:8 (supported: 8000-384000 Hz, 1-2 channels, 16/32 bits)"},
    {"ZeroRate",
     kRemote,
     false,
     0,
     2,
     32,
     0,
     8,
     false,
     {},
     1,
     kAdd + ":Invalid audio format - sampleRate:0 channels:2 bitsPerSample:32 (supported: 8000-384000 Hz, 1-2 channels, 16/32 bits)"},
    {"RateBelowResampling",
     kRemote,
     false,
     0,
     1,
     16,
     7999,
     8,
     false,
     {},
     1,
     kAdd + ":Invalid audio format - sampleRate:7999 channels:1 bitsPerSample:16 (supported: 8000-384000 Hz, 1-2 "
            "channels, 16/32 bits)"},
    {"RateAboveResampling",
     kRemote,
     false,
     0,
     1,
     16,
     384001,
     8,
     false,
     {},
     1,
     kAdd + ":Invalid audio format - sampleRate:384001 channels:1 bitsPerSample:16 (supported: 8000-384000 Hz, 1-2 "
            "channels, 16/32 bits)"},
    {"AbsurdRate",
     kRemote,
     false,
     0,
     1,
     16,
     2000000000,
     8,
     false,
     {},
     1,
     kAdd + ":Invalid audio format - sampleRate:2000000000 channels:1 bitsPerSample:16 (supported: 8000-384000 Hz, "
            "1-2 channels, 16/32 bits)"},
    {"NegativeRate",
     kRemote,
     false,
     0,
     1,
     16,
     -48000,
     8,
     false,
     {},
     1,
     kAdd + ":Invalid audio format - sampleRate:-48000 channels:1 bitsPerSample:16 (supported: 8000-384000 Hz, 1-2 "
            "channels, 16/32 bits)"},
    {"TooSmall",
     kRemote,
     false,
     0,
     2,
     16,
     48000,
     3,
     false,
     {},
     0,
     kAdd + ": PCM data too small - size:3 < bytesPerFrame:4"},
    {"NegativeLoopCount", kRemote, false, 0, 2, 16, 48000, 8, true, {-1, 1, 2}, 0, kAdd + ":Invalid loopCount"},
    {"InputDataMode", kRemote, false, 0, 2, 16, 48000, 8, true, {1, 1, 3}, 0, kAdd + ":Invalid inputDataMode"},
    {"MixType", kRemote, false, 0, 2, 16, 48000, 8, true, {1, 3, 2}, 0, kAdd + ":Invalid mixType"},
    {"DestinationThree",
     kRemote,
     false,
     0,
     2,
     16,
     48000,
     8,
     true,
     {1, 2, 2},
     0,
     kAdd + ": Destination never mixed here - mixType:2 mixLocation:3 location:5"},
    {"MicrophoneDestinationOnRemote",
     kRemote,
     false,
     0,
     2,
     16,
     48000,
     8,
     true,
     {1, 0, 2},
     0,
     kAdd + ": Destination never mixed here - mixType:0 mixLocation:2 location:5"},
};

// Adds the row to the common fixture. WithParamInterface is used because the fixture already
// derives from Test, which TestWithParam would bring in a second time.
class ClipMixerRefusal : public ClipMixerTest, public ::testing::WithParamInterface<RefusalCase> {};

// A refusal must have no effect besides its line: no clip is stored, the mix buffers do not grow
// and no handle is used up.
TEST_P(ClipMixerRefusal, RefusesWithItsLineAndTakesNoHandle)
{
    const RefusalCase& c = GetParam();
    // The new mixer is made before the old one is destroyed, so the two have different addresses
    // and a line of the old one cannot match here.
    mixer = std::make_unique<CZeqMediaDataPlaybackManager>(c.mixerLocation);
    const zeq::_tagAudioRawFormat format = RawFormat(c.rate, c.channels, c.bits);
    // Larger than the longest length in the table, 12, so no row announces more bytes than the
    // buffer holds.
    const std::vector<uint8_t> data(16, 1);
    capture.Clear();
    EXPECT_EQ(mixer->AddMediaDataStream(static_cast<zeq::ZeqMediaFormatType>(c.type), c.bNullFormat ? nullptr : &format,
                                        data.data(), c.length, c.bConfig ? &c.config : nullptr),
              ZEQ_E_INVALIDARG);
    const auto lines = capture.Lines();
    // The whole text has to match, and the entry itself is kept because its level is checked next.
    const auto it = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.text == Line(c.line); });
    ASSERT_NE(it, lines.end()) << c.line;
    EXPECT_EQ(it->level, c.level);
    EXPECT_EQ(mixer->GetStreamCount(), 0u);
    EXPECT_EQ(mixer->GetMaxMixStreams(), 0u);
    // Still the first handle: the refusal came before a number was taken.
    EXPECT_EQ(mixer->GenerateHandle(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, ClipMixerRefusal, ::testing::ValuesIn(kRefusals), CaseName<RefusalCase>);

// Stands apart from the table because the rows there pass a real buffer each time.
TEST_F(ClipMixerTest, NullDataIsRefused)
{
    const zeq::_tagAudioRawFormat format = RawFormat(48000, 1, 16);
    EXPECT_EQ(mixer->AddMediaDataStream(zeq::ZeqMediaFormatAudioRaw, &format, nullptr, 4, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(kAdd + ": Invalid parameters"));
}

// Follows a mixer from construction to destruction: the two constructors trace different lines,
// the location can be changed while the mixer lives, and an unconfigured clip takes the location
// valid when it is added.
TEST_F(ClipMixerTest, LifeLinesAndLocation)
{
    const std::string created =
        Line("CZeqMediaDataPlaybackManager::CZeqMediaDataPlaybackManager created with location: 5");
    EXPECT_TRUE(capture.Has(created));
    EXPECT_EQ(mixer->GetProcessingLocation(), kRemote);
    mixer->SetProcessingLocation(kMicrophone);
    EXPECT_EQ(mixer->GetProcessingLocation(), kMicrophone);
    EXPECT_FALSE(mixer->RegisteredFlag().load());

    // Made without a location, it leaves the location out of its line and reports 0.
    auto plain = std::make_unique<CZeqMediaDataPlaybackManager>();
    EXPECT_TRUE(
        capture.Has(WithThis("CZeqMediaDataPlaybackManager::CZeqMediaDataPlaybackManager created", plain.get())));
    EXPECT_EQ(plain->GetProcessingLocation(), 0);

    // An unconfigured clip goes where the mixer mixes now: location 2.
    ASSERT_EQ(AddShorts(4, 1, std::nullopt), ZEQ_S_OK);
    EXPECT_EQ(mixer->FindStream(1)->location, kMicrophone);
    // Set back between two otherwise equal clips: the second one gets location 5 where the first
    // got 2, so the default is read at admission and not at construction.
    mixer->SetProcessingLocation(kRemote);
    ASSERT_EQ(AddShorts(4, 1, std::nullopt), ZEQ_S_OK);
    EXPECT_EQ(mixer->FindStream(2)->location, kRemote);
    // Clips still stored go with the mixer.
    std::weak_ptr<zeq::MediaDataStreamInfo> clip = mixer->FindStream(1);
    // Taken before the reset, since the pointer is null afterwards and the destructor's line could
    // not be matched to its mixer.
    const void* address = mixer.get();
    mixer.reset();
    // The weak pointer keeps nothing alive and the pointers returned by FindStream are gone, so
    // expiry means that the mixer was the last owner of the clip.
    EXPECT_TRUE(clip.expired());
    EXPECT_TRUE(
        capture.Has(WithThis("CZeqMediaDataPlaybackManager::~CZeqMediaDataPlaybackManager destroyed", address)));
}

TEST_F(ClipMixerTest, DefaultsWithoutConfiguration)
{
    const zeq::_tagAudioRawFormat format = RawFormat(48000, 2, 16);
    // A frame of 16-bit stereo takes 4 bytes. A clip needs at least one whole frame, but its
    // length need not be a multiple of the frame size.
    const uint8_t data[5] = {1, 2, 3, 4, 5}; // one frame and a byte
    ASSERT_EQ(mixer->AddMediaDataStream(zeq::ZeqMediaFormatAudioRaw, &format, data, 5, nullptr), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(kAdd + " with default configuration!"));
    EXPECT_TRUE(HasLine(kAdd + " change status to MediaDataPlayingStatus_Playing"));
    // In numbers: destination 1 at location 5, mode 2 for Mix, status 1 for Playing, and one play.
    EXPECT_TRUE(HasLine(kAdd + ": Added - handle:1 sampleRate:48000 channels:2 bitsPerSample:16 dataSize:5 "
                               "loopCount:1 mixType:1 mixLocation:5 playbackMode:2 status:1"));
    auto clip = mixer->FindStream(1);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->loopCount, 1);
    EXPECT_EQ(clip->remainingPlays, 1);
    EXPECT_EQ(clip->mixType, 1);
    EXPECT_EQ(clip->location, kRemote);
    EXPECT_EQ(clip->inputDataMode, InputMediaDataMode_Mix);
    EXPECT_EQ(clip->status, MediaDataPlayingStatus_Playing);
    // The clip holds the bytes in its own vector, the odd fifth byte included.
    EXPECT_EQ(clip->data, std::vector<uint8_t>(data, data + 5));
}

// The default destination is the one the mixer mixes: the send side for
// the microphone's mixer, where the playback default would never be played.
TEST_F(ClipMixerTest, AnUnconfiguredClipOnTheMicrophoneMixerGoesToTheSendSide)
{
    mixer = std::make_unique<CZeqMediaDataPlaybackManager>(kMicrophone);
    const zeq::_tagAudioRawFormat format = RawFormat(48000, 2, 16);
    const uint8_t data[4] = {1, 2, 3, 4};
    ASSERT_EQ(mixer->AddMediaDataStream(zeq::ZeqMediaFormatAudioRaw, &format, data, 4, nullptr), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(kAdd + " with default configuration!"));
    // Compared with the mixer at location 5, the destination changes from 1 to 0 and the location
    // from 5 to 2; mode, loop count and status stay the same.
    EXPECT_TRUE(HasLine(kAdd + ": Added - handle:1 sampleRate:48000 channels:2 bitsPerSample:16 dataSize:4 "
                               "loopCount:1 mixType:0 mixLocation:2 playbackMode:2 status:1"));
    auto clip = mixer->FindStream(1);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->mixType, 0);
    EXPECT_EQ(clip->location, kMicrophone);
    EXPECT_EQ(clip->inputDataMode, InputMediaDataMode_Mix);
}

// The counterpart of the row MicrophoneDestinationOnRemote: destination 0 is refused by a mixer at
// location 5 and taken by one at location 2.
TEST_F(ClipMixerTest, MicrophoneMixerTakesItsDestination)
{
    mixer = std::make_unique<CZeqMediaDataPlaybackManager>(kMicrophone);
    ASSERT_EQ(AddShorts(4, 1, Config(0, InputMediaDataMode_Mix, 0)), ZEQ_S_OK);
    EXPECT_EQ(mixer->FindStream(1)->location, kMicrophone);
    // Zero is a valid loop count and is stored as given; it stands for endless play, while
    // negative counts are refused.
    EXPECT_EQ(mixer->FindStream(1)->loopCount, 0);
}

// With nothing playing, a Waiting clip starts at its admission. The second one finds a Waiting
// clip playing and has to queue.
TEST_F(ClipMixerTest, WaitingClipsQueueBehindEachOther)
{
    ASSERT_EQ(AddShorts(4, 1, Config(1, InputMediaDataMode_Waiting)), ZEQ_S_OK);
    ASSERT_EQ(AddShorts(4, 1, Config(1, InputMediaDataMode_Waiting)), ZEQ_S_OK);
    EXPECT_EQ(StatusOf(1), MediaDataPlayingStatus_Playing);
    EXPECT_EQ(StatusOf(2), MediaDataPlayingStatus_Waiting);
    EXPECT_TRUE(HasLine(kAdd + ": Waiting mode - status:Playing (mixType:1)"));
    EXPECT_TRUE(HasLine(kAdd + ": Waiting mode - status:Waiting (mixType:1)"));
}

// A playing Mix clip does not hold a Waiting clip back; a playing Waiting or Replace clip does.
TEST_F(ClipMixerTest, WaitingClipBesideAMixClipPlaysAtOnce)
{
    ASSERT_EQ(AddShorts(4, 1, Config(1, InputMediaDataMode_Mix)), ZEQ_S_OK);
    ASSERT_EQ(AddShorts(4, 1, Config(1, InputMediaDataMode_Waiting)), ZEQ_S_OK);
    EXPECT_EQ(StatusOf(2), MediaDataPlayingStatus_Playing);
}

// Replace removes the playing Waiting clip at its own admission, before any block is processed.
// The clip queued behind it is neither removed nor started, and the Mix clip keeps its Playing
// status.
TEST_F(ClipMixerTest, ReplacePreemptsThePlayingWaitingClipOnly)
{
    ASSERT_EQ(AddShorts(4, 1, Config(1, InputMediaDataMode_Waiting)), ZEQ_S_OK);
    ASSERT_EQ(AddShorts(4, 1, Config(1, InputMediaDataMode_Waiting)), ZEQ_S_OK);
    ASSERT_EQ(AddShorts(4, 1, Config(1, InputMediaDataMode_Mix)), ZEQ_S_OK);
    ASSERT_EQ(AddShorts(4, 1, Config(1, InputMediaDataMode_Replace)), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(kAdd + ": Replace preempts active Waiting stream - handle:1"));
    EXPECT_TRUE(HasLine(kAdd + ": Replace mode - Playing immediately (preempted 1 Waiting streams)"));
    // Removed outright and not set back to waiting, so the preempted clip cannot resume later.
    EXPECT_FALSE(mixer->FindStream(1));
    EXPECT_EQ(StatusOf(2), MediaDataPlayingStatus_Waiting);
    EXPECT_EQ(StatusOf(3), MediaDataPlayingStatus_Playing);
    EXPECT_EQ(StatusOf(4), MediaDataPlayingStatus_Playing);
    // The Replace clip is not Mix: it keeps the waiting one waiting.
    std::vector<int16_t> out;
    // A block is the point where a queued clip could be started. Clip 4 has four frames and gives
    // two here, so it is still playing and clip 2 has to stay queued.
    ASSERT_EQ(Block(out, 2), ZEQ_S_OK);
    EXPECT_EQ(StatusOf(2), MediaDataPlayingStatus_Waiting);
}

// Traced through: the Waiting clip takes 1, the refused clip takes nothing, Replace takes 2 and
// removes clip 1, and the Mix clip takes 3. The freed number 1 is not given out again, so the next
// is 4.
TEST_F(ClipMixerTest, HandlesCountEveryAdmissionThatReachedTheLock)
{
    ASSERT_EQ(AddShorts(4, 1, Config(1, InputMediaDataMode_Waiting)), ZEQ_S_OK);
    // One whole frame is long enough, so the refusal comes from the loop count of -1.
    ASSERT_EQ(AddShorts(1, 1, Config(-1, InputMediaDataMode_Mix)), ZEQ_E_INVALIDARG);
    ASSERT_EQ(AddShorts(4, 1, Config(1, InputMediaDataMode_Replace)), ZEQ_S_OK); // removes 1
    ASSERT_EQ(AddShorts(4, 1, Config(1, InputMediaDataMode_Mix)), ZEQ_S_OK);
    EXPECT_FALSE(mixer->FindStream(1));
    ASSERT_TRUE(mixer->FindStream(2));
    ASSERT_TRUE(mixer->FindStream(3));
    EXPECT_EQ(mixer->FindStream(3)->handle, 3u);
    EXPECT_EQ(mixer->GenerateHandle(), 4u);
}

// Capacity goes from 0 to 4 with the first clip and to 8 with the fifth. Growth happens when a
// clip is added, while the mixer itself is configured by the next block, which is why the two
// lines are looked for at different points.
TEST_F(ClipMixerTest, StreamCapacityGrowsInFoursAndNeverShrinks)
{
    ASSERT_EQ(AddShorts(2, 1, std::nullopt), ZEQ_S_OK);
    EXPECT_EQ(mixer->GetMaxMixStreams(), 4u);
    EXPECT_TRUE(HasLine("CZeqMediaDataPlaybackManager::EnsureMixBufferCapacity: Expanding from 0 to 4 streams"));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(AddShorts(2, 1, std::nullopt), ZEQ_S_OK);
    EXPECT_EQ(mixer->GetMaxMixStreams(), 4u);
    std::vector<int16_t> out;
    // The clips run out after two of the four frames but stay stored until the next block. That is
    // why the clip added below is counted as the fifth.
    ASSERT_EQ(Block(out, 4), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("CZeqMediaDataPlaybackManager::ReconfigureMixerIfNeeded: Reconfiguring - sampleRate:48000 "
                        "sampleCount:4 outputChannels:1 maxStreams:4"));
    ASSERT_EQ(AddShorts(2, 1, std::nullopt), ZEQ_S_OK);
    EXPECT_EQ(mixer->GetMaxMixStreams(), 8u);
    EXPECT_TRUE(HasLine("CZeqMediaDataPlaybackManager::EnsureMixBufferCapacity: Expanding from 4 to 8 streams"));
    // The mixer is made again for eight inputs at the next block.
    ASSERT_EQ(Block(out, 4), ZEQ_S_OK);
    EXPECT_TRUE(HasLine("CZeqMediaDataPlaybackManager::ReconfigureMixerIfNeeded: Reconfiguring - sampleRate:48000 "
                        "sampleCount:4 outputChannels:1 maxStreams:8"));
    // Every clip ends; the buffers stay.
    for (int i = 0; i < 3; ++i)
        static_cast<void>(Block(out, 4));
    // The results of the blocks above are ignored because they differ: one still finds the fifth
    // clip and removes it, and those after it find nothing stored.
    EXPECT_EQ(mixer->GetStreamCount(), 0u);
    EXPECT_EQ(mixer->GetMaxMixStreams(), 8u);
}

// ---- mixing ---------------------------------------------------------------

struct BlockCase {
    const char* name;
    int32_t channels;
    int32_t bits;
    // In bytes, not frames: 960 bytes are 480 frames of 16-bit mono.
    uint32_t length;
    bool bNullFormat;
    ZEQRESULT result;
    std::string line;
};

// The frame count is the byte length divided by the frame size: 2 bytes of 16-bit stereo give 2 /
// 4 = 0 frames, and 4801 * 4 bytes give 4801, one above the limit. The unsupported sample size and
// the overlong block return ZEQ_S_FALSE, the other rows the argument error.
const BlockCase kBlockCases[] = {
    {"NoFormat", 1, 16, 960, true, ZEQ_E_INVALIDARG, kMix + "Invalid parameter"},
    {"ZeroLength", 1, 16, 0, false, ZEQ_E_INVALIDARG, kMix + "Invalid parameter"},
    {"Bits24", 1, 24, 960, false, ZEQ_S_FALSE, kMix + "Only support 16-bit and 32-bit float output format, got 24"},
    {"ThreeChannels", 3, 16, 960, false, ZEQ_E_INVALIDARG, kMix + "Only support 1 or 2 output channels, got 3"},
    {"HalfAFrame", 2, 16, 2, false, ZEQ_E_INVALIDARG, kMix + "Sample count is zero"},
    {"TooLong", 2, 16, 4801 * 4, false, ZEQ_S_FALSE, kMix + "Sample count too large - 4801 > 4800"},
};

class ClipMixerBlock : public ClipMixerTest, public ::testing::WithParamInterface<BlockCase> {};

// A refused block must cost nothing: its bytes stay as they were and the stored clip does not move
// on, so its audio is still complete for the next valid block.
TEST_P(ClipMixerBlock, RefusesAndLeavesTheBlock)
{
    const BlockCase& c = GetParam();
    // A clip has to be stored and playing, or an untouched block and a read position of 0 would
    // prove nothing.
    ASSERT_EQ(AddShorts(4800, 1000, std::nullopt), ZEQ_S_OK);
    // Sized for the longest row and filled with a value other than zero, so that clearing the
    // block would show as well as mixing into it.
    std::vector<uint8_t> block(4801 * 4, 7);
    const zeq::_tagAudioRawFormat format = RawFormat(48000, c.channels, c.bits);
    // Calls the mixing step directly, because OnMediaProcessing checks its arguments first and
    // traces a line of its own for a null format or a zero length.
    EXPECT_EQ(mixer->MixAudioStreams(block.data(), c.length, c.bNullFormat ? nullptr : &format), c.result);
    EXPECT_TRUE(HasLine(c.line)) << c.line;
    EXPECT_EQ(block, std::vector<uint8_t>(4801 * 4, 7));
    EXPECT_EQ(mixer->FindStream(1)->readPosition, 0u);
}

INSTANTIATE_TEST_SUITE_P(Table, ClipMixerBlock, ::testing::ValuesIn(kBlockCases), CaseName<BlockCase>);

// The outer call has its own argument check and its own line. With valid arguments and no clip
// stored it returns ZEQ_S_FALSE, which tells an idle mixer from a block that was processed.
TEST_F(ClipMixerTest, ProcessingCallChecksItsArguments)
{
    uint8_t data[4] = {};
    zeq::_tagAudioRawFormat format = RawFormat(48000, 1, 16);
    EXPECT_EQ(mixer->OnMediaProcessing(zeq::ZeqMediaFormatAudioRaw, nullptr, data, 4, nullptr, 0), ZEQ_E_INVALIDARG);
    EXPECT_EQ(mixer->OnMediaProcessing(zeq::ZeqMediaFormatAudioRaw, &format, data, 0, nullptr, 0), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine("CZeqMediaDataPlaybackManager::OnMediaProcessing: Invalid parameter"));
    // Nothing stored: nothing to mix.
    EXPECT_EQ(mixer->OnMediaProcessing(zeq::ZeqMediaFormatAudioRaw, &format, data, 4, nullptr, 0), ZEQ_S_FALSE);
}

// 4800 frames is the limit itself, the neighbour of the refused 4801. Each sample must be 1000
// from the clip plus 5 from the block, up to the last frame.
TEST_F(ClipMixerTest, LargestBlockIsMixed)
{
    ASSERT_EQ(AddShorts(4800, 1000, std::nullopt), ZEQ_S_OK);
    std::vector<int16_t> out;
    ASSERT_EQ(Block(out, 4800, 5), ZEQ_S_OK);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t v) { return v == 1005; }));
}

// Clip A: 48000 Hz stereo 16-bit; clip B: 16000 Hz mono float, converted to
// the block's rate and written to both channels. The block is 48000 Hz
// stereo float with content of its own; the mix is added to it.
TEST_F(ClipMixerTest, TwoClipsAtDifferentRatesSumSampleBySample)
{
    constexpr uint32_t kFrames = 480;
    constexpr int kBlocks = 3;
    std::vector<int16_t> a(2 * kFrames * kBlocks);
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<int16_t>((i % 2 ? -1 : 1) * static_cast<int>(i * 37 % 9000));
    // 480 * 3 / 3 + 400 = 880 frames at 16000 Hz are about 2640 at 48000 Hz. The three blocks need
    // 1440, so the clip does not end within the test.
    std::vector<float> b(kFrames * kBlocks / 3 + 400);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = 0.4f * std::sin(static_cast<float>(i) * 0.05f);
    ASSERT_EQ(AddClip(*mixer, a, 48000, 2, nullptr), ZEQ_S_OK);
    ASSERT_EQ(AddClip(*mixer, b, 16000, 1, nullptr), ZEQ_S_OK);

    // Clip B as one piece through the engine's converter.
    CtavResample reference;
    ASSERT_EQ(reference.init(16000, 48000), 0);
    // Room for three output samples per input sample and 16 more.
    std::vector<float> bAt48(b.size() * 3 + 16);
    unsigned left = static_cast<unsigned>(b.size());
    // The reference is converted in one call, while the mixer converts block by block. The samples
    // agree only if the mixer carries the converter's state and the read position over from one
    // block to the next.
    const int produced = reference.resample2(b.data(), &left, bAt48.data(), static_cast<unsigned>(bAt48.size()), 128);
    ASSERT_GE(produced, static_cast<int>(kFrames * kBlocks));

    zeq::_tagAudioRawFormat format = RawFormat(48000, 2, 32);
    for (int blockIndex = 0; blockIndex < kBlocks; ++blockIndex) {
        std::vector<float> block(2 * kFrames);
        for (size_t i = 0; i < block.size(); ++i)
            block[i] = 0.25f - 0.001f * static_cast<float>(i % 100);
        std::vector<uint8_t> bytes = PcmBytes(block);
        ASSERT_EQ(mixer->OnMediaProcessing(zeq::ZeqMediaFormatAudioRaw, &format, bytes.data(),
                                           static_cast<uint32_t>(bytes.size()), nullptr, 0),
                  ZEQ_S_OK);
        const std::vector<float> out = PcmSamples<float>(bytes);
        for (uint32_t f = 0; f < kFrames; ++f) {
            // The position within the clips, which runs on over the blocks; `f` is the position
            // within the current block.
            const uint32_t frame = blockIndex * kFrames + f;
            for (uint32_t c = 0; c < 2; ++c) {
                const float clipA = static_cast<float>(a[2 * frame + c]) / 32768.0f;
                // The clips are summed and limited first, and the block's own content is added and
                // limited after that. The levels here stay clear of the limit: about 0.275 + 0.4 +
                // 0.25 = 0.925 at most.
                const float mix = std::clamp(clipA + bAt48[frame], -1.0f, 1.0f);
                const float expected = std::clamp(mix + block[2 * f + c], -1.0f, 1.0f);
                ASSERT_NEAR(out[2 * f + c], expected, 1e-6f) << "block " << blockIndex << " frame " << f << " ch " << c;
            }
        }
    }
}

// 30000 + 10000 = 40000 does not fit 16 bits and must stop at 32767 instead of wrapping to a
// negative value. The clip of eight frames lasts for both blocks, so in the second one it cancels
// the new clip.
TEST_F(ClipMixerTest, SixteenBitSumIsLimited)
{
    ASSERT_EQ(AddShorts(8, 30000, std::nullopt), ZEQ_S_OK);
    std::vector<int16_t> out;
    ASSERT_EQ(Block(out, 4, 10000), ZEQ_S_OK);
    EXPECT_EQ(out, std::vector<int16_t>(4, 32767));
    ASSERT_EQ(AddShorts(8, -30000, Config(1, InputMediaDataMode_Mix)), ZEQ_S_OK);
    ASSERT_EQ(Block(out, 4, -10000), ZEQ_S_OK);
    EXPECT_EQ(out, std::vector<int16_t>(4, -10000)); // 30000 - 30000 added to the block
}

// Mix adds to the block (100 + 7 = 107), Replace discards what the block held (2000, not 2007).
// While a Replace clip plays, the Mix clip gives no audio and does not advance.
TEST_F(ClipMixerTest, ReplaceOverwritesTheBlockAndHoldsMixClipsBack)
{
    ASSERT_EQ(AddShorts(6, 100, Config(1, InputMediaDataMode_Mix)), ZEQ_S_OK);
    std::vector<int16_t> out;
    ASSERT_EQ(Block(out, 2, 7), ZEQ_S_OK);
    EXPECT_EQ(out, std::vector<int16_t>(2, 107));
    ASSERT_EQ(AddShorts(4, 2000, Config(1, InputMediaDataMode_Replace)), ZEQ_S_OK);
    ASSERT_EQ(Block(out, 2, 7), ZEQ_S_OK);
    EXPECT_EQ(out, std::vector<int16_t>(2, 2000));
    // The read position counts bytes: two frames of 16-bit mono from the first block make 4.
    EXPECT_EQ(mixer->FindStream(1)->readPosition, 4u); // held where it was
    ASSERT_EQ(Block(out, 2, 7), ZEQ_S_OK);
    EXPECT_EQ(out, std::vector<int16_t>(2, 2000));
    // The Replace clip ends; the Mix clip goes on, added again.
    ASSERT_EQ(Block(out, 2, 7), ZEQ_S_OK);
    // Clip 2 used up its four frames in two blocks, and the end is noticed in the third.
    EXPECT_TRUE(HasLine(kMix + "Stream completed - handle:2"));
    ASSERT_EQ(Block(out, 2, 7), ZEQ_S_OK);
    // Clip 1 had four frames left when it was held, enough for the block in which Replace ended
    // and for this one.
    EXPECT_EQ(out, std::vector<int16_t>(2, 107));
}

// Clip 1 is used up exactly at the end of the first block, but its end is found in the second. The
// queued clip is started within that same block, so no silent block falls between the two.
TEST_F(ClipMixerTest, WaitingClipStartsInTheBlockThePreviousOneEnds)
{
    ASSERT_EQ(AddShorts(2, 100, Config(1, InputMediaDataMode_Waiting)), ZEQ_S_OK);
    ASSERT_EQ(AddShorts(4, 300, Config(1, InputMediaDataMode_Waiting)), ZEQ_S_OK);
    std::vector<int16_t> out;
    ASSERT_EQ(Block(out, 2), ZEQ_S_OK);
    EXPECT_EQ(out, std::vector<int16_t>(2, 100));
    // Although clip 1 has no frames left, it is still stored, and the queue does not move before
    // the next block.
    EXPECT_EQ(StatusOf(2), MediaDataPlayingStatus_Waiting);
    ASSERT_EQ(Block(out, 2), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(kMix + "Stream completed - handle:1"));
    EXPECT_TRUE(HasLine(kMix + "Immediate activation of waiting stream - handle:2"));
    EXPECT_EQ(out, std::vector<int16_t>(2, 300));
    ASSERT_EQ(Block(out, 2), ZEQ_S_OK);
    EXPECT_EQ(out, std::vector<int16_t>(2, 300));
    ASSERT_EQ(Block(out, 2, 9), ZEQ_S_OK); // nothing gave audio: untouched
    // The block that only removes the finished clip succeeds and keeps its own content; the one
    // after it finds the mixer empty.
    EXPECT_EQ(out, std::vector<int16_t>(2, 9));
    EXPECT_EQ(Block(out, 2), ZEQ_S_FALSE); // nothing left
}

// A playing Replace clip holds a Waiting clip back just as another Waiting clip would. In the
// second block Replace has ended, and the Waiting clip is mixed normally: 300 + 5 = 305.
TEST_F(ClipMixerTest, WaitingClipStartsAtTheNextBlockAfterPreemption)
{
    ASSERT_EQ(AddShorts(2, 100, Config(1, InputMediaDataMode_Replace)), ZEQ_S_OK);
    ASSERT_EQ(AddShorts(2, 300, Config(1, InputMediaDataMode_Waiting)), ZEQ_S_OK);
    EXPECT_EQ(StatusOf(2), MediaDataPlayingStatus_Waiting);
    std::vector<int16_t> out;
    ASSERT_EQ(Block(out, 2), ZEQ_S_OK);
    EXPECT_EQ(out, std::vector<int16_t>(2, 100));
    ASSERT_EQ(Block(out, 2, 5), ZEQ_S_OK);
    EXPECT_EQ(out, std::vector<int16_t>(2, 305)); // Replace ended, the Waiting clip is added
}

TEST_F(ClipMixerTest, LoopCountPlaysThatManyTimes)
{
    std::vector<int16_t> clip = {10, 20, 30};
    ASSERT_EQ(AddClip(*mixer, clip, 48000, 1, nullptr), ZEQ_S_OK); // once
    zeq::_tagInputMediaDataConfig three = Config(3, InputMediaDataMode_Mix);
    ASSERT_EQ(AddClip(*mixer, clip, 48000, 1, &three), ZEQ_S_OK);
    zeq::_tagInputMediaDataConfig endless = Config(0, InputMediaDataMode_Mix);
    // A clip of one frame has to start over for every frame of the block, which tests the wrap at
    // its shortest.
    ASSERT_EQ(AddClip(*mixer, std::vector<int16_t>{1}, 48000, 1, &endless), ZEQ_S_OK);
    std::vector<int16_t> out;
    ASSERT_EQ(Block(out, 10), ZEQ_S_OK);
    // Frames 1 to 3 hold all three clips (10 + 10 + 1 = 21), frames 4 to 9 the second and third
    // plays of clip 2 with the endless one (10 + 1 = 11), and frame 10 the endless clip alone.
    EXPECT_EQ(out, (std::vector<int16_t>{21, 41, 61, 11, 21, 31, 11, 21, 31, 1}));
    // Both gave frames in this block; they go in the next one.
    ASSERT_TRUE(mixer->FindStream(1));
    ASSERT_TRUE(mixer->FindStream(2));
    // A finished clip is marked in the block that uses it up and removed in the next, so
    // FindStream can still return a clip that gives no more audio.
    EXPECT_TRUE(mixer->FindStream(2)->completed);
    ASSERT_EQ(Block(out, 3), ZEQ_S_OK);
    EXPECT_EQ(out, (std::vector<int16_t>{1, 1, 1}));
    EXPECT_FALSE(mixer->FindStream(1));
    EXPECT_FALSE(mixer->FindStream(2));
    ASSERT_TRUE(mixer->FindStream(3));
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(Block(out, 3), ZEQ_S_OK);
    EXPECT_EQ(out, (std::vector<int16_t>{1, 1, 1}));
}

// After one frame a single byte is left. The clip must start over when less than a whole frame
// remains; a check for the exact end of the data would not be met, and the second play would be
// lost.
TEST_F(ClipMixerTest, TrailingPartialFrameDoesNotStopALoop)
{
    const zeq::_tagAudioRawFormat format = RawFormat(48000, 2, 16);
    const std::vector<int16_t> frame = {100, 200};
    std::vector<uint8_t> bytes = PcmBytes(frame);
    bytes.push_back(0x7F);
    zeq::_tagInputMediaDataConfig twice = Config(2, InputMediaDataMode_Mix);
    ASSERT_EQ(mixer->AddMediaDataStream(zeq::ZeqMediaFormatAudioRaw, &format, bytes.data(), 5, &twice), ZEQ_S_OK);
    // Three frames of 16-bit stereo: two for the two plays, and a third that must stay silent.
    std::vector<uint8_t> block(12, 0);
    zeq::_tagAudioRawFormat blockFormat = RawFormat(48000, 2, 16);
    ASSERT_EQ(mixer->MixAudioStreams(block.data(), 12, &blockFormat), ZEQ_S_OK);
    EXPECT_EQ(PcmSamples<int16_t>(block), (std::vector<int16_t>{100, 200, 100, 200, 0, 0}));
}

// A clip below the resampling range is refused when it is added; the ends
// of the range are taken.
TEST_F(ClipMixerTest, ClipRatesAreTakenWithinTheResampleRangeOnly)
{
    EXPECT_EQ(AddClip(*mixer, std::vector<int16_t>(600, 1000), 6000, 1, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(mixer->GetStreamCount(), 0u);
    // Both ends of the range belong to it; the table's rows 7999 and 384001 are their neighbours
    // outside.
    for (int32_t rate : {8000, 384000})
        EXPECT_EQ(AddClip(*mixer, std::vector<int16_t>(600, 1000), rate, 1, nullptr), ZEQ_S_OK) << rate;
    EXPECT_EQ(mixer->GetStreamCount(), 2u);
}

// A block at a rate the mixer cannot resample to ends the clip at its first
// block and leaves the block as it was.
TEST_F(ClipMixerTest, BlockBelowResampleRangeEndsTheClipAtItsFirstBlock)
{
    // The clip's own rate is valid, so it is admitted. The trouble comes with the block's rate,
    // which is not known before the first block arrives.
    ASSERT_EQ(AddShorts(600, 1000, std::nullopt), ZEQ_S_OK);
    std::vector<uint8_t> bytes = PcmBytes(std::vector<int16_t>(4, 3));
    zeq::_tagAudioRawFormat format = RawFormat(6000, 1, 16);
    ASSERT_EQ(mixer->OnMediaProcessing(zeq::ZeqMediaFormatAudioRaw, &format, bytes.data(),
                                       static_cast<uint32_t>(bytes.size()), nullptr, 0),
              ZEQ_S_OK);
    EXPECT_EQ(PcmSamples<int16_t>(bytes), std::vector<int16_t>(4, 3));
    EXPECT_TRUE(
        HasLine("CZeqMediaDataPlaybackManager::DoResample: Failed to setup resampler - sampleRate:48000 -> 6000"));
    EXPECT_TRUE(HasLine(kMix + "Stream completed - handle:1"));
    // Removed within the failing block itself, unlike a clip that gave frames, which stays until
    // the block after.
    EXPECT_EQ(mixer->GetStreamCount(), 0u);
}

// Left and right are averaged, not summed: (1000 + 3000) / 2 = 2000 and (-2000 + 0) / 2 = -1000.
TEST_F(ClipMixerTest, StereoClipIntoMonoBlockIsAveraged)
{
    ASSERT_EQ(AddClip(*mixer, std::vector<int16_t>{1000, 3000, -2000, 0}, 48000, 2, nullptr), ZEQ_S_OK);
    std::vector<int16_t> out;
    ASSERT_EQ(Block(out, 2), ZEQ_S_OK);
    EXPECT_EQ(out, (std::vector<int16_t>{2000, -1000}));
}

// The conversions are static and need no mixer. Both use the scale 32768, so -32768 becomes
// exactly -1.0, while +1.0 has no 16-bit counterpart and must be limited to 32767.
TEST(ClipMixerConversion, ShortAndFloat)
{
    const int16_t shorts[4] = {-32768, -1, 16384, 32767};
    float floats[4] = {};
    CZeqMediaDataPlaybackManager::ConvertShortToFloat(shorts, floats, 4);
    EXPECT_FLOAT_EQ(floats[0], -1.0f);
    EXPECT_FLOAT_EQ(floats[2], 0.5f);
    // Covers values beyond both ends, fractions that show truncation instead of rounding, and NaN,
    // whose conversion to an integer is undefined in C++ and so needs handling before the cast.
    const float in[5] = {1.5f, -1.5f, 0.99999f, -0.00002f, NAN};
    int16_t out[5] = {};
    CZeqMediaDataPlaybackManager::ConvertFloatToShort(in, out, 5);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[2], 32767); // 32767.67 truncated
    EXPECT_EQ(out[3], 0);     // -0.65 truncated toward zero
    EXPECT_EQ(out[4], 0);
    // A null input has to return without being read; the call coming back is the whole check.
    CZeqMediaDataPlaybackManager::ConvertFloatToShort(nullptr, out, 5);
}

} // namespace
