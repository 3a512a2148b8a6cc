#pragma once
#include "ZeqVideoEffect.h"

namespace zeq {

// Blurring render effect: it carries only its type; the track that
// it is added to wires the video engine's feature.
class CZeqBlurringRenderEffect : public CZeqParameterlessEffect {
public:
    explicit CZeqBlurringRenderEffect(ZeqVideoEffectType type) : CZeqParameterlessEffect(type, false) {}
};

} // namespace zeq
