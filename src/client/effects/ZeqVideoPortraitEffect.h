#pragma once
#include <mutex>
#include <cstdint>

#include "ZeqVideoEffect.h"
#include "kodo/IVyrPortraitFilter.h"
#include "zeq/ZeqPortraitEffectRecords.h"

namespace zeq {

// Background blur and replacement. Keeps the application's parameter
// record and drives the video engine's portrait filter with it; the camera
// send track puts the filter (m_pFilter, with a reference of its own) into
// its capture path. The filter's model reports its version on the video
// engine's thread (OnMLEngineReady), which the observers receive there,
// with no lock of the library held.
class CZeqVideoPortraitEffect : public CZeqVideoEffect, public CZeqUnknown, public kodo::IVyrMLEngineSink {
public:
    explicit CZeqVideoPortraitEffect(ZeqVideoEffectType type);
    ~CZeqVideoPortraitEffect() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        return QueryEffect(*this, true, iid, ppInterface);
    }
    ZEQRESULT SetEffectParam(ZeqVideoEffectType type, void* pParam, int* size) override;
    ZEQRESULT GetEffectParam(ZeqVideoEffectType type, void* pParam, int* size) override;
    ZEQRESULT AddObserver(IZeqVideoEffectObserver* pObserver) override;
    using CZeqVideoEffect::RemoveObserver;

    void OnMLEngineReady(const char* version) override;

    // The portrait filter, one reference; null when none could be made.
    kodo::IVyrPortraitFilter* m_pFilter = nullptr;

private:
    // A 496-byte record of type 3 or 10.
    [[nodiscard]] ZEQRESULT ApplyParam(ZeqVideoEffectType type, ZeqPortraitEffectParam& param);
    [[nodiscard]] ZEQRESULT ApplyBlur(ZeqPortraitEffectParam& param);
    [[nodiscard]] ZEQRESULT ApplyReplacement(ZeqVideoEffectType type, ZeqPortraitEffectParam& param);
    // A replacement background wider or higher than the filter takes.
    [[nodiscard]] bool BackgroundTooLarge(const ZeqPortraitEffectParam& param) const;
    // A new filter when the record's selector differs from the filter's.
    void MatchFilterKind(const ZeqPortraitEffectParam& param);
    [[nodiscard]] ZEQRESULT SetConfigThen(int32_t id, void* pParam, int size);
    void SetStoredMode(int32_t mode);
    void MakeFilter(bool coreML);
    void DropFilter();
    [[nodiscard]] static ZeqPortraitFilterConfig ConfigToSend(const ZeqPortraitFilterConfig& requested);
    [[nodiscard]] static kodo::video_frame_stride_struct_ BackgroundFormat(const ZeqPortraitEffectParam& param);

    // The filter's thread copies the record for its model-ready notice
    // while the application's thread sets or reads it.
    std::mutex m_paramLock;
    ZeqPortraitEffectParam m_stParam{};
    ZeqPortraitFilterConfig m_stConfig{};
    ZeqPortraitAvailability m_stAvailability{};
    const bool m_bFerun;
    uint8_t m_uRelighting = 0;
    uint64_t m_uTouchup = 0;
};

} // namespace zeq
