#pragma once
#include "ZeqCodecDescription.h"
#include "ZeqGamestateCodec.h"

namespace zeq {

// The gamestate codec list: one codec object per row of the table, made
// afresh for every list.
class CZeqGamestateCodecEnumerator : public CZeqCodecTableList<CZeqGamestateCodec> {
public:
    CZeqGamestateCodecEnumerator();
    ~CZeqGamestateCodecEnumerator() override;
};

// The table the lists are built from, filled while the library loads:
// "gamestate", codec type 256, payload type 100, 90000 Hz.
constexpr int kZeqGamestateCodecCount = 1;
extern const ZeqGamestateCodecStruct g_gamestateCodecTable[kZeqGamestateCodecCount];

// A new list with one reference for the caller; null when memory ran out.
CZeqGamestateCodecEnumerator* CreateGamestateCodecEnumerator();

} // namespace zeq
