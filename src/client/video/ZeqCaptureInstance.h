#pragma once
#include <cstddef>
#include <atomic>
#include <cstdint>
#include <optional>
#include <vector>

#include "zeq/ZeqIdentity.h"
#include "ZeqObjectRef.h"
#include "ZeqOwnerCallGate.h"
#include "ZeqUnknown.h"
#include "corekit/mutex.h"
#include "kodo/IVyrVideoCapDevice.h"
#include "kodo/IVyrVideoCapEngine.h"
#include "zeq/IZeqMediaDevice.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

class CZeqCameraAssistant;
class CameraProperties;
struct _tagCaptureInfo;

// One owner's handle on a camera that several owners share: what the owner
// asked for (started, options, frame consumers, its copy of the camera's
// capabilities). Everything that needs the capture engine goes through the
// camera the assistant finds for this instance.
//
// Threads: the deliverer lock is never held across an engine call that can
// wait (a removal waits for the delivery in progress, whose deliverers may
// call this instance); the camera's callbacks reach the owner through the
// owner gate, with no lock held, and stop once the instance left its
// camera (LeaveCamera).
class CCaptureInstance : public IZeqUnknown, public CZeqUnknown, public ZEQIdentity {
public:
    // One stored option: a copy of the owner's value plus a zero byte.
    struct CaptureOption {
        kodo::VyrCapEngineOption eOption;
        std::vector<uint8_t> value; // uSize bytes and the added zero byte
        uint64_t uSize;
    };

    explicit CCaptureInstance(CZeqCameraAssistant* assistant);
    ~CCaptureInstance() override;
    CCaptureInstance(const CCaptureInstance&) = delete;
    CCaptureInstance& operator=(const CCaptureInstance&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    CZeqCameraAssistant* GetCameraAssistant();

    ZEQRESULT Start(bool bSync);
    ZEQRESULT Stop();
    ZEQRESULT TakePhoto();

    ZEQRESULT SetOption(kodo::VyrCapEngineOption id, void* value, size_t size);
    // A copy of the stored record, taken under the option lock: another
    // thread may replace the value the moment the lock is released. None
    // when the id was never set (or the copy could not be made).
    [[nodiscard]] std::optional<CaptureOption> GetOption(kodo::VyrCapEngineOption id);
    ZEQRESULT GetOption(kodo::VyrCapEngineOption id, void* value, size_t size);
    // The ids of the stored options, in the order they were first set.
    std::vector<kodo::VyrCapEngineOption> StoredOptionIds();

    ZEQRESULT AppendVideoDeliverer(kodo::IVyrVideoDeliverer* deliverer);
    ZEQRESULT RemoveVideoDeliverer(kodo::IVyrVideoDeliverer* deliverer);
    void AddVideoDeliverers(kodo::IVyrVideoCapEngine* engine);
    // The engine removals run after the deliverer lock is released.
    void RemoveVideoDeliverers(kodo::IVyrVideoCapEngine* engine, bool bClear);

    // Runs `call` on the owner unless the instance left its camera; the
    // caller holds no lock (the owner may call back into its instance).
    template <class F>
    void CallOwner(F&& call)
    {
        const CZeqOwnerCallGate::Pass pass(m_ownerCalls);
        if (pass && m_pOwner)
            call(m_pOwner);
    }
    // Called by the assistant once the instance is off its camera, with no
    // lock held: no callback reaches the owner after this returns (but one
    // on this very thread, which is the owner's own).
    void LeaveCamera() { m_ownerCalls.Close(); }

    // A copy of the camera's list: instances of one camera are reached from
    // several tracks and threads, and the camera refreshes its list.
    ZEQRESULT GetCameraCapability(std::vector<kodo::VyrCameraCapability>& list);
    // -1 (all bits set) without a camera.
    int32_t GetDeviceCapsTime();
    ZEQRESULT CheckCaptureFormatValid(const _tagVideoRawFormat& format);
    ZEQRESULT GetDriverInfo(_tagCaptureInfo* info);

    // Set by the assistant when it creates the instance.
    void SetOwner(kodo::IVyrVideoCapEngineSink* owner) { m_pOwner = owner; }
    kodo::IVyrVideoCapEngineSink* GetOwner() const { return m_pOwner; }
    void SetDevice(IZeqMediaDevice* device);
    IZeqMediaDevice* GetDevice() const { return m_pDevice; }
    void SetCapabilityOwner(bool owner) { m_bCapabilityOwner.store(owner); }
    bool IsCapabilityOwner() const { return m_bCapabilityOwner.load(); }
    // Read by the camera on the engine's threads without the option lock.
    bool IsStarted() const { return m_bStarted.load(); }

private:
    // The camera holding this instance, with one reference; null when none.
    [[nodiscard]] CameraProperties* FindCamera();
    void SetStarted(bool started);
    // Stores the value and answers a copy of the stored record for the
    // camera to merge; none when out of memory. Under the option lock.
    [[nodiscard]] std::optional<CaptureOption> StoreOption(kodo::VyrCapEngineOption id, const void* value, size_t size);
    // Gives `deliverer` to an engine made after the append first looked
    // for one; that engine may have taken the list without it.
    [[nodiscard]] ZEQRESULT HandToLaterEngine(CameraProperties* camera, kodo::IVyrVideoDeliverer* deliverer);
    // Whether a listed deliverer may go to an engine now: the owner is
    // started and still on its camera. Under the deliverer lock.
    [[nodiscard]] bool FeedsEngine(kodo::IVyrVideoDeliverer* deliverer) const;
    [[nodiscard]] ZEQRESULT KeepRefused(CZeqObjectRef<kodo::IVyrVideoDeliverer> deliverer, ZEQRESULT refused);
    [[nodiscard]] ZEQRESULT ForgetRefused(kodo::IVyrVideoDeliverer* deliverer, ZEQRESULT refused);

    std::vector<CaptureOption> m_options;
    std::vector<kodo::IVyrVideoDeliverer*> m_deliverers;
    kodo::IVyrVideoCapEngineSink* m_pOwner = nullptr;
    IZeqMediaDevice* m_pDevice = nullptr;
    corekit::CRkMutexThreadRecursive m_optionLock;
    corekit::CRkMutexThreadRecursive m_delivererLock;
    std::atomic<bool> m_bStarted{false};
    std::atomic<bool> m_bCapabilityOwner{false};
    CZeqOwnerCallGate m_ownerCalls;
    CZeqCameraAssistant* m_pAssistant;
};

} // namespace zeq
