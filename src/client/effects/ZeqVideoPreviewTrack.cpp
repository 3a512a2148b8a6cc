/*
 * Runs the camera preview. init picks a camera, finds the video engine's device for it, chooses a
 * format and creates the processing object. Start builds a capture engine from these, and pictures
 * then flow from the engine through the processing object to the renderers. Stop, or a Start that
 * fails, takes the chain down, and UnInit lets go of the camera. m_eState bars a change of camera
 * or format while live, and m_engineLock guards the engine pointer and the stop count, through
 * which a Stop makes a start under way undo itself.
 */
#include "ZeqVideoPreviewTrack.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "ZeqDefaultSlots.h"
#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqObjectRef.h"
#include "ZeqTrace.h"
#include "kodo/IVyrEnumVideoCapDevice.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/IZeqMediaDeviceEnumerator.h"
#include "zeq/IZeqVideoCapDeviceViews.h"
#include "zeq/ZeqVideoDevices.h"

namespace zeq {

namespace {

// What init answers when the enumerator counts no devices.
constexpr ZEQRESULT kNoCamera = static_cast<ZEQRESULT>(0x46024103);
constexpr int32_t kProcessingKindCrop = 7;
constexpr int32_t kEngineEnumeratorKind = 0;
constexpr ZeqVideoCapDevicePosition kPreferredPosition = 2;
// The processing object cuts to the output's aspect ratio: 16:9.
constexpr int64_t kOutputAspectWidth = 16;
constexpr int64_t kOutputAspectHeight = 9;
constexpr int32_t kResizeMethod = 1;
constexpr int kUniqueNameRoom = 1024;

} // namespace

CZeqVideoPreviewTrack::CZeqVideoPreviewTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoPreviewTrack::CZeqVideoPreviewTrack begin" << self(this));
    // Zeroed whole, so GetCaptureFormat hands out defined bytes even before init has found a
    // format.
    std::memset(&m_sCaptureFormat, 0, sizeof m_sCaptureFormat);
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::CZeqVideoPreviewTrack end" << self(this));
}

// UnInit may have run before. It clears each device pointer it releases, so a second run does not
// release anything twice.
CZeqVideoPreviewTrack::~CZeqVideoPreviewTrack()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoPreviewTrack::~CZeqVideoPreviewTrack begin" << TrackCid{m_uCallId} << self(this));
    (void)UnInit();
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::~CZeqVideoPreviewTrack end" << TrackCid{m_uCallId} << self(this));
}

// No IZeqRTPPackObject: a media session cannot bind a preview.
ZEQRESULT CZeqVideoPreviewTrack::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryTrackInterface(iid, ppInterface, {{IID_IZeqVideoPreviewTrack, PrimaryPart()}});
}

// Records the error state and passes the code through, so init can fail in one statement. Devices
// already found are kept until UnInit releases them.
ZEQRESULT CZeqVideoPreviewTrack::FailWith(ZEQRESULT result)
{
    m_eState = ZeqTrackState_Error;
    return result;
}

// ---- life cycle ----

ZEQRESULT CZeqVideoPreviewTrack::init(uint32_t callId)
{
    // The state is Init while the parts are gathered and becomes Stopped only at the end. init
    // thus leaves Stopped behind only when camera, engine device and processing object were all
    // obtained.
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoPreviewTrack::init begin" << TrackCid{m_uCallId} << self(this));
    m_uCallId = callId;
    SetCallId(callId);
    m_eState = ZeqTrackState_Init;
    if (!m_pObserverManager) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::init"
                             << ", Invalid pointer, m_pObserverManager = NULL" << self(this));
        return FailWith(ZEQ_E_POINTER);
    }
    (void)m_pObserverManager->addObserverGroup<IZeqMediaCaptureObserver>();
    (void)m_pObserverManager->addObserverGroup<IZeqRenderThreadObserver>();
    // SelectDefaultCamera replaces a camera already held only by a preferred one. One left from an
    // earlier init therefore has to go first, or it would win over the first camera listed.
    if (m_pZeqCapDevice) {
        m_pZeqCapDevice->Release();
        m_pZeqCapDevice = nullptr;
    }
    const ZEQRESULT chosen = SelectDefaultCamera();
    if (chosen != ZEQ_S_OK)
        return FailWith(chosen);
    // The chosen camera and the engine's device are separate objects for the same hardware,
    // matched by their unique name. Start needs the engine's one.
    m_pVyrCapDevice = searchForVyrCaptureDevice(m_pZeqCapDevice);
    if (!m_pVyrCapDevice) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::init"
                             << ", Invalid pointer, m_pVyrCapDevice = NULL" << self(this));
        return FailWith(ZEQ_E_POINTER);
    }
    (void)searchForDefaultCaptureSize();
    // Starts as a failure, so a missing hook interface ends in the same error branch as a failed
    // creation.
    int32_t made = ZEQ_E_FAIL;
    if (std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        made = hook->KodoVyrCreateVideoProcessing(kProcessingKindCrop, nullptr, &m_pVideoProcessor, 0);
    if (made != 0 || !m_pVideoProcessor) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::init fail, create video cropper fail" << self(this));
        return FailWith(ZEQ_E_FAIL);
    }
    m_eState = ZeqTrackState_Stopped;
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::init end" << TrackCid{m_uCallId} << self(this));
    return ZEQ_S_OK;
}

// The camera at position 2, else the first one listed; the track keeps one
// reference to it and gives back every other.
ZEQRESULT CZeqVideoPreviewTrack::SelectDefaultCamera()
{
    IZeqMediaDeviceEnumerator* pEnum = nullptr;
    (void)CreateVideoCaptureEnumerator(&pEnum);
    if (!pEnum) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::init"
                             << ", Invalid pointer, pEnum = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    // Starts at 0, so if the count cannot be read and nothing is written, the answer is that there
    // is no camera.
    int count = 0;
    (void)pEnum->GetDeviceNumber(count);
    if (count == 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::init, Can't enumerate any devices" << self(this));
        pEnum->Release();
        return kNoCamera;
    }
    for (int i = 0; i < count; ++i) {
        // Each device listed comes with a reference, which the loop either moves into
        // m_pZeqCapDevice or releases.
        IZeqMediaDevice* device = nullptr;
        (void)pEnum->GetDevice(i, &device);
        if (!device)
            continue;
        bool preferred = false;
        void* view = nullptr;
        // A device without this view, or whose position cannot be read, is merely not preferred;
        // it can still be taken as the first one listed.
        if (device->QueryInterface(IID_IZeqVideoCapDevicePosition, &view) == ZEQ_S_OK && view) {
            auto* position = static_cast<IZeqVideoCapDevicePosition*>(view);
            ZeqVideoCapDevicePosition where = 0;
            preferred = position->GetPosition(&where) == ZEQ_S_OK && where == kPreferredPosition;
            position->Release();
        }
        // With cameras at positions 1, 0 and 2, the first is kept for the time being, the second
        // released, and the third takes the place of the first and ends the loop.
        if (!m_pZeqCapDevice || preferred) {
            if (m_pZeqCapDevice)
                m_pZeqCapDevice->Release();
            m_pZeqCapDevice = device;
        } else {
            device->Release();
        }
        if (preferred)
            break;
    }
    pEnum->Release();
    // Also reached when the enumerator gave out only null devices. m_pZeqCapDevice is then null,
    // and init fails at the engine device search that follows.
    return ZEQ_S_OK;
}

// Walks the engine's own list for the device with the camera's unique name. The caller owns the
// reference returned; null covers a failed lookup as well as no match.
kodo::IVyrVideoCapDevice* CZeqVideoPreviewTrack::searchForVyrCaptureDevice(IZeqMediaDevice* pDevice)
{
    if (!pDevice)
        return nullptr;
    std::string name(kUniqueNameRoom, '\0');
    int length = kUniqueNameRoom;
    if (pDevice->GetUniqueName(&name[0], length) != ZEQ_S_OK)
        return nullptr;
    kodo::IVyrEnumVideoCapDevice* pEnum = nullptr;
    int32_t made = ZEQ_E_FAIL;
    if (std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        made = hook->KodoVyrCreateEnumVideoCapDevice(kEngineEnumeratorKind, &pEnum);
    if (made != 0) {
        ZEQ_TRACE_ERROR_LINE(
            "CZeqVideoPreviewTrack::searchForVyrCaptureDevice fail. KodoVyrCreateEnumVideoCapDevice error"
            << self(this));
        // The enumerator may have been handed out along with an error code, so it is released on
        // this path too.
        if (pEnum)
            pEnum->Release();
        return nullptr;
    }
    if (!pEnum)
        return nullptr;
    kodo::IVyrVideoCapDevice* found = nullptr;
    for (;;) {
        kodo::IVyrVideoCapDevice* device = nullptr;
        // A nonzero answer marks the end of the list. A null device with answer 0 is skipped, and
        // the walk goes on.
        if (pEnum->Next(&device) != 0)
            break;
        if (!device)
            continue;
        if (device->IsSameDevice(name.data(), length) == 0) {
            ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::searchForVyrCaptureDevice success, pVyrCapDevice="
                                << static_cast<const void*>(device) << self(this));
            // The reference from Next is kept for the caller, while the devices passed over before
            // it were released one by one.
            found = device;
            break;
        }
        device->Release();
    }
    pEnum->Release();
    return found;
}

// The smallest capability that covers the quality level's size, looking at
// lower levels while none does; capability 0 when nothing qualifies.
ZEQRESULT CZeqVideoPreviewTrack::searchForDefaultCaptureSize()
{
    if (m_pVyrCapDevice) {
        int best = 0;
        int64_t bestWidth = 0;
        int64_t bestHeight = 0;
        // Begins at the wanted quality level and goes down to 0. A level whose size cannot be
        // looked up is passed over.
        for (int32_t level = static_cast<int32_t>(m_eVideoQualityType); level >= 0; --level) {
            unsigned int width = 0;
            unsigned int height = 0;
            if (GetVideoQualityDefaultResolution(static_cast<ZeqVideoQualityType>(level), width, height) != ZEQ_S_OK)
                continue;
            kodo::VyrCameraCapability cap{};
            for (int index = 0; m_pVyrCapDevice->GetCapability(index, &cap) == 0; ++index) {
                // Both sides have to cover the level: for 1280x720, a capability of 1280x1024
                // qualifies and one of 1024x768 does not.
                if (cap.iHeight < static_cast<int64_t>(height) || cap.iWidth < static_cast<int64_t>(width))
                    continue;
                const bool none = bestWidth == 0 || bestHeight == 0;
                // Size is compared as width plus height. For 1280x720, a capability of 1920x1080
                // (3000) is taken first and then gives way to one of 1280x720 (2000). On a tie the
                // earlier index stays.
                if (none || cap.iWidth + cap.iHeight < bestWidth + bestHeight) {
                    best = index;
                    bestWidth = cap.iWidth;
                    bestHeight = cap.iHeight;
                }
            }
            // Ends at the highest level that any capability covers. Going on would let a lower
            // level replace the match with a smaller one.
            if (bestWidth != 0 && bestHeight != 0)
                break;
        }
        kodo::VyrCameraCapability cap{};
        // If reading the capability fails, the format keeps its former values.
        if (m_pVyrCapDevice->GetCapability(best, &cap) == 0) {
            m_sCaptureFormat.eRawType = cap.eVideoType;
            m_sCaptureFormat.iWidth = static_cast<int32_t>(cap.iWidth);
            m_sCaptureFormat.iHeight = static_cast<int32_t>(cap.iHeight);
            m_sCaptureFormat.fFrameRate = cap.fMaxFrameRate;
            // CaptureFormatRecord passes this field on as the record's timestamp, so it starts
            // from 0.
            m_sCaptureFormat.uReserved1 = 0;
        }
    }
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::searchForDefaultCaptureSize, iWidth="
                        << m_sCaptureFormat.iWidth << ",iHeight=" << m_sCaptureFormat.iHeight << ",fFrameRate="
                        << m_sCaptureFormat.fFrameRate << ",eRawType=" << m_sCaptureFormat.eRawType << self(this));
    return ZEQ_S_OK;
}

// Type, width and height have to equal those of one capability, and the frame rate has to lie
// within that same capability's range, both ends included: for 5 to 30, a rate of 30 passes and 31
// does not.
ZEQRESULT CZeqVideoPreviewTrack::CheckCaptureFormatValid(_tagVideoRawFormat& format)
{
    if (!m_pVyrCapDevice)
        return ZEQ_E_POINTER;
    kodo::VyrCameraCapability cap{};
    for (int index = 0;; ++index) {
        // Running out of capabilities is the only way to fail here; the loop has no count of its
        // own.
        if (m_pVyrCapDevice->GetCapability(index, &cap) != 0)
            return ZEQ_E_FAIL;
        if (cap.eVideoType == format.eRawType && cap.iWidth == static_cast<int64_t>(format.iWidth) &&
            cap.iHeight == static_cast<int64_t>(format.iHeight) && format.fFrameRate >= cap.fMinFrameRate &&
            format.fFrameRate <= cap.fMaxFrameRate)
            return ZEQ_S_OK;
    }
}

// A failed Start, like a successful Stop, leaves no renderer behind the
// processing object and no capture engine.
ZEQRESULT CZeqVideoPreviewTrack::Start(bool)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoPreviewTrack::Start begin" << TrackCid{m_uCallId} << self(this));
    // Read before any work is done, so that a Stop at any later point of this start changes the
    // count and GoLiveUnlessStopped notices it.
    const uint64_t stops = StopCount();
    if (m_eState == ZeqTrackState_Live) {
        ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::Start, already live" << TrackCid{m_uCallId} << self(this));
        return ZEQ_S_OK;
    }
    if (!m_pVyrCapDevice) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::Start"
                             << ", Invalid pointer, m_pVyrCapDevice = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    // An engine is built for one device and format, so each start makes a new one and clears a
    // leftover first.
    ReleaseCaptureEngine();
    kodo::video_frame_struct_ record = CaptureFormatRecord();
    int32_t made = ZEQ_E_FAIL;
    kodo::IVyrVideoCapEngine* engine = nullptr;
    if (std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        made = hook->KodoVyrCreateVideoCapEngine(m_pVyrCapDevice, &record, nullptr, &engine);
    // The slot was emptied above, so null is expected back. An engine found there all the same is
    // released and not just overwritten.
    if (kodo::IVyrVideoCapEngine* none = ExchangeCaptureEngine(engine))
        none->Release();
    if (made != 0) {
        // An engine handed out with a failure is not kept either.
        ReleaseCaptureEngine();
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::Start"
                             << ", ZEQ_KODO_CALL_API_RET return " << made << self(this));
        // The engine's own code is passed on here, whereas a failed StartCapture further down is
        // answered with ZEQ_E_FAIL.
        return made;
    }
    if (!m_pVideoCapEngine) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::Start"
                             << ", Invalid pointer, m_pVideoCapEngine = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::Start, capture width=" << record.iWidth << ",height=" << record.iHeight
                                                                       << ",frame_rate=" << record.fFrameRate
                                                                       << TrackCid{m_uCallId} << self(this));
    // Configuration, renderers and sink are all in place before capture starts, so the first
    // picture already finds the complete chain.
    if (m_pVideoProcessor)
        GiveProcessingConfig(record);
    (void)AttachAllRenders();
    (void)m_pVideoCapEngine->SetSink(static_cast<kodo::IVyrVideoCapEngineSink*>(this));
    const int32_t started = m_pVideoCapEngine->StartCapture(!m_bAsyncStartCamera);
    // ZEQ_S_FALSE counts as started; another nonzero answer undoes the start.
    if (started != 0 && started != ZEQ_S_FALSE) {
        m_eState = ZeqTrackState_Error;
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::Start, Start capture engine fail"
                             << ", "
                             << "ret"
                             << "=" << started << self(this));
        (void)DetachAllRenders();
        // Comes after the detach, because RouteRender does nothing once no engine is set and the
        // renderers would stay behind the processing object.
        ReleaseCaptureEngine();
        return ZEQ_E_FAIL;
    }
    // Capture runs by now, so a start that lost to a Stop is undone with the same steps that Stop
    // uses, and without counting a further stop.
    if (!GoLiveUnlessStopped(stops)) {
        ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::Start, stopped meanwhile, start taken back" << self(this));
        (void)StopPreview();
        return ZEQ_E_INVALIDSTATUS;
    }
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::Start end" << TrackCid{m_uCallId} << self(this));
    return ZEQ_S_OK;
}

// Start keeps this number and gives it back to GoLiveUnlessStopped, which compares the two.
uint64_t CZeqVideoPreviewTrack::StopCount()
{
    std::lock_guard<std::mutex> lock(m_engineLock);
    return m_uStopCount;
}

// Raises the count and reads the state under one lock, the same one under which
// GoLiveUnlessStopped goes live. If the stop comes first, the start sees the new count; if the
// start comes first, the stop sees Live and takes the chain down.
ZeqTrackState CZeqVideoPreviewTrack::CountStop()
{
    std::lock_guard<std::mutex> lock(m_engineLock);
    ++m_uStopCount;
    return m_eState;
}

// Compares and changes the state in one locked step, so no Stop can slip in between. If Start read
// 4 and a Stop has made it 5, the state stays as it is and the answer is false.
bool CZeqVideoPreviewTrack::GoLiveUnlessStopped(uint64_t stops)
{
    std::lock_guard<std::mutex> lock(m_engineLock);
    if (stops != m_uStopCount)
        return false;
    m_eState = ZeqTrackState_Live;
    return true;
}

ZEQRESULT CZeqVideoPreviewTrack::Stop()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoPreviewTrack::Stop begin" << TrackCid{m_uCallId} << self(this));
    // A start under way (the state still stopped) sees the count and takes
    // itself back.
    if (CountStop() == ZeqTrackState_Stopped) {
        ZEQ_TRACE_WARNING_LINE("CZeqVideoPreviewTrack::Stop, already stopped" << self(this));
        return ZEQ_S_OK;
    }
    return StopPreview();
}

// Does the work for Stop and for a Start that is taken back. Capture ends first, then renderers
// and processing object come off while the engine still exists, and the engine is released last.
ZEQRESULT CZeqVideoPreviewTrack::StopPreview()
{
    if (!m_pVideoCapEngine) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::Stop"
                             << ", Invalid pointer, m_pVideoCapEngine = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    const int32_t stopped = m_pVideoCapEngine->StopCapture();
    // A failed stop is only logged. Leaving here would keep the engine, its sink and the renderers
    // attached.
    if (stopped != 0)
        ZEQ_TRACE_WARNING_LINE("CZeqVideoPreviewTrack::Stop, video capture engine stop return error - " << stopped
                                                                                                        << self(this));
    (void)DetachAllRenders();
    (void)StopAllRenders();
    // Detaching the renderers leaves the processing object behind the engine, so it is taken off
    // separately here.
    if (m_pVideoProcessor) {
        if (kodo::IVyrVideoDeliverer* deliverer = ProcessorDeliverer()) {
            (void)m_pVideoCapEngine->RemoveVideoDeliverer(deliverer);
            deliverer->Release();
        }
    }
    ReleaseCaptureEngine();
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoPreviewTrack::Stop, release m_pVideoCapEngine" << TrackCid{m_uCallId}
                                                                                   << self(this));
    // Set once the engine is gone. Until then a live track still refuses a new camera or format.
    m_eState = ZeqTrackState_Stopped;
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::Stop end, res=" << ZEQ_S_OK << TrackCid{m_uCallId} << self(this));
    return ZEQ_S_OK;
}

// Stops first, so that the engine is gone before the device it was built for is released. Stop's
// answer is ignored, since a track that never started has nothing to stop.
ZEQRESULT CZeqVideoPreviewTrack::UnInit()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoPreviewTrack::uninit begin" << TrackCid{m_uCallId} << self(this));
    (void)Stop();
    if (m_pZeqCapDevice) {
        m_pZeqCapDevice->Release();
        m_pZeqCapDevice = nullptr;
    }
    if (m_pVyrCapDevice) {
        m_pVyrCapDevice->Release();
        m_pVyrCapDevice = nullptr;
    }
    if (m_pObserverManager) {
        (void)m_pObserverManager->removeObserverGroup<IZeqMediaCaptureObserver>();
        (void)m_pObserverManager->removeObserverGroup<IZeqRenderThreadObserver>();
    }
    m_eState = ZeqTrackState_Uninitialized;
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::uninit end" << TrackCid{m_uCallId} << self(this));
    return ZEQ_S_OK;
}

// The sink goes before the engine: the engine calls it no more once SetSink
// returns. SetSink waits for a callback in progress, so it runs after the
// engine lock is released.
void CZeqVideoPreviewTrack::ReleaseCaptureEngine()
{
    // Taking the pointer out under the lock means that of two threads arriving here only one gets
    // the engine, so it is released once.
    kodo::IVyrVideoCapEngine* engine = ExchangeCaptureEngine(nullptr);
    if (!engine)
        return;
    (void)engine->SetSink(nullptr);
    engine->Release();
}

// Reads the pointer and adds the reference under one lock; otherwise ReleaseCaptureEngine on
// another thread could free the engine between the two. The caller owns the reference, and null
// means that no engine is set.
kodo::IVyrVideoCapEngine* CZeqVideoPreviewTrack::CaptureEngine()
{
    std::lock_guard<std::mutex> lock(m_engineLock);
    if (m_pVideoCapEngine)
        m_pVideoCapEngine->AddRef();
    return m_pVideoCapEngine;
}

// The track takes over the reference of the engine passed in, and the caller that of the one
// returned. The release is left to the caller so that it happens outside the lock.
kodo::IVyrVideoCapEngine* CZeqVideoPreviewTrack::ExchangeCaptureEngine(kodo::IVyrVideoCapEngine* engine)
{
    std::lock_guard<std::mutex> lock(m_engineLock);
    return std::exchange(m_pVideoCapEngine, engine);
}

kodo::video_frame_struct_ CZeqVideoPreviewTrack::CaptureFormatRecord() const
{
    kodo::video_frame_struct_ record;
    // Clears the padding and any member that is not set below, so the engine never receives stray
    // bytes.
    std::memset(&record, 0, sizeof record);
    record.eRawType = static_cast<uint32_t>(m_sCaptureFormat.eRawType);
    record.iWidth = m_sCaptureFormat.iWidth;
    record.iHeight = m_sCaptureFormat.iHeight;
    record.fFrameRate = m_sCaptureFormat.fFrameRate;
    record.uTimestamp = m_sCaptureFormat.uReserved1;
    record.uReserved = 0;
    return record;
}

void CZeqVideoPreviewTrack::GiveProcessingConfig(const kodo::video_frame_struct_& input)
{
    kodo::VyrVideoProcessingConfig config;
    std::memset(&config, 0, sizeof config);
    config.stInput = input;
    config.stOutput.eRawType = input.eRawType;
    // The output's width and height carry the ratio 16 to 9 here, not a size in pixels. The
    // picture type stays that of the input.
    config.stOutput.iWidth = kOutputAspectWidth;
    config.stOutput.iHeight = kOutputAspectHeight;
    config.iResizeMethod = kResizeMethod;
    (void)m_pVideoProcessor->SetProcessingConfig(&config);
}

// ---- camera and format ----

ZEQRESULT CZeqVideoPreviewTrack::SetCaptureDevice(IZeqMediaDevice* pDevice)
{
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::SetCaptureDevice begin, new device = "
                        << static_cast<const void*>(pDevice)
                        << ", old device = " << static_cast<const void*>(m_pZeqCapDevice) << self(this));
    if (!pDevice) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::SetCaptureDevice"
                             << ", Invalid pointer, pDevice = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    // The running engine was built for the old device, so the camera can only change while the
    // track is not live.
    if (m_eState == ZeqTrackState_Live) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::SetCaptureDevice"
                             << ", Not expected track state, m_eState: " << static_cast<int32_t>(m_eState)
                             << ", not expected: " << static_cast<int32_t>(ZeqTrackState_Live) << self(this));
        return ZEQ_E_FAIL;
    }
    // Choosing the same camera again succeeds without a change, and a format set by the
    // application stays in force.
    if (m_pZeqCapDevice && m_pZeqCapDevice->IsSameDevice(pDevice) == ZEQ_S_OK)
        return ZEQ_S_OK;
    // The engine device first: a camera the engine does not list changes
    // nothing.
    kodo::IVyrVideoCapDevice* vyrDevice = searchForVyrCaptureDevice(pDevice);
    if (!vyrDevice) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::SetCaptureDevice"
                             << ", Invalid pointer, pVyrCapDevice = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    // The new reference is taken before the old one is given back, so the camera survives even if
    // both pointers lead to the same object.
    pDevice->AddRef();
    if (m_pZeqCapDevice)
        m_pZeqCapDevice->Release();
    m_pZeqCapDevice = pDevice;
    if (m_pVyrCapDevice)
        m_pVyrCapDevice->Release();
    // Takes over the reference returned by the search. The size search that follows then replaces
    // the format, even one set by the application, because it was checked against the former
    // camera.
    m_pVyrCapDevice = vyrDevice;
    (void)searchForDefaultCaptureSize();
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::SetCaptureDevice end" << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoPreviewTrack::GetCaptureDevice(IZeqMediaDevice** ppDevice)
{
    if (!ppDevice) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::GetCaptureDevice"
                             << ", Invalid pointer, ppDevice = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    *ppDevice = m_pZeqCapDevice;
    // The caller gets a reference of its own to release. Without a camera the answer is null with
    // ZEQ_S_OK.
    if (m_pZeqCapDevice)
        m_pZeqCapDevice->AddRef();
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoPreviewTrack::SetCaptureFormat(_tagVideoRawFormat* pFormat)
{
    if (!pFormat) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::SetCaptureFormat"
                             << ", Invalid pointer, pFormat = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    // Start reads the format once, when it creates the engine, so a change made while live would
    // not reach the running capture.
    if (m_eState == ZeqTrackState_Live) {
        ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::SetCaptureFormat"
                             << ", Not expected track state, m_eState: " << static_cast<int32_t>(m_eState)
                             << ", not expected: " << static_cast<int32_t>(ZeqTrackState_Live) << self(this));
        return ZEQ_E_FAIL;
    }
    // A refused format leaves the stored one untouched. Without an engine device the check answers
    // ZEQ_E_POINTER, so a format cannot be set before a camera is found.
    const ZEQRESULT valid = CheckCaptureFormatValid(*pFormat);
    if (valid != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE(
            "CZeqVideoPreviewTrack::SetCaptureFormat,set capture format fail because foramt is invalid, iWidth="
            << pFormat->iWidth << ",iHeight=" << pFormat->iHeight << ",fFrameRate=" << pFormat->fFrameRate
            << ",eRawType=" << pFormat->eRawType << self(this));
        return valid;
    }
    std::memcpy(&m_sCaptureFormat, pFormat, sizeof m_sCaptureFormat);
    ZEQ_TRACE_INFO_LINE("CZeqVideoPreviewTrack::SetCaptureFormat, iWidth="
                        << m_sCaptureFormat.iWidth << ",iHeight=" << m_sCaptureFormat.iHeight << ",fFrameRate="
                        << m_sCaptureFormat.fFrameRate << ",eRawType=" << m_sCaptureFormat.eRawType << self(this));
    return ZEQ_S_OK;
}

// Answers the format the next Start will ask for, which is the stored one and not one read back
// from the engine.
ZEQRESULT CZeqVideoPreviewTrack::GetCaptureFormat(_tagVideoRawFormat& format)
{
    std::memcpy(&format, &m_sCaptureFormat, sizeof format);
    return ZEQ_S_OK;
}

// ---- renderers ----

kodo::IVyrVideoDeliverer* CZeqVideoPreviewTrack::ProcessorDeliverer()
{
    void* view = nullptr;
    // The view comes with a reference that the caller has to release. Null means that there is no
    // processing object or that it lacks this interface.
    if (!m_pVideoProcessor || m_pVideoProcessor->QueryInterface(kodo::VYRIID_IVyrVideoDeliverer, &view) != 0)
        return nullptr;
    return static_cast<kodo::IVyrVideoDeliverer*>(view);
}

kodo::IVyrVideoProvider* CZeqVideoPreviewTrack::ProcessorProvider()
{
    // The counterpart for the other end: the deliverer view receives the engine's pictures, and
    // this provider view passes the processed ones on to renderers. Here too the caller releases
    // the reference.
    void* view = nullptr;
    if (!m_pVideoProcessor || m_pVideoProcessor->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view) != 0)
        return nullptr;
    return static_cast<kodo::IVyrVideoProvider*>(view);
}

// Before Start there is nothing to attach to: Start attaches every stored
// renderer.
ZEQRESULT CZeqVideoPreviewTrack::appendVideoRender(void* render) { return RouteRender(render, true); }

// The processing object stays behind the capture engine until Stop.
ZEQRESULT CZeqVideoPreviewTrack::removeVideoRender(void* render) { return RouteRender(render, false); }

// A renderer goes behind the processing object (which is appended to the
// engine once more for each), or straight behind the engine without one.
// A refused removal is answered: the one refusing still delivers to the
// deliverer, so the layer keeps its renderer for a later removal.
ZEQRESULT CZeqVideoPreviewTrack::RouteRender(void* render, bool attach)
{
    if (!render)
        return ZEQ_E_INVALIDARG;
    // Holds a reference for the whole call, so a Stop on another thread can release the track's
    // engine without freeing it under the calls below.
    const CZeqObjectRef<kodo::IVyrVideoCapEngine> engine =
        CZeqObjectRef<kodo::IVyrVideoCapEngine>::Adopt(CaptureEngine());
    if (!engine)
        return ZEQ_S_OK;
    // The cast neither checks nor adjusts the pointer, so the caller must have made the void
    // pointer from an IVyrVideoDeliverer pointer.
    auto* deliverer = static_cast<kodo::IVyrVideoDeliverer*>(render);
    if (!m_pVideoProcessor) {
        if (attach)
            return AppendAnswer("AppendVideoDeliverer", engine->AppendVideoDeliverer(deliverer));
        return RemovalAnswer("RemoveVideoDeliverer", engine->RemoveVideoDeliverer(deliverer));
    }
    if (attach) {
        // Only attaching links the processing object to the engine. A removal leaves that link
        // alone, as other renderers may still depend on it.
        if (kodo::IVyrVideoDeliverer* processing = ProcessorDeliverer()) {
            (void)engine->AppendVideoDeliverer(processing);
            processing->Release();
        }
    }
    const CZeqObjectRef<kodo::IVyrVideoProvider> provider =
        CZeqObjectRef<kodo::IVyrVideoProvider>::Adopt(ProcessorProvider());
    if (!provider)
        return ZEQ_S_OK;
    if (attach)
        return AppendAnswer("AppendDeliverer", provider->AppendDeliverer(deliverer));
    // One the processing object does not list is off it already.
    const int32_t removed = provider->RemoveDeliverer(deliverer);
    // Turned into success here because RemovalAnswer accepts VYR_OK alone.
    return RemovalAnswer("RemoveDeliverer", removed == kodo::VYR_E_INVALIDARG ? kodo::VYR_OK : removed);
}

// One listed already is attached; a refused one gets no pictures, so the
// layer does not keep its renderer.
ZEQRESULT CZeqVideoPreviewTrack::AppendAnswer(const char* call, int32_t appended) const
{
    // Zero and positive answers count as attached; only a negative one is a refusal.
    if (appended >= 0)
        return ZEQ_S_OK;
    ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::appendVideoRender, " << call << " refused: " << appended
                                                                      << self(this));
    return ZEQ_E_FAIL;
}

ZEQRESULT CZeqVideoPreviewTrack::RemovalAnswer(const char* call, int32_t removed) const
{
    // Stricter than the answer to an append: a positive code is a refusal here too.
    if (removed == kodo::VYR_OK)
        return ZEQ_S_OK;
    ZEQ_TRACE_ERROR_LINE("CZeqVideoPreviewTrack::removeVideoRender, " << call << " refused: " << removed << self(this));
    return ZEQ_E_FAIL;
}

ZEQRESULT CZeqVideoPreviewTrack::OnExternalRenderSizeChanged(int, int, int, int, void*) { return ZEQ_S_OK; }

// ---- the rest of the track interface ----

ZEQRESULT CZeqVideoPreviewTrack::GetTrackRole(ZeqTrackRole& eRole)
{
    return WriteOutReference(eRole, ZeqTrackRole_Preview);
}

// This slot and the ones below up to CreateTrackvaultEntity belong to the common track interface.
// The preview does no work in them and returns what NotImplementedSlot answers.
ZEQRESULT CZeqVideoPreviewTrack::StartCaptureEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqVideoPreviewTrack::StopCaptureEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqVideoPreviewTrack::StartPlaybackEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqVideoPreviewTrack::StopPlaybackEngine() { return NotImplementedSlot(); }
ZEQRESULT CZeqVideoPreviewTrack::DisposeAudioUnit4IOS() { return NotImplementedSlot(); }
ZEQRESULT CZeqVideoPreviewTrack::MandatoryStartOrStopAudioUnit(bool) { return NotImplementedSlot(); }
ZEQRESULT CZeqVideoPreviewTrack::GetStatistics(_tagVideoStatistics&, bool) { return NotImplementedSlot(); }
ZEQRESULT CZeqVideoPreviewTrack::AddEffect(IZeqVideoEffect*) { return NotImplementedSlot(); }
ZEQRESULT CZeqVideoPreviewTrack::RemoveEffect(IZeqVideoEffect*) { return NotImplementedSlot(); }
ZEQRESULT CZeqVideoPreviewTrack::GetStatisticsOthers(_tagVideoStatistics&) { return NotImplementedSlot(); }
ZEQRESULT CZeqVideoPreviewTrack::CreateTrackvaultEntity() { return NotImplementedSlot(); }
// Nothing to do here: AddEffect above takes no effects.
void CZeqVideoPreviewTrack::OnEffectParamChange(ZeqVideoEffectType, void*, int) {}

// init adds the observer group for this type and UnInit removes it, so a registration belongs
// between those two calls.
ZEQRESULT CZeqVideoPreviewTrack::AddObserver(IZeqMediaCaptureObserver* pObserver) { return AddObserverOf(pObserver); }
ZEQRESULT CZeqVideoPreviewTrack::RemoveObserver(IZeqMediaCaptureObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}
ZEQRESULT CZeqVideoPreviewTrack::AddObserver(IZeqRenderThreadObserver* pObserver) { return AddObserverOf(pObserver); }
ZEQRESULT CZeqVideoPreviewTrack::RemoveObserver(IZeqRenderThreadObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}
ZEQRESULT CZeqVideoPreviewTrack::AddObserver(IZeqVideoRenderObserver* pObserver) { return AddObserverOf(pObserver); }
ZEQRESULT CZeqVideoPreviewTrack::RemoveObserver(IZeqVideoRenderObserver* pObserver)
{
    return RemoveObserverOf(pObserver);
}

} // namespace zeq
