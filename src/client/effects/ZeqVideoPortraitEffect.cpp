/*
 * Creates, swaps and tears down the portrait filter, and passes its model's version on to the
 * observers. The constructor makes the filter through the hook interface, and MatchFilterKind
 * replaces it when a record asks for the other kind. AddObserver registers this object as the
 * filter's sink, after which OnMLEngineReady sends observers a copy of the stored record, taken
 * under m_paramLock. ConfigToSend and BackgroundFormat translate the application's record into
 * what the filter takes.
 */
#include "ZeqVideoPortraitEffect.h"

#include <cstring>

#include "ZeqSafeString.h"
#include "ZeqTrace.h"
#include "zeq/IZeqKodoHookInterface.h"

namespace zeq {

namespace {
// The configuration the effect starts from.
ZeqPortraitFilterConfig DefaultConfig()
{
    ZeqPortraitFilterConfig config{};
    config.bFirstFlag = 1;
    config.uField16 = 1;
    config.uField20 = 1;
    config.bField24 = 1;
    config.uField28 = 2;
    return config;
}
} // namespace

CZeqVideoPortraitEffect::CZeqVideoPortraitEffect(ZeqVideoEffectType type)
    : CZeqVideoEffect(type, true), m_bFerun(type == ZeqVideoEffect_Ferun)
{
    m_stParam.iMode = ZeqPortraitMode_None;
    m_stConfig = DefaultConfig();
    if (m_bFerun)
        m_stConfig.bSecondFlag = 1;
    MakeFilter(true);
    ZEQ_TRACE_INFO_LINE("CZeqVideoPortraitEffect::CZeqVideoPortraitEffect end" << self(this));
}

CZeqVideoPortraitEffect::~CZeqVideoPortraitEffect()
{
    // The sink goes first: once the filter let go of it, no model callback
    // runs on this object any more.
    if (m_pFilter)
        static_cast<void>(m_pFilter->SetMLEngineSink(nullptr));
    if (m_pObserverManager)
        static_cast<void>(m_pObserverManager->removeObserverGroup<IZeqVideoEffectObserver>());
    DropFilter();
    ZEQ_TRACE_INFO_LINE("CZeqVideoPortraitEffect::~CZeqVideoPortraitEffect end" << self(this));
}

ZEQRESULT CZeqVideoPortraitEffect::AddObserver(IZeqVideoEffectObserver* pObserver)
{
    // The sink is registered before the observer is added, and again with each further observer.
    if (m_pFilter)
        static_cast<void>(m_pFilter->SetMLEngineSink(this));
    return CZeqVideoEffect::AddObserver(pObserver);
}

void CZeqVideoPortraitEffect::OnMLEngineReady(const char* version)
{
    // An observer may drop the last reference from inside its call: the
    // walk goes on, and the effect goes once it is done. A notice that
    // races the last Release finds the effect on its way out and is
    // dropped (the destructor waits for it by unregistering the sink).
    const CZeqObjectRef<CZeqVideoPortraitEffect> self = HoldUnlessDestroying(this);
    if (!self)
        return;
    ZeqPortraitEffectParam copy;
    {
        // Only the copy is made under the lock; the observers are called after it is released, so
        // they may call GetEffectParam, which takes the same lock.
        std::lock_guard<std::mutex> guard(m_paramLock);
        copy = m_stParam;
    }
    std::memset(copy.szModelVersion, 0, sizeof(copy.szModelVersion));
    const size_t room = sizeof(copy.szModelVersion) - 1;
    // A version of exactly room characters still fits with its terminator. A longer one counts as
    // room + 1 and is left out whole, not cut, so the field stays empty.
    if (version && strnlen_s(version, room + 1) <= room)
        std::memcpy(copy.szModelVersion, version, strnlen_s(version, room));
    static_cast<void>(NotifyObservers<IZeqVideoEffectObserver>(
        "CZeqVideoPortraitEffect::OnMLEngineReady", [&copy](IZeqVideoEffectObserver* observer) {
            observer->OnEffectParamChange(static_cast<ZeqVideoEffectType>(3), &copy, static_cast<int>(sizeof(copy)));
        }));
}

void CZeqVideoPortraitEffect::MakeFilter(bool coreML)
{
    const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    if (!hook)
        return;
    const uint32_t ferun = m_bFerun ? 1 : 0;
    static_cast<void>(coreML ? hook->KodoVyrCreatePortraitFilterCoreML(&m_pFilter, ferun)
                             : hook->KodoVyrCreatePortraitFilter(&m_pFilter, ferun));
}

void CZeqVideoPortraitEffect::DropFilter()
{
    if (!m_pFilter)
        return;
    // The member is cleared before Shutdown, so it never points to a filter that is being shut
    // down.
    kodo::IVyrPortraitFilter* filter = m_pFilter;
    m_pFilter = nullptr;
    static_cast<void>(filter->Shutdown());
    filter->Release();
}

void CZeqVideoPortraitEffect::MatchFilterKind(const ZeqPortraitEffectParam& param)
{
    // Needs a filter, which SetEffectParam has checked. The defaults stand in, with selector 0, if
    // GetParam fails without writing.
    ZeqPortraitFilterConfig current = DefaultConfig();
    static_cast<void>(
        m_pFilter->GetParam(kodo::kVyrPortraitParamConfig, &current, static_cast<int32_t>(sizeof(current))));
    const uint8_t wanted = param.stFilterConfig.uFilterSelector;
    if (current.uFilterSelector == wanted)
        return;
    // Selector 0 asks for the CoreML filter, another value for the plain one. When creation fails
    // m_pFilter stays null, so ApplyParam checks it again.
    DropFilter();
    MakeFilter(wanted == 0);
}

ZeqPortraitFilterConfig CZeqVideoPortraitEffect::ConfigToSend(const ZeqPortraitFilterConfig& requested)
{
    ZeqPortraitFilterConfig config{};
    config.bFirstFlag = requested.bFirstFlag;
    config.bSecondFlag = requested.bSecondFlag;
    // This field and the last two are fixed here, whatever the application's record says.
    config.uField4 = 0;
    config.uFilterSelector = requested.uFilterSelector;
    config.bTrackFlag = requested.bTrackFlag;
    config.uStrategy = requested.uStrategy;
    config.uField16 = requested.uField16;
    config.uField20 = requested.uField20;
    config.bField24 = 1;
    config.uField28 = 2;
    return config;
}

kodo::video_frame_stride_struct_ CZeqVideoPortraitEffect::BackgroundFormat(const ZeqPortraitEffectParam& param)
{
    kodo::video_frame_stride_struct_ format{};
    format.eRawType = static_cast<uint32_t>(param.eBackgroundRawType);
    format.iWidth = param.iBackgroundWidth;
    format.iHeight = param.iBackgroundHeight;
    format.iStride = param.iBackgroundStride;
    return format;
}

} // namespace zeq
