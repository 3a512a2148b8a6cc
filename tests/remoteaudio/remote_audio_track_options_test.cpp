// The remote audio track's option setter and reader as tables of option,
// size, channel and engine answer against result, recorded call and value
// written; the lines of a wrong argument, a missing channel manager and a
// gone engine; the interpretation volumes; the frame SNR; the fallback of
// the setter and the reader's lack of one.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "RemoteAudioTrackOptionSupport.h"

namespace {

using zeq::ZeqTrackOption;
using zeqtest::CallsWith;
using zeqtest::RemoteAudioTrackOptionTest;

// 0x1234 is 4660 in decimal, which is why the failure lines expected further down end in "err is
// 4660". A row whose result is this code checks that the track hands the engine's answer through
// unchanged, and a refused row with ZEQ_E_FAIL checks that the track puts its own code in its
// place.
constexpr int32_t kRefusal = 0x1234;

using RemoteAudioTrackOptions = RemoteAudioTrackOptionTest;

// One row of the setter: the value, whether the track has a channel, the
// operation made to answer kRefusal (none: every call answers 0), and what
// the track answers and records.
struct SetterCase {
    const char* label;
    ZeqTrackOption option;
    // The byte count handed to SetOption together with the value, 1 for the flags and 4 for the
    // numbers.
    uint32_t size;
    int32_t value;
    // Rows with false cover options that either need no channel or must accept the value quietly
    // without one.
    bool channel;
    const char* refusedOp;
    ZEQRESULT result;
    // The complete list of recorded calls under the filter of SetterRows, in order. An empty list
    // means the option must not reach the engine or the manager through the filtered calls.
    std::vector<std::string> calls;
};

// Built at run time because some expected calls are put together from strings. A new option needs
// a row for success and one for refusal, since refusals are not mapped the same way for each
// option.
std::vector<SetterCase> SetterCases()
{
    // Marks the place of the channel in an expected call, because the id is known only once a row
    // has its channel. WithChannel resolves the mark just before the comparison.
    const std::string ch = "%c";
    // The dump rows show that both dumps are switched off before they are switched on: value 1 for
    // the mix gives (32,0), (256,0), (32,1), (256,1), while value 0 stops after the first two. The
    // refused mix row still expects both calls, so the first refusal does not cut the sequence
    // short. A refused main volume and a refused cid still answer ZEQ_S_OK, unlike the other
    // refusals here.
    return {
        {"NS", zeq::ZeqTrackOption_EnableNS, 1, 1, false, nullptr, ZEQ_S_OK, {"chanmgr.SetPlaybackNREnable(1)"}},
        {"NS refused",
         zeq::ZeqTrackOption_EnableNS,
         1,
         0,
         false,
         "SetPlaybackNREnable",
         ZEQ_E_FAIL,
         {"chanmgr.SetPlaybackNREnable(0)"}},
        {"mix dump on",
         zeq::ZeqTrackOption_DE_EnablePlaybackMix_Dumpfile,
         1,
         1,
         false,
         nullptr,
         ZEQ_S_OK,
         {"play.EnableDumpFile(32,0)", "play.EnableDumpFile(256,0)", "play.EnableDumpFile(32,1)",
          "play.EnableDumpFile(256,1)"}},
        {"mix dump off refused",
         zeq::ZeqTrackOption_DE_EnablePlaybackMix_Dumpfile,
         1,
         0,
         false,
         "EnableDumpFile",
         ZEQ_E_FAIL,
         {"play.EnableDumpFile(32,0)", "play.EnableDumpFile(256,0)"}},
        {"DAGC dump on",
         zeq::ZeqTrackOption_DE_EnableCaptureDAGC_Dumpfile,
         1,
         1,
         false,
         nullptr,
         ZEQ_S_OK,
         {"play.EnableDumpFile(512,0)", "play.EnableDumpFile(512,1)"}},
        {"DAGC dump refused",
         zeq::ZeqTrackOption_DE_EnableCaptureDAGC_Dumpfile,
         1,
         0,
         false,
         "EnableDumpFile",
         ZEQ_E_FAIL,
         {"play.EnableDumpFile(512,0)"}},
        {"key dump",
         zeq::ZeqTrackOption_EnableKey_Dumpfile,
         4,
         7,
         false,
         "module",
         kRefusal,
         {"hook.SetAudioEngineOption(5,7,4)"}},
        {"cid", zeq::ZeqTrackOption_Cid, 4, 4711, false, "module", ZEQ_S_OK, {"hook.SetAudioEngineOption(3,4711,4)"}},
        {"stream mode",
         zeq::ZeqTrackOption_SetPlaybackStreamMode,
         4,
         2,
         false,
         nullptr,
         ZEQ_S_OK,
         {"play.SetPlaybackStreamMode(2)"}},
        {"stream mode refused",
         zeq::ZeqTrackOption_SetPlaybackStreamMode,
         4,
         2,
         true,
         "SetPlaybackStreamMode",
         ZEQ_E_FAIL,
         {"play.SetPlaybackStreamMode(2)"}},
        {"HRTF", zeq::ZeqTrackOption_EnableHRTF, 1, 1, false, nullptr, ZEQ_S_OK, {"play.SetHRTFStatus(1)"}},
        {"HRTF refused",
         zeq::ZeqTrackOption_EnableHRTF,
         1,
         1,
         true,
         "SetHRTFStatus",
         ZEQ_E_FAIL,
         {"play.SetHRTFStatus(1)"}},
        {"BNR",
         zeq::ZeqTrackOption_UpdateBNRVersion,
         1,
         1,
         false,
         nullptr,
         ZEQ_S_OK,
         {"chanmgr.UpdateBNRVersion(1,0)"}},
        {"BNR refused",
         zeq::ZeqTrackOption_UpdateBNRVersion,
         1,
         1,
         false,
         "UpdateBNRVersion",
         kRefusal,
         {"chanmgr.UpdateBNRVersion(1,0)"}},
        {"SELMO refused",
         zeq::ZeqTrackOption_EnableSELMO,
         1,
         0,
         true,
         "EnableSELMO",
         kRefusal,
         {"chanmgr.EnableSELMO(0)"}},
        {"hexel", zeq::ZeqTrackOption_EnableHexel, 1, 1, true, nullptr, ZEQ_S_OK, {}},
        {"without device", zeq::ZeqTrackOption_TrackAudioWithoutDevice, 1, 1, false, nullptr, ZEQ_S_OK, {}},
        {"sending", zeq::ZeqTrackOption_SendingData, 1, 0, true, nullptr, ZEQ_S_OK, {}},
        {"QVFID",
         zeq::ZeqTrackOption_SI_QVFID,
         4,
         9,
         true,
         nullptr,
         ZEQ_S_OK,
         {"play.SetPlayChannelVolume(65535,1," + ch + ")"}},
        {"QVFID without channel", zeq::ZeqTrackOption_SI_QVFID, 4, 9, false, nullptr, ZEQ_S_OK, {}},
        {"main volume",
         zeq::ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME,
         4,
         3000,
         true,
         nullptr,
         ZEQ_S_OK,
         {"play.SetPlayChannelVolume(3000,1," + ch + ")"}},
        {"main volume refused",
         zeq::ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME,
         4,
         3000,
         true,
         "SetPlayChannelVolume",
         ZEQ_S_OK,
         {"play.SetPlayChannelVolume(3000,1," + ch + ")"}},
        {"SI volume on main audio", zeq::ZeqTrackOption_SI_SIAUDIOCHANNELVOLUME, 4, 3000, true, nullptr, ZEQ_S_OK, {}},
    };
}

// Must run after the track and its channel are set up, so that setup cannot use up a queued
// refusal. Refusals that were not used stay queued, so callers clear the answers of both doubles
// between rows.
void Refuse(RemoteAudioTrackOptionTest& t, const char* op)
{
    // Null leaves the doubles as they are, and the calls then succeed.
    if (!op)
        return;
    // The comparison goes through std::string because comparing two const char pointers would
    // compare addresses, not text.
    if (std::string(op) == "module") {
        // This answer is a plain state value and not a queue, so it holds until it is set back.
        // SetterRows does that at the start of each row.
        t.hookScope.state.moduleOptionResult = kRefusal;
        return;
    }
    // Four refusals are more than a refused row needs: the refused mix dump makes two
    // EnableDumpFile calls, the others one.
    const std::vector<int32_t> refusals(4, kRefusal);
    // The operation name does not tell which double owns it, so the refusals go to the playback
    // double and to the manager double alike. The double that never sees the operation keeps them
    // unused.
    t.playback->answers.Queue(op, refusals);
    t.playback->AnswerNext(op, kRefusal);
    t.manager->answers.Queue(op, refusals);
}

// Runs each row on a track of its own and compares both the result and the exact sequence of
// calls.
TEST_F(RemoteAudioTrackOptions, SetterRows)
{
    for (const SetterCase& c : SetterCases()) {
        SCOPED_TRACE(c.label);
        // The track keeps option values, so a shared one would carry them into later rows. After
        // the QVFID row with value 9, for example, the main volume of 3000 would be kept but not
        // sent to the channel, and the "main volume" row would fail.
        DropTrack();
        track = MakeTrack();
        // The hook state and the two doubles outlive the track, so refusals of the previous row
        // have to be removed by hand.
        hookScope.state.moduleOptionResult = 0;
        playback->answers.Clear();
        manager->answers.Clear();
        if (c.channel)
            GiveChannel();
        // Calls recorded while the track was made and given its channel do not belong to the
        // option under test.
        ClearJournal();
        Refuse(*this, c.refusedOp);
        EXPECT_EQ(SetBytes(c.option, c.value, c.size), c.result);
        // Only the manager's setting calls are let through, so reads the track makes on the
        // manager are not part of the comparison. The playback double is compared in full.
        EXPECT_EQ(CallsWith(journal.Calls(),
                            {"play.", "chanmgr.Set", "chanmgr.Update", "chanmgr.Enable", "hook.SetAudioEngineOption"}),
                  WithChannel(c.calls));
    }
}

// One track serves all rows here, in contrast to SetterRows, because the checks after the loop
// read values that the rows left behind. The order matters: QVFID is set to 0 before the main
// volume, so that the volume counts as one of main audio.
TEST_F(RemoteAudioTrackOptions, SetterLinesAndKeptValues)
{
    GiveChannel();
    const struct {
        ZeqTrackOption option;
        int32_t value;
        uint32_t size;
        const char* refusedOp;
        const char* line;
        // In this table an accepted value is traced at level 2 and an engine refusal at level 0.
        unsigned long level;
    } cases[] = {
        {zeq::ZeqTrackOption_SendingData, 0, 1, nullptr,
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_SendingData), enable = 0", 2},
        {zeq::ZeqTrackOption_EnableNS, 1, 1, nullptr,
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_EnableNS), enable=1", 2},
        {zeq::ZeqTrackOption_EnableNS, 1, 1, "SetPlaybackNREnable",
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_EnableNS) failed, SetPlaybackNREnable(), err is 4660", 0},
        {zeq::ZeqTrackOption_EnableHRTF, 0, 1, nullptr,
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_EnableHRTF), enable=0", 2},
        {zeq::ZeqTrackOption_EnableHRTF, 1, 1, "SetHRTFStatus",
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_EnableHRTF) failed, SetHRTFStatus(), err is 4660", 0},
        {zeq::ZeqTrackOption_SI_QVFID, 0, 4, nullptr,
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_SI_QVFID), CSI = 0", 2},
        {zeq::ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME, 700, 4, nullptr,
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME), volume = 700", 2},
        {zeq::ZeqTrackOption_TrackAudioWithoutDevice, 1, 1, nullptr,
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_TrackAudioWithoutDevice), m_track_audio_no_device = 1", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // The result is ignored on purpose, as SetterRows covers it. Only the traced line counts
        // here.
        Refuse(*this, c.refusedOp);
        (void)SetBytes(c.option, c.value, c.size);
        EXPECT_TRUE(HasLine(Line(c.line), c.level));
        // Refuse queues four refusals and a row uses fewer, so the rest would meet a later row
        // that calls the same operation.
        playback->answers.Clear();
        manager->answers.Clear();
    }
    // The value 700 comes from the main volume row, which shows that the track stores it besides
    // passing it on.
    EXPECT_EQ(track->MainVolume(), 700u);
    // The start value 9 is neither 0 nor 1, so a reader that writes nothing is noticed.
    uint8_t flag = 9;
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_TrackAudioWithoutDevice, &flag, 1), ZEQ_S_OK);
    EXPECT_EQ(flag, 1);
    // The flag still holds 1 from the read before, so the 0 expected next must come from this
    // call. It was stored by the first row of the table.
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_SendingData, &flag, 1), ZEQ_S_OK);
    EXPECT_EQ(flag, 0);
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::GetOption(ZeqTrackOption_SendingData), enable = 0"), 2));
}

// Checks the refusal, the copy and the size rule with one and the same codec row.
TEST_F(RemoteAudioTrackOptions, TheCodecRowIsCopiedWithItsName)
{
    TavAECodecInst row{};
    row.pltype = 101;
    row.plname.Assign("opus");
    row.plfreq = 48000;
    row.rate = 32000;
    // A single refusal is queued, so the first call below fails and the second, with identical
    // arguments, succeeds.
    playback->answers.Queue("SetPlaybackCodecInst", {kRefusal});
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SetPlayBackCodecInst, &row, sizeof row), ZEQ_E_FAIL)
        << "the engine's refusal is passed on";
    // Counted before the second call, which would record the same text again.
    EXPECT_EQ(CountCalls("play.SetPlaybackCodecInst(0,101,opus)"), 1);
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_SetPlayBackCodecInst, &row, sizeof row), ZEQ_S_OK);
    // Comparing the raw bytes also covers the fields that are not set above, so a copy made field
    // by field that misses one is caught.
    EXPECT_EQ(std::memcmp(&playback->lastCodec, &row, sizeof row), 0);
    // The size must match exactly: 71 is refused here and 73 in InvalidArgumentLines, while the
    // size of the struct is accepted.
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SetPlayBackCodecInst, &row, 71), ZEQ_E_INVALIDARG);
}

// With sending switched off, a packet must leave no trace in the byte counter and must not be
// pushed to the playback engine.
TEST_F(RemoteAudioTrackOptions, SendingDataOffDropsReceivedPacketsBeforeTheyAreCounted)
{
    // The track has to be started first, as otherwise the missing push could be explained by a
    // track that is not receiving at all.
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    uint8_t flag = 0;
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_SendingData, &flag, 1), ZEQ_S_OK);
    EXPECT_EQ(flag, 1) << "sending by default";
    ASSERT_EQ(SetBytes(zeq::ZeqTrackOption_SendingData, 0, 1), ZEQ_S_OK);
    auto data = Packet(zeq::ZeqCodecType_PCMU, 1, 160, 1000);
    (void)Receive(data);
    // Zero bytes show that the drop comes before the counting, not merely before the push.
    EXPECT_EQ(track->RecvBytes(), 0u);
    EXPECT_EQ(CountCallsStartingWith("play.PushReceivedPacket"), 0);
}

// Tests both edges of the accepted range, 1 and 127, and the first size outside each, 0 and 128.
TEST_F(RemoteAudioTrackOptions, CidTakesOneTo127BytesThroughModuleOption3)
{
    const struct {
        uint32_t size;
        ZEQRESULT result;
    } cases[] = {{1, ZEQ_S_OK}, {127, ZEQ_S_OK}, {0, ZEQ_E_INVALIDARG}, {128, ZEQ_E_INVALIDARG}};
    // Larger than the biggest size tried, so a call with 128 stays inside the array. The bytes
    // after the text are zero.
    char text[200] = "4711";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        ClearJournal();
        capture.Clear();
        EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, text, c.size), c.result);
        // An accepted size makes exactly one module call, and a refused one must not reach the
        // module.
        EXPECT_EQ(CountCallsStartingWith("hook.SetAudioEngineOption(3,"), c.result == ZEQ_S_OK ? 1 : 0);
        EXPECT_TRUE(capture.Lines().empty() || c.result == ZEQ_S_OK) << "refused without a line";
        // The reader refuses only size 0 of these four. With 128 it answers ZEQ_S_OK although the
        // setter refuses that size.
        EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Cid, text, c.size), c.size == 0 ? ZEQ_E_INVALIDARG : ZEQ_S_OK);
    }
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_Cid, nullptr, 4), ZEQ_E_INVALIDARG);
}

// One row of the reader.
struct ReaderCase {
    const char* label;
    ZeqTrackOption option;
    // At most 8, because ReaderRows reads into a buffer of eight bytes.
    uint32_t size;
    bool channel;
    const char* refusedOp;
    ZEQRESULT result;
    // Compared in order after WithChannel has resolved the channel mark, as for the setter.
    std::vector<std::string> calls;
    std::vector<uint8_t> written; // empty: nothing written (the 0xEE stay)
};

// Turns a value into its raw bytes, so that flags, integers and doubles can share one table column
// and one comparison. The pointer must be readable for n bytes.
std::vector<uint8_t> Bytes(const void* p, size_t n)
{
    const auto* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
}
// The type of the argument decides how many bytes are expected, so it must be as wide as the row's
// size: uint32_t{777} gives 4 bytes, and the double 12.5 gives 8. A plain int literal for a
// one-byte option would make the comparison fail on length.
template <class T>
std::vector<uint8_t> BytesOf(T value)
{
    return Bytes(&value, sizeof value);
}

// Checks for each option what is returned, which calls are made and which bytes are written,
// including the bytes that must stay untouched after a refusal.
TEST_F(RemoteAudioTrackOptions, ReaderRows)
{
    // The prepared answers differ from the track's own defaults, so a value that did not come from
    // the double stands out. The main volume reads 1234 with a channel and 65535 without one.
    playback->channelVolume = 1234;
    playback->frameSnr = 12.5;
    playback->playbackEnergy = 777;
    playback->hrtf = true;
    playback->streamMode = 3;
    manager->nr = true;
    manager->bnr = true;
    manager->selmo = true;
    const std::string ch = "%c";
    // A flag that reads as true, one byte long.
    const std::vector<uint8_t> one{1};
    // A result other than ZEQ_S_OK does not always mean an untouched buffer. The frame SNR without
    // a channel answers ZEQ_S_FALSE and still writes -127.0, and the refused DAGC and BNR reads
    // pass kRefusal on with the buffer filled. The refused NS, HRTF, energy and stream mode reads
    // write nothing.
    const ReaderCase cases[] = {
        {"NS", zeq::ZeqTrackOption_EnableNS, 1, false, nullptr, ZEQ_S_OK, {"chanmgr.GetPlaybackNREnable()"}, one},
        {"NS refused",
         zeq::ZeqTrackOption_EnableNS,
         1,
         false,
         "GetPlaybackNREnable",
         ZEQ_E_FAIL,
         {"chanmgr.GetPlaybackNREnable()"},
         {}},
        {"QVFID", zeq::ZeqTrackOption_SI_QVFID, 4, false, nullptr, ZEQ_S_OK, {}, BytesOf(uint32_t{0})},
        {"main volume",
         zeq::ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME,
         4,
         true,
         nullptr,
         ZEQ_S_OK,
         {"play.GetPlayChannelVolume(1," + ch + ")"},
         BytesOf(uint32_t{1234})},
        {"main volume without channel",
         zeq::ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME,
         4,
         false,
         nullptr,
         ZEQ_S_OK,
         {},
         BytesOf(uint32_t{65535})},
        {"SI volume on main audio",
         zeq::ZeqTrackOption_SI_SIAUDIOCHANNELVOLUME,
         4,
         true,
         nullptr,
         ZEQ_E_INVALIDARG,
         {},
         {}},
        {"SI level on main audio",
         zeq::ZeqTrackOption_SI_SIAUDIOCHANNELLEVEL,
         4,
         true,
         nullptr,
         ZEQ_E_INVALIDARG,
         {},
         {}},
        {"stream mode",
         zeq::ZeqTrackOption_GetPlaybackStreamMode,
         4,
         false,
         nullptr,
         ZEQ_S_OK,
         {"play.GetPlaybackStreamMode()"},
         BytesOf(int32_t{3})},
        {"stream mode refused",
         zeq::ZeqTrackOption_GetPlaybackStreamMode,
         4,
         false,
         "GetPlaybackStreamMode",
         ZEQ_E_FAIL,
         {"play.GetPlaybackStreamMode()"},
         {}},
        {"SNR",
         zeq::ZeqTrackOption_GetFrameSNRVal,
         8,
         true,
         nullptr,
         ZEQ_S_OK,
         {"play.GetFrameSNR(" + ch + ")"},
         BytesOf(12.5)},
        {"SNR without channel",
         zeq::ZeqTrackOption_GetFrameSNRVal,
         8,
         false,
         nullptr,
         ZEQ_S_FALSE,
         {},
         BytesOf(-127.0)},
        {"energy",
         zeq::ZeqTrackOption_PlaybackEnergy,
         4,
         true,
         nullptr,
         ZEQ_S_OK,
         {"play.GetPlaybackEnergy(" + ch + ")"},
         BytesOf(uint32_t{777})},
        {"energy refused",
         zeq::ZeqTrackOption_PlaybackEnergy,
         4,
         true,
         "GetPlaybackEnergy",
         ZEQ_E_FAIL,
         {"play.GetPlaybackEnergy(" + ch + ")"},
         {}},
        {"energy without channel", zeq::ZeqTrackOption_PlaybackEnergy, 4, false, nullptr, ZEQ_E_FAIL, {}, {}},
        {"without device",
         zeq::ZeqTrackOption_TrackAudioWithoutDevice,
         1,
         false,
         nullptr,
         ZEQ_S_OK,
         {},
         std::vector<uint8_t>{0}},
        {"HRTF", zeq::ZeqTrackOption_EnableHRTF, 1, false, nullptr, ZEQ_S_OK, {"play.GetHRTFStatus()"}, one},
        {"HRTF refused",
         zeq::ZeqTrackOption_EnableHRTF,
         1,
         false,
         "GetHRTFStatus",
         ZEQ_E_FAIL,
         {"play.GetHRTFStatus()"},
         {}},
        {"DAGC",
         zeq::ZeqTrackOption_GetPlaybackDAGC_Statistics,
         8,
         false,
         "GetDAGCStatistics",
         kRefusal,
         {"play.GetDAGCStatistics(1,8)"},
         std::vector<uint8_t>(8, 0xD5)},
        {"BNR refused",
         zeq::ZeqTrackOption_UpdateBNRVersion,
         1,
         false,
         "GetBNRVersion",
         kRefusal,
         {"chanmgr.GetBNRVersion(0)"},
         one},
        {"SELMO", zeq::ZeqTrackOption_EnableSELMO, 1, false, nullptr, ZEQ_S_OK, {"chanmgr.GetSELMOStatus()"}, one},
        {"unknown", static_cast<ZeqTrackOption>(1000), 4, false, nullptr, ZEQ_E_INVALIDARG, {}, {}},
        {"identity has no fallback", zeq::ZeqTrackOption_ZEQIdentity, 8, false, nullptr, ZEQ_E_INVALIDARG, {}, {}},
    };
    for (const ReaderCase& c : cases) {
        SCOPED_TRACE(c.label);
        DropTrack();
        // A new track starts from its defaults, which the rows for QVFID and "without device" rely
        // on when they expect 0.
        track = MakeTrack();
        playback->answers.Clear();
        manager->answers.Clear();
        if (c.channel)
            GiveChannel();
        ClearJournal();
        Refuse(*this, c.refusedOp);
        uint8_t value[8];
        // 0xEE in each byte matches none of the expected values, so writing and not writing can be
        // told apart.
        std::memset(value, 0xEE, sizeof value);
        EXPECT_EQ(track->GetOption(c.option, value, c.size), c.result);
        EXPECT_EQ(CallsWith(journal.Calls(), {"play.", "chanmgr.Get"}), WithChannel(c.calls));
        // An empty list of written bytes is expanded to as many 0xEE as the row's size. Bytes of
        // the buffer past that size are not compared.
        const std::vector<uint8_t> expected = c.written.empty() ? std::vector<uint8_t>(c.size, 0xEE) : c.written;
        EXPECT_EQ(Bytes(value, c.size), expected);
    }
}

TEST_F(RemoteAudioTrackOptions, FrameSNRAtExactlyTheFloorIsNothingMeasured)
{
    GiveChannel();
    playback->frameSnr = -127.0;
    double snr = 0.0;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_GetFrameSNRVal, &snr, 8), ZEQ_S_FALSE);
    EXPECT_EQ(snr, -127.0);
    playback->frameSnr = -126.5;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_GetFrameSNRVal, &snr, 8), ZEQ_S_OK);
    EXPECT_EQ(snr, -126.5);
}

// Follows one track from main audio to an interpretation stream and back. Each step depends on the
// values kept by the one before, so the blocks cannot be reordered.
TEST_F(RemoteAudioTrackOptions, InterpretationVolumes)
{
    uint32_t volume = 0;
    // Read before the track has a channel, so the answer is the track's own default and not the
    // volume of the playback double.
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME, &volume, 4), ZEQ_S_OK);
    EXPECT_EQ(volume, 65535u) << "unity by default";
    GiveChannel();
    // A value other than 0 turns the track into an interpretation stream. The calls and lines of
    // this switch are cleared next, so that the checks for silence see the volume setter alone.
    ASSERT_EQ(SetBytes(zeq::ZeqTrackOption_SI_QVFID, 5, 4), ZEQ_S_OK);
    ClearJournal();
    capture.Clear();
    // The main volume of an SI stream is kept, neither applied nor traced.
    ASSERT_EQ(SetBytes(zeq::ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME, 4000, 4), ZEQ_S_OK);
    EXPECT_EQ(CountCallsStartingWith("play.SetPlayChannelVolume"), 0);
    EXPECT_TRUE(capture.Lines().empty());
    // The 4000 is stored although nothing was applied, and the switch back at the end depends on
    // it.
    EXPECT_EQ(track->MainVolume(), 4000u);
    // While the track is an interpretation stream, the main volume can be set but not read through
    // GetOption.
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_SI_MAINAUDIOCHANNELVOLUME, &volume, 4), ZEQ_E_INVALIDARG);
    ASSERT_EQ(SetBytes(zeq::ZeqTrackOption_SI_SIAUDIOCHANNELVOLUME, 2000, 4), ZEQ_S_OK);
    EXPECT_EQ(CountCalls(WithChannel({"play.SetPlayChannelVolume(2000,1,%c)"})[0]), 1);
    // One more than the 2000 just set, so a reader that returned its stored value would be
    // noticed.
    playback->channelVolume = 2001;
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_SI_SIAUDIOCHANNELVOLUME, &volume, 4), ZEQ_S_OK);
    EXPECT_EQ(volume, 2001u) << "refreshed from the channel";
    EXPECT_TRUE(
        HasLine(Line("CZeqRemoteAudioTrack::GetOption(ZeqTrackOption_SI_SIAUDIOCHANNELVOLUME), volume = 2001"), 2));
    playback->channelLevel = -33.5f;
    float level = 0.0f;
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_SI_SIAUDIOCHANNELLEVEL, &level, 4), ZEQ_S_OK);
    EXPECT_EQ(level, -33.5f);
    EXPECT_EQ(CountCalls(WithChannel({"play.GetPlaybackVoiceDBLevel(%c)"})[0]), 1);
    // Back to main audio: the kept main volume reaches the channel.
    ClearJournal();
    // Setting 0 makes the track main audio again and sends the volume at once: 4000, the value
    // kept above, not the 2000 of the interpretation stream.
    ASSERT_EQ(SetBytes(zeq::ZeqTrackOption_SI_QVFID, 0, 4), ZEQ_S_OK);
    EXPECT_EQ(CallsStartingWith("play.SetPlayChannelVolume"), WithChannel({"play.SetPlayChannelVolume(4000,1,%c)"}));
    // The interpretation reads that worked a moment ago are refused again, so the answer follows
    // the current state of the track.
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_SI_SIAUDIOCHANNELVOLUME, &volume, 4), ZEQ_E_INVALIDARG);
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_SI_SIAUDIOCHANNELLEVEL, &level, 4), ZEQ_E_INVALIDARG);
}

// Wrong sizes in both directions and a null value must give ZEQ_E_INVALIDARG, an error line naming
// the option, and no call to the engine or the manager.
TEST_F(RemoteAudioTrackOptions, InvalidArgumentLines)
{
    uint8_t buffer[200] = {};
    // The error line prints the address of the value, which is known only at run time, so the
    // expected lines are composed here. A null value is printed as 0x0.
    const std::string p = zeqtest::Hex(buffer);
    const struct {
        bool set;
        ZeqTrackOption option;
        const void* value;
        uint32_t size;
        std::string line;
    } cases[] = {
        {true, zeq::ZeqTrackOption_EnableHRTF, buffer, 2,
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_EnableHRTF), Invalid paramters, pValue = " + p +
             ", uSize = 2"},
        {true, zeq::ZeqTrackOption_SI_QVFID, buffer, 1,
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_SI_QVFID), Invalid paramters, pValue = " + p + ", uSize = 1"},
        {true, zeq::ZeqTrackOption_SetPlayBackCodecInst, buffer, 73,
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_SetPlayBackCodecInst), Invalid paramters, pValue = " + p +
             ", uSize = 73"},
        {true, zeq::ZeqTrackOption_EnableKey_Dumpfile, nullptr, 4,
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_EnableKey_Dumpfile), Invalid paramters, pValue = 0x0, uSize = 4"},
        {false, zeq::ZeqTrackOption_GetFrameSNRVal, buffer, 4,
         "CZeqRemoteAudioTrack::GetOption(ZeqTrackOption_GetFrameSNRVal), Invalid paramters, pValue = " + p +
             ", uSize = 4"},
        {false, zeq::ZeqTrackOption_GetConcealmentMetrics_BetweenPreviousQueryAndNow, buffer, 111,
         "CZeqRemoteAudioTrack::GetOption(ZeqTrackOption_GetConcealmentMetrics_BetweenPreviousQueryAndNow), Invalid "
         "paramters, pValue = " +
             p + ", uSize = 111"},
        {false, zeq::ZeqTrackOption_SI_SIAUDIOCHANNELLEVEL, buffer, 8,
         "CZeqRemoteAudioTrack::GetOption(ZeqTrackOption_SI_SIAUDIOCHANNELLEVEL), Invalid paramters, pValue = " + p +
             ", uSize = 8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        ClearJournal();
        // Setter and reader share this variable, and the reader takes a pointer it may write
        // through. The cast is allowed because the buffer itself is not const.
        void* value = const_cast<void*>(c.value);
        const ZEQRESULT result =
            c.set ? track->SetOption(c.option, value, c.size) : track->GetOption(c.option, value, c.size);
        EXPECT_EQ(result, ZEQ_E_INVALIDARG);
        EXPECT_TRUE(HasError(c.line));
        // Shows that the arguments are checked before anything is forwarded.
        EXPECT_TRUE(CallsWith(journal.Calls(), {"play.", "chanmgr."}).empty());
    }
}

// Without the manager the options fail in two ways: the BNR version and SELMO report the null
// pointer with ZEQ_E_POINTER, while noise reduction answers ZEQ_E_FAIL, as it does when the
// manager refuses.
TEST_F(RemoteAudioTrackOptions, WithoutTheChannelManager)
{
    hookScope.state.noChannelManager = true;
    const struct {
        bool set;
        ZeqTrackOption option;
        ZEQRESULT result;
        const char* line;
    } cases[] = {
        {true, zeq::ZeqTrackOption_UpdateBNRVersion, ZEQ_E_POINTER,
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_UpdateBNRVersion), Invalid pointer, m_pAudioChannelManager = NULL"},
        {true, zeq::ZeqTrackOption_EnableSELMO, ZEQ_E_POINTER,
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_EnableSELMO), Invalid pointer, m_pAudioChannelManager = NULL"},
        {false, zeq::ZeqTrackOption_UpdateBNRVersion, ZEQ_E_POINTER,
         "CZeqRemoteAudioTrack::GetOption(ZeqTrackOption_UpdateBNRVersion), Invalid pointer, m_pAudioChannelManager = NULL"},
        {false, zeq::ZeqTrackOption_EnableSELMO, ZEQ_E_POINTER,
         "CZeqRemoteAudioTrack::GetOption(ZeqTrackOption_EnableSELMO), Invalid pointer, m_pAudioChannelManager = NULL"},
        {true, zeq::ZeqTrackOption_EnableNS, ZEQ_E_FAIL,
         "CZeqRemoteAudioTrack::SetOption(ZeqTrackOption_EnableNS) failed, SetPlaybackNREnable(), err is -1"},
        {false, zeq::ZeqTrackOption_EnableNS, ZEQ_E_FAIL,
         "CZeqRemoteAudioTrack::GetOption(ZeqTrackOption_EnableNS), enable=0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        // Starts at 1 because the noise reduction reader traces enable=0 in this case. If it also
        // stored that 0, the last check of the loop would show it.
        uint8_t value = 1;
        const ZEQRESULT result = c.set ? track->SetOption(c.option, &value, 1) : track->GetOption(c.option, &value, 1);
        EXPECT_EQ(result, c.result);
        // Setter failures and null pointers are logged at level 0. The noise reduction reader is
        // the one row at level 2, since it writes its ordinary trace line even though it fails.
        EXPECT_TRUE(HasLine(Line(c.line), c.set || c.result == ZEQ_E_POINTER ? 0u : 2u));
        EXPECT_EQ(value, 1) << "nothing written";
    }
}

TEST_F(RemoteAudioTrackOptions, EveryOptionNeedsTheEngine)
{
    // The channel is given while the engine still exists, so a missing channel cannot be the
    // reason for the failures below.
    GiveChannel();
    // Once the test lets go of both references the track finds no engine, so the track itself must
    // not keep it alive.
    playback.reset();
    engine.reset();
    uint8_t value[112] = {};
    const ZeqTrackOption options[] = {zeq::ZeqTrackOption_SendingData, zeq::ZeqTrackOption_SI_QVFID,
                                      zeq::ZeqTrackOption_TrackAudioWithoutDevice, zeq::ZeqTrackOption_Cid,
                                      zeq::ZeqTrackOption_ZEQIdentity};
    for (const ZeqTrackOption option : options) {
        SCOPED_TRACE(static_cast<int>(option));
        // Size 1 is wrong for SI_QVFID, as InvalidArgumentLines shows, yet the answer is
        // ZEQ_E_FAIL and not ZEQ_E_INVALIDARG. The engine is therefore checked before the
        // arguments.
        EXPECT_EQ(track->SetOption(option, value, 1), ZEQ_E_FAIL);
        EXPECT_EQ(track->GetOption(option, value, 1), ZEQ_E_FAIL);
    }
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::SetOption, audio engine is NULL"), 1));
    EXPECT_TRUE(HasLine(Line("CZeqRemoteAudioTrack::GetOption, audio engine is NULL"), 1));
    EXPECT_EQ(track->Interpretation(), 0u) << "nothing stored";
}

// The setter accepts the identity, while ReaderRows expects the reader to refuse the same option
// with the same size of 8.
TEST_F(RemoteAudioTrackOptions, TheSetterFallsBackToTheMediaLayer)
{
    // The 3 is widened to 64 bits before the shift, because shifting a 32-bit value by 32 is
    // undefined. The result holds 3 in the upper half and 77 in the lower.
    uint64_t identity = (uint64_t{3} << 32) | 77;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    const ZeqTrackOption unnamed[] = {
        static_cast<ZeqTrackOption>(213), static_cast<ZeqTrackOption>(215), static_cast<ZeqTrackOption>(1000)};
    // The fallback does not accept just anything: numbers that it does not handle either still end
    // in ZEQ_E_INVALIDARG.
    for (const ZeqTrackOption option : unnamed) {
        uint32_t value = 0;
        EXPECT_EQ(track->SetOption(option, &value, sizeof value), ZEQ_E_INVALIDARG) << static_cast<int>(option);
    }
}

} // namespace
