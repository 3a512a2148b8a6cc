/*
 * Checks how an audio track manages the adapters between the engine and an application's objects:
 * a transport for each renderer and a wrapper for each processing object. The track creates an
 * adapter, finds it again by the application's pointer, and destroys it on removal or with itself.
 * Tests call the adapters directly in the engine's place and look at the pointers, results and
 * call counts. Many also compare the complete trace in order, so one more track call in such a
 * test changes its expected lines.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqAudioTrackImp.h"
#include "corekit/testing.h"
#include "fakes/FakeMediaProcessing.h"
#include "fakes/RecordingAudioRenderer.h"
#include "fakes/TestTracks.h"

namespace {

using zeqtest::FakeMediaProcessing;
using zeqtest::Hex;
using zeqtest::RecordingAudioRenderer;
using zeqtest::TestAudioTrack;

// Holds one track with one reference and records the trace for the whole test.
class AudioTrackLayer : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { track->AddRef(); }
    // A count of zero proves that the calls of the test left no extra reference on the track.
    void TearDown() override { EXPECT_EQ(track->Release(), 0u); }

    std::string Line(const std::string& text) const
    {
        // The cast matters: the layer logs its own this pointer, which may differ from the address
        // of the complete object when a class has several bases.
        return text + " [this=" + Hex(static_cast<zeq::CZeqAudioTrack<zeqtest::ITestAudioTrack>*>(track)) + "]";
    }
    std::vector<std::string> Texts() const
    {
        // Keeps the texts and drops the levels; a test that cares about a level reads
        // capture.Lines() itself.
        std::vector<std::string> texts;
        for (const auto& line : capture.Lines())
            texts.push_back(line.text);
        return texts;
    }
    // Pushes one block into the renderer's transport as the engine would.
    ZEQRESULT Push(zeq::CZeqAudioDataExternalTransport* transport)
    {
        // Sends the 4 byte block, two 16 bit samples, and returns whatever the transport answers.
        return transport->SendData(block, sizeof block, &wave, 1);
    }

    // Declared before the track and therefore already recording when the track is created. The
    // expected lists start with the test's first call, so creating and referencing the track must
    // log nothing.
    corekit::testing::TraceCapture capture;
    TestAudioTrack* track = new TestAudioTrack();
    // The numbers depend on each other: 16000 samples a second of 2 bytes give 32000 bytes a
    // second. Change them together.
    TavWaveFormat wave{28, 1, 1, 16000, 32000, 2, 16, 0, 0, {}};
    uint8_t block[4] = {};
};

TEST_F(AudioTrackLayer, IsAnAudioTrackWithoutCodecOrStatistics)
{
    zeq::ZeqTrackType type = static_cast<zeq::ZeqTrackType>(0);
    EXPECT_EQ(track->GetMediaType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqTrackType_Audio);
    // A track without a codec shows payload type -1, an empty name and a null RTP name.
    EXPECT_EQ(track->CodecInst().pltype, -1);
    EXPECT_STREQ(track->CodecInst().plname.c_str(), "");
    EXPECT_EQ(track->CodecInst().rtpName, nullptr);
    EXPECT_EQ(track->StatisticsEntity(), nullptr);
    EXPECT_FALSE(track->Inited());
    EXPECT_TRUE(track->Stopped());
    EXPECT_EQ(track->BitRate(), 0u);
    // The media layer's options are the audio layer's.
    EXPECT_EQ(track->SetOption(static_cast<zeq::ZeqTrackOption>(0), nullptr, 0), ZEQ_E_INVALIDARG);
}

// Adds the same renderer twice. The first add creates the transport, the second returns null and
// leaves the first one untouched, its type included.
TEST_F(AudioTrackLayer, ARendererGetsOneTransportThatFeedsIt)
{
    RecordingAudioRenderer renderer;
    auto* transport = track->AddExternalAudioDataRender(&renderer, 4);
    ASSERT_NE(transport, nullptr);
    EXPECT_EQ(transport->GetExternalRenderer(), &renderer);
    EXPECT_EQ(transport->GetExternalRenderType(), 4u);
    EXPECT_EQ(track->GetAudioExternalAudioDataTransport(&renderer), transport);
    // An arbitrary value, to show that the renderer's own result travels back through the
    // transport to the engine.
    renderer.result = 5;
    EXPECT_EQ(Push(transport), 5);

    // A second add is refused and the list keeps its one transport.
    EXPECT_EQ(track->AddExternalAudioDataRender(&renderer, 5), nullptr);
    EXPECT_EQ(track->GetAudioExternalAudioDataTransport(&renderer), transport);
    // The refused add asked for type 5; the type stays at the 4 of the first add.
    EXPECT_EQ(transport->GetExternalRenderType(), 4u);

    const std::string t = Hex(transport);
    // The literal %p in front of the address is part of the logged text. The refused add logs no
    // lookup lines, so its duplicate check does not go through the public getter, and it has no
    // end line either.
    const std::vector<std::string> expected = {
        Line("CZeqAudioTrack<Interface>::AddExternalAudioDataRender begin,eType = 4"),
        Line("CZeqAudioTrack<Interface>::AddExternalAudioDataRender, new transport"),
        Line("CZeqAudioTrack<Interface>::AddExternalAudioDataRender end,transport=%p" + t + "result = 0"),
        Line("CZeqAudioTrack<Interface>::GetAudioExternalAudioDataTransport begin"),
        Line("CZeqAudioTrack<Interface>::GetAudioExternalAudioDataTransport trans=" + t + " end"),
        Line("CZeqAudioTrack<Interface>::GetAudioExternalAudioDataTransport End"),
        Line("CZeqAudioTrack<Interface>::AddExternalAudioDataRender begin,eType = 5"),
        Line("CZeqAudioTrack<Interface>::AddExternalAudioDataRender,already add external render, return NULL"),
        Line("CZeqAudioTrack<Interface>::GetAudioExternalAudioDataTransport begin"),
        Line("CZeqAudioTrack<Interface>::GetAudioExternalAudioDataTransport trans=" + t + " end"),
        Line("CZeqAudioTrack<Interface>::GetAudioExternalAudioDataTransport End"),
    };
    EXPECT_EQ(Texts(), expected);
}

// A null renderer is refused when adding and not found when looking up, while removing a null or
// unknown renderer counts as success.
TEST_F(AudioTrackLayer, NullAndUnknownRenderers)
{
    RecordingAudioRenderer renderer;
    EXPECT_EQ(track->AddExternalAudioDataRender(nullptr, 4), nullptr);
    EXPECT_EQ(track->GetAudioExternalAudioDataTransport(nullptr), nullptr);
    EXPECT_EQ(track->GetAudioExternalAudioDataTransport(&renderer), nullptr);
    EXPECT_EQ(track->RemoveExternalAudioDataRender(&renderer), ZEQ_S_OK);
    EXPECT_EQ(track->RemoveExternalAudioDataRender(nullptr), ZEQ_S_OK);
    // A lookup of null stops after its begin line, whereas a lookup of an unknown renderer also
    // logs its End. The two removals add no line, because nothing was found to remove.
    const std::vector<std::string> expected = {
        Line("CZeqAudioTrack<Interface>::AddExternalAudioDataRender begin,eType = 4"),
        Line("CZeqAudioTrack<Interface>::AddExternalAudioDataRender Render=NULL"),
        Line("CZeqAudioTrack<Interface>::GetAudioExternalAudioDataTransport begin"),
        Line("CZeqAudioTrack<Interface>::GetAudioExternalAudioDataTransport begin"),
        Line("CZeqAudioTrack<Interface>::GetAudioExternalAudioDataTransport End"),
    };
    EXPECT_EQ(Texts(), expected);
    // Index 1 is the Render=NULL line, which is logged at level 1.
    EXPECT_EQ(capture.Lines()[1].level, 1u);
}

TEST_F(AudioTrackLayer, TransportsKeepTheirOrderAndRemovalTakesOnlyItsOwn)
{
    RecordingAudioRenderer first, second, third;
    auto* t1 = track->AddExternalAudioDataRender(&first, 1);
    auto* t2 = track->AddExternalAudioDataRender(&second, 2);
    auto* t3 = track->AddExternalAudioDataRender(&third, 3);
    ASSERT_TRUE(t1 && t2 && t3);

    // Drops the lines of the three adds, so the removal's single line can be compared alone.
    capture.Clear();
    EXPECT_EQ(track->RemoveExternalAudioDataRender(&second), ZEQ_S_OK);
    // The transport's address appears twice, once as iter and once as trans. From the removal on,
    // t2 serves only as an address to compare and must not be used as an object.
    EXPECT_EQ(Texts(), std::vector<std::string>{Line("CZeqAudioTrack<Interface>::RemoveExternalAudioDataRender iter=" +
                                                     Hex(t2) + ",trans=" + Hex(t2))});
    EXPECT_EQ(track->GetAudioExternalAudioDataTransport(&first), t1);
    EXPECT_EQ(track->GetAudioExternalAudioDataTransport(&second), nullptr);
    EXPECT_EQ(track->GetAudioExternalAudioDataTransport(&third), t3);
    // Pushing into both neighbours shows that taking the middle entry out left them connected to
    // their own renderers.
    EXPECT_EQ(Push(t1), ZEQ_S_OK);
    EXPECT_EQ(Push(t3), ZEQ_S_OK);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    EXPECT_EQ(third.calls, 1);

    // A removed renderer can come back; it gets a transport of its own.
    auto* again = track->AddExternalAudioDataRender(&second, 7);
    ASSERT_NE(again, nullptr);
    // The type comes from the new add; the 2 from before the removal is forgotten.
    EXPECT_EQ(again->GetExternalRenderType(), 7u);
    EXPECT_EQ(track->GetAudioExternalAudioDataTransport(&second), again);
    EXPECT_EQ(Push(again), ZEQ_S_OK);
    EXPECT_EQ(second.calls, 1);

    EXPECT_EQ(track->RemoveAllExternalAudioDataRenders(), ZEQ_S_OK);
    for (RecordingAudioRenderer* r : {&first, &second, &third})
        EXPECT_EQ(track->GetAudioExternalAudioDataTransport(r), nullptr);
    // Clearing an empty list succeeds too, so callers need not check first.
    EXPECT_EQ(track->RemoveAllExternalAudioDataRenders(), ZEQ_S_OK);
}

// The first GetMediaExternalProcessing creates the wrapper and later ones return the same pointer,
// while FindMediaExternalProcessing only looks. Deleting by the application's pointer destroys the
// wrapper.
TEST_F(AudioTrackLayer, AProcessingObjectGetsOneWrapper)
{
    FakeMediaProcessing processing;
    auto* wrapper = track->GetMediaExternalProcessing(&processing);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(track->GetMediaExternalProcessing(&processing), wrapper);
    EXPECT_EQ(track->FindMediaExternalProcessing(&processing), wrapper);
    EXPECT_EQ(wrapper->GetMediaExternalProcessing(), &processing);
    // The call goes through the wrapper to the application's object, and the fake's count proves
    // that it arrived.
    EXPECT_EQ(wrapper->OnMediaProcessing(block, sizeof block, &wave, nullptr, 0), ZEQ_S_OK);
    EXPECT_EQ(processing.calls, 1);

    const std::string w = Hex(wrapper);
    const std::string p = Hex(&processing);
    // Two Gets but one constructor line. The successful Find and the processing call log nothing,
    // so they have no entry here.
    const std::vector<std::string> expected = {
        Line("CZeqAudioTrack<Interface>::GetMediaExternalProcessing(), processing = " + p),
        "CZeqMediaExternalProcessing::CZeqMediaExternalProcessing(), this:" + w + " [this=" + w + "]",
        "CZeqAudioDataExternalProcessing::SetExternalDataProcessing, processing:" + p + " [this=" + w + "]",
        Line("CZeqAudioTrack<Interface>::GetMediaExternalProcessing end, processing=" + w + ",result = 0"),
        Line("CZeqAudioTrack<Interface>::GetMediaExternalProcessing(), processing = " + p),
        Line("CZeqAudioTrack<Interface>::GetMediaExternalProcessing, processing already exists"),
    };
    EXPECT_EQ(Texts(), expected);

    capture.Clear();
    EXPECT_EQ(track->DeleteMediaExternalProcessing(&processing), ZEQ_S_OK);
    // The destructor line belongs to the delete call, so the wrapper is gone when it returns. Its
    // address was saved as text beforehand.
    const std::vector<std::string> deleted = {
        Line("CZeqAudioTrack<Interface>::DeleteMediaExternalProcessing, processing=" + p),
        Line("CZeqAudioTrack<Interface>::DeleteMediaExternalProcessing iter=" + w + ",processing=" + w),
        "CZeqMediaExternalProcessing::~CZeqMediaExternalProcessing(), this:" + w + " [this=" + w + "]",
    };
    EXPECT_EQ(Texts(), deleted);
    EXPECT_EQ(track->FindMediaExternalProcessing(&processing), nullptr);
}

// Null is refused with a logged line by both Get and Find. An unknown object is an ordinary
// answer: Find returns null silently, and Delete logs only its entry line and succeeds.
TEST_F(AudioTrackLayer, NullAndUnknownProcessingObjects)
{
    FakeMediaProcessing processing;
    EXPECT_EQ(track->GetMediaExternalProcessing(nullptr), nullptr);
    EXPECT_EQ(track->FindMediaExternalProcessing(nullptr), nullptr);
    EXPECT_EQ(track->FindMediaExternalProcessing(&processing), nullptr);
    EXPECT_EQ(track->DeleteMediaExternalProcessing(&processing), ZEQ_S_OK);
    const std::vector<std::string> expected = {
        Line("CZeqAudioTrack<Interface>::GetMediaExternalProcessing(), processing = 0x0"),
        Line("CZeqAudioTrack<Interface>::GetMediaExternalProcessing, processing is null"),
        Line("CZeqAudioTrack<Interface>::FindMediaExternalProcessing(), the parameter point is null"),
        Line("CZeqAudioTrack<Interface>::DeleteMediaExternalProcessing, processing=" + Hex(&processing)),
    };
    EXPECT_EQ(Texts(), expected);
    const auto lines = capture.Lines();
    // The two refusals of a null pointer are logged at level 1.
    EXPECT_EQ(lines[1].level, 1u);
    EXPECT_EQ(lines[2].level, 1u);
}

// The same list rules as for transports: deleting the middle wrapper leaves its neighbours
// findable at their old addresses, and emptying the list twice succeeds.
TEST_F(AudioTrackLayer, WrappersKeepTheirOrderAndDeletionTakesOnlyItsOwn)
{
    FakeMediaProcessing first, second, third;
    auto* w1 = track->GetMediaExternalProcessing(&first);
    auto* w2 = track->GetMediaExternalProcessing(&second);
    auto* w3 = track->GetMediaExternalProcessing(&third);
    ASSERT_TRUE(w1 && w2 && w3);
    EXPECT_EQ(track->DeleteMediaExternalProcessing(&second), ZEQ_S_OK);
    EXPECT_EQ(track->FindMediaExternalProcessing(&first), w1);
    EXPECT_EQ(track->FindMediaExternalProcessing(&second), nullptr);
    EXPECT_EQ(track->FindMediaExternalProcessing(&third), w3);
    EXPECT_EQ(w3->OnMediaProcessing(block, sizeof block, &wave, nullptr, 0), ZEQ_S_OK);
    // Only the third object was called, so its wrapper still leads to it and not to a neighbour.
    EXPECT_EQ(third.calls, 1);
    EXPECT_EQ(first.calls, 0);

    EXPECT_EQ(track->DeleteAllMediaExternalProcessing(), ZEQ_S_OK);
    EXPECT_EQ(track->FindMediaExternalProcessing(&first), nullptr);
    EXPECT_EQ(track->FindMediaExternalProcessing(&third), nullptr);
    EXPECT_EQ(track->DeleteAllMediaExternalProcessing(), ZEQ_S_OK);
}

// FailNextLocks(1) makes just the next lock fail, so it must stand directly before the call under
// test. Each failed call has to report the failure and leave its list as it was.
TEST_F(AudioTrackLayer, AFailedListLockIsReported)
{
    RecordingAudioRenderer renderer;
    FakeMediaProcessing processing;
    corekit::testing::FailNextLocks(1);
    EXPECT_EQ(track->AddExternalAudioDataRender(&renderer, 4), nullptr);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioTrack<Interface>::AddExternalAudioDataRender, lock fail")));
    // The lock works again, and the add succeeds because the failed attempt left no entry behind
    // that would count as a duplicate.
    ASSERT_NE(track->AddExternalAudioDataRender(&renderer, 4), nullptr);
    corekit::testing::FailNextLocks(1);
    // A failed lock is an error, unlike removing an unknown renderer, which returns ZEQ_S_OK. The
    // lookup that follows shows the transport still in place.
    EXPECT_EQ(track->RemoveExternalAudioDataRender(&renderer), ZEQ_E_FAIL);
    EXPECT_NE(track->GetAudioExternalAudioDataTransport(&renderer), nullptr);
    corekit::testing::FailNextLocks(1);
    EXPECT_EQ(track->GetMediaExternalProcessing(&processing), nullptr);
    // Finds nothing, so the failed Get left no half-made wrapper in the list.
    EXPECT_EQ(track->FindMediaExternalProcessing(&processing), nullptr);
}

// Releases a track that still has one transport and one wrapper. The processing object and the
// renderer are declared first and so outlive the track.
TEST(AudioTrackLayerLife, AdaptersLeftInTheListsGoWithTheTrack)
{
    FakeMediaProcessing processing;
    RecordingAudioRenderer renderer;
    auto* track = new TestAudioTrack(false);
    track->AddRef();
    auto* wrapper = track->GetMediaExternalProcessing(&processing);
    ASSERT_NE(track->AddExternalAudioDataRender(&renderer, 4), nullptr);
    // Starts after the adapters are made, so the destructor line found below can only come from
    // the release.
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(track->Release(), 0u);
    // The wrapper no longer exists at this point; only its address goes into the expected text.
    EXPECT_TRUE(capture.Has("CZeqMediaExternalProcessing::~CZeqMediaExternalProcessing(), this:" + Hex(wrapper) +
                            " [this=" + Hex(wrapper) + "]"));
}

} // namespace
