#pragma once
#include <cstdint>

#include "zeq/IZeqMediaEventNotifier.h"
#include "zeq/IZeqVideoEffectObserver.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// The kinds of video effect, and the parameter kinds the portrait effect
// understands. The factory makes effects of the values 0 to 5, 7, 8, 9 and
// 11: 0 circular, 1 face detection, 2 blurring, 3 portrait (background blur
// and replacement), 4 ellipse, 5 rounded rectangle, 7 brighten, 8 gesture,
// 9 retouch, 11 the portrait effect on the machine-learning SDK.
enum ZeqVideoEffectType : int32_t {
    ZeqVideoEffect_Ferun = 11,
    ZeqVideoEffect_Relighting = 16,
    ZeqVideoEffect_Touchup = 17,
};

// A video effect that the application hands to a video track. Parameter
// records are passed with a pointer to their size, which the effect checks
// against the size the record needs.
class IZeqVideoEffect : public IZeqMediaEventNotifier {
public:
    virtual ZEQRESULT GetEffectType(ZeqVideoEffectType& type) = 0;
    virtual ZEQRESULT SetEffectParam(ZeqVideoEffectType type, void* pParam, int* size) = 0;
    virtual ZEQRESULT GetEffectParam(ZeqVideoEffectType type, void* pParam, int* size) = 0;
    virtual ZEQRESULT AddObserver(IZeqVideoEffectObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqVideoEffectObserver* pObserver) = 0;
};

} // namespace zeq

// Makes an effect of `type` with one reference for the caller.
// ZEQ_E_INVALIDARG for a null out-pointer or a type the factory does not
// make; ZEQ_E_FAIL for type 11 when no portrait filter can be made.
extern "C" ZEQRESULT ZeqCreateVideoEffect(zeq::ZeqVideoEffectType type, zeq::IZeqVideoEffect** ppEffect);
