// ZeqCreateVideoEffect: the one way to make a video effect. The library
// keeps no pointer to what it made.
#include <new>

#include "ZeqBlurringRenderEffect.h"
#include "ZeqBrightenEffect.h"
#include "ZeqCircularRenderEffect.h"
#include "ZeqEllipseRenderEffect.h"
#include "ZeqFaceDetectEffect.h"
#include "ZeqRetouchEffect.h"
#include "ZeqRoundRectRenderEffect.h"
#include "ZeqVideoGestureEffect.h"
#include "ZeqVideoPortraitEffect.h"

namespace zeq {

namespace {

// The new effect of `type` (no reference taken yet), or null for a type the
// factory does not make.
IZeqVideoEffect* MakeEffect(ZeqVideoEffectType type)
{
    switch (static_cast<int32_t>(type)) {
    case 0:
        return new (std::nothrow) CZeqCircularRenderEffect(type);
    case 1:
        return new (std::nothrow) CZeqFaceDetectEffect(type);
    case 2:
        return new (std::nothrow) CZeqBlurringRenderEffect(type);
    case 3:
    case ZeqVideoEffect_Ferun:
        return new (std::nothrow) CZeqVideoPortraitEffect(type);
    case 4:
        return new (std::nothrow) CZeqEllipseRenderEffect(type);
    case 5:
        return new (std::nothrow) CZeqRoundRectRenderEffect(type);
    case 7:
        return new (std::nothrow) CZeqBrightenEffect(type);
    case 8:
        return new (std::nothrow) CZeqVideoGestureEffect(type);
    case 9:
        return new (std::nothrow) CZeqRetouchEffect(type);
    default:
        return nullptr;
    }
}

// A type-11 effect is of use only with the machine-learning SDK's filter.
bool HasPortraitFilter(IZeqVideoEffect* effect)
{
    ZeqPortraitAvailability availability{};
    int size = static_cast<int>(sizeof(availability));
    static_cast<void>(effect->GetEffectParam(ZeqVideoEffect_Ferun, &availability, &size));
    return availability.bFilterAvailable;
}

} // namespace

} // namespace zeq

extern "C" ZEQRESULT ZeqCreateVideoEffect(zeq::ZeqVideoEffectType type, zeq::IZeqVideoEffect** ppEffect)
{
    const auto value = static_cast<int32_t>(type);
    if (!ppEffect || value < 0 || value > 11 || value == 6 || value == 10)
        return ZEQ_E_INVALIDARG;
    zeq::IZeqVideoEffect* effect = zeq::MakeEffect(type);
    if (!effect)
        return ZEQ_E_OUTOFMEMORY;
    if (type == zeq::ZeqVideoEffect_Ferun && !zeq::HasPortraitFilter(effect)) {
        delete effect;
        return ZEQ_E_FAIL;
    }
    effect->AddRef();
    *ppEffect = effect;
    return ZEQ_S_OK;
}
