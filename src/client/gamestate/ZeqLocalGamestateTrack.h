#pragma once
#include <cstdint>
#include <vector>

#include "ZeqMediaTrackImp.h"
#include "corekit/mutex.h"
#include "zeq/IZeqGamestateTrack.h"

namespace zeq {

// The sending end of the gamestate media kind: every SendMediaData is one
// synchronous hand-over of the application's bytes to the bound RTP
// channel, which sends them as one RTP packet. Nothing is buffered, copied
// or paced. The only setting of its own is the VID list, whose first entry
// travels with each payload.
class CZeqLocalGamestateTrack : public CZeqGamestateTrack<IZeqGamestateTrack> {
public:
    static constexpr uint32_t kBandwidth = 62500;

    CZeqLocalGamestateTrack();
    ~CZeqLocalGamestateTrack() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // 0, or ZEQ_E_POINTER without an observer manager. May be repeated.
    ZEQRESULT Init(unsigned int callId);

    // IZeqMediaTrack
    ZEQRESULT GetTrackRole(ZeqTrackRole& role) override;
    ZEQRESULT SetCodec(IZeqMediaCodec* codec) override;
    ZEQRESULT SendEvent(ZeqTrackEvent event, void* data, uint32_t size) override;
    ZEQRESULT SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override;
    ZEQRESULT GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override;
    ZEQRESULT Start(bool startDevice) override;
    ZEQRESULT Stop() override;
    ZEQRESULT UnInit() override;
    ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType sessionType, ZeqDirection direction) override;

    // IZeqGamestateTrack
    ZEQRESULT SendMediaData(unsigned char* pData, uint32_t uLength, uint32_t uTimestamp) override;
    ZEQRESULT AddObserver(IZeqRemoteGamestateTrackObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqRemoteGamestateTrackObserver* pObserver) override;

    // The layers' further operations.
    ZEQRESULT UpdateIdentityToInstances() override;
    ZEQRESULT CreateTrackvaultEntity() override;
    // An operation of the local track that does nothing.
    virtual ZEQRESULT UnusedLocalGamestateSlot();

private:
    [[nodiscard]] ZEQRESULT SetVIDs(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetSendingData(void* pValue, uint32_t uSize);
    [[nodiscard]] ZEQRESULT GetBandwidth(void* pValue, uint32_t uSize);

    uint32_t m_uBandwidth[2] = {kBandwidth, kBandwidth};
    bool m_bSendingData = true;
    // Guards m_vecVIDs.
    corekit::CRkMutexThreadRecursive m_mutexVID;
    std::vector<uint8_t> m_vecVIDs;
};

} // namespace zeq
