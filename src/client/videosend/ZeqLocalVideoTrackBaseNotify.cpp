// What the send layer tells the application's local-video observers of the
// encoder's reports. They run on the engine's notification thread.
#include "ZeqLocalVideoTrackBase.h"
#include "ZeqObserverManager.h"
#include "ZeqVideoSourceReports.h"
#include "zeq/IZeqLocalScreenShareTrack.h"

namespace zeq {

namespace {

// Sends encoder reports to the local-video observers, each function in the same way: take the
// manager pointer into a local, fetch the values, run a callback through notifyObservers and
// reduce the result to ZEQ_E_FAIL or ZEQ_S_OK. Frame rate and picture size come from atomic
// members that OnSourceParameterChanged must have stored beforehand. Stream bandwidth comes
// straight from the caller's arguments.
constexpr const char* kPicSizeWhere =
    "CZeqLocalVideoTrackBase::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE)";
constexpr const char* kFpsWhere = "CZeqLocalVideoTrackBase::OnSourceParameterChanged(VYR_SOURCE_CHANNEL_ENCODED_FPS)";
constexpr const char* kBandwidthWhere = "CZeqLocalVideoTrackBase::OnNotifyStreamBandwidthChanged";

} // namespace

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::OnEncodedFrameRateUpdate()
{
    // One read into a local, so the pointer tested is the pointer used.
    CZeqObserverManager* const manager = this->m_pObserverManager;
    if (!manager)
        return ZEQ_E_FAIL;
    // Loaded once before the round, so observers told in the same round get the same rate even if
    // a new report arrives meanwhile.
    const uint32_t fps = m_uiMaxEncFramerate_STAT.load(std::memory_order_relaxed);
    // What an observer returns is discarded; it can't turn the report into a failure.
    const ZEQRESULT ret = manager->template notifyObservers<IZeqLocalVideoTrackObserver>(
        kFpsWhere, [fps](IZeqLocalVideoTrackObserver* observer) { (void)observer->OnEncodedFrameRateUpdate(fps); });
    // Only ZEQ_E_FAIL gets through; any other code from the manager comes back as ZEQ_S_OK.
    return ret == ZEQ_E_FAIL ? ZEQ_E_FAIL : ZEQ_S_OK;
}

template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::OnEncodedResolutionUpdate()
{
    CZeqObserverManager* const manager = this->m_pObserverManager;
    if (!manager)
        return ZEQ_E_FAIL;
    // Captured by value below, so a round keeps one width and one height from start to end.
    const uint32_t width = m_uiMaxEncWidth_STAT.load(std::memory_order_relaxed);
    const uint32_t height = m_uiMaxEncHeight_STAT.load(std::memory_order_relaxed);
    const ZEQRESULT ret = manager->template notifyObservers<IZeqLocalVideoTrackObserver>(
        kPicSizeWhere, [this, width, height](IZeqLocalVideoTrackObserver* observer) {
            (void)observer->OnEncodedResolutionUpdate(width, height);
            // Written after the call, so the line shows that this observer has returned.
            ZEQ_TRACE_INFO_LINE(kPicSizeWhere << ", OnEncodedResolutionUpdate called, pLocalObs = "
                                              << static_cast<const void*>(observer) << self(this));
        });
    return ret == ZEQ_E_FAIL ? ZEQ_E_FAIL : ZEQ_S_OK;
}

// Each observer gets a record of its own; at most six streams are
// described, and the count says how many were.
template <class T>
ZEQRESULT CZeqLocalVideoTrackBase<T>::OnStreamBandwidthUpdate(unsigned int uNumStreams,
                                                              const kodo::tagStreamInfo* streams)
{
    CZeqObserverManager* const manager = this->m_pObserverManager;
    if (!manager)
        return ZEQ_E_FAIL;
    // Copied to a local so that the callback captures the number and not the track.
    const uint32_t label = this->m_uLabel;
    const ZEQRESULT ret = manager->template notifyObservers<IZeqLocalVideoTrackObserver>(
        kBandwidthWhere, [label, uNumStreams, streams](IZeqLocalVideoTrackObserver* observer) {
            // The record lives on the stack of one callback. An observer that needs it later must
            // copy it before returning, since the pointer it gets ends with the call.
            ZeqStreamBandwidthInfo info;
            FillStreamBandwidthInfo(info, label, uNumStreams, streams, false);
            (void)observer->OnStreamBandwidthUpdate(&info);
        });
    return ret == ZEQ_E_FAIL ? ZEQ_E_FAIL : ZEQ_S_OK;
}

using ShareLayer = CZeqLocalVideoTrackBase<IZeqLocalScreenShareTrack>;
// OnSourceParameterChanged and OnNotifyStreamBandwidthChanged call these from another source file,
// which can't see the bodies; without these lines the link would fail.
template ZEQRESULT ShareLayer::OnEncodedFrameRateUpdate();
template ZEQRESULT ShareLayer::OnEncodedResolutionUpdate();
template ZEQRESULT ShareLayer::OnStreamBandwidthUpdate(unsigned int, const kodo::tagStreamInfo*);

} // namespace zeq
