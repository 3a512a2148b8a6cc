#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "kodo/IVyrVideoCapDevice.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "kodo/IVyrVideoProcessing.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/listen_testing.h"

// Test controls of the kodo stand-in. Not for production callers.
namespace kodo {
namespace testing {

// KodoVyrInit calls not yet matched by KodoVyrUninit.
int InitDepth();
// Sample allocators and samples alive.
int LiveAllocators();
int LiveSamples();
// Colour-space converters and processing objects alive.
int LiveColorspaceConverters();
int LiveVideoProcessings();

// What a live renderer of the engine was given. Renderers draw into
// nothing; they keep the last picture and count what reached them.
struct RendererReport {
    const void* renderer = nullptr; // the IVyrVideoRenderer the engine handed out
    const void* window = nullptr;   // its window; null for a window-less renderer
    bool windowLess = false;
    uint64_t frames = 0; // pictures since the last ClearStream
    uint64_t framesTotal = 0;
    uint32_t lastRawType = 0; // the picture it keeps, 0 when none
    int64_t lastWidth = 0;
    int64_t lastHeight = 0;
    int32_t aspectMode = 0;
    bool mirror = false;
    int clears = 0;
    int effectClears = 0;     // the effect view's ClearAllEffects
    int mirrorEffectSets = 0; // its effect 2 (which sets `mirror`)
    int redraws = 0;
    int displayChanges = 0;
    int positionChanges = 0;
    bool hasSink = false; // window-less: a sink is registered
    int dcRenders = 0;    // window-less: draws into a device context
    const void* lastDC = nullptr;
    VyrRect lastRect{};
    bool lastFlag = false;
};
// In the order the renderers were made.
std::vector<RendererReport> LiveRenderers();
// The window-less renderer asks its sink for a device context, as its
// drawing thread does when a picture is due: the sink's answer, VYR_E_FAIL
// without a sink or for a renderer that is not a live window-less one.
int32_t RequestDCFrom(const void* renderer);
// The next `count` renderer creations (window and window-less) fail with
// `code` and hand out no renderer.
void FailNextRendererCreations(int count, int32_t code);

// ---- cameras ----

// One camera of the machine as the engine lists it.
struct CameraSpec {
    std::string uniqueName; // unique and not empty
    std::string friendlyName;
    std::vector<VyrCameraCapability> capabilities;
    VyrCameraDeviceType cameraType = VyrCameraDeviceType_Unknown;
    int32_t position = 0; // the position view's value
    int32_t type = 0;     // the type view's value
    bool suspended = false;
    bool propertyDialog = false; // CanShowProperties and ShowProperties succeed
    bool isVirtual = false;      // listed only while virtual cameras are enabled
    int32_t selector = 0;        // the enumerator selector that lists it: 0 or 2
    uint32_t capsTime = 0;       // GetCapsTime
    // Which engine views the camera answers.
    bool positionView = true;
    bool typeView = true;
    bool suspendedView = true;
};

// The two cameras a fresh machine has, each with I420 formats from 320x180
// to 1280x720 at 5 to 30 frames per second; the first at position 2.
std::vector<CameraSpec> DefaultCameras();
// The cameras now plugged in, in the order the engine lists them.
std::vector<CameraSpec> Cameras();
// Plugs a camera in behind the others: every live notifier reports it (change
// type 0). VYR_E_INVALIDARG for an empty or taken unique name.
int32_t AddCamera(const CameraSpec& camera);
// Unplugs the camera of that unique name: every live notifier reports it
// (change type 1). Devices handed out before keep answering. VYR_E_FAIL when
// there is no such camera.
int32_t RemoveCamera(const std::string& uniqueName);
// Gives the camera of that unique name new values (devices handed out answer
// them from now on); nothing is reported. VYR_E_FAIL when there is none.
int32_t ChangeCamera(const CameraSpec& camera);
// The camera's capability list is still being gathered: its devices'
// GetCapability answers 0x46024130 until ReleaseCapabilities, which raises
// OnCameraCapabilityComplete(result) on the sink of every live device of the
// camera from an engine thread and returns once that ran. VYR_E_FAIL for an
// unknown camera.
int32_t HoldCapabilities(const std::string& uniqueName);
int32_t ReleaseCapabilities(const std::string& uniqueName, const zeq::_tagZeqResultEx& result);
// Every capability query of the camera answers `code` (0 switches it off),
// for example 0x46024102 or 0x46024109.
int32_t AnswerCapabilityQueries(const std::string& uniqueName, int32_t code);
// Back to the default cameras without reporting anything; clears every
// camera control below and the virtual-camera counts, and enables virtual
// cameras again.
void ResetCameras();

// The next `count` enumerator creations, or notifier creations, fail with
// `code` and hand out nothing.
void FailNextEnumeratorCreations(int count, int32_t code);
void FailNextNotifierCreations(int count, int32_t code);
// Enumerators made from now on hand out a null device in place of the
// camera at `index` (and VYR_OK); -1 switches this off.
void HandOutNullDeviceAt(int index);
// The next `count` ExitVirtualCamera calls fail with `code`.
void FailNextExitVirtualCamera(int count, int32_t code);

// Raises one change on every live notifier, on its thread: `bytes` exactly
// as given (no terminator is added), `length` and `changeType` unchanged.
void RaiseCameraNotify(const std::string& bytes, int32_t length, int32_t changeType);
// Waits until every live notifier has made all callbacks raised so far.
void WaitForCameraNotifications();
// The threads of the live notifiers.
std::vector<std::thread::id> CameraNotifierThreads();

// Camera devices, enumerators and notifiers alive.
int LiveCaptureDevices();
int LiveCaptureEnumerators();
int LiveCaptureNotifiers();
// KodoVyrSetEnableVirtualCamera calls, the last value they set, and
// ExitVirtualCamera calls since the last ResetCameras.
int VirtualCameraSwitchCalls();
bool VirtualCamerasEnabled();
int ExitVirtualCameraCalls();

// ---- capture engines ----

// "0x..." as the engine's journal entries write an address.
std::string PointerText(const void* p);

// A live capture engine as it stands.
struct CaptureEngineReport {
    const void* engine = nullptr; // the IVyrVideoCapEngine
    std::string cameraName;
    video_frame_struct_ format{}; // what a start captures
    bool capturing = false;
    bool hasSink = false;
    uint64_t framesDelivered = 0;
    std::vector<const void*> deliverers;
    std::map<int32_t, std::vector<uint8_t>> options;
    uint32_t cid = 0; // what SetCid gave last
    int cidSets = 0;
};
// In the order the engines were made.
std::vector<CaptureEngineReport> CaptureEngines();
int LiveCaptureEngines();
// Clears the engine controls below (manual pacing of engines made later
// included).
void ResetCaptureEngines();
// The next engine creation answers `code`: with no engine, or with
// `handOutEngine` with an engine all the same.
void FailNextCaptureEngineCreation(int32_t code, bool handOutEngine);
// The next engine creation answers success but hands out no engine.
void AnswerNextCreationWithoutEngine();
// The next StartCapture starts its thread, which waits before OnStarted until
// ReleaseHeldStart lets the engine `engine` (the first held one when null)
// go on; that returns once OnStarted ran, false when no start was held.
void HoldNextStart();
bool ReleaseHeldStart(const void* engine);
// The next StartCapture reports `result` in OnStarted (no pictures follow a
// result other than 0), or answers `code` itself without starting.
void ReportOnNextStart(int32_t result);
void AnswerNextStart(int32_t code);
// Manual pacing of one engine, or of every live engine and those made later
// when `engine` is null: its thread makes pictures only when stepped.
void SetManualPacing(const void* engine, bool manual);
// Manual pacing: the thread of `engine` (the first live one when null) makes
// `count` pictures; returns when they were delivered, with how many were (0
// while the engine is stopped or its camera is unplugged).
uint64_t StepFrames(const void* engine, int count);
// Returns once `count` RemoveVideoDeliverer calls on `engine` (the first
// live one when null) wait for the delivery in progress; false without such
// an engine.
bool WaitForWaitingRemovals(const void* engine, int count);
// The same for SetSink calls that wait for the callback in progress.
bool WaitForWaitingSinkChanges(const void* engine, int count);

enum class EngineCallback {
    RuntimeDie, // `value` is the reason
    GLRenderError,
    NoAuth,
    ErrorEvicted,
    HWEncoderError,
    Resume,
    Property, // a property with id and value `value`
    SetCapability,
    GetCapability, // `value` is the third argument
};
// Raises the callback on the thread of a running engine (the first live one
// when null) and returns once it ran; false when there is no running engine.
bool RaiseEngineCallback(const void* engine, EngineCallback callback, int64_t value = 0);

// ---- video engines and source channels ----

int LiveEngines();
int LiveSourceChannels();
// The next source-channel creation answers `code`: with no channel, or with
// `handOutChannel` with a channel all the same. (0, true) switches this off;
// (0, false) is a success without a channel.
void AnswerNextSourceChannelCreation(int32_t code, bool handOutChannel);

// A parameter as SetParams left it.
struct SourceParam {
    int64_t value = 0;
    std::vector<uint8_t> data;
    int sets = 0;
};
// A live source channel as it stands.
struct SourceChannelReport {
    const void* channel = nullptr; // the IVyrVideoSourceChannel
    const void* engine = nullptr;  // the IVyrEngine that made it
    int32_t id = 0;
    uint32_t label = 0;
    int32_t appType = 0;
    int32_t sourceType = 0;
    bool hasSink = false;
    uint32_t cid = 0;
    int cidSets = 0;
    uint32_t configCallId = 0;
    int32_t configSessionType = 0;
    int32_t configDirection = 0;
    int configCalls = 0;
    std::map<int32_t, SourceParam> params;
    st_VyrSourceConfigParams config{};
    int configWrites = 0;
    bool sending = false;
    int startSends = 0;
    int stopSends = 0;
    const void* rtpChannel = nullptr;              // the velo::IRTPChannel it holds
    std::vector<VyrCameraCapability> capabilities; // SetCaptureCameraCapability's list
};
// In the order the channels were made.
std::vector<SourceChannelReport> SourceChannels();
// An engine's own configuration call.
struct EngineReport {
    const void* engine = nullptr;
    uint32_t configCallId = 0;
    int32_t configSessionType = 0;
    int32_t configDirection = 0;
    int configCalls = 0;
    int channels = 0;
};
std::vector<EngineReport> VideoEngines();

// A notification to raise through a channel's sink.
enum class SourceNotify {
    ParameterChanged, // OnSourceParameterChanged(0, a, b); kind 8 passes `encoded` (or null with `nullPointer`)
    SourceBitrate,    // OnNotifySourceBitrateInfo(a, b, c)
    EncoderBitrate,   // OnNotifyVideoEncoderBitrateInfo(a, b)
    IDRInfo,          // OnNotifyIDRInfo(a, b, c)
    StreamBandwidth,  // OnNotifyStreamBandwidthChanged(count, streams)
    ResDown,          // OnNotifyResDownChangeInfo(a, b, c)
    StateChanged,     // the other slots, with a and b as far as they take values
    CaptureInfo,
    CaptureParameterChanged, // OnCaptureParameterChanged(capability)
    MqeInfo,
    ContentType, // OnVideoContentTypeChanged(a, b, c)
    EarlyDenoise,
    AV1RGBEncoding,
    ShareDpcStatus,
    ChannelError, // OnVideoSourceChannelError(a, b)
};
struct SourceNotification {
    SourceNotify what = SourceNotify::ParameterChanged;
    uint64_t a = 0;
    uint64_t b = 0;
    uint64_t c = 0;
    VyrEncodedParameter encoded{};
    bool nullPointer = false;
    // The streams passed; `streamCount` is what the sink is told (it may
    // differ from the number of records, as long as it is not larger).
    std::vector<tagStreamInfo> streams;
    uint32_t streamCount = 0;
    // What CaptureParameterChanged passes.
    VyrCameraCapability capability{};
};
// Queues the notification on the channel's thread (the first live channel
// when null); false when there is no such channel.
bool RaiseSourceNotification(const void* channel, const SourceNotification& notification);
// Returns once the channel (the first live one when null) has delivered
// everything queued so far, or is gone.
void WaitForSourceNotifications(const void* channel);
// The thread that delivers a live channel's notifications.
std::thread::id SourceChannelThread(const void* channel);

// KodoVyrCheckHardwareAcceleratorSupportH264 answers `supported` (false
// by default: the stand-in has no hardware encoder).
void SetHardwareH264Support(bool supported);

// ---- processing objects ----

// A live processing object as it stands.
struct VideoProcessingReport {
    const void* processing = nullptr;
    int32_t kind = 0;
    uint32_t value = 0;
    bool hasSink = false;
    VyrVideoProcessingConfig config{};
    int configWrites = 0;
    // The bytes last asked for per option, also of a switch it refused.
    std::map<int32_t, std::vector<uint8_t>> options;
    std::vector<const void*> deliverers;
    // SetInputFormat's last record and how often it was given.
    VyrVideoProcessingInput input{};
    int inputWrites = 0;
    // The delivery intervals set per deliverer, in milliseconds.
    std::map<const void*, uint32_t> intervals;
};
// In the order they were made.
std::vector<VideoProcessingReport> VideoProcessings();
// Calls the sink's OnProcessingOutputChanged on the caller's thread; false
// without a live object or a sink.
bool RaiseProcessingOutputChanged(const void* processing, const tagVyrVideoSizeInfo& info);
// The same for DisableDenoise and OnTransferSceneChangeType.
bool RaiseProcessingDisableDenoise(const void* processing, bool disable);
bool RaiseProcessingSceneChange(const void* processing, int32_t type);

} // namespace testing
} // namespace kodo
