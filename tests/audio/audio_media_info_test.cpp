#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "StandInSendSupport.h"
#include "TraceLines.h"
#include "ZeqAudioCodec.h"
#include "ZeqAudioMediaInfo.h"
#include "ZeqAudioMediaInfoGetter.h"
#include "corekit/testing.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/testing.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaInfo.h"
#include "zeq/IZeqMediaInfoGetter.h"
#include "zeq/ZeqAudioMediaCapability.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqInterfaceIds.h"

namespace {

// A getter over an engine of the stand-in.
class AudioMediaInfo : public zeqtest::ProcessDefaultsTest {
protected:
    // Making the engine and releasing its instance both go by this id, so SetUp, TearDown and the
    // test that drops the engine early have to use the same one.
    static constexpr uint32_t kCallId = 5205;

    void SetUp() override
    {
        zeqtest::MakeStandInEngine(kCallId, 48000, wrapper, engine);
        getter = zeq::CreateAudioMediaInfoGetter_(engine);
        ASSERT_NE(getter, nullptr);
    }
    // The getter goes first, and its count must fall to 0, so a test that leaks a getter reference
    // fails here. The fixture's shares in the engine and wrapper are dropped before the manager's
    // instance is released. A test may have done that already: resetting an empty pointer does
    // nothing.
    void TearDown() override
    {
        // gtest runs TearDown even after a fatal failure in SetUp, so the getter can still be null
        // here.
        if (getter) {
            EXPECT_EQ(getter->Release(), 0u);
        }
        engine.reset();
        wrapper.reset();
        CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
    }
    // The info at `index` with the getter's list built; the caller releases it.
    zeq::IZeqMediaInfo* InfoAt(int index)
    {
        zeq::IZeqMediaInfo* info = nullptr;
        // ASSERT_ macros return without a value and so don't compile in a function that returns a
        // pointer; after a failure here the test goes on with whatever the call left in info.
        EXPECT_EQ(getter->GetMediaInfo(index, &info), ZEQ_S_OK);
        return info;
    }
    // Fills the record with 0xAB before the call, so a byte the info doesn't write stays
    // recognisable; the Opus test relies on this to show that the name has no terminator. The
    // media type in the head is set by the caller, and the size passed is that of the whole
    // record, not of its base.
    zeq::ZeqAudioMediaCapability CapabilityOf(zeq::IZeqMediaInfo* info)
    {
        zeq::ZeqAudioMediaCapability record;
        std::memset(&record, 0xAB, sizeof record);
        record.stBase.eMediaType = zeq::ZeqMediaType_Audio;
        EXPECT_EQ(info->GetMediaCapabilities(0, &record.stBase, static_cast<int>(sizeof record)), ZEQ_S_OK);
        return record;
    }

    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    std::shared_ptr<ITavAudioEngine> engine;
    // Holds the one reference that CreateAudioMediaInfoGetter_ returned; TearDown gives it back.
    zeq::IZeqMediaInfoGetter* getter = nullptr;
    // Being a member, the capture exists before SetUp runs, so it also covers the creation of the
    // engine and getter.
    corekit::testing::TraceCapture capture;
};

// Of the 13 engine codecs one gets no info, the record with payload type 113, which leaves 12.
// Each info carries exactly one capability.
TEST_F(AudioMediaInfo, TheEngineCodecsBecomeOneObjectEachButRedundancy)
{
    ASSERT_EQ(engine->GetCodecCount(), 13);
    // Starts at a value no count can have, so an untouched output can't pass for an answer.
    int count = -1;
    ASSERT_EQ(getter->GetInfoNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 12);
    std::vector<uint32_t> payloads;
    for (int index = 0; index < count; ++index) {
        zeq::IZeqMediaInfo* info = InfoAt(index);
        ASSERT_NE(info, nullptr);
        // Set to the wrong type first, so the check below passes only if the call writes it.
        zeq::ZeqMediaType type = zeq::ZeqMediaType_Video;
        EXPECT_EQ(info->GetMediaType(type), ZEQ_S_OK);
        EXPECT_EQ(type, zeq::ZeqMediaType_Audio);
        int capabilities = 0;
        EXPECT_EQ(info->GetCapabilityNumber(capabilities), ZEQ_S_OK);
        EXPECT_EQ(capabilities, 1);
        EXPECT_EQ(info->SetEnableSimulcast(true), ZEQ_S_OK);
        payloads.push_back(CapabilityOf(info).uPayloadType);
        info->Release();
    }
    EXPECT_EQ(std::count(payloads.begin(), payloads.end(), 113u), 0);
    EXPECT_EQ(std::count(payloads.begin(), payloads.end(), 101u), 1);
}

// Finds the info by payload type rather than by a fixed index, so the test doesn't depend on the
// engine's codec order.
TEST_F(AudioMediaInfo, OpusCapabilityRecord)
{
    int count = 0;
    ASSERT_EQ(getter->GetInfoNumber(count), ZEQ_S_OK);
    zeq::IZeqMediaInfo* opus = nullptr;
    for (int index = 0; index < count && !opus; ++index) {
        zeq::IZeqMediaInfo* info = InfoAt(index);
        // The match keeps its reference for the rest of the test and ends the loop; every other
        // info is released at once.
        if (CapabilityOf(info).uPayloadType == 101)
            opus = info;
        else
            info->Release();
    }
    ASSERT_NE(opus, nullptr);
    const zeq::ZeqAudioMediaCapability record = CapabilityOf(opus);
    EXPECT_EQ(record.stBase.eMediaType, uint32_t{zeq::ZeqMediaType_Audio}) << "the head is the caller's";
    EXPECT_EQ(record.eCodecType, uint32_t{zeq::ZeqCodecType_OPUS});
    EXPECT_EQ(std::string(record.szCodecName, record.uCodecNameLen), "OPUS");
    EXPECT_EQ(static_cast<unsigned char>(record.szCodecName[4]), 0xAB) << "the name is not terminated";
    EXPECT_EQ(record.uClockRate, 48000u);
    EXPECT_EQ(record.uChannels, 1u);
    EXPECT_EQ(record.uBitRate, 60000u);
    EXPECT_EQ(record.uFrameDuration, 0u) << "960 / 48000 in whole numbers";
    EXPECT_EQ(record.uFrameDurationAgain, 0u);
    EXPECT_EQ(record.uSampleRate, 48000u);
    EXPECT_EQ(record.uReserved, 0u);
    EXPECT_EQ(record.uOne, 1u);

    struct Case {
        int index;
        bool record;
        int size;
        ZEQRESULT result;
    };
    // The size must match exactly: 1071 and 1073 are both refused, 1072 is accepted. Index 0 is
    // the only valid one because the info holds a single capability.
    const Case cases[] = {
        {0, true, 1071, ZEQ_E_INVALIDARG},  {0, true, 1072, ZEQ_S_OK},         {0, true, 1073, ZEQ_E_INVALIDARG},
        {-1, true, 1072, ZEQ_E_INVALIDARG}, {1, true, 1072, ZEQ_E_INVALIDARG}, {0, false, 1072, ZEQ_E_INVALIDARG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.index) + "," + std::to_string(c.size));
        zeq::ZeqAudioMediaCapability out{};
        EXPECT_EQ(opus->GetMediaCapabilities(c.index, c.record ? &out.stBase : nullptr, c.size), c.result);
    }
    opus->Release();
}

TEST_F(AudioMediaInfo, AFrameLongerThanASecondAndNoClockRate)
{
    TavAECodecInst pcmu{};
    pcmu.pltype = 0;
    pcmu.rtpName = "PCMU";
    pcmu.rtpNameLen = 4;
    pcmu.plfreq = 8000;
    // 16000 samples at 8000 per second last 2 whole seconds, which makes the whole-number duration
    // visible as 2 instead of 0.
    pcmu.pacsize = 16000;
    pcmu.channels = 1;
    pcmu.rate = 64000;
    TavAECodecInst pcma = pcmu;
    pcma.pltype = 8;
    pcma.rtpName = "PCMA";
    // The copy keeps the packet size of 16000, so the 0 expected for this codec comes from the
    // missing clock rate, which must not be divided by.
    pcma.plfreq = 0;
    // Has to come before GetInfoNumber, which reads the engine's records when it builds the list.
    tavaudioengine::testing::SetCodecRecords({pcmu, pcma});
    int count = 0;
    ASSERT_EQ(getter->GetInfoNumber(count), ZEQ_S_OK);
    ASSERT_EQ(count, 2);
    zeq::IZeqMediaInfo* first = InfoAt(0);
    zeq::IZeqMediaInfo* second = InfoAt(1);
    EXPECT_EQ(CapabilityOf(first).uFrameDuration, 2u);
    EXPECT_EQ(CapabilityOf(first).eCodecType, uint32_t{zeq::ZeqCodecType_PCMU});
    EXPECT_EQ(CapabilityOf(second).uFrameDuration, 0u) << "no clock rate gives 0";
    EXPECT_EQ(CapabilityOf(second).eCodecType, uint32_t{zeq::ZeqCodecType_PCMA});
    first->Release();
    second->Release();
}

TEST_F(AudioMediaInfo, ALongEngineNameIsClampedToTheField)
{
    const std::string name(2000, 'n');
    TavAECodecInst record{};
    record.pltype = 101;
    // The record only points at the text, so the string has to live until the infos are built.
    record.rtpName = name.c_str();
    record.rtpNameLen = static_cast<int32_t>(name.size());
    record.plfreq = 48000;
    record.pacsize = 960;
    record.channels = 2;
    const std::string shortName = "OPUS";
    TavAECodecInst overstated = record;
    overstated.rtpName = shortName.c_str();
    // 900 is below the limit of 1023, so clamping to the field would not shorten it; only looking
    // for the end of the text gives the expected 4.
    overstated.rtpNameLen = 900; // longer than the text
    tavaudioengine::testing::SetCodecRecords({record, overstated});
    int count = 0;
    ASSERT_EQ(getter->GetInfoNumber(count), ZEQ_S_OK);
    ASSERT_EQ(count, 2);
    zeq::IZeqMediaInfo* info = InfoAt(0);
    const auto capability = CapabilityOf(info);
    EXPECT_EQ(capability.uCodecNameLen, 1023u) << "the codec description keeps 1023 characters and a NUL";
    EXPECT_EQ(std::string(capability.szCodecName, 1023), name.substr(0, 1023));
    info->Release();
    info = InfoAt(1);
    EXPECT_EQ(CapabilityOf(info).uCodecNameLen, 4u) << "no more than the text holds";
    info->Release();
}

TEST_F(AudioMediaInfo, ASecondCountReleasesTheFirstSet)
{
    int count = 0;
    ASSERT_EQ(getter->GetInfoNumber(count), ZEQ_S_OK);
    zeq::IZeqMediaInfo* kept = InfoAt(0);
    ASSERT_NE(kept, nullptr);
    // One reference belongs to the getter's list and one to this test.
    EXPECT_EQ(kept->GetRefCount(), 2u);
    int again = 0;
    ASSERT_EQ(getter->GetInfoNumber(again), ZEQ_S_OK);
    EXPECT_EQ(again, count);
    EXPECT_EQ(kept->GetRefCount(), 1u) << "the getter let go of the first set";
    zeq::IZeqMediaInfo* fresh = InfoAt(0);
    // The first info is still alive through the test's reference, so its address can't have been
    // reused and the comparison is meaningful.
    EXPECT_NE(fresh, kept);
    EXPECT_EQ(kept->Release(), 0u);
    fresh->Release();
}

TEST_F(AudioMediaInfo, RefusedRequests)
{
    int count = 0;
    ASSERT_EQ(getter->GetInfoNumber(count), ZEQ_S_OK);
    zeq::IZeqMediaInfo* info = nullptr;
    // The count itself is the first index past the end, the closest value that must be refused.
    EXPECT_EQ(getter->GetMediaInfo(count, &info), ZEQ_E_INVALIDARG);
    EXPECT_EQ(getter->GetMediaInfo(-1, &info), ZEQ_E_INVALIDARG);
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(getter->GetMediaInfo(0, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has("CZeqAudioMediaInfoGetter::GetMediaInfo, Invalid arguments, iIndex = " +
                            std::to_string(count) + " [this=" + zeqtest::Hex(getter) + "]"));
    EXPECT_TRUE(capture.Has("CZeqAudioMediaInfoGetter::GetMediaInfo, Invalid arguments, ppMediaInfo = NULL [this=" +
                            zeqtest::Hex(getter) + "]"));
    EXPECT_EQ(getter->SetConfig(zeq::ZeqMediaInfoConfiguration_VideoMax, nullptr, 0), ZEQ_E_NOTIMPL);

    // A non-null start value shows that a refused query clears the output.
    void* out = reinterpret_cast<void*>(uintptr_t{1});
    EXPECT_EQ(getter->QueryInterface(zeq::IID_IZeqAudioVolumeController, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(getter->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    ASSERT_EQ(getter->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    // A successful query adds a reference; without this release the getter's count in TearDown
    // would not reach 0.
    static_cast<zeq::IZeqUnknown*>(out)->Release();
}

TEST_F(AudioMediaInfo, AnEngineThatIsGoneGivesAnEmptyList)
{
    int count = 0;
    // Builds a full list first, so the 0 below proves that a new count replaces the old set even
    // when there is no engine to read.
    ASSERT_EQ(getter->GetInfoNumber(count), ZEQ_S_OK);
    // Repeats the engine part of TearDown early. The getter outlives the engine here and has to
    // answer without it.
    engine.reset();
    wrapper.reset();
    CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
    int none = -1;
    EXPECT_EQ(getter->GetInfoNumber(none), ZEQ_S_OK);
    EXPECT_EQ(none, 0);
    zeq::IZeqMediaInfo* info = nullptr;
    EXPECT_EQ(getter->GetMediaInfo(0, &info), ZEQ_E_INVALIDARG);
}

TEST_F(AudioMediaInfo, TheMediaEngineMakesANewGetterPerRequest)
{
    zeq::IZeqMediaEngine* media = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngineEx(&media, true, 12, false), ZEQ_S_OK);
    zeq::IZeqMediaInfoGetter* first = nullptr;
    zeq::IZeqMediaInfoGetter* second = nullptr;
    ASSERT_EQ(media->CreateMediaInfoGetter(zeq::ZeqMediaType_Audio, &first), ZEQ_S_OK);
    ASSERT_EQ(media->CreateMediaInfoGetter(zeq::ZeqMediaType_Audio, &second), ZEQ_S_OK);
    // Both getters are held at this point, so different addresses mean different objects.
    EXPECT_NE(first, second);
    int count = 0;
    EXPECT_EQ(first->GetInfoNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 12);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(media->CreateMediaInfoGetter(zeq::ZeqMediaType_Audio, nullptr), ZEQ_E_INVALIDARG);
    media->Release();
}

} // namespace

namespace {

// Returns a codec with one reference, owned by the caller. Only the type is set, the rest of the
// description stays zero.
zeq::CZeqAudioCodec* MakeCodec(zeq::ZeqCodecType type)
{
    zeq::ZeqAudioCodecStruct description{};
    description.eCodecType = type;
    auto* codec = new zeq::CZeqAudioCodec(description);
    codec->AddRef();
    return codec;
}

TEST(AudioMediaInfoObject, OnlyCodecsOfItsOwnTypeBecomeCapabilities)
{
    zeq::CZeqAudioCodec* opus = MakeCodec(zeq::ZeqCodecType_OPUS);
    zeq::CZeqAudioCodec* otherOpus = MakeCodec(zeq::ZeqCodecType_OPUS);
    zeq::CZeqAudioCodec* pcmu = MakeCodec(zeq::ZeqCodecType_PCMU);
    auto* info = new zeq::CZeqAudioMediaInfo(opus);
    info->AddRef();
    // The test holds one reference, and the info adds two when it is built.
    EXPECT_EQ(opus->GetRefCount(), 3u) << "the codec and its capability";
    // The type differs from the info's Opus codec, so it is left out: the count stays at 2 and no
    // reference to it is taken.
    info->AddCapbility(pcmu);
    info->AddCapbility(otherOpus);
    int count = 0;
    EXPECT_EQ(info->GetCapabilityNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(pcmu->GetRefCount(), 1u);
    // The info goes first and drops its references, so that each codec's own release then reaches
    // 0.
    EXPECT_EQ(info->Release(), 0u);
    EXPECT_EQ(opus->Release(), 0u);
    EXPECT_EQ(otherOpus->Release(), 0u);
    EXPECT_EQ(pcmu->Release(), 0u);
}

// A null codec is reported in the trace but still gives a usable object, with no capabilities and
// therefore no valid index, not even 0.
TEST(AudioMediaInfoObject, WithoutACodecItStaysEmpty)
{
    corekit::testing::TraceCapture capture;
    auto* info = new zeq::CZeqAudioMediaInfo(nullptr);
    info->AddRef();
    EXPECT_TRUE(capture.Has("CZeqAudioMediaInfo::CZeqAudioMediaInfo(), Invalid arguments, cAudioCodec=0x0 [this=" +
                            zeqtest::Hex(info) + "]"));
    int count = -1;
    EXPECT_EQ(info->GetCapabilityNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 0);
    zeq::ZeqAudioMediaCapability record{};
    EXPECT_EQ(info->GetMediaCapabilities(0, &record.stBase, static_cast<int>(sizeof record)), ZEQ_E_INVALIDARG);
    EXPECT_EQ(info->Release(), 0u);
}

} // namespace
