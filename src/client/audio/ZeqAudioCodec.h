#pragma once
#include <cstddef>
#include <cstdint>

#include "ZeqUnknown.h"
#include "zeq/IZeqAudioCodec.h"

namespace zeq {

constexpr size_t kZeqAudioCodecNameSize = 1024;

// What an audio codec object is built from.
struct ZeqAudioCodecStruct {
    ZeqCodecType eCodecType;
    char szCodecName[kZeqAudioCodecNameSize]; // the RTP encoding name and a NUL
    int32_t iCodecNameLen;                    // characters without the NUL
    uint32_t uPayload;                        // RTP payload type
    uint32_t uClockRate;                      // Hz
    uint32_t uEncodeFrameSize;                // samples per frame
    uint32_t uChannels;
    uint32_t uBitRate; // bits per second
    uint8_t uCodecVersion;
};
static_assert(offsetof(ZeqAudioCodecStruct, szCodecName) == 4, "name after the codec type");
static_assert(offsetof(ZeqAudioCodecStruct, iCodecNameLen) == 1028, "name length after the name");
static_assert(offsetof(ZeqAudioCodecStruct, uCodecVersion) == 1052, "version last");
static_assert(sizeof(ZeqAudioCodecStruct) == 1056, "audio codec descriptions are 1056 bytes");

// One audio codec as the call's audio engine offers it. The bandwidth is the
// application's, apart from the description's bit rate.
class CZeqAudioCodec : public IZeqAudioCodec, public CZeqUnknown {
public:
    explicit CZeqAudioCodec(const ZeqAudioCodecStruct& codec);
    ~CZeqAudioCodec() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetMediaType(ZeqMediaType& type) override;
    ZEQRESULT GetCodecType(ZeqCodecType& type) override;
    ZEQRESULT GetCodecName(char* name, int& length) override;
    ZEQRESULT GetPayloadType(unsigned int& payloadType) override;
    ZEQRESULT GetClockRate(unsigned int& clockRate) override;
    ZEQRESULT SetCodecBandwidth(unsigned int bps) override;
    ZEQRESULT GetCodecBandwidth(unsigned int& bps) override;

    ZEQRESULT SetEncodeFrameSize(unsigned int frameSize) override;
    ZEQRESULT GetEncodeFrameSize(unsigned int& frameSize) override;
    ZEQRESULT GetCodecVersion(unsigned char& version) override;
    ZEQRESULT SetCodecVersion(unsigned char version) override;

    // The description as it stands, for the objects of the library that
    // read a codec's parameters directly.
    const ZeqAudioCodecStruct& Description() const { return m_stCodec; }

private:
    const ZeqMediaType m_eMediaType = ZeqMediaType_Audio;
    ZeqAudioCodecStruct m_stCodec;
    uint32_t m_uBandwidth;
};

} // namespace zeq
