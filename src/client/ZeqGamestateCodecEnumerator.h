#pragma once
#include <vector>

#include "ZeqGamestateCodec.h"
#include "ZeqUnknown.h"
#include "zeq/IZeqMediaCodecEnumerator.h"

namespace zeq {

// The gamestate codec list: one codec object per row of the table, made
// afresh for every list. Immutable after construction, so any thread may
// read it.
class CZeqGamestateCodecEnumerator : public IZeqMediaCodecEnumerator, public CZeqUnknown {
public:
    CZeqGamestateCodecEnumerator();
    ~CZeqGamestateCodecEnumerator() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetNumber(int& count) override;
    ZEQRESULT GetCodec(int index, IZeqMediaCodec** ppCodec) override;

private:
    std::vector<IZeqMediaCodec*> m_listCodecs;
};

// The table the lists are built from, filled while the library loads:
// "gamestate", codec type 256, payload type 100, 90000 Hz.
constexpr int kZeqGamestateCodecCount = 1;
extern const ZeqGamestateCodecStruct g_gamestateCodecTable[kZeqGamestateCodecCount];

// A new list with one reference for the caller; null when memory ran out.
CZeqGamestateCodecEnumerator* CreateGamestateCodecEnumerator();

} // namespace zeq
