/*
 * Checks how the engine's codec records become a list of codec objects, and how a single codec
 * object answers its getters and setters. The list tests put records into the engine, call Count,
 * which makes the list rebuild itself, and then fetch codecs by index. Codecs fetched through the
 * fixture stay referenced until TearDown, so a test may keep using them after a rebuild. The
 * single-codec tests need no engine: they build the object straight from a description. Several
 * tests compare exact trace text, so wording and order of the trace lines are part of what is
 * pinned.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "QueryChecks.h"
#include "TraceLines.h"
#include "ZeqAudioCodec.h"
#include "ZeqAudioCodecEnumerator.h"
#include "ZeqAudioCodecPayloadTable.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/testing.h"

namespace {

using zeqtest::Hex;

// Names the engine instance in the wrapper manager; creation and release must use the same id.
constexpr uint32_t kCallId = 5;

// Builds an engine record whose clock rate, channels and bit rate differ from the table's PCMU
// row, so a value read back can be traced to the record. A nameLength of -100 means "measure the
// text"; other negative values are stored as given, which the name tests rely on. The record keeps
// the rtpName pointer, so the text must outlive its use.
TavAECodecInst Record(int32_t payload, const char* rtpName, int32_t nameLength = -100, int32_t frame = 160,
                      uint8_t version = 0)
{
    TavAECodecInst record{};
    record.pltype = payload;
    record.plname.Assign("ENGINE_NAME");
    record.rtpName = rtpName;
    record.rtpNameLen = nameLength == -100 ? static_cast<int32_t>(std::strlen(rtpName)) : nameLength;
    record.plfreq = 16000;
    record.pacsize = frame;
    record.channels = 2;
    record.rate = 99000;
    record.version = version;
    return record;
}

// Builds a description for a codec object made without a list; -100 again means "measure the
// text".
zeq::ZeqAudioCodecStruct Description(zeq::ZeqCodecType type, const char* name, int32_t nameLength = -100)
{
    zeq::ZeqAudioCodecStruct codec{};
    codec.eCodecType = type;
    // The struct starts zeroed and the last byte is never copied over, so the name stays
    // terminated even when it is cut.
    std::strncpy(codec.szCodecName, name, sizeof codec.szCodecName - 1);
    codec.iCodecNameLen = nameLength == -100 ? static_cast<int32_t>(std::strlen(name)) : nameLength;
    codec.uPayload = 0;
    codec.uClockRate = 8000;
    // Matches none of the bandwidths the codec types start from, so a bandwidth taken from this
    // field would show up.
    codec.uBitRate = 99999;
    return codec;
}

// GetCodecName takes the buffer size in `length` and returns the name's length there. The string
// is built from that length because no terminator is written.
std::string Name(zeq::IZeqMediaCodec* codec)
{
    char buffer[zeq::kZeqAudioCodecNameSize];
    int length = sizeof buffer;
    if (codec->GetCodecName(buffer, length) != ZEQ_S_OK)
        return "<failed>";
    return std::string(buffer, static_cast<size_t>(length));
}

// A list over a running engine of the stand-in, whose records the test sets.
class AudioCodecList : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        wrapper = CTavAudioEngineWrapperManager::CreateInstance(kCallId);
        int32_t rate = 48000;
        int32_t status = -1;
        ASSERT_EQ(wrapper->Init(&rate, 0, false, true, &status), 0);
        list = zeq::CreateAudioCodecEnumerator(wrapper->GetAudioEngine());
        ASSERT_NE(list, nullptr);
    }
    // The codecs go first and the list next. A result of 0 from the list shows that no test left a
    // reference on it. The records are reset so that the next test starts from the engine's own
    // ones. The result of ReleaseInstance is ignored because DropEngine may already have released
    // the instance.
    void TearDown() override
    {
        for (zeq::IZeqMediaCodec* codec : held)
            codec->Release();
        if (list) {
            EXPECT_EQ(list->Release(), 0u);
        }
        tavaudioengine::testing::ResetCodecRecords();
        wrapper.reset();
        (void)CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
    }
    // Ends the engine while the list lives on. The fixture's own shared pointer has to go first,
    // as it would otherwise keep the wrapper alive past ReleaseInstance.
    void DropEngine()
    {
        wrapper.reset();
        ASSERT_EQ(CTavAudioEngineWrapperManager::ReleaseInstance(kCallId), 0);
    }
    // More than a read: GetNumber rebuilds the list from the engine's current records, so call it
    // after changing them and before fetching codecs.
    int Count()
    {
        int count = -1;
        EXPECT_EQ(list->GetNumber(count), ZEQ_S_OK);
        return count;
    }
    // The reference that GetCodec hands out is kept in `held` and released in TearDown, so callers
    // must not release the result themselves.
    zeq::IZeqMediaCodec* Codec(int index)
    {
        zeq::IZeqMediaCodec* codec = nullptr;
        EXPECT_EQ(list->GetCodec(index, &codec), ZEQ_S_OK);
        if (codec)
            held.push_back(codec);
        return codec;
    }
    zeq::ZeqCodecType TypeOf(zeq::IZeqMediaCodec* codec)
    {
        // Starts from a value that is no codec type, so a getter that writes nothing is noticed.
        zeq::ZeqCodecType type = static_cast<zeq::ZeqCodecType>(-1);
        EXPECT_EQ(codec->GetCodecType(type), ZEQ_S_OK);
        return type;
    }

    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    zeq::IZeqMediaCodecEnumerator* list = nullptr;
    // One entry per successful Codec call; the same codec may appear more than once, each time
    // with its own reference.
    std::vector<zeq::IZeqMediaCodec*> held;
};

TEST_F(AudioCodecList, PayloadTypesBecomeCodecTypes)
{
    struct Row {
        int32_t payload;
        int32_t type; // 0: left out
    };
    // Twelve of the sixteen payload types map to a codec type. The other four, 113, 2, 96 and -1,
    // must vanish from the list without ending it.
    const Row rows[] = {
        {0, 1},   {8, 2},   {102, 3},  {101, 4},  {9, 5},    {13, 6}, {113, 0}, {18, 7},
        {103, 8}, {104, 9}, {105, 10}, {106, 11}, {107, 12}, {2, 0},  {96, 0},  {-1, 0},
    };
    std::vector<TavAECodecInst> records;
    std::vector<int32_t> listed;
    for (const Row& row : rows) {
        records.push_back(Record(row.payload, "X"));
        if (row.type)
            listed.push_back(row.payload);
    }
    tavaudioengine::testing::SetCodecRecords(records);
    ASSERT_EQ(Count(), 12);
    // Advances only for listed rows, since skipped records leave no gap: payload 18 follows the
    // skipped 113 and is found at index 6, not 7.
    size_t next = 0;
    for (const Row& row : rows) {
        if (!row.type)
            continue;
        SCOPED_TRACE(row.payload);
        zeq::IZeqMediaCodec* codec = Codec(static_cast<int>(next++));
        ASSERT_NE(codec, nullptr);
        unsigned int payload = 0;
        EXPECT_EQ(codec->GetPayloadType(payload), ZEQ_S_OK);
        EXPECT_EQ(payload, static_cast<unsigned int>(row.payload));
        EXPECT_EQ(TypeOf(codec), row.type);
    }
}

// The redundancy record comes last here, so the two codecs before it keep indexes 0 and 1.
TEST_F(AudioCodecList, RedundancyIsNotListed)
{
    tavaudioengine::testing::SetCodecRecords({Record(0, "PCMU"), Record(13, "CN"), Record(113, "red")});
    ASSERT_EQ(Count(), 2);
    EXPECT_EQ(TypeOf(Codec(0)), zeq::ZeqCodecType_PCMU);
    EXPECT_EQ(TypeOf(Codec(1)), zeq::ZeqCodecType_CN);
}

// No records are set, so this reads the ones the engine starts with. They must come in table
// order, without the redundancy row: 13 rows give 12 codecs.
TEST_F(AudioCodecList, TheEnginesCodecsCarryTheTableValues)
{
    ASSERT_EQ(Count(), 12);
    int index = 0;
    for (const TavAECodecInst& row : zeq::AudioCodecPayloadTable) {
        if (row.pltype == 113)
            continue;
        SCOPED_TRACE(row.rtpName);
        // Goes down in two steps, from the media codec interface to the audio one and then to the
        // class, to reach Description(). A static_cast checks nothing at run time; it relies on
        // the list making only CZeqAudioCodec objects.
        auto* codec = static_cast<zeq::CZeqAudioCodec*>(static_cast<zeq::IZeqAudioCodec*>(Codec(index++)));
        const zeq::ZeqAudioCodecStruct& d = codec->Description();
        EXPECT_EQ(Name(codec), row.rtpName);
        EXPECT_EQ(d.iCodecNameLen, row.rtpNameLen);
        EXPECT_EQ(d.uPayload, static_cast<uint32_t>(row.pltype));
        EXPECT_EQ(d.uClockRate, static_cast<uint32_t>(row.plfreq));
        EXPECT_EQ(d.uEncodeFrameSize, static_cast<uint32_t>(row.pacsize));
        EXPECT_EQ(d.uChannels, 1u);
        EXPECT_EQ(d.uBitRate, static_cast<uint32_t>(row.rate));
        zeq::ZeqMediaType media = static_cast<zeq::ZeqMediaType>(-1);
        EXPECT_EQ(codec->GetMediaType(media), ZEQ_S_OK);
        EXPECT_EQ(media, zeq::ZeqMediaType_Audio);
    }
}

TEST_F(AudioCodecList, GetCodecChecksItsBounds)
{
    corekit::testing::TraceCapture capture;
    // A marker address that is never dereferenced. It must still be there at the end, which shows
    // that refused calls leave the output pointer alone.
    zeq::IZeqMediaCodec* out = reinterpret_cast<zeq::IZeqMediaCodec*>(uintptr_t{0x51});
    // A fresh list fills itself on the first GetCodec.
    zeq::IZeqMediaCodec* first = Codec(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(TypeOf(first), zeq::ZeqCodecType_PCMU);
    struct Row {
        int index;
        zeq::IZeqMediaCodec** out;
    };
    // With 12 codecs the valid indexes are 0 to 11, so 12 is the first one refused. The last row
    // has a good index but no place for the result.
    for (const Row& row : {Row{12, &out}, Row{13, &out}, Row{-1, &out}, Row{0, nullptr}}) {
        EXPECT_EQ(list->GetCodec(row.index, row.out), ZEQ_E_INVALIDARG) << row.index;
        const void* outAddress = row.out;
        EXPECT_TRUE(
            capture.Has("CZeqAudioCodecEnumerator::GetCodec(), Invalid arguments, iIndex:" + std::to_string(row.index) +
                        ", codecNumber:12, ppCodec:" + Hex(outAddress) + " [this=" + Hex(list) + "]"))
            << row.index;
    }
    EXPECT_EQ(out, reinterpret_cast<zeq::IZeqMediaCodec*>(uintptr_t{0x51}));
    // The last valid index still works after the refusals.
    EXPECT_NE(Codec(11), nullptr);
}

TEST_F(AudioCodecList, GetCodecTracesWhatItHandsOut)
{
    corekit::set_external_trace_mask(3);
    corekit::testing::TraceCapture capture;
    ASSERT_EQ(Count(), 12);
    (void)Codec(4);
    // Index 4 and type 4 agree by chance: the engine's fifth codec is OPUS, payload 101, whose
    // codec type is also 4.
    EXPECT_TRUE(capture.Has("CZeqAudioCodecEnumerator::GetCodec(),iIndex:4,codec type:4 [this=" + Hex(list) + "]"));
}

TEST_F(AudioCodecList, RecordsTheEngineCannotGiveAreSkipped)
{
    tavaudioengine::testing::SetCodecRecords({Record(0, "PCMU"), Record(8, "PCMA")});
    // The engine now claims four records but holds two. The reads of the missing ones fail, and
    // the list keeps the two it got.
    tavaudioengine::testing::SetCodecCount(4);
    ASSERT_EQ(Count(), 2);
    // A count of zero or below is an empty list, not an error: GetNumber still succeeds.
    for (int32_t none : {0, -3}) {
        tavaudioengine::testing::SetCodecCount(none);
        EXPECT_EQ(Count(), 0);
    }
    zeq::IZeqMediaCodec* codec = nullptr;
    EXPECT_EQ(list->GetCodec(0, &codec), ZEQ_E_INVALIDARG);
}

TEST_F(AudioCodecList, ARebuildMakesNewCodecsAndTheOldOnesStayUsable)
{
    // Fetched directly, not through Codec, so that the test owns the only outside reference and
    // can watch the count fall to zero.
    zeq::IZeqMediaCodec* before = nullptr;
    ASSERT_EQ(list->GetCodec(0, &before), ZEQ_S_OK);
    // One reference belongs to the list and one to this test.
    EXPECT_EQ(before->GetRefCount(), 2u);
    tavaudioengine::testing::SetCodecRecords({Record(18, "ITU_G729")});
    ASSERT_EQ(Count(), 1);
    zeq::IZeqMediaCodec* after = Codec(0);
    // The old codec is still alive here, so its address cannot have been reused and the comparison
    // is reliable.
    EXPECT_NE(after, before);
    EXPECT_EQ(TypeOf(after), zeq::ZeqCodecType_G729);
    // The rebuild gave up the list's reference and left the test's, which keeps the old codec and
    // its name readable.
    EXPECT_EQ(before->GetRefCount(), 1u);
    EXPECT_EQ(Name(before), "PCMU");
    EXPECT_EQ(before->Release(), 0u);
}

TEST_F(AudioCodecList, WithoutTheEngineTheLastListStays)
{
    corekit::testing::TraceCapture capture;
    ASSERT_EQ(Count(), 12);
    DropEngine();
    // A failed GetNumber must not write its output, so the 77 has to survive.
    int count = 77;
    EXPECT_EQ(list->GetNumber(count), ZEQ_E_POINTER);
    EXPECT_EQ(count, 77);
    EXPECT_TRUE(capture.Has(
        "CZeqAudioCodecEnumerator::GetNumber, Audio engine [m_pAudioEngine] is NULL [this=" + Hex(list) + "]"));
    // GetCodec serves the list built before the engine went; the failed GetNumber did not empty
    // it.
    EXPECT_EQ(TypeOf(Codec(11)), zeq::ZeqCodecType_G7222);
}

TEST(AudioCodecListWithoutEngine, NothingToListAndNothingToHandOut)
{
    // The first pass uses a weak pointer that never had an engine, the second one whose engine is
    // gone. The list must treat both alike.
    for (int made = 0; made < 2; ++made) {
        std::weak_ptr<ITavAudioEngine> engine;
        if (made) {
            auto wrapper = CTavAudioEngineWrapperManager::CreateInstance(kCallId);
            int32_t rate = 16000;
            int32_t status = -1;
            ASSERT_EQ(wrapper->Init(&rate, 0, false, true, &status), 0);
            engine = wrapper->GetAudioEngine();
            // Both this pointer and the manager's instance have to go before the weak pointer
            // expires, which the assertion below confirms.
            wrapper.reset();
            ASSERT_EQ(CTavAudioEngineWrapperManager::ReleaseInstance(kCallId), 0);
            ASSERT_TRUE(engine.expired());
        }
        zeq::IZeqMediaCodecEnumerator* list = zeq::CreateAudioCodecEnumerator(engine);
        ASSERT_NE(list, nullptr);
        int count = 3;
        EXPECT_EQ(list->GetNumber(count), ZEQ_E_POINTER);
        EXPECT_EQ(count, 3);
        zeq::IZeqMediaCodec* codec = nullptr;
        // There is no list to fall back on, so index 0 is out of range: the error is a bad
        // argument, not the missing engine that GetNumber reports.
        EXPECT_EQ(list->GetCodec(0, &codec), ZEQ_E_INVALIDARG);
        EXPECT_EQ(codec, nullptr);
        EXPECT_EQ(list->Release(), 0u);
    }
}

TEST_F(AudioCodecList, NamesAreCutToTheFieldAndToTheText)
{
    // Has to outlive the records, which keep pointers into it.
    const std::string longName(1500, 'n');
    struct Row {
        const char* name;
        const char* rtpName;
        int32_t length;
        std::string expected;
    };
    // The name ends at whichever comes first: the stated length, the end of the text or the 1023
    // characters that fit. A length of 10 with "CN" gives 2 characters, a length of 2 with "PCMU"
    // gives "PC", and a negative length or null text gives an empty name.
    const Row rows[] = {
        {"LongerThanTheField", longName.c_str(), 2000, std::string(1023, 'n')},
        {"ExactlyTheField", longName.c_str(), 1023, std::string(1023, 'n')},
        {"LengthBeyondTheText", "CN", 10, "CN"},
        {"LengthShorterThanTheText", "PCMU", 2, "PC"},
        {"NegativeLength", "PCMU", -3, ""},
        {"NoText", nullptr, 4, ""},
    };
    std::vector<TavAECodecInst> records;
    for (const Row& row : rows)
        records.push_back(Record(0, row.rtpName ? row.rtpName : "", row.length));
    // Puts the null text into the last record, so the "NoText" row must stay last in `rows`.
    records.back().rtpName = nullptr;
    tavaudioengine::testing::SetCodecRecords(records);
    ASSERT_EQ(Count(), static_cast<int>(std::size(rows)));
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].name);
        auto* codec = static_cast<zeq::CZeqAudioCodec*>(static_cast<zeq::IZeqAudioCodec*>(Codec(static_cast<int>(i))));
        EXPECT_EQ(Name(codec), rows[i].expected);
        EXPECT_EQ(codec->Description().iCodecNameLen, static_cast<int32_t>(rows[i].expected.size()));
        // The byte right after the name must be the terminator, even for the longest name, where
        // that is position 1023.
        EXPECT_EQ(codec->Description().szCodecName[rows[i].expected.size()], '\0');
    }
}

TEST_F(AudioCodecList, VersionAndFrameSizeComeFromTheRecord)
{
    // The first record has frame size 960 and version 3; the second has frame size 0 and the
    // default version 0.
    tavaudioengine::testing::SetCodecRecords({Record(101, "OPUS", -100, 960, 3), Record(0, "PCMU", -100, 0)});
    ASSERT_EQ(Count(), 2);
    auto* opus = static_cast<zeq::IZeqAudioCodec*>(Codec(0));
    auto* pcmu = static_cast<zeq::IZeqAudioCodec*>(Codec(1));
    unsigned char version = 0xFF;
    EXPECT_EQ(opus->GetCodecVersion(version), ZEQ_S_OK);
    EXPECT_EQ(version, 3);
    EXPECT_EQ(pcmu->GetCodecVersion(version), ZEQ_S_OK);
    EXPECT_EQ(version, 0);
    unsigned int frame = 0;
    EXPECT_EQ(opus->GetEncodeFrameSize(frame), ZEQ_S_OK);
    EXPECT_EQ(frame, 960u);
    // An unknown frame size reads as 20.
    EXPECT_EQ(pcmu->GetEncodeFrameSize(frame), ZEQ_S_OK);
    EXPECT_EQ(frame, 20u);
    unsigned int clock = 0;
    EXPECT_EQ(pcmu->GetClockRate(clock), ZEQ_S_OK);
    // This is the record's clock rate, not the 8000 that the payload table gives for PCMU.
    EXPECT_EQ(clock, 16000u);
}

TEST_F(AudioCodecList, AnswersOnlyItsOwnInterfaceAndTheRoot)
{
    void* out = nullptr;
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqMediaCodecEnumerator, nullptr), ZEQ_E_INVALIDARG);
    ASSERT_EQ(list->QueryInterface(zeq::IID_IZeqMediaCodecEnumerator, &out), ZEQ_S_OK);
    EXPECT_EQ(out, list);
    // The successful query added a reference. It is dropped at once, as TearDown expects its own
    // Release of the list to return 0.
    EXPECT_EQ(list->GetRefCount(), 2u);
    list->Release();
    // Starts non-null so that the check below proves a refused query clears the output.
    out = reinterpret_cast<void*>(uintptr_t{1});
    EXPECT_EQ(list->QueryInterface(zeq::IID_IZeqMediaCodec, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    zeqtest::ExpectAnswersOnlyUnknown(list, list);
}

TEST_F(AudioCodecList, CodecsAnswerOnlyTheCodecInterfaceAndTheRoot)
{
    zeq::IZeqMediaCodec* codec = Codec(0);
    void* out = nullptr;
    EXPECT_EQ(codec->QueryInterface(zeq::IID_IZeqMediaCodec, nullptr), ZEQ_E_INVALIDARG);
    ASSERT_EQ(codec->QueryInterface(zeq::IID_IZeqMediaCodec, &out), ZEQ_S_OK);
    EXPECT_EQ(out, codec);
    // Returns the query's reference; the one in `held` keeps the codec alive for the checks that
    // follow.
    codec->Release();
    out = reinterpret_cast<void*>(uintptr_t{1});
    EXPECT_EQ(codec->QueryInterface(zeq::IID_IZeqMediaCodecEnumerator, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    zeqtest::ExpectAnswersOnlyUnknown(codec, codec);
}

TEST_F(AudioCodecList, MakingAndDroppingTheListIsTraced)
{
    corekit::set_external_trace_mask(3);
    corekit::testing::TraceCapture capture;
    // A single record means a single codec, which keeps the expected trace short.
    tavaudioengine::testing::SetCodecRecords({Record(0, "PCMU")});
    // Made after the capture starts, unlike the fixture's list, so the constructor's lines are
    // captured too.
    auto* other = zeq::CreateAudioCodecEnumerator(wrapper->GetAudioEngine());
    int count = 0;
    ASSERT_EQ(other->GetNumber(count), ZEQ_S_OK);
    zeq::IZeqMediaCodec* codec = nullptr;
    ASSERT_EQ(other->GetCodec(0, &codec), ZEQ_S_OK);
    // Leaves the list with the last reference, so the codec is destroyed inside the list's
    // destructor, between its begin and end lines.
    codec->Release();
    // Both addresses are turned into text while the objects are alive, since the comparison comes
    // after they are destroyed.
    const std::string self = " [this=" + Hex(other) + "]";
    const std::string codecSelf = " [this=" + Hex(codec) + "]";
    EXPECT_EQ(other->Release(), 0u);
    // The whole trace must match, in order. The codec is built by GetNumber, which adds no line of
    // its own, and the clock rate of 16000 comes from Record.
    const std::vector<std::string> expected = {
        "CZeqAudioCodecEnumerator::CZeqAudioCodecEnumerator, begin" + self,
        "CZeqAudioCodecEnumerator::CZeqAudioCodecEnumerator, end" + self,
        "CZeqAudioCodec::CZeqAudioCodec() begin" + codecSelf,
        "CZeqAudioCodec::CZeqAudioCodec() end, , eCodecType = 1, uPayload = 0, uClockRate = 16000" + codecSelf,
        "CZeqAudioCodecEnumerator::GetCodec(),iIndex:0,codec type:1" + self,
        "CZeqAudioCodecEnumerator::~CZeqAudioCodecEnumerator(), begin" + self,
        "CZeqAudioCodec::~CZeqAudioCodec() end, eCodecType = 1" + codecSelf,
        "CZeqAudioCodecEnumerator::~CZeqAudioCodecEnumerator(), end" + self,
    };
    std::vector<std::string> texts;
    for (const auto& line : capture.Lines())
        texts.push_back(line.text);
    EXPECT_EQ(texts, expected);
}

// ---- one codec object ----

TEST(AudioCodec, BandwidthStartsFromTheCodecType)
{
    struct Row {
        int32_t type;
        unsigned int bandwidth;
    };
    // Types 7, 8 and 9 have their own starting bandwidth; the others get 25000, and so do 0 and
    // 100, which the list never produces from a payload type.
    const Row rows[] = {
        {1, 25000}, {2, 25000}, {3, 25000},  {4, 25000},  {5, 25000},  {6, 25000}, {7, 8000},
        {8, 24000}, {9, 32000}, {10, 25000}, {11, 25000}, {12, 25000}, {0, 25000}, {100, 25000},
    };
    for (const Row& row : rows) {
        auto* codec = new zeq::CZeqAudioCodec(Description(static_cast<zeq::ZeqCodecType>(row.type), "X"));
        // A new codec starts with no counted reference: this AddRef makes it one, and the Release
        // at the end destroys it.
        codec->AddRef();
        unsigned int bps = 0;
        EXPECT_EQ(codec->GetCodecBandwidth(bps), ZEQ_S_OK);
        EXPECT_EQ(bps, row.bandwidth) << row.type;
        // The description keeps its own bit rate; the starting bandwidth is held apart from it.
        EXPECT_EQ(codec->Description().uBitRate, 99999u);
        EXPECT_EQ(codec->Release(), 0u);
    }
}

TEST(AudioCodec, GetCodecNameWantsRoomForTheName)
{
    auto* codec = new zeq::CZeqAudioCodec(Description(zeq::ZeqCodecType_G7221_24, "ITU_G722.1"));
    codec->AddRef();
    struct Row {
        int size;
        ZEQRESULT result;
        int lengthAfter;
    };
    // The name has 10 characters and needs exactly that much room, with no extra byte for a
    // terminator. On success the length becomes 10 whatever the buffer size; on refusal it stays
    // as passed.
    for (const Row& row : {Row{10, ZEQ_S_OK, 10}, Row{11, ZEQ_S_OK, 10}, Row{1024, ZEQ_S_OK, 10},
                           Row{9, ZEQ_E_INVALIDARG, 9}, Row{0, ZEQ_E_INVALIDARG, 0}, Row{-1, ZEQ_E_INVALIDARG, -1}}) {
        char buffer[1100];
        std::memset(buffer, '#', sizeof buffer);
        int length = row.size;
        EXPECT_EQ(codec->GetCodecName(buffer, length), row.result) << row.size;
        EXPECT_EQ(length, row.lengthAfter) << row.size;
        const std::string written = row.result == ZEQ_S_OK ? "ITU_G722.1" : "";
        EXPECT_EQ(std::string(buffer, written.size()), written) << row.size;
        // After a success the byte at position 10 is still '#', so no terminator was written;
        // after a refusal position 0 is, so nothing was.
        EXPECT_EQ(buffer[written.size()], '#') << "nothing beyond the name, size " << row.size;
    }
    int length = 64;
    EXPECT_EQ(codec->GetCodecName(nullptr, length), ZEQ_E_INVALIDARG);
    EXPECT_EQ(length, 64);
    EXPECT_EQ(codec->Release(), 0u);
}

TEST(AudioCodec, StoredNameLengthsOutsideTheFieldAreRefused)
{
    struct Row {
        int32_t stored;
        ZEQRESULT result;
    };
    // Stored lengths from 0 to 1024 are accepted, both ends included, and the lengths just outside
    // are refused.
    for (const Row& row :
         {Row{0, ZEQ_S_OK}, Row{1024, ZEQ_S_OK}, Row{1025, ZEQ_E_INVALIDARG}, Row{-1, ZEQ_E_INVALIDARG}}) {
        auto* codec = new zeq::CZeqAudioCodec(Description(zeq::ZeqCodecType_PCMU, "PCMU", row.stored));
        codec->AddRef();
        // Larger than every stored length in the rows, so a refusal can only come from the stored
        // length and not from lack of room.
        std::vector<char> buffer(2048);
        int length = static_cast<int>(buffer.size());
        EXPECT_EQ(codec->GetCodecName(buffer.data(), length), row.result) << row.stored;
        EXPECT_EQ(codec->Release(), 0u);
    }
}

TEST(AudioCodec, SettersChangeWhatTheGettersReadAndAreTraced)
{
    corekit::testing::TraceCapture capture;
    auto* codec = new zeq::CZeqAudioCodec(Description(zeq::ZeqCodecType_OPUS, "OPUS"));
    codec->AddRef();
    const std::string self = " [this=" + Hex(codec) + "]";
    unsigned int value = 0;
    unsigned char version = 0;
    EXPECT_EQ(codec->SetCodecBandwidth(64000), ZEQ_S_OK);
    EXPECT_EQ(codec->GetCodecBandwidth(value), ZEQ_S_OK);
    EXPECT_EQ(value, 64000u);
    EXPECT_EQ(codec->SetEncodeFrameSize(480), ZEQ_S_OK);
    EXPECT_EQ(codec->GetEncodeFrameSize(value), ZEQ_S_OK);
    EXPECT_EQ(value, 480u);
    // Zero is accepted and traced as 0, but it reads back as 20, the value given for an unknown
    // frame size.
    EXPECT_EQ(codec->SetEncodeFrameSize(0), ZEQ_S_OK);
    EXPECT_EQ(codec->GetEncodeFrameSize(value), ZEQ_S_OK);
    EXPECT_EQ(value, 20u);
    EXPECT_EQ(codec->SetCodecVersion(9), ZEQ_S_OK);
    EXPECT_EQ(codec->GetCodecVersion(version), ZEQ_S_OK);
    EXPECT_EQ(version, 9);
    // Of the getters used here only GetEncodeFrameSize leaves a line. The capture began before the
    // codec was made, yet no constructor lines are expected: this test leaves the trace mask
    // alone, while the one that expects them sets it to 3.
    const std::vector<std::string> expected = {
        "CZeqAudioCodec::SetCodecBandwidth() bps = 64000" + self,
        "CZeqAudioCodec::SetEncodeFrameSize() frame_size = 480" + self,
        "CZeqAudioCodec::GetEncodeFrameSize() frame_size = 480" + self,
        "CZeqAudioCodec::SetEncodeFrameSize() frame_size = 0" + self,
        "CZeqAudioCodec::GetEncodeFrameSize() frame_size = 20" + self,
        "CZeqAudioCodec::SetCodecVersion() version = 9" + self,
    };
    std::vector<std::string> texts;
    for (const auto& line : capture.Lines())
        texts.push_back(line.text);
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(codec->Release(), 0u);
}

} // namespace
