#pragma once
#include "ZeqVideoEffect.h"

namespace zeq {

// Face detection: it carries only its type; the track that
// it is added to wires the video engine's feature.
class CZeqFaceDetectEffect : public CZeqParameterlessEffect {
public:
    explicit CZeqFaceDetectEffect(ZeqVideoEffectType type) : CZeqParameterlessEffect(type, false) {}
};

} // namespace zeq
