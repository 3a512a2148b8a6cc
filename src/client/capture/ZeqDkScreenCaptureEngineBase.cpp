#include "ZeqDkScreenCaptureEngineBase.h"

#include "ZeqDkScreenCaptureTrace.h"
#include "kodo/IVyrVideoDeliverer.h"

namespace zeq {

namespace {

const CZeqVideoDelivererSet::Texts kBaseDelivererTexts = {
    "CZeqDkScreenCaptureEngineBase<Interface>::AppendVideoDeliverer",
    "CZeqDkScreenCaptureEngineBase<Interface>::RemoveVideoDeliverer",
    "CZeqDkScreenCaptureEngineBase::ConfigVideoDeliverInterval",
    "CZeqDkScreenCaptureEngineBase<Interface>::DoDeliverImage",
    "CZeqDkScreenCaptureEngineBase<Interface>::WaitForDeliverDone"};

} // namespace

template <class Interface>
CZeqDkScreenCaptureEngineBase<Interface>::CZeqDkScreenCaptureEngineBase(IZeqDkScreenCaptureEngineDeliverer* pDeliverer)
    : CZeqUnknown(),
      CZeqMediaEventNotifier<Interface>(),
      m_pDeliverer(pDeliverer),
      m_deliverers(kBaseDelivererTexts, this)
{
    if (this->m_pObserverManager)
        static_cast<void>(this->m_pObserverManager->template addObserverGroup<IZeqScreenCaptureEngineEventObserver>());
}

template <class Interface>
CZeqDkScreenCaptureEngineBase<Interface>::~CZeqDkScreenCaptureEngineBase()
{
    if (this->m_pObserverManager)
        static_cast<void>(
            this->m_pObserverManager->template removeObserverGroup<IZeqScreenCaptureEngineEventObserver>());
    m_deliverers.Clear();
}

template <class Interface>
void CZeqDkScreenCaptureEngineBase<Interface>::RaiseCaptureEvent(int32_t event, int32_t value)
{
    auto* notifier = static_cast<Interface*>(this);
    static_cast<void>(this->template NotifyObservers<IZeqScreenCaptureEngineEventObserver>(
        "CZeqDkScreenCaptureEngineBase<Interface>::OnCaptureEvent", [&](IZeqScreenCaptureEngineEventObserver* o) {
            static_cast<void>(o->OnCaptureEvent(notifier, static_cast<ZeqShareCaptureEvent>(event), value, nullptr));
        }));
}

template <class Interface>
void CZeqDkScreenCaptureEngineBase<Interface>::ResetStatistics()
{
    std::lock_guard<std::mutex> lock(m_mutexStatistics);
    m_stStatistics = _tagScreenShareCaptureStatistics{};
}

template <class Interface>
void CZeqDkScreenCaptureEngineBase<Interface>::CountFrame()
{
    std::lock_guard<std::mutex> lock(m_mutexStatistics);
    ++m_stStatistics.uCapturedFrames;
}

template <class Interface>
void CZeqDkScreenCaptureEngineBase<Interface>::RecordFrameSize(int32_t width, int32_t height)
{
    std::lock_guard<std::mutex> lock(m_mutexStatistics);
    m_stStatistics.iLastFrameWidth = width;
    m_stStatistics.iLastFrameHeight = height;
}

template <class Interface>
ZEQRESULT CZeqDkScreenCaptureEngineBase<Interface>::GetShareCapturerStatistics(_tagScreenShareCaptureStatistics& stats)
{
    std::lock_guard<std::mutex> lock(m_mutexStatistics);
    stats = m_stStatistics;
    return ZEQ_S_OK;
}

template <class Interface>
ZEQRESULT CZeqDkScreenCaptureEngineBase<Interface>::SetCaptureFps(uint32_t fps)
{
    if (fps == 0)
        return ZEQ_E_FAIL;
    m_nMaxCaptureFps.store(fps);
    return ZEQ_S_OK;
}

template <class Interface>
ZEQRESULT CZeqDkScreenCaptureEngineBase<Interface>::SetCaptureMaxFrameSize(uint32_t width, uint32_t height)
{
    if (width == 0 || height == 0)
        return ZEQ_E_FAIL;
    static_cast<void>(m_maxFrameSize.Exchange({width, height}));
    return ZEQ_S_OK;
}

template <class Interface>
uint32_t CZeqDkScreenCaptureEngineBase<Interface>::GetCaptureFps()
{
    return m_nMaxCaptureFps.load();
}

template <class Interface>
ZEQRESULT CZeqDkScreenCaptureEngineBase<Interface>::GetCaptureMaxFrameSize(uint32_t& width, uint32_t& height)
{
    const CZeqAtomicFrameSize::Size size = m_maxFrameSize.Load();
    width = size.width;
    height = size.height;
    return ZEQ_S_OK;
}

template <class Interface>
ZEQRESULT CZeqDkScreenCaptureEngineBase<Interface>::AddObserver(IZeqScreenCaptureEngineEventObserver* pObserver)
{
    return this->AddObserverOf(pObserver);
}

template <class Interface>
ZEQRESULT CZeqDkScreenCaptureEngineBase<Interface>::RemoveObserver(IZeqScreenCaptureEngineEventObserver* pObserver)
{
    return this->RemoveObserverOf(pObserver);
}

template <class Interface>
ZEQRESULT CZeqDkScreenCaptureEngineBase<Interface>::AppendVideoDeliverer(kodo::IVyrVideoDeliverer* pDeliverer)
{
    return m_deliverers.Append(pDeliverer);
}

template <class Interface>
ZEQRESULT CZeqDkScreenCaptureEngineBase<Interface>::RemoveVideoDeliverer(kodo::IVyrVideoDeliverer* pDeliverer)
{
    return m_deliverers.Remove(pDeliverer);
}

template <class Interface>
ZEQRESULT CZeqDkScreenCaptureEngineBase<Interface>::ConfigVideoDeliverInterval(kodo::IVyrVideoDeliverer* pDeliverer,
                                                                               uint32_t intervalMs)
{
    return m_deliverers.ConfigInterval(pDeliverer, intervalMs);
}

// The interfaces' default bodies: not implemented.
template <class Interface>
ZEQRESULT CZeqDkScreenCaptureEngineBase<Interface>::SetExternalInputter(ZeqMediaType, IZeqExternalInputter*)
{
    return ZEQ_E_NOTIMPL;
}
template <class Interface>
ZEQRESULT CZeqDkScreenCaptureEngineBase<Interface>::GetCapturerStatus(ZeqExternalCapturerStatus&)
{
    return ZEQ_E_NOTIMPL;
}

// Operations of a framework capturer: this kind of engine has none.
#define ZEQ_BASE_UNSUPPORTED(signature)                                                                                \
    template <class Interface>                                                                                         \
    ZEQRESULT CZeqDkScreenCaptureEngineBase<Interface>::signature                                                      \
    {                                                                                                                  \
        return ZEQ_S_FALSE;                                                                                            \
    }

ZEQ_BASE_UNSUPPORTED(Pause())
ZEQ_BASE_UNSUPPORTED(Resume())
ZEQ_BASE_UNSUPPORTED(AddScreenSource(IZeqScreenSource*))
ZEQ_BASE_UNSUPPORTED(RemoveScreenSource(IZeqScreenSource*))
ZEQ_BASE_UNSUPPORTED(SetCaptureMode(ZeqScreenCaptureMode))
ZEQ_BASE_UNSUPPORTED(AddSharedWindow(void*))
ZEQ_BASE_UNSUPPORTED(RemoveSharedWindow(void*))
ZEQ_BASE_UNSUPPORTED(AddUnSharedWindow(void*))
ZEQ_BASE_UNSUPPORTED(RemoveUnSharedWindow(void*))
ZEQ_BASE_UNSUPPORTED(AddTesqaAnnotationWindow(void*))
ZEQ_BASE_UNSUPPORTED(RemoveTesqaAnnotationWindow(void*))
ZEQ_BASE_UNSUPPORTED(AddTesqaAnnotationWindowByClassName(const char*))
ZEQ_BASE_UNSUPPORTED(RemoveTesqaAnnotationWindowByClassName(const char*))
ZEQ_BASE_UNSUPPORTED(AddTesqaAnnotationProcess(uint32_t))
ZEQ_BASE_UNSUPPORTED(RemoveTesqaAnnotationProcess(uint32_t))
ZEQ_BASE_UNSUPPORTED(AddTransparentWindow(void*))
ZEQ_BASE_UNSUPPORTED(RemoveTransparentWindow(void*))
ZEQ_BASE_UNSUPPORTED(AddTransparentWindowByClassName(const char*))
ZEQ_BASE_UNSUPPORTED(RemoveTransparentWindowByClassName(const char*))
ZEQ_BASE_UNSUPPORTED(AddSharedProcess(uint32_t))
ZEQ_BASE_UNSUPPORTED(RemoveSharedProcess(uint32_t))
ZEQ_BASE_UNSUPPORTED(AddUnSharedProcess(uint32_t))
ZEQ_BASE_UNSUPPORTED(RemoveUnSharedProcess(uint32_t))
ZEQ_BASE_UNSUPPORTED(SelectSharedDisplay(unsigned long))
ZEQ_BASE_UNSUPPORTED(SelectSharedDisplay(const char*))
ZEQ_BASE_UNSUPPORTED(SetShareableContentFilterSeq(uint64_t))
ZEQ_BASE_UNSUPPORTED(SelectSharedPortion(_tagRect))
ZEQ_BASE_UNSUPPORTED(StartWaylandSharingSession(const _tagZeqWaylandSharingSessionInfo&))
ZEQ_BASE_UNSUPPORTED(StopWaylandSharingSession(uint32_t))
ZEQ_BASE_UNSUPPORTED(SelectWaylandSharingSession(uint32_t))
ZEQ_BASE_UNSUPPORTED(IsDesktopSharing(bool&))
ZEQ_BASE_UNSUPPORTED(IsApplicationShared(uint32_t, bool&))
ZEQ_BASE_UNSUPPORTED(IsWindowShared(void*, bool&))
ZEQ_BASE_UNSUPPORTED(IsDisplayShared(unsigned long, bool&))
ZEQ_BASE_UNSUPPORTED(GetSharedAppCount(uint32_t&))
ZEQ_BASE_UNSUPPORTED(SetDeskCastBackgroundColor(int32_t))
ZEQ_BASE_UNSUPPORTED(Refresh())
ZEQ_BASE_UNSUPPORTED(SetCaptureThreadCount(uint32_t))
ZEQ_BASE_UNSUPPORTED(EnableCaptureCheckDup(bool))
ZEQ_BASE_UNSUPPORTED(EnableCapturerWindowBaseContent(bool))
ZEQ_BASE_UNSUPPORTED(EnableCapturerExcludeMenuBar(bool))
ZEQ_BASE_UNSUPPORTED(DisableSystemAnimation(bool))
ZEQ_BASE_UNSUPPORTED(EnableCatchMagAPIException(bool))
ZEQ_BASE_UNSUPPORTED(SetMagCapturerMaxExcludeWindowCount(int32_t))
ZEQ_BASE_UNSUPPORTED(SetShareContentType(ZeqContentType))
ZEQ_BASE_UNSUPPORTED(ListenOnMacContentSharingPicker(bool))
ZEQ_BASE_UNSUPPORTED(ForceKeyFrame())
ZEQ_BASE_UNSUPPORTED(CopySharedRegionForRemoteControl(void**))
ZEQ_BASE_UNSUPPORTED(ShareEngineConfigOption(ZeqShareConfigOption, void*, uint32_t))
ZEQ_BASE_UNSUPPORTED(GetShareCaptureEngineType(int&))
ZEQ_BASE_UNSUPPORTED(GetShareableContentFilterSeq(uint64_t&))

#undef ZEQ_BASE_UNSUPPORTED

// No report is kept: the buffer stays as it is.
template <class Interface>
ZEQRESULT CZeqDkScreenCaptureEngineBase<Interface>::GetShareHostCrashReport(char*, uint32_t)
{
    return ZEQ_S_OK;
}

template class CZeqDkScreenCaptureEngineBase<IZeqScreenCaptureEngine>;

} // namespace zeq
