#pragma once
#include <memory>
#include <vector>

#include "ZeqUnknown.h"
#include "zeq/IZeqMediaCodecEnumerator.h"

class ITavAudioEngine;
struct TavAECodecInst;

namespace zeq {

struct ZeqAudioCodecStruct;

// The audio codecs the call's audio engine offers, as codec objects. The
// list is rebuilt from the engine by GetNumber (and by the first GetCodec);
// it keeps no lock, so one list serves one caller at a time. It never keeps
// the engine alive.
class CZeqAudioCodecEnumerator : public IZeqMediaCodecEnumerator, public CZeqUnknown {
public:
    explicit CZeqAudioCodecEnumerator(std::weak_ptr<ITavAudioEngine> audioEngine);
    ~CZeqAudioCodecEnumerator() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetNumber(int& count) override;
    ZEQRESULT GetCodec(int index, IZeqMediaCodec** ppCodec) override;

private:
    void ReleaseCodecs();
    // Appends the codec of one engine record; false when the record is not
    // one of the library's codecs.
    bool AppendCodec(const TavAECodecInst& record);

    std::vector<IZeqMediaCodec*> m_listCodecs;
    std::weak_ptr<ITavAudioEngine> m_pAudioEngine;
};

// The library's codec for an engine payload type; 0 for the engine's
// codecs the library does not list (redundancy among them).
[[nodiscard]] ZeqCodecType CodecTypeOfPayload(int32_t payloadType);

// The audio description of an engine codec record: false when its payload
// type is none of the library's codecs. The name is cut to the description's
// field and to the record's text.
[[nodiscard]] bool ZeqAudioCodecFromEngineRecord(const TavAECodecInst& record, ZeqAudioCodecStruct& codec);

// A new list over the call's audio engine with one reference for the
// caller, or null when it cannot be made.
IZeqMediaCodecEnumerator* CreateAudioCodecEnumerator(std::weak_ptr<ITavAudioEngine> audioEngine);

} // namespace zeq
