#pragma once
#include <cstdint>

#include "kodo/IVyrUnknown.h"

namespace kodo {

// The effects a renderer applies to what it draws.
constexpr int32_t kVyrRendererEffectHorizontalMirror = 2; // value: address of a 64-bit 0 or 1

// The effect view of the window and window-less renderers.
class IVyrVideoRendererEffect : public IVyrUnknown {
public:
    // Drops every effect the renderer applies.
    virtual int32_t ClearAllEffects() = 0;
    // Sets one effect; `value` points at the effect's value.
    virtual int32_t SetEffect(int32_t effect, const void* value) = 0;
};

constexpr VyrInterfaceId VYRIID_IVyrVideoRendererEffect = {
    0x3c0d1a51, 0x7a2e, 0x4f0b, {0x9e, 0x41, 0x0c, 0x5d, 0x22, 0x81, 0x6a, 0x13}, 0};

} // namespace kodo
