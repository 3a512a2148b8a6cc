#pragma once
#include "ZeqVideoEffect.h"
#include "kodo/IVyrGestureFilter.h"

namespace zeq {

// The gesture effect: it carries the video engine's gesture filter, which
// the camera send track takes (GetFitler) and puts into its capture path.
class CZeqVideoGestureEffect : public CZeqParameterlessEffect {
public:
    explicit CZeqVideoGestureEffect(ZeqVideoEffectType type);
    ~CZeqVideoGestureEffect() override;

    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        return QueryEffect(*this, true, iid, ppInterface);
    }

    // The filter with one more reference for the caller, or null.
    [[nodiscard]] kodo::IVyrGestureFilter* GetFitler();

private:
    kodo::IVyrGestureFilter* m_pFilter = nullptr;
};

} // namespace zeq
