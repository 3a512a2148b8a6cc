#pragma once
#include "ZeqVideoEffect.h"

namespace zeq {

// Rounded-rectangle render effect: it carries only its type; the track that
// it is added to wires the video engine's feature.
class CZeqRoundRectRenderEffect : public CZeqParameterlessEffect {
public:
    explicit CZeqRoundRectRenderEffect(ZeqVideoEffectType type) : CZeqParameterlessEffect(type, false) {}
};

} // namespace zeq
