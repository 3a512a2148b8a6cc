#pragma once
#include <cstdint>

namespace zeq {

// The kinds of video effect; their values belong to the effects.
enum ZeqVideoEffectType : int32_t;

// Told when an effect's parameters change: the parameter kind, its record
// and the record's size.
class IZeqVideoEffectObserver {
public:
    virtual void OnEffectParamChange(ZeqVideoEffectType type, void* pParam, int size) = 0;
    virtual ~IZeqVideoEffectObserver() {}
};

} // namespace zeq
