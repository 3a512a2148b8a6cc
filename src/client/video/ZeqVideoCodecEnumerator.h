#pragma once
#include "ZeqCodecDescription.h"
#include "ZeqVideoCodec.h"

namespace zeq {

// The engine's video codecs, from the built-in table only.
class CZeqVideoCodecEnumerator : public CZeqCodecTableList<CZeqVideoCodec> {
public:
    CZeqVideoCodecEnumerator();
    ~CZeqVideoCodecEnumerator() override;
};

// The built-in table: H.264 and AV1.
constexpr int kZeqVideoCodecCount = 2;
extern const ZeqVideoCodecStruct g_ZeqVideoCodecTable[kZeqVideoCodecCount];

} // namespace zeq
