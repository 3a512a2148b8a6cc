#pragma once
#include <vector>

#include "ZeqUnknown.h"
#include "zeq/IZeqMediaCodecEnumerator.h"

namespace zeq {

struct ZeqVideoCodecStruct;

// The engine's video codecs, from the built-in table only. Immutable after
// construction, so any thread may read it.
class CZeqVideoCodecEnumerator : public IZeqMediaCodecEnumerator, public CZeqUnknown {
public:
    CZeqVideoCodecEnumerator();
    ~CZeqVideoCodecEnumerator() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetNumber(int& count) override;
    ZEQRESULT GetCodec(int index, IZeqMediaCodec** ppCodec) override;

private:
    std::vector<IZeqMediaCodec*> m_listCodecs;
};

// The built-in table: H.264 and AV1.
constexpr int kZeqVideoCodecCount = 2;
extern const ZeqVideoCodecStruct g_ZeqVideoCodecTable[kZeqVideoCodecCount];

} // namespace zeq
