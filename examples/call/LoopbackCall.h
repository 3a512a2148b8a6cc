#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "CallFigures.h"
#include "CallSrtp.h"
#include "CallSteps.h"
#include "LoopbackTransport.h"
#include "PcapFile.h"
#include "tavaudioengine/device_io.h"
#include "zeq/IZeqLocalAudioTrack.h"
#include "zeq/IZeqMediaCodec.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqRemoteAudioTrack.h"

namespace zeqcall {

// Two media engines of one process in a call, as an application would set
// it up: engine A's microphone track in A's audio session, engine B's
// remote audio track in B's, A's packets carried to B by the loopback
// transport, and B's back to A. Every call that fails names itself in Failed() and Result();
// the destructor releases whatever is still held, in the reverse order.
class LoopbackCall {
public:
    static constexpr uint32_t kCallIdA = 1;
    static constexpr uint32_t kCallIdB = 2;

    LoopbackCall() = default;
    ~LoopbackCall();
    LoopbackCall(const LoopbackCall&) = delete;
    LoopbackCall& operator=(const LoopbackCall&) = delete;

    // Engines, the codec from A's audio codec list, tracks, sessions with
    // their payload-type maps and the transport both ways, writing into
    // `capture` and impaired by `network`.
    [[nodiscard]] bool Set(zeq::ZeqCodecType codec, PcapFile& capture, const ImpairmentFigures& network = {});
    // B's remote track with its playback device, then A's microphone.
    // SRTP both ways between engine A's session and engine B's, a key per
    // direction (after Set).
    [[nodiscard]] bool Protect(const CallSrtp& srtp);
    [[nodiscard]] bool Start();
    [[nodiscard]] bool ReadFigures(CallFigures& figures);
    // Stops the microphone and the network (what is still on its way is
    // lost), reads the last figures while B's track still plays, then stops
    // B's track.
    [[nodiscard]] bool Stop(CallFigures& figures);
    // Moves what B's playback device played into `played`.
    [[nodiscard]] bool TakePlayed(tavaudioengine::WavAudio& played);
    // Takes the tracks out of their sessions and releases every object.
    [[nodiscard]] bool Release();

    const LoopbackTransport* Transport() const { return m_pTransport.get(); }
    // The engines, for a video call beside the audio one (after Set).
    zeq::IZeqMediaEngine* EngineA() const { return m_pEngineA; }
    zeq::IZeqMediaEngine* EngineB() const { return m_pEngineB; }
    const char* Failed() const { return m_steps.Failed(); }
    ZEQRESULT Result() const { return m_steps.Result(); }

private:
    [[nodiscard]] bool Check(ZEQRESULT result, const char* what) { return m_steps.Check(result, what); }
    [[nodiscard]] bool FindCodec(zeq::ZeqCodecType codec);
    [[nodiscard]] bool MapPayloadTypes(zeq::IZeqMediaSession& session, const char* what);
    void ReleaseObjects();

    zeq::IZeqMediaEngine* m_pEngineA = nullptr;
    zeq::IZeqMediaEngine* m_pEngineB = nullptr;
    zeq::IZeqMediaCodec* m_pCodec = nullptr;
    zeq::IZeqLocalAudioTrack* m_pMicrophone = nullptr;
    zeq::IZeqRemoteAudioTrack* m_pRemote = nullptr;
    zeq::IZeqMediaSession* m_pSessionA = nullptr;
    zeq::IZeqMediaSession* m_pSessionB = nullptr;
    std::unique_ptr<LoopbackTransport> m_pTransport;
    bool m_bMicrophoneInSession = false;
    bool m_bRemoteInSession = false;
    bool m_bMicrophoneStarted = false;
    bool m_bRemoteStarted = false;
    CallSteps m_steps;
};

} // namespace zeqcall
