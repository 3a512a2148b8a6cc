#pragma once
#include <cstdint>
#include <mutex>
#include <optional>

#include "ZeqObjectRef.h"
#include "ZeqVideoSendEvents.h"
#include "kodo/IVyrVideoSourceChannel.h"
#include "zeq/IZeqMediaCodec.h"
#include "zeq/ZeqLocalVideoRecords.h"
#include "zeq/ZeqResult.h"
#include "zeq/ZeqTrackVocabulary.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeq {

// How a video send track writes the lines of its encoder options: its class
// name begins every line; the other fields are where the tracks' lines and
// copies differ. A track that has its own body of an option leaves that
// option's fields empty.
struct VideoSendOptionStyle {
    const char* className;
    // The encode configuration: the external-input track's line says
    // "Video encode configuration changed to:"; the text of a layer count
    // of eight or more.
    bool configurationChangedLine;
    const char* layersOverText;
    // The layer type: the codec member's name in the line of a missing
    // codec, the layer type's text (null: the line names only the P2P
    // flag), the flag's text and the call's text.
    const char* codecName;
    const char* layerTypeText;
    const char* p2pText;
    const char* p2pCallText;
    // The entropy coder and the IDR period: what follows the option's name
    // in its line, and the call's text.
    const char* cabacText;
    const char* cabacCallText;
    const char* idrText;
    const char* idrCallText;
    // The DPC capability's and the payload size's text after the option's
    // name.
    const char* dpcText;
    const char* payloadText;
    // The encoder limit: what of the caller's record the track hands on
    // and how it writes the line of what it sends.
    void (*copyLimits)(const _tagVideoEncoderCapability& from, _tagVideoEncoderCapability& to);
    void (*traceLimits)(const void* object, const _tagVideoEncoderCapability& sent);
    // The subscription: the text of the count line, and what of a
    // subscribed stream the track hands on and how it writes the stream's
    // line.
    const char* streamsText;
    void (*copyStream)(const _tagVideoEncoderCapability& from, _tagVideoEncoderCapability& to);
    void (*traceStream)(const void* object, uint32_t index, const _tagVideoEncoderCapability& stream);
};

// A track's encode configuration and the lock it is read and written under
// (the source channel's reports write it too).
struct EncodeConfigurationSlot {
    _tagVideoEncodeConfiguration& configuration;
    std::mutex& guard;
};

// The encoder options that the video send tracks share, and the steps every
// option of theirs takes: the value check, the channel check and the
// channel's parameter call. Made for one option call on the application's
// thread, with the channel and codec as they stand: the track reads each
// under the lock that guards its replacement, and the object holds a
// reference on both for as long as it lives, so that a teardown on another
// thread meanwhile frees neither.
class CZeqVideoSendOptions {
public:
    CZeqVideoSendOptions(const VideoSendOptionStyle& style, const void* object, kodo::IVyrVideoSourceChannel* channel,
                         CZeqObjectRef<IZeqMediaCodec> codec = {}, SendLineTags tags = {});

    // The size must be exactly `uRequired`, then the pointer set (else
    // `nullResult`); each refusal has its line.
    [[nodiscard]] ZEQRESULT CheckValue(const char* name, const void* pValue, uint32_t uSize, uint32_t uRequired,
                                       ZEQRESULT nullResult = ZEQ_E_INVALIDARG) const;
    // False, after the option's line, when there is no source channel.
    [[nodiscard]] bool HasChannel(const char* name) const;
    // SetParams on the channel (which exists); a refusal is written with
    // `callText` (when there is one) and returned.
    [[nodiscard]] ZEQRESULT SetChannelParam(const char* name, const char* callText, int32_t param, int64_t value,
                                            void* data, uint32_t size) const;
    // False, after the option's line, for more VIDs than a record holds.
    [[nodiscard]] bool VidsFit(const char* name, uint32_t nNumVids) const;

    // The options whose bodies the camera and external-input tracks share
    // (the encode configuration, layer type, entropy coder, IDR period,
    // encoder limit, subscription, DPC capability, payload size and dynamic
    // performance): their result; nothing for any other option.
    [[nodiscard]] std::optional<ZEQRESULT> SetSharedOption(ZeqTrackOption option, void* pValue, uint32_t uSize,
                                                           const EncodeConfigurationSlot& kept) const;

    // The largest layer's size and frame rate into the channel's encoder
    // configuration. The track's record is kept only once the engine took
    // the request, so that a refused one tried again reaches the engine; a
    // request equal to the record is done at once.
    [[nodiscard]] ZEQRESULT SetEncodeConfiguration(void* pValue, uint32_t uSize,
                                                   const EncodeConfigurationSlot& kept) const;
    // Single layer (0) turns P2P on, multi layer (1) needs a codec other
    // than H.264, anything else turns it off.
    [[nodiscard]] ZEQRESULT SetEncodeLayerType(void* pValue, uint32_t uSize) const;
    // CABAC (non-zero) or CAVLC for the channel's entropy coder.
    [[nodiscard]] ZEQRESULT SetEntropyMode(void* pValue, uint32_t uSize) const;
    // A key frame every so many frames; 0 turns the period off.
    [[nodiscard]] ZEQRESULT SetIdrPeriod(void* pValue, uint32_t uSize) const;
    // The macroblock rate the sharing performance control may use, in an
    // otherwise zeroed capability record.
    [[nodiscard]] ZEQRESULT SetDPCCapability(void* pValue, uint32_t uSize) const;
    // One 32-bit value as the parameter's value: the largest RTP payload
    // and the dynamic-performance level.
    [[nodiscard]] ZEQRESULT SetMaxPayloadSize(void* pValue, uint32_t uSize) const;
    [[nodiscard]] ZEQRESULT SetDynamicPerf(void* pValue, uint32_t uSize) const;
    // The encoder's largest capability to the channel, in a zeroed record.
    [[nodiscard]] ZEQRESULT SetEncodeMaxCapability(void* pValue, uint32_t uSize) const;
    // The subscribed streams to the channel; only the engine's answer per
    // stream goes back into the caller's record.
    [[nodiscard]] ZEQRESULT SetMultiStreamSubscribe(void* pValue, uint32_t uSize) const;

private:
    [[nodiscard]] ZEQRESULT SendValue(const char* name, const char* text, uint32_t shown, const char* callText,
                                      int32_t param, int64_t value, void* data, uint32_t size) const;
    void TraceConfiguration(const _tagVideoEncodeConfiguration& requested) const;
    [[nodiscard]] ZEQRESULT ConfigureLargestLayer(const _tagVideoEncodeConfiguration& requested) const;
    [[nodiscard]] ZEQRESULT LayerTypeP2P(uint32_t layerType, int64_t& p2p) const;

    const VideoSendOptionStyle& m_style;
    const void* m_object;
    CZeqObjectRef<kodo::IVyrVideoSourceChannel> m_pChannel;
    CZeqObjectRef<IZeqMediaCodec> m_pCodec;
    SendLineTags m_tags;
};

} // namespace zeq
