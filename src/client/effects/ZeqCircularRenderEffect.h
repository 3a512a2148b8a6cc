#pragma once
#include "ZeqVideoEffect.h"

namespace zeq {

// The circular render effect (a round picture). It carries only its type; the track that
// it is added to wires the video engine's feature.
class CZeqCircularRenderEffect : public CZeqParameterlessEffect {
public:
    explicit CZeqCircularRenderEffect(ZeqVideoEffectType type) : CZeqParameterlessEffect(type, false) {}
};

} // namespace zeq
