#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "zeq/IZeqMediaEventNotifier.h"
#include "zeq/IZeqMediaPackage.h"
#include "zeq/IZeqMediaTransport.h"
#include "zeq/IZeqRTPPacketQuerier.h"
#include "zeq/IZeqSimulcastRequester.h"
#include "zeq/ZeqSessionStatistics.h"
#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqSessionOption.h"

namespace zeq {

class IZeqMediaSession;
class IZeqMediaTrack;

// What the application may tell about a track it binds; not read.
struct ZeqRTPInfo;

// A picture-loss request from a remote receiver. `uRequestKind` is 2 for an
// instant request, else 1 for a full intra request, else `bMandatory`.
struct ZeqPictureLossInfo {
    uint8_t instant;
    uint8_t bFir;
    uint8_t bMandatory;
    uint32_t timestamp;
    uint8_t aExtra[4];
    uint32_t uRequestKind;
};
static_assert(sizeof(ZeqPictureLossInfo) == 16, "picture-loss record is 16 bytes");
static_assert(offsetof(ZeqPictureLossInfo, timestamp) == 4, "timestamp at 4");
static_assert(offsetof(ZeqPictureLossInfo, uRequestKind) == 12, "request kind at 12");

// The eye-position record of a holographic display, passed on unread.
struct TagPexorinEyePosition {
    uint8_t uData[16];
    double dValue;
    uint16_t uValue;
};
static_assert(sizeof(TagPexorinEyePosition) == 32, "eye position is 32 bytes");

typedef int (*ZeqRTPExtensionBuilder)(const char* uri, void* context, uint8_t* buffer, uint32_t& length);
typedef int (*ZeqRTPExtensionParser)(const char* uri, uint8_t* buffer, uint32_t length, void* context);

// Events of a session's RTP traffic, implemented by the application.
class IZeqMediaMessageTransmitterObserver {
public:
    virtual ZEQRESULT OnPictureLossIndication(IZeqMediaSession* session, uint32_t sourceId, uint32_t streamId,
                                              ZeqPictureLossInfo* info) = 0;
    virtual ZEQRESULT OnActiveSpeakerIndication(const std::vector<uint32_t>& speakers) = 0;
    virtual ZEQRESULT OnReceiverBandwidthUpdate(uint32_t bandwidth) = 0;
    virtual ZEQRESULT OnPeloDredRecommended(uint32_t recommended) = 0;
};

// Picture-loss requests towards the remote senders of a session.
class IZeqMediaMessageTransmitter : public IZeqMediaEventNotifier {
public:
    virtual ZEQRESULT IndicatePictureLoss(uint32_t sourceId, uint32_t ssrc, uint32_t value, bool bFir, bool& flag) = 0;
    virtual ZEQRESULT IndicatePictureLossTimeout(uint32_t sourceId) = 0;
    virtual ZEQRESULT AddObserver(IZeqMediaMessageTransmitterObserver* observer) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqMediaMessageTransmitterObserver* observer) = 0;
};

// One RTP session of one media kind inside a call: binds tracks to RTP
// channels, takes the application's transport and the packets it receives,
// and carries the session options.
class IZeqMediaSession : public IZeqMediaMessageTransmitter {
public:
    virtual ZEQRESULT AddObserver(IZeqSimulcastRequestObserver* observer) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqSimulcastRequestObserver* observer) = 0;
    virtual ZEQRESULT AddObserver(IZeqSimulcastResponseObserver* observer) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqSimulcastResponseObserver* observer) = 0;
    using IZeqMediaMessageTransmitter::AddObserver;
    using IZeqMediaMessageTransmitter::RemoveObserver;
    virtual ZEQRESULT SendPexorinEyePosition(uint32_t vid, TagPexorinEyePosition position) = 0;
    virtual ZEQRESULT GetSessionType(ZeqSessionType& type) = 0;
    virtual ZEQRESULT AddTrack(IZeqMediaTrack* track, const ZeqRTPInfo& info) = 0;
    virtual ZEQRESULT AddTrack(IZeqMediaTrack* track) = 0;
    virtual ZEQRESULT RemoveTrack(IZeqMediaTrack* track) = 0;
    virtual ZEQRESULT SetOption(ZeqSessionOption eOption, void* pValue, uint32_t uSize) = 0;
    virtual ZEQRESULT GetOption(ZeqSessionOption eOption, void* pValue, uint32_t uSize) = 0;
    virtual ZEQRESULT SetTransport(IZeqMediaTransport* transport) = 0;
    virtual ZEQRESULT ReceiveRTPPacket(IZeqMediaTrack* track, IZeqMediaPackage* package) = 0;
    virtual ZEQRESULT ReceiveRTPPacket(IZeqMediaTrack* track, uint8_t* data, uint32_t size, bool discard) = 0;
    virtual ZEQRESULT ReceiveRTCPPacket(IZeqMediaPackage* package) = 0;
    virtual ZEQRESULT ReceiveRTCPPacket(uint8_t* data, uint32_t size) = 0;
    virtual uint32_t GetRTCPPacketCnt(uint8_t packetType, bool bSent) = 0;
    virtual ZEQRESULT TurnOnRTPHeaderExtensions(ZeqRTPHeaderExtType* types, uint8_t count) = 0;
    virtual ZEQRESULT EnumBuiltinRTPHeaderExtensions(int (*iterate)(const char*)) = 0;
    virtual ZEQRESULT EnableWebRTCAbsCapTimeExtToggle(bool enabled) = 0;
    virtual ZEQRESULT EnableTWCCSeqExtToggle(bool enabled) = 0;
    virtual ZEQRESULT RegisterRTPExtensionProcessFunc(const char* uri, ZeqRTPExtensionBuilder builder,
                                                      ZeqRTPExtensionParser parser) = 0;
    virtual ZEQRESULT QueryRTPExtensionID(const char* uri, eStreamDirection direction, uint8_t& id) = 0;
    // ZEQ_S_FALSE: filled, but the RTP stack does not measure some of the
    // figures (round-trip time, jitter, bit rates, evaluated bandwidth) and
    // left them at 0. ZEQ_E_FAIL: the stack could not fill the record.
    virtual ZEQRESULT GetStatistics(_tagSessionStatistics& statistics) = 0;
    virtual ZEQRESULT GetTrackNetStatistics(_tagZeqTrackStatistics* statistics, uint32_t& count,
                                            eStreamDirection direction, bool flag) = 0;
    virtual ZEQRESULT GetE2EDStatistics(void* streamRecord, _tagEnd2EndDetailStatistics* statistics) = 0;
    virtual ZEQRESULT GetLossBurstStatitics(_LossBurstLen& statistics) = 0;
    virtual ZEQRESULT GetOOOStatistics(_OutOfOrderGapLen& statistics) = 0;
    // The requester is the session itself, with one reference taken.
    virtual ZEQRESULT GetSimulcastRequester(IZeqSimulcastRequester** ppRequester) = 0;
    // The session's querier of a direction (1 or 2), without a reference: it
    // stays valid only while the session lives and must not be used after
    // the session's last Release.
    virtual ZEQRESULT GetRTPPacketQuerier(eStreamDirection direction, IZeqRTPPacketQuerier** ppQuerier) = 0;
    virtual ZEQRESULT QueryRemoteCName(uint32_t ssrc, _CNameBlock& name) = 0;
    virtual ZEQRESULT SetLocalCName(const char* name) = 0;
    virtual ZEQRESULT GetLocalCName(_CNameBlock& name) = 0;
    virtual ZEQRESULT Failover() = 0;
    virtual ZEQRESULT OnSend() = 0;
    virtual ZEQRESULT UpdateCSI(uint32_t value, uint32_t csi) = 0;
    virtual ZEQRESULT GetCSI(uint32_t value, uint32_t& csi) = 0;
    virtual uint64_t GetLossRawDataRecordedBytes() = 0;
    virtual ZEQRESULT ResetCodecInfo() = 0;
    virtual ZEQRESULT SendTelephoneEvent(uint8_t event, uint16_t duration, uint8_t volume) = 0;
    virtual ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType type) = 0;
    virtual ZEQRESULT SetDiscardRacketsAtRTP(bool discard) = 0;
};

} // namespace zeq
