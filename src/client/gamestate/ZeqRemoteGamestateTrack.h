#pragma once
#include <cstdint>

#include "ZeqMediaTrackImp.h"
#include "velo/VELOMediaData.h"
#include "zeq/IZeqGamestateTrack.h"

namespace zeq {

struct _tagAudioStatistics;

// The receiving end of the gamestate media kind: the RTP stack calls its
// sink with every received payload, which goes to the application's
// observers synchronously, on the delivering thread, in the order they were
// added. The track copies nothing; the payload is valid during the call.
//
// The observers may call back into the track on the delivering thread (bind
// it again, uninitialise it, let it go), and the channel's sink removal
// waits for a delivery in progress. So the channel mutex only guards the
// exchange of the channel pointer: a received packet goes to the channel
// through a reference taken under it (the media layer's receive), and the
// sinks are set and cleared outside it. A delivery holds a reference to the track until it returns.
class CZeqRemoteGamestateTrack : public CZeqGamestateTrack<IZeqGamestateTrack>,
                                 public velo::IMediaDataRecvGamestateSink {
public:
    static constexpr uint32_t kNoCallId = 0xFFFFFFFF;

    CZeqRemoteGamestateTrack();
    ~CZeqRemoteGamestateTrack() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // Makes the observer group; a second call changes nothing. 0, or
    // ZEQ_E_POINTER without an observer manager.
    ZEQRESULT Init(const unsigned int& callId);

    // IZeqMediaTrack
    ZEQRESULT GetTrackRole(ZeqTrackRole& role) override;
    ZEQRESULT SendEvent(ZeqTrackEvent event, void* data, uint32_t size) override;
    ZEQRESULT SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override;
    ZEQRESULT Start(bool startDevice) override;
    ZEQRESULT Stop() override;
    ZEQRESULT UnInit() override;

    // IZeqGamestateTrack
    ZEQRESULT SendMediaData(unsigned char* pData, uint32_t uLength, uint32_t uTimestamp) override;
    ZEQRESULT AddObserver(IZeqRemoteGamestateTrackObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqRemoteGamestateTrackObserver* pObserver) override;

    // The packet interface: the track's sink goes with the channel.
    ZEQRESULT SetRTPChannel(velo::IRTPChannel* channel) override;

    // The layers' further operations.
    ZEQRESULT UpdateIdentityToInstances() override;
    ZEQRESULT CreateTrackvaultEntity() override;
    virtual ZEQRESULT GetStatistics(_tagAudioStatistics& statistics);
    using CZeqGamestateTrack::GetStatistics;

    // velo::IMediaDataRecvGamestateSink
    int32_t OnRecvMediaData(velo::VELOMediaData* data, velo::VELOMediaDataIntegrityInfo* integrity,
                            velo::VELONetworkStat* network) override;
    int32_t QueryRTXStartingSeq(uint32_t& ssrc, uint16_t& sequence) override;
    int32_t GetCodecFECFlag(uint32_t& ssrc, bool& fec) override;

    // The call id Init was given; kNoCallId outside Init and UnInit.
    uint32_t GivenCallId() const { return m_uGivenCallId; }

    // Starts the sampling of the received-payload line again (tests).
    static void ResetTraceCounters();

private:
    velo::IMediaDataRecvSink* SinkPart() { return static_cast<velo::IMediaDataRecvGamestateSink*>(this); }
    using ChannelRef = CZeqObjectRef<velo::IRTPChannel>;

    // Withdraws the sink from the bound channel (and from one that kept it
    // before) and unbinds it; false while a channel keeps the sink.
    [[nodiscard]] bool DetachChannel();
    // Leaves the track's sink on `channel` exactly when it is the bound
    // one, however bindings on other threads interleave: set or cleared
    // outside the channel mutex, then checked again under it. False, with
    // the channel kept in m_sinkKeptBy, when it refused to let the sink go.
    [[nodiscard]] bool SettleSink(velo::IRTPChannel* channel);

    uint32_t m_uGivenCallId = kNoCallId;
    // A channel the track is no longer bound to that refused to let its sink
    // go, under m_mutexRTPChannel.
    ChannelRef m_sinkKeptBy;
    bool m_bInitialised = false;
};

} // namespace zeq
