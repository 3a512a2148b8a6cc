#pragma once
#include <cstdint>
#include <vector>

#include "ZeqCaptureInstance.h"
#include "ZeqObjectRef.h"
#include "ZeqUnknown.h"
#include "corekit/mutex.h"
#include "kodo/IVyrVideoCapDevice.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "zeq/ZeqResultEx.h"

namespace zeq {

// One physical camera in use by one or more owners: the engine's camera
// device and, while an owner needs it, one capture engine for it. Merges the
// owners' starts, formats and options and passes the engine's callbacks on
// to the owners.
//
// Threads: the lock guards the instance list, the engine pointer and the
// stored start values, and is never held while an owner is called or while
// an engine call that can wait runs (start, stop, a deliverer removal, a
// sink change): owners call their instances, and so the assistant, from
// their callbacks, and the assistant's lock comes before this one.
class CameraProperties : public kodo::IVyrVideoCapEngineSink, public IZeqUnknown, public CZeqUnknown {
public:
    explicit CameraProperties(kodo::IVyrVideoCapDevice* device);
    ~CameraProperties() override;
    CameraProperties(const CameraProperties&) = delete;
    CameraProperties& operator=(const CameraProperties&) = delete;

    int32_t OnStarted(kodo::IVyrVideoCapDevice* device, int result, long long value) override;
    int32_t OnCaptureResolutionChanged(unsigned long width, unsigned long height) override;
    int32_t OnCaptureFPSChanged(unsigned long fps) override;
    int32_t OnCaptureVideoTypeChanged(ZeqVideoRawType type) override;
    int32_t OnCameraRuntimeDie(kodo::IVyrVideoCapDevice* device, unsigned int reason) override;
    int32_t OnNotifyGLRenderError(kodo::IVyrVideoCapDevice* device) override;
    int32_t OnCameraNoAuth(kodo::IVyrVideoCapDevice* device) override;
    int32_t OnCameraErrorEvicted(kodo::IVyrVideoCapDevice* device) override;
    int32_t OnCaptureStartTime(unsigned long time) override;
    int32_t OnCameraProperty(kodo::tagCameraProperty* property) override;
    int32_t OnCapturePhotoOutput(kodo::IVyrVideoSample* sample) override;
    int32_t OnHWEncoderError(kodo::IVyrVideoCapDevice* device) override;
    int32_t OnCameraResume(kodo::IVyrVideoCapDevice* device) override;
    int32_t OnSetCameraCapability(const char* first, unsigned int firstLength, const char* second,
                                  unsigned int secondLength) override;
    int32_t OnGetCameraCapablity(const char* text, unsigned int length, unsigned int value) override;
    int32_t OnCameraCapabilityComplete(const _tagZeqResultEx& result) override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    virtual ZEQRESULT UpdateCameraCapability(bool bForce);

    ZEQRESULT MergeStart(CCaptureInstance* instance, bool bStart, bool bSync);
    // `option` is the setter's own copy of what it stored; the other
    // owners' records are compared as copies too.
    ZEQRESULT MergeUpdateOption(kodo::VyrCapEngineOption id, const CCaptureInstance* setter,
                                CCaptureInstance::CaptureOption option);
    ZEQRESULT CreateEngine();
    ZEQRESULT TakePhoto();
    // 0 when `instance` was the last one (the camera gave up its engine to
    // `engine`), S_FALSE when others remain (`engine` then has a reference
    // to the running engine, or null); `removed` receives the list's
    // reference. The caller takes the instance's deliverers off `engine`.
    ZEQRESULT RemoveInstance(CCaptureInstance* instance, kodo::IVyrVideoCapEngine*& engine,
                             CZeqObjectRef<CCaptureInstance>& removed);
    void SafeStopEngine(kodo::IVyrVideoCapEngine*& engine);

    // The engine with one reference for the caller, or null.
    [[nodiscard]] kodo::IVyrVideoCapEngine* GetEngine();
    // The engine's camera device, no reference for the caller.
    kodo::IVyrVideoCapDevice* GetCapDevice();
    bool HasInstance(CCaptureInstance* instance);
    // The first instance of this owner, or null; no reference.
    CCaptureInstance* FindOwnerInstance(kodo::IVyrVideoCapEngineSink* owner);
    // A copy of the capability list and the capability time, under the lock.
    std::vector<kodo::VyrCameraCapability> GetCapabilities();
    uint32_t GetCapsTime();
    void AppendInstance(CCaptureInstance* instance);
    // Clears the sinks of `closingEngine` (the camera's own engine when
    // null) and of the device; outside every lock.
    void ClearSinks(kodo::IVyrVideoCapEngine* closingEngine);
    uint64_t GetLongestStartLatency();

private:
    enum class Audience { Started, CapabilityOwners, Everyone };
    // Calls `call` on every selected owner's sink, in instance order, after
    // the lock is released.
    template <class F>
    void ForOwners(Audience audience, F&& call);
    // Several calls on each owner in turn, each through the owner's gate
    // anew: an owner that goes from inside one of them (its application
    // dropped its last reference there) has left its camera and gets none
    // of the rest.
    template <class... F>
    void ForOwnersInTurn(Audience audience, F&&... calls);
    [[nodiscard]] std::vector<CZeqObjectRef<CCaptureInstance>> SelectOwners(Audience audience);
    void StoreFailure(ZEQRESULT result);
    // Creates the engine unless another owner did meanwhile (`joined`).
    [[nodiscard]] ZEQRESULT CreateEngineOnce(bool& joined);
    [[nodiscard]] ZEQRESULT CreateEngineLocked();
    [[nodiscard]] bool OthersStarted(CCaptureInstance* instance);
    void ReplayTo(CCaptureInstance* instance);
    void ApplyStoredOptions();
    // Whether another owner's record forbids `option`; logs the refusal.
    [[nodiscard]] static bool OtherRefuses(kodo::VyrCapEngineOption id, const CCaptureInstance::CaptureOption& option,
                                           const CCaptureInstance::CaptureOption& other);

    CZeqObjectRef<kodo::IVyrVideoCapEngine> m_aCapEngine;
    // Set at construction and kept until the camera goes.
    const CZeqObjectRef<kodo::IVyrVideoCapDevice> m_aCapDevice;
    std::vector<kodo::VyrCameraCapability> m_capabilities;
    std::vector<CCaptureInstance*> m_instances;
    uint32_t m_uCapsTime = 0xFFFFFFFFu;
    corekit::CRkMutexThreadRecursive m_lock;
    bool m_bStartedNotified = false;
    ZEQRESULT m_startResult = 0;
    int64_t m_startValue = 0;
    ZeqVideoRawType m_videoType = static_cast<ZeqVideoRawType>(0);
    uint64_t m_uStartTime = 0;
    uint64_t m_uLongestStartLatency = 0;
    bool m_bCapturing = false;
    uint64_t m_uWidth = 0;
    uint64_t m_uHeight = 0;
};

} // namespace zeq
