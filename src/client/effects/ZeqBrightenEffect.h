#pragma once
#include "ZeqVideoEffect.h"

namespace zeq {

// Brightening; it accepts observers but carries only its type: the track that
// it is added to wires the video engine's feature.
class CZeqBrightenEffect : public CZeqParameterlessEffect {
public:
    explicit CZeqBrightenEffect(ZeqVideoEffectType type) : CZeqParameterlessEffect(type, true) {}
};

} // namespace zeq
