#pragma once
#include "ZeqVideoEffect.h"

namespace zeq {

// Ellipse render effect: it carries only its type; the track that
// it is added to wires the video engine's feature.
class CZeqEllipseRenderEffect : public CZeqParameterlessEffect {
public:
    explicit CZeqEllipseRenderEffect(ZeqVideoEffectType type) : CZeqParameterlessEffect(type, false) {}
};

} // namespace zeq
