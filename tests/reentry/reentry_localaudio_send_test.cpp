// Re-entry rows of what the local audio send tracks call out to: the
// application's transport (the packets of the track's record channel, on
// the thread that runs the send side), its renderers of the sent PCM and
// its processing objects, for the microphone, the shared-audio and the
// external-input track. The external-input track's callbacks also push
// again from inside, before the action: a renderer or transport of the same
// engine feeding the track from the send side it runs in.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

#include "LocalAudioTrackSupport.h"
#include "ZeqMediaEngine.h"
#include "ZeqMediaSession.h"
#include "fakes/FakeExternalRenderer.h"
#include "fakes/RtpTestSupport.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "tavaudioengine/testing.h"
#include "velo/testing.h"
#include "velo/velo.h"
#include "zeq/IZeqMediaExternalProcessing.h"
#include "zeq/IZeqMediaTransport.h"
#include "zeq/ZeqSessionOption.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

enum class TrackKind { Microphone, Sharing, External };
// Selects which one of the three callout objects RunCallout attaches; together with TrackKind it
// spans the nine rows at the end.
enum class Callout { Transport, Renderer, Processing };

constexpr uint32_t kCallId = 5150;
constexpr const char* kStatThread = "low-pri-stat";

// One send track of a call in a session with the application's transport,
// sending u-law, its capture paced by hand.
class SendTrackCall {
public:
    explicit SendTrackCall(TrackKind kind) : m_kind(kind)
    {
        // Manual modes are set before the engine and session exist, and the destructor puts back
        // Worker and RealTime after both are released, so that later tests find the usual modes.
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::Manual);
        EXPECT_EQ(velo::VELOInit(), 0);
        m_engine = new zeq::CZeqMediaEngine(false, kCallId);
        // This AddRef, like the session's below, is the reference that the destructor's Release
        // gives back.
        m_engine->AddRef();
        m_session = new zeq::CZeqMediaSession(
            kind == TrackKind::Sharing ? zeq::ZeqSessionType_AudioSlide : zeq::ZeqSessionType_Audio, 3);
        m_session->AddRef();
        EXPECT_EQ(m_session->Init(), ZEQ_S_OK);
        if (kind == TrackKind::Microphone) {
            EXPECT_EQ(m_engine->CreateLocalAudioTrack(&track), ZEQ_S_OK);
        } else if (kind == TrackKind::Sharing) {
            EXPECT_EQ(m_engine->CreateLocalAudioSharingTrack(&track), ZEQ_S_OK);
        } else {
            EXPECT_EQ(m_engine->CreateLocalAudioExternalTrack(&track, true), ZEQ_S_OK);
        }
        // A failed creation leaves the call without codec, transport or track. The caller has to
        // check `track` before use; the destructor copes with null.
        if (!track)
            return;
        if (kind == TrackKind::External) {
            // A second application reference, to the same track. Both must be released before the
            // application has really let go, which is why DropTrack handles the two together.
            EXPECT_EQ(track->GetExternalInputter(&inputter), ZEQ_S_OK);
        }
        // PCMU has the static RTP payload type 0 and a clock of 8000 Hz. The mapping, codec and
        // transport are all in place before the track joins the session.
        zeq::ZeqCodecPayloadTypeMap map{static_cast<uint32_t>(zeq::ZeqCodecType_PCMU), 0, 8000};
        EXPECT_EQ(m_session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        auto* codec = new zeqtest::TypedCodec(zeq::ZeqCodecType_PCMU);
        codec->AddRef();
        EXPECT_EQ(track->SetCodec(codec), ZEQ_S_OK);
        codec->Release();
        // A default transport for the renderer and processing rows; the transport rows replace it
        // with their acting one before the start.
        EXPECT_EQ(m_session->SetTransport(&transport), ZEQ_S_OK);
        EXPECT_EQ(m_session->AddTrack(track), ZEQ_S_OK);
    }
    ~SendTrackCall()
    {
        // The track is null here if the action dropped it. Stop and RemoveTrack are then skipped,
        // and the release of the session has to end the track.
        if (track) {
            (void)track->Stop();
            (void)m_session->RemoveTrack(track);
        }
        DropTrack();
        (void)m_session->SetTransport(nullptr);
        // The session goes before the engine. Only after both releases can the channel count be
        // expected to be 0, and it is checked before VELOUninit.
        m_session->Release();
        m_engine->Release();
        EXPECT_EQ(velo::testing::LiveChannels(), 0);
        EXPECT_EQ(velo::VELOUninit(), 0);
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::RealTime);
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Worker);
    }
    SendTrackCall(const SendTrackCall&) = delete;
    SendTrackCall& operator=(const SendTrackCall&) = delete;

    // Releases every reference the application holds on the track (the
    // inputter is the track too); the session keeps its own.
    void DropTrack()
    {
        // Clearing each pointer after its release makes a second call do nothing, as when the
        // destructor runs after DropLastReference. The null pointers also tell RunUntilActed to
        // stop pushing and RunCallout to leave the track alone.
        if (inputter)
            inputter->Release();
        inputter = nullptr;
        if (track)
            track->Release();
        track = nullptr;
    }
    // 10 ms of 16-bit mono PCM at 48 kHz, pushed into the external track.
    ZEQRESULT Push(zeq::IZeqExternalInputter* into)
    {
        // 48000 samples a second * 0.010 s = 480 samples, or 960 bytes at two bytes each. Another
        // rate or length needs this count, the format and the time step of 10 changed together.
        std::vector<int16_t> samples(480, 1000);
        zeq::_tagAudioRawFormat format{};
        format.eRawType = 1;
        format.iChannels = 1;
        format.iSampleRate = 48000;
        format.iBitsPerSample = 16;
        // The atomic += yields the new value, so the stamps run 10, 20, 30 and so on, and a push
        // nested in another, or made from another thread, gets a stamp of its own.
        return into->InputMediaData(m_uPushedMs += 10, zeq::ZeqMediaFormatAudioRaw, &format,
                                    reinterpret_cast<uint8_t*>(samples.data()),
                                    static_cast<uint32_t>(samples.size() * sizeof(int16_t)));
    }
    // Runs the send side until the probe saw its action taken and the call
    // return; the capture of the external track is the test's pushes.
    void RunUntilActed(const Probe& probe)
    {
        // Having acted is not enough to leave: the callback may still be running, so the probe
        // must be quiet as well. The limit of 500 rounds keeps a callout that never comes from
        // hanging the test.
        for (int round = 0; round < 500 && !(probe.acted.load() && probe.Quiet()); ++round) {
            if (m_kind == TrackKind::External && inputter) {
                // The first push may run DropTrack, which clears the member. The second push then
                // still goes through this copy, and the next round skips pushing. Two pushes of 10
                // ms match the advance of 20 below.
                zeq::IZeqExternalInputter* const held = inputter;
                held->AddRef(); // the push may drop the application's references
                (void)Push(held);
                (void)Push(held);
                held->Release();
            }
            (void)tavaudioengine::testing::AdvanceAudio(20);
        }
        // If the rounds ran out without the action, this is where the row fails.
        EXPECT_TRUE(probe.WaitActedAndReturned());
    }

    const TrackKind m_kind;
    zeq::IZeqLocalAudioTrack* track = nullptr;
    zeq::IZeqExternalInputter* inputter = nullptr;
    zeqtest::CapturingTransport transport;

    // Public because RunCallout swaps the transport on it.
    zeq::CZeqMediaSession* m_session = nullptr;

private:
    zeq::CZeqMediaEngine* m_engine = nullptr;
    std::atomic<int64_t> m_uPushedMs{0};
};

// What every callback of these rows does inside: an external track is
// pushed into once more, then the action is taken on the track (the
// callout's own removal is the row's).
class Actor {
public:
    Actor(SendTrackCall& call, Action action, std::function<void()> removeSelf)
        : m_call(call), m_acting(action), m_removeSelf(std::move(removeSelf))
    {}
    // There is no guard here: a callout set off by the push inside Act comes back through this
    // method and Deliver while the first is still on the stack.
    void Called()
    {
        m_acting.Deliver([this](Action action) { Act(action); });
    }
    Probe& probe() { return m_acting.probe(); }

private:
    void Act(Action action)
    {
        // A plain copy that adds no reference; the getter and setter below use it, and it must not
        // be touched once the last reference is dropped.
        zeq::IZeqLocalAudioTrack* const track = m_call.track;
        // Null for the microphone and shared-audio tracks, which are not pushed into. The push has
        // to precede the action, since DropTrack would take the inputter away.
        if (m_call.inputter)
            (void)m_call.Push(m_call.inputter);
        // The lambdas supply what differs per track: dropping the references, removing the
        // callout, one getter and one setter. Stop and UnInit, which the rows also list, have no
        // lambda here; the track itself is passed along.
        zeqtest::reentry::Take(action, zeqtest::reentry::TrackActions(
                                           track, [this] { m_call.DropTrack(); }, m_removeSelf,
                                           [track] {
                                               bool enabled = false;
                                               EXPECT_EQ(track->GetTrackEnabled(enabled), ZEQ_S_OK);
                                           },
                                           [track] { EXPECT_EQ(track->SetTrackEnabled(true), ZEQ_S_OK); }));
    }

    SendTrackCall& m_call;
    zeqtest::reentry::ActingCallback m_acting;
    const std::function<void()> m_removeSelf;
};

// Only RTP packets lead to the actor. RTCP is accepted without acting, as otherwise the action
// could be taken inside a callback other than the one the row names.
class ActingTransport : public zeq::IZeqMediaTransport {
public:
    explicit ActingTransport(Actor& actor) : m_actor(actor) {}
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage*) override
    {
        m_actor.Called();
        return ZEQ_S_OK;
    }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }

private:
    Actor& m_actor;
};

// Replaces the fake's own RenderMediaData, so the frame is not kept: the call only serves to run
// the actor.
class ActingRenderer : public zeqtest::FakeExternalRenderer {
public:
    ActingRenderer(int32_t type, Actor& actor) : FakeExternalRenderer(type), m_actor(actor) {}
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        m_actor.Called();
        return ZEQ_S_OK;
    }

private:
    Actor& m_actor;
};

// Leaves the buffer as it is, so the sent audio passes unchanged and only the actor's work happens
// inside the call.
class ActingProcessing : public zeq::IZeqMediaExternalProcessing {
public:
    explicit ActingProcessing(Actor& actor) : m_actor(actor) {}
    ZEQRESULT OnMediaProcessing(zeq::ZeqMediaFormatType, zeq::_tagAudioRawFormat*, uint8_t*, uint32_t, const void*,
                                uint32_t) override
    {
        m_actor.Called();
        return ZEQ_S_OK;
    }

private:
    Actor& m_actor;
};

// The render type and processing location each track serves.
int32_t RenderTypeOf(TrackKind kind) { return kind == TrackKind::Sharing ? 3 : 1; }
// Same numbers as the render type but cast to a different enum by the caller; the external-input
// track shares 1 with the microphone.
int32_t ProcessingLocationOf(TrackKind kind) { return kind == TrackKind::Sharing ? 3 : 1; }

void RunCallout(TrackKind kind, Callout callout, Action action)
{
    // Held by pointer so that it can be destroyed early. As the first local it would otherwise
    // outlive the actor and the callouts declared below, and the session could still call into
    // destroyed objects.
    auto owned = std::make_unique<SendTrackCall>(kind);
    SendTrackCall& call = *owned;
    ASSERT_NE(call.track, nullptr);
    zeq::IZeqLocalAudioTrack* const track = call.track;
    std::function<void()> removeSelf;
    // The callouts need the actor and the actor needs their removal, so it gets a lambda that
    // looks up removeSelf when called. The variable is still empty here and must be assigned
    // before the track starts.
    Actor actor(call, action, [&] { removeSelf(); });
    ActingTransport transport(actor);
    ActingRenderer renderer(RenderTypeOf(kind), actor);
    ActingProcessing processing(actor);
    processing.SetProcessingLocation(static_cast<zeq::ZeqMediaExternalProcessingLocation>(ProcessingLocationOf(kind)));
    // Cleared by a renderer or processing object that removed itself, so that the cleanup does not
    // remove it twice. The transport needs no such flag, as setting null again has its result
    // ignored.
    bool attached = true;
    if (callout == Callout::Transport) {
        ASSERT_EQ(call.m_session->SetTransport(&transport), ZEQ_S_OK);
        removeSelf = [&] { EXPECT_EQ(call.m_session->SetTransport(nullptr), ZEQ_S_OK); };
    } else if (callout == Callout::Renderer) {
        ASSERT_EQ(track->AddExternalRenderer(&renderer, nullptr), ZEQ_S_OK);
        // Goes through call.track and not the local copy, so it follows what DropTrack has done to
        // the member.
        removeSelf = [&] {
            EXPECT_EQ(call.track->RemoveExternalRenderer(&renderer), ZEQ_S_OK);
            attached = false;
        };
    } else {
        ASSERT_EQ(track->AddMediaExternalProcessing(&processing), ZEQ_S_OK);
        removeSelf = [&] {
            EXPECT_EQ(call.track->RemoveMediaExternalProcessing(&processing), ZEQ_S_OK);
            attached = false;
        };
    }
    // The start comes last, when the callout is attached and removeSelf is filled in, since the
    // first callout may already act. The argument is false for the external-input track, whose
    // audio comes from the pushes.
    ASSERT_EQ(track->Start(kind != TrackKind::External), ZEQ_S_OK);
    call.RunUntilActed(actor.probe());
    // Reads the member again, because the local `track` may dangle after DropLastReference. In
    // that case the callout stays attached until the session releases the track.
    if (call.track && attached) {
        if (callout == Callout::Renderer)
            (void)call.track->RemoveExternalRenderer(&renderer);
        else if (callout == Callout::Processing)
            (void)call.track->RemoveMediaExternalProcessing(&processing);
    }
    if (callout == Callout::Transport)
        (void)call.m_session->SetTransport(nullptr);
    // A track whose last application reference went is the session's: its
    // release ends it, while the callouts are still alive.
    owned.reset();
}

constexpr const char* kTrackMissing = "";

// The lambda captures nothing: kind and callout are pasted into its body, so they have to be
// constants such as the enumerators used below, not local variables.
#define ZEQ_LOCALAUDIO_ROW(iface, callback, caller, kind, callout)                                                     \
    ZEQ_REENTRY_ROW({iface,                                                                                            \
                     callback,                                                                                         \
                     caller,                                                                                           \
                     {Action::DropLastReference, Action::UnInit, Action::Stop, Action::RemoveSelf, Action::Getter,     \
                      Action::Setter},                                                                                 \
                     kTrackMissing,                                                                                    \
                     [](Action action) { RunCallout(kind, callout, action); }})

#define ZEQ_SHARING_ROW(iface, callback, callout)                                                                      \
    ZEQ_LOCALAUDIO_ROW(iface, callback, "shared-audio track", TrackKind::Sharing, callout)

// Three callbacks for each of the three tracks. A new track kind needs a row per callback, and
// also its creation in SendTrackCall and its render type and processing location.
ZEQ_LOCALAUDIO_ROW("IZeqMediaTransport", "SendRTPPacket", "microphone track", TrackKind::Microphone,
                   Callout::Transport);
ZEQ_SHARING_ROW("IZeqMediaTransport", "SendRTPPacket", Callout::Transport);
ZEQ_LOCALAUDIO_ROW("IZeqMediaTransport", "SendRTPPacket", "external-input audio track", TrackKind::External,
                   Callout::Transport);
ZEQ_LOCALAUDIO_ROW("IZeqExternalRenderer", "RenderMediaData", "microphone track", TrackKind::Microphone,
                   Callout::Renderer);
ZEQ_SHARING_ROW("IZeqExternalRenderer", "RenderMediaData", Callout::Renderer);
ZEQ_LOCALAUDIO_ROW("IZeqExternalRenderer", "RenderMediaData", "external-input audio track", TrackKind::External,
                   Callout::Renderer);
ZEQ_LOCALAUDIO_ROW("IZeqMediaExternalProcessing", "OnMediaProcessing", "microphone track", TrackKind::Microphone,
                   Callout::Processing);
ZEQ_SHARING_ROW("IZeqMediaExternalProcessing", "OnMediaProcessing", Callout::Processing);
ZEQ_LOCALAUDIO_ROW("IZeqMediaExternalProcessing", "OnMediaProcessing", "external-input audio track",
                   TrackKind::External, Callout::Processing);

} // namespace
