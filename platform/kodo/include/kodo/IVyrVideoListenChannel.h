#pragma once
#include <cstdint>

#include "kodo/IVyrUnknown.h"
#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/IVyrVideoMetricsGetter.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/ZeqIdentity.h"
#include "zeq/ZeqMediaTypes.h"

namespace velo {
class IRTPChannel;
}
namespace zeq {
// One recognised line of text of a shared picture; the listener passes the
// records on without looking into them.
struct _tagOcrLine;
}

// What the play decision of a listen channel is about. The values are the
// engine's; the listener passes them on without looking at them.
enum AV_SYNC_MEDIA_TYPE : int32_t {
    AV_SYNC_MEDIA_TYPE_AUDIO = 0,
    AV_SYNC_MEDIA_TYPE_VIDEO = 1,
};
enum AV_SYNC_ID_TYPE : int32_t {
    AV_SYNC_ID_TYPE_SSRC = 0,
    AV_SYNC_ID_TYPE_CSI = 1,
};

// The listener a listen channel asks before it plays a picture.
class IAVSyncListenController {
public:
    virtual int32_t GetSyncListenerRole(int32_t& role) = 0;
    virtual int32_t SetSyncListenerLabel(uint32_t label) = 0;
    // 0 drop, 1 play, 2 hold the picture.
    virtual int32_t DecidePlay(AV_SYNC_MEDIA_TYPE mediaType, AV_SYNC_ID_TYPE idType, uint64_t id,
                               uint64_t timestamp) = 0;
    virtual int32_t SetNtpTimeRecoveredStatus(bool recovered) = 0;
    virtual int32_t UpdateAvSyncVideoShrunk(bool shrunk) = 0;
    virtual int32_t SetReceivingBufferFrameCount(uint32_t count) = 0;
    virtual bool IsAudioWaitVideoSyncEnabled() = 0;
    virtual ~IAVSyncListenController() = default;
};

namespace kodo {

// Listen-channel parameters of SetParams and GetParams.
constexpr int32_t VYR_LISTEN_CHANNEL_STATISTICS = 18; // record of 272 bytes
constexpr int32_t VYR_LISTEN_IDENTITY = 54;           // call id bits 0-31, session type bits 32-35
constexpr int32_t VYR_BLOCK_THRESDHOLD = 9;           // render-blocked report after this many ms
constexpr int32_t VYR_ENABLE_DECODER_MOSAIC = 17;
constexpr int32_t VYR_LISTEN_LATEST_DECODED_TIMESTAMP = 28; // GetParams: RTP timestamp of the last picture
constexpr int32_t VYR_ENABLE_RECEIVER_SIDE_SUPER_RESOLUTION = 49;
constexpr int32_t VYR_ENABLE_FLICKER_DETECTION = 70;
constexpr int32_t VYR_ENABLE_SUPERRES_1PT5 = 72;
// 1: after a loss the last whole picture stays until a key frame repairs
// the stream, no damaged picture is shown. This engine does so for every
// stream; 0 is refused.
constexpr int32_t VYR_LISTEN_FREEZE_UNTIL_REPAIRED = 14;
// 1: a lost picture asks the sender for a key frame at once. This engine
// does so for every stream; 0 is refused.
constexpr int32_t VYR_LISTEN_KEY_FRAME_ON_LOSS = 0x10006;

// Listen-channel options of SetOption and GetOption, with the value each
// points at.
enum ListenChannelOption : int32_t {
    ListenChannelOption_DecodeQueueDepth = 1,        // GetOption: uint32 access units queued
    ListenChannelOption_RecvBufferSize = 2,          // uint32 access units the decode queue holds
    ListenChannelOption_MinRecvBufferTime = 3,       // uint64 ms an access unit waits (own thread)
    ListenChannelOption_EnableFaceDetect = 4,        // one-byte flag
    ListenChannelOption_ConcealmentMetricStatus = 5, // uint32
    ListenChannelOption_RequestIDR = 6,              // one-byte flag
    ListenChannelOption_ExternalDecoder = 8,         // one-byte flag
    ListenChannelOption_HardwareDecoder = 9,         // int32
};

// Thread modes of CreateVideoListenChannel: 1 decodes on a thread of the
// channel, 0 on the thread that delivers the packet.
constexpr int32_t VYR_LISTEN_THREAD_CALLER = 0;
constexpr int32_t VYR_LISTEN_THREAD_OWN = 1;

// Engine codec numbers a listen channel takes.
constexpr int32_t VYR_CODEC_H264 = 0;
constexpr int32_t VYR_CODEC_H264_SVC = 1;
constexpr int32_t VYR_CODEC_AV1 = 3;

// What a listen channel reports about the stream it receives. The
// operations return the listener's answer to the engine.
class IVyrVideoListenChannelNotifySink {
public:
    virtual ~IVyrVideoListenChannelNotifySink() = default;
    virtual int32_t OnKeyFrameLost(uint64_t dwTimestamp, uint32_t uiSSRC, bool bFir, bool& bMsync) = 0;
    virtual int32_t OnRenderBlocked(uint64_t dwSrcID, bool bBlocked, uint32_t uiCSI) = 0;
    virtual int32_t OnListenChannelReserved() = 0;
    virtual int32_t OnRenderIndication(uint64_t dwSrcID) = 0;
    virtual int32_t OnListenParameterChanged(uint64_t channel, uint64_t type, uint64_t value) = 0;
    virtual int32_t OnKeyFrameLostTimeout() = 0;
    virtual int32_t OnOcrOutput(uint32_t id, int32_t count, int32_t status, zeq::_tagOcrLine* lines) = 0;
    virtual int32_t OnVideoListenChannelError(uint32_t error, uint32_t detail) = 0;
    virtual int32_t OnVideoOverlapShareFramePos(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f,
                                                int32_t g, int32_t& out) = 0;
    virtual int32_t OnDetectFlickering(bool flag, zeq::ZeqSessionType type, uint64_t value, uint32_t count) = 0;
    virtual int32_t SetRenderJitterTime(uint32_t uVideoNtpTimeStamp, uint32_t uRenderJitterTime) = 0;
};

// The size of the window an external renderer shows its pictures in, as
// the receiving side is told of it.
class IVyrRenderNotifySink {
public:
    virtual int32_t OnExternalRenderSizeChanged(int32_t x, int32_t y, int32_t width, int32_t height, void* render) = 0;

protected:
    virtual ~IVyrRenderNotifySink() = default;
};

// The receiving end of one video stream: it takes the RTP channel's media
// data, reassembles access units, decodes them and hands the pictures to
// its renderers. The engine that made it owns it; its user holds no
// reference and gives it back with DeleteVideoListenChannel.
class IVyrVideoListenChannel : public IVyrVideoProvider, public IVyrVideoMetricsGetter, public zeq::ZEQIdentity {
public:
    virtual int32_t SetNotifySink(IVyrVideoListenChannelNotifySink* sink) = 0;
    virtual int32_t SetAVSyncListenController(IAVSyncListenController* controller, int32_t reserved) = 0;
    // The channel becomes the RTP channel's media-data sink; null (or
    // another channel) ends the binding first.
    virtual int32_t SetRTPChannel(velo::IRTPChannel* channel) = 0;
    virtual int32_t SetParams(int32_t param, uint64_t& value, void* data, uint32_t size) = 0;
    virtual int32_t GetParams(int32_t param, uint64_t& value, void* data, uint32_t size) = 0;
    virtual int32_t SetOption(int32_t option, void* value) = 0;
    virtual int32_t GetOption(int32_t option, void* value) = 0;
    virtual int32_t Start() = 0;
    virtual int32_t Stop() = 0;
    virtual int32_t SetLabel(uint32_t label) = 0;
    virtual int32_t InitZeqConfig(uint32_t callId, int32_t sessionType, int32_t direction) = 0;
    virtual int32_t GetChannelHandle() = 0;
    // A renderer is a deliverer of the engine (window renderer, window-less
    // renderer, external deliverer). Adding one twice or removing one that
    // is not there fails.
    virtual int32_t AddRender(void* render) = 0;
    virtual int32_t RemoveRender(void* render) = 0;
    virtual int32_t SetRenderMinInterval(void* render, uint32_t intervalMs) = 0;
    // attach 1: the transport receives every access unit before it is
    // decoded; 0 lets it go.
    virtual int32_t SetVideoTransport(IVyrVideoTransport* transport, int32_t attach) = 0;
    virtual int32_t EnableSmoothPlay(bool enable) = 0;
    virtual int32_t SetListenEnable(bool enable) = 0;
    // Text recognition of a shared frame; the lines come back through
    // IVyrVideoListenChannelNotifySink::OnOcrOutput.
    virtual int32_t RequestOcr(IVyrVideoSample* sample, int32_t flags) = 0;
};

} // namespace kodo
