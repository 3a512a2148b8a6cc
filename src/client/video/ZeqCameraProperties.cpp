/*
 * Lets several capture instances share one device and one capture engine. Starts and stops are
 * merged: the first start creates and runs the engine, later ones join it by adding their
 * deliverers, and the last stop halts it. Engine callbacks arrive here, update the state stored
 * under m_lock, and are passed on to a chosen set of owners after the lock is released. That
 * stored state is replayed to instances that join late. Options are kept by the instances,
 * compared when one of them changes a value, and applied together when an engine is created.
 */
#include "ZeqCameraProperties.h"

#include <algorithm>
#include <cstring>

#include "ZeqCameraAssistant.h"
#include "ZeqMutexGuard.h"
#include "ZeqObjectRef.h"
#include "ZeqTrace.h"
#include "corekit/assertion.h"
#include "corekit/clock.h"
#include "zeq/IZeqKodoHookInterface.h"

namespace zeq {

namespace {

// Stored as the start result by OnCameraNoAuth.
constexpr ZEQRESULT kCameraNoAuth = static_cast<ZEQRESULT>(0x46024102);
constexpr ZEQRESULT kCameraDied = static_cast<ZEQRESULT>(0x46024105);
// While the stored start result is this or kStartStop, MergeStart does not join or leave a shared
// capture but takes the full start or stop path, even when other instances are started.
constexpr ZEQRESULT kStartRestart = static_cast<ZEQRESULT>(0x46024111);
constexpr ZEQRESULT kStartStop = static_cast<ZEQRESULT>(0x46024112);

using EngineRef = CZeqObjectRef<kodo::IVyrVideoCapEngine>;

// Reads the clock in units of a thousand ticks, rounded down: a tick value of 2500999 gives 2500.
// A mock time, when set, replaces the real clock.
uint64_t NowMs()
{
    const unsigned long long mock = corekit::get_mock_time();
    const long long now = mock != corekit::kMockTimeUnset ? static_cast<long long>(mock) : corekit::tick_policy::now();
    return static_cast<uint64_t>(now) / 1000u;
}

// Reads eight bytes at an offset of the option's value, or gives 0 when the option is too short.
// With 16 bytes stored, the field at offset 8 is read, but the one at offset 16 needs 24 bytes and
// comes out as 0.
uint64_t Field64(const CCaptureInstance::CaptureOption& option, size_t offset)
{
    uint64_t value = 0;
    if (option.uSize >= offset + sizeof(value))
        std::memcpy(&value, option.value.data() + offset, sizeof(value));
    return value;
}
// CreateEngineLocked copies the same bytes into a video_frame_struct_ and compares against its
// iWidth and iHeight, so the offsets 8 and 16 must agree with that struct's layout.
uint64_t WidthOf(const CCaptureInstance::CaptureOption& option) { return Field64(option, 8); }
uint64_t HeightOf(const CCaptureInstance::CaptureOption& option) { return Field64(option, 16); }

} // namespace

CameraProperties::CameraProperties(kodo::IVyrVideoCapDevice* device) : m_aCapDevice(device) {}

// Releases the references AppendInstance took for instances still attached; those already removed
// took theirs along through RemoveInstance.
CameraProperties::~CameraProperties()
{
    for (CCaptureInstance* instance : m_instances)
        instance->Release();
}

ZEQRESULT CameraProperties::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(this, iid, ppInterface);
}

// The owners are chosen under the lock and called after it is released:
// an owner may call its instance (and so the assistant, whose lock comes
// before this one) from the callback. Each instance is held, and its gate
// keeps the owner from being called once it has left.
std::vector<CZeqObjectRef<CCaptureInstance>> CameraProperties::SelectOwners(Audience audience)
{
    std::vector<CZeqObjectRef<CCaptureInstance>> selected;
    CRkMutexGuard guard(m_lock);
    for (CCaptureInstance* instance : m_instances) {
        // The choice is a snapshot: an instance that starts after this point is not called for the
        // current event.
        const bool chosen = audience == Audience::Everyone ||
                            (audience == Audience::Started && instance->IsStarted()) ||
                            (audience == Audience::CapabilityOwners && instance->IsCapabilityOwner());
        if (chosen && instance->GetOwner())
            selected.emplace_back(instance);
    }
    return selected;
}

template <class F>
void CameraProperties::ForOwners(Audience audience, F&& call)
{
    // The selected list lives until the loop ends, so each instance stays referenced while its
    // owner is called.
    for (const CZeqObjectRef<CCaptureInstance>& instance : SelectOwners(audience))
        instance->CallOwner(call);
}

// Makes all the calls to one owner before turning to the next: two owners and three calls run as
// first owner 1, 2, 3, then second owner 1, 2, 3. The owners are selected once, so all the calls
// go to the same set.
template <class... F>
void CameraProperties::ForOwnersInTurn(Audience audience, F&&... calls)
{
    for (const CZeqObjectRef<CCaptureInstance>& instance : SelectOwners(audience))
        (instance->CallOwner(calls), ...);
}

// Returns the engine with an added reference, or null; callers adopt it. The reference is added
// under the lock so the engine cannot be given up in between. RemoveInstance calls this with
// m_lock held, so the lock has to be recursive.
kodo::IVyrVideoCapEngine* CameraProperties::GetEngine()
{
    CRkMutexGuard guard(m_lock);
    if (m_aCapEngine)
        m_aCapEngine->AddRef();
    return m_aCapEngine.Get();
}

// Adds no reference, so the caller must keep the camera alive while it uses the pointer.
kodo::IVyrVideoCapDevice* CameraProperties::GetCapDevice() { return m_aCapDevice.Get(); }

bool CameraProperties::HasInstance(CCaptureInstance* instance)
{
    CRkMutexGuard guard(m_lock);
    return std::find(m_instances.begin(), m_instances.end(), instance) != m_instances.end();
}

// The instance comes back without an added reference. The assistant calls this under its own lock,
// which also covers RemoveInstance, so the pointer holds until that lock is released.
CCaptureInstance* CameraProperties::FindOwnerInstance(kodo::IVyrVideoCapEngineSink* owner)
{
    CRkMutexGuard guard(m_lock);
    for (CCaptureInstance* instance : m_instances) {
        if (instance->GetOwner() == owner)
            return instance;
    }
    return nullptr;
}

std::vector<kodo::VyrCameraCapability> CameraProperties::GetCapabilities()
{
    CRkMutexGuard guard(m_lock);
    // A copy, so the caller can walk it while UpdateCameraCapability swaps in a new list.
    return m_capabilities;
}

uint32_t CameraProperties::GetCapsTime()
{
    CRkMutexGuard guard(m_lock);
    return m_uCapsTime;
}

uint64_t CameraProperties::GetLongestStartLatency()
{
    CRkMutexGuard guard(m_lock);
    return m_uLongestStartLatency;
}

// Takes a reference for the list. The engine is not touched here: a running one gets the
// instance's deliverers in MergeStart, a new one in CreateEngineLocked.
void CameraProperties::AppendInstance(CCaptureInstance* instance)
{
    CRkMutexGuard guard(m_lock);
    instance->AddRef();
    m_instances.push_back(instance);
}

void CameraProperties::ClearSinks(kodo::IVyrVideoCapEngine* closingEngine)
{
    // A closing camera has already given up its engine, so GetEngine would return null and the
    // caller passes the engine in. With a null argument the camera's current engine is used.
    EngineRef engine = closingEngine ? EngineRef(closingEngine) : EngineRef::Adopt(GetEngine());
    kodo::IVyrVideoCapDevice* device = nullptr;
    {
        CRkMutexGuard guard(m_lock);
        device = m_aCapDevice.Get();
        if (device)
            device->AddRef();
    }
    // Both sinks are cleared with m_lock free: a callback in progress may be waiting for that
    // lock, and a SetSink that waits for the callback would then never return.
    if (engine)
        static_cast<void>(engine->SetSink(nullptr));
    if (device) {
        static_cast<void>(device->SetSink(nullptr));
        device->Release();
    }
}

bool CameraProperties::OthersStarted(CCaptureInstance* instance)
{
    CRkMutexGuard guard(m_lock);
    // The instance itself is left out, so the answer does not depend on whether it is already
    // marked as started.
    return std::any_of(m_instances.begin(), m_instances.end(),
                       [&](CCaptureInstance* other) { return other != instance && other->IsStarted(); });
}

// Brings an instance that joins a running camera up to date: it gets the stored start result,
// video type, resolution and latency as if it had been there from the start. The values are copied
// under the lock and the owner is called after it is released.
void CameraProperties::ReplayTo(CCaptureInstance* instance)
{
    kodo::IVyrVideoCapDevice* device = nullptr;
    ZEQRESULT result = 0;
    int64_t value = 0;
    ZeqVideoRawType type{};
    uint64_t width = 0, height = 0, latency = 0;
    {
        CRkMutexGuard guard(m_lock);
        device = m_aCapDevice.Get();
        result = m_startResult;
        value = m_startValue;
        type = m_videoType;
        width = m_uWidth;
        height = m_uHeight;
        latency = m_uLongestStartLatency;
    }
    instance->CallOwner([&](kodo::IVyrVideoCapEngineSink* owner) {
        owner->OnStarted(device, result, value);
        owner->OnCaptureVideoTypeChanged(type);
        // Skipped while either side is zero, so an owner is not told of an empty picture.
        if (width && height)
            owner->OnCaptureResolutionChanged(static_cast<unsigned long>(width), static_cast<unsigned long>(height));
        if (result == 0)
            owner->OnCaptureStartTime(static_cast<unsigned long>(latency));
    });
}

// With two instances on a camera, the first start runs StartCapture and the second only adds its
// deliverers. When the first then stops, only its deliverers are removed, and the second one's
// stop reaches StopCapture. Must be called without m_lock, since owners and the engine are called
// from here.
ZEQRESULT CameraProperties::MergeStart(CCaptureInstance* instance, bool bStart, bool bSync)
{
    const bool others = OthersStarted(instance);
    EngineRef engine = EngineRef::Adopt(GetEngine());
    ZEQRESULT startResult = 0;
    bool notified = false;
    {
        CRkMutexGuard guard(m_lock);
        startResult = m_startResult;
        notified = m_bStartedNotified;
    }
    if (others && startResult != kStartRestart && startResult != kStartStop && engine) {
        // Before OnStarted has arrived there is no result to replay; when it comes, it goes to the
        // owners started by then.
        if (bStart && notified)
            ReplayTo(instance);
        ZEQ_TRACE_INFO_LINE("CameraProperties::MergeStart, others have started the camera, pInst="
                            << static_cast<const void*>(instance) << ",start=" << (bStart ? 1 : 0));
        if (bStart) {
            instance->AddVideoDeliverers(engine.Get());
            // Joining answers with the stored result, so an instance that joins after a camera
            // failure gets that failure's code.
            return startResult;
        }
        instance->RemoveVideoDeliverers(engine.Get(), false);
        return ZEQ_S_OK;
    }
    if (bStart) {
        if (!engine) {
            // A new engine already has every instance's deliverers; one
            // that another owner made meanwhile gets this owner's now.
            bool joined = false;
            const ZEQRESULT created = CreateEngineOnce(joined);
            if (created != ZEQ_S_OK) {
                ZEQ_TRACE_ERROR_LINE("CameraProperties::MergeStart"
                                     << ", CreateEngine() return " << created);
                return created;
            }
            engine = EngineRef::Adopt(GetEngine());
            const EngineRef& m_aCapEngine = engine;
            // Checked although creation reported success: CreateEngineLocked passes on the hook's
            // own result when no engine came out, and that result can be zero.
            if (!RK_VERIFY(m_aCapEngine.Get()))
                return ZEQ_E_FAIL;
            if (joined)
                instance->AddVideoDeliverers(engine.Get());
        } else {
            instance->AddVideoDeliverers(engine.Get());
        }
        // Set before StartCapture, so that callbacks made during the start already arrive here.
        static_cast<void>(engine->SetSink(this));
        {
            // Has to come before StartCapture: OnStarted can arrive while that call runs, and it
            // sets the notified flag and measures its latency from m_uStartTime. Set afterwards,
            // these lines would undo its work.
            CRkMutexGuard guard(m_lock);
            m_bStartedNotified = false;
            m_bCapturing = true;
            m_uStartTime = NowMs();
        }
        // Called without m_lock, which the engine's callbacks take; a start that waits for such a
        // callback would otherwise block on it.
        return engine->StartCapture(bSync);
    }
    {
        CRkMutexGuard guard(m_lock);
        m_bCapturing = false;
    }
    // Stopping a camera that has no engine is a success.
    if (!engine)
        return ZEQ_S_OK;
    instance->RemoveVideoDeliverers(engine.Get(), false);
    return engine->StopCapture();
}

// Decides whether another instance's stored option blocks a change. Option ids other than the two
// handled here are not refused, so for them the latest setter wins.
bool CameraProperties::OtherRefuses(kodo::VyrCapEngineOption id, const CCaptureInstance::CaptureOption& option,
                                    const CCaptureInstance::CaptureOption& other)
{
    if (id == kodo::VyrCapEngineOption_BGRAOutput) {
        // An empty value counts as off, and the size is tested first so that no byte is read from
        // it. Only switching off can be refused; switching on passes.
        const bool wantsOff = option.uSize == 0 || option.value[0] == 0;
        const bool otherOn = other.uSize != 0 && other.value[0] != 0;
        if (wantsOff && otherOn) {
            ZEQ_TRACE_INFO_LINE("CameraProperties::MergeUpdateOption, bgra setting, disable but others want");
            return true;
        }
    } else if (id == kodo::VyrCapEngineOption_CaptureFormat) {
        // A new format has to be larger in both directions. If another instance stored 1280x720,
        // then 1920x1080 passes, while 1920x720 is refused because the heights are equal, and a
        // second 1280x720 is refused as well.
        if (HeightOf(other) >= HeightOf(option) || WidthOf(other) >= WidthOf(option)) {
            ZEQ_TRACE_INFO_LINE("CameraProperties::MergeUpdateOption,fmt,other instance wants larger "
                                "resolution, ignore the request.");
            return true;
        }
    }
    return false;
}

ZEQRESULT CameraProperties::MergeUpdateOption(kodo::VyrCapEngineOption id, const CCaptureInstance* setter,
                                              CCaptureInstance::CaptureOption option)
{
    EngineRef engine;
    bool capturing = false;
    {
        CRkMutexGuard guard(m_lock);
        // Without an engine there is nothing to set and nothing to compare; CreateEngineLocked
        // applies the options stored by the instances.
        if (!m_aCapEngine)
            return ZEQ_S_OK;
        for (CCaptureInstance* instance : m_instances) {
            // The setter's own earlier value must not block its change.
            if (instance == setter)
                continue;
            const std::optional<CCaptureInstance::CaptureOption> other = instance->GetOption(id);
            if (other && OtherRefuses(id, option, *other))
                return ZEQ_E_INVALIDSTATUS;
        }
        // The reference keeps the engine alive for the SetOption call, which runs after the lock
        // is released.
        engine = EngineRef(m_aCapEngine.Get());
        capturing = m_bCapturing;
    }
    if (!engine)
        return ZEQ_E_INVALIDSTATUS;
    // The engine reads the caller's copy, which no other thread replaces.
    const ZEQRESULT result = engine->SetOption(id, option.value.data(), static_cast<size_t>(option.uSize));
    // This adds a log line only; the engine's result goes back to the caller either way.
    if (id == kodo::VyrCapEngineOption_CaptureFormat && result != 0 && capturing)
        ZEQ_TRACE_ERROR_LINE("CameraProperties::MergeUpdateOption, desktop don't support change capture format.");
    return result;
}

ZEQRESULT CameraProperties::CreateEngine()
{
    CRkMutexGuard guard(m_lock);
    // For callers that expect no engine yet; an existing one is kept and reported as success.
    // Where another owner may have created it meanwhile, CreateEngineOnce also tells which case it
    // was.
    if (!RK_VERIFY(m_aCapEngine.Get() == nullptr))
        return ZEQ_S_OK;
    return CreateEngineLocked();
}

ZEQRESULT CameraProperties::CreateEngineOnce(bool& joined)
{
    CRkMutexGuard guard(m_lock);
    joined = m_aCapEngine.Get() != nullptr;
    return joined ? ZEQ_S_OK : CreateEngineLocked();
}

// Only under the lock, without an engine. Neither the creation nor the
// option and deliverer calls on the new engine wait for a thread or call
// back, so the check and the creation can be one step under the lock.
ZEQRESULT CameraProperties::CreateEngineLocked()
{
    // Stays all zero when no instance stored a usable format, and is handed to the engine that
    // way.
    kodo::video_frame_struct_ chosen{};
    for (CCaptureInstance* instance : m_instances) {
        const std::optional<CCaptureInstance::CaptureOption> format =
            instance->GetOption(kodo::VyrCapEngineOption_CaptureFormat);
        if (!format)
            continue;
        // A later format replaces the chosen one only when it is larger in both directions. After
        // 1280x720, a 1920x1080 takes over, but a following 2560x1080 does not, as its height is
        // only equal. An option too short to hold a height reads as 0 and is not chosen.
        if (WidthOf(*format) > static_cast<uint64_t>(chosen.iWidth) &&
            HeightOf(*format) > static_cast<uint64_t>(chosen.iHeight)) {
            // Cleared first, so a value shorter than the struct does not leave fields of the
            // earlier choice behind; the copy is cut at the struct's size, so a longer one does
            // not write past it.
            chosen = kodo::video_frame_struct_{};
            std::memcpy(
                &chosen, format->value.data(), static_cast<size_t>(std::min<uint64_t>(format->uSize, sizeof(chosen))));
        }
    }
    auto create = [&]() -> ZEQRESULT {
        const std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
        if (!hook)
            return ZEQ_E_FAIL;
        kodo::IVyrVideoCapEngine* made = nullptr;
        const ZEQRESULT created = hook->KodoVyrCreateVideoCapEngine(m_aCapDevice.Get(), &chosen, nullptr, &made);
        // The member takes whatever the hook handed out, even along with an error result; the
        // checks below decide whether it is kept.
        m_aCapEngine = CZeqObjectRef<kodo::IVyrVideoCapEngine>::Adopt(made);
        return created;
    };
    ZEQRESULT result = create();
    if (!RK_VERIFY(m_aCapEngine.Get() != NULL))
        return result;
    // An engine can come with a result that asks for another try, told by the bits under 0xF000.
    // For 0x46024105 the mask leaves 0x4000, so the engine is dropped and created again; for 0 or
    // 1 it leaves 0 and the engine is kept. There is one retry, and the engine it yields is used.
    if (result & 0xF000) {
        m_aCapEngine.Reset();
        // m_lock is held here and the assistant's lock comes before it, so this call must not lead
        // to code that takes the assistant's lock.
        if (CZeqCameraAssistant* assistant = CZeqCameraAssistant::Instance())
            assistant->FreeCameraResources();
        result = create();
        if (!RK_VERIFY(m_aCapEngine.Get() != nullptr))
            return result;
    }
    // The options are set before the deliverers are added, so the engine is configured by the time
    // it has somewhere to deliver.
    ApplyStoredOptions();
    for (CCaptureInstance* instance : m_instances)
        instance->AddVideoDeliverers(m_aCapEngine.Get());
    return ZEQ_S_OK;
}

// Only under the lock, with an engine: each option id once, in first-seen
// order, with the value of the last instance that stored it.
void CameraProperties::ApplyStoredOptions()
{
    // The ids are gathered first and the values looked up afterwards, so an option stored by
    // several instances is set once instead of once per instance.
    std::vector<kodo::VyrCapEngineOption> ids;
    for (CCaptureInstance* instance : m_instances) {
        for (kodo::VyrCapEngineOption id : instance->StoredOptionIds()) {
            if (std::find(ids.begin(), ids.end(), id) == ids.end())
                ids.push_back(id);
        }
    }
    for (kodo::VyrCapEngineOption id : ids) {
        // The capture format already went in at creation, where the larger format wins rather than
        // the last one stored.
        if (id == kodo::VyrCapEngineOption_CaptureFormat)
            continue;
        std::optional<CCaptureInstance::CaptureOption> last;
        for (CCaptureInstance* instance : m_instances) {
            if (std::optional<CCaptureInstance::CaptureOption> option = instance->GetOption(id))
                last = std::move(option);
        }
        // A refused option is ignored, so it does not keep the camera from starting.
        if (last)
            static_cast<void>(m_aCapEngine->SetOption(id, last->value.data(), static_cast<size_t>(last->uSize)));
    }
}

// Reloads the capability list from the device, or answers ZEQ_S_FALSE when a list is there and
// bForce is off. Otherwise the return value is the result that ended the walk, which is non-zero
// even when the list is complete.
ZEQRESULT CameraProperties::UpdateCameraCapability(bool bForce)
{
    kodo::IVyrVideoCapDevice* device = m_aCapDevice.Get();
    if (!RK_VERIFY(m_aCapDevice.Get() != nullptr))
        return ZEQ_E_POINTER;
    {
        CRkMutexGuard guard(m_lock);
        if (!bForce && !m_capabilities.empty()) {
            ZEQ_TRACE_INFO_LINE("CameraProperties::UpdateCameraCapability, not force update.");
            return ZEQ_S_FALSE;
        }
    }
    // Filled without the lock and swapped in at the end, so the device is not queried under m_lock
    // and readers see either the whole old list or the whole new one.
    std::vector<kodo::VyrCameraCapability> filled;
    ZEQRESULT result = 0;
    for (int index = 0;; ++index) {
        kodo::VyrCameraCapability entry{};
        result = device->GetCapability(index, &entry);
        // The first non-zero result marks the end. With three capabilities, indices 0 to 2
        // succeed, index 3 ends the walk, and its result is returned. If index 0 already fails,
        // the stored list becomes empty.
        if (result != 0)
            break;
        filled.push_back(entry);
        ZEQ_TRACE_DETAIL_LINE("CameraProperties::UpdateCameraCapability, index = "
                              << (index + 1) << ", type = " << entry.eVideoType << ", width = " << entry.iWidth
                              << ", height = " << entry.iHeight << ", min_fps = " << entry.fMinFrameRate
                              << ", max_fps = " << entry.fMaxFrameRate);
    }
    const uint32_t capsTime = device->GetCapsTime();
    CRkMutexGuard guard(m_lock);
    m_capabilities.swap(filled);
    m_uCapsTime = capsTime;
    return result;
}

ZEQRESULT CameraProperties::TakePhoto()
{
    EngineRef engine = EngineRef::Adopt(GetEngine());
    // Without an engine no photo is taken and the call still succeeds. A photo that is taken
    // arrives through OnCapturePhotoOutput.
    return engine ? engine->TakePhoto() : ZEQ_S_OK;
}

// The instance's deliverers leave the engine in the caller, once every lock
// is released: the engine's removal waits for the delivery in progress,
// whose deliverers may call into the instance or the assistant.
ZEQRESULT CameraProperties::RemoveInstance(CCaptureInstance* instance, kodo::IVyrVideoCapEngine*& engine,
                                           CZeqObjectRef<CCaptureInstance>& removed)
{
    CRkMutexGuard guard(m_lock);
    auto it = std::find(m_instances.begin(), m_instances.end(), instance);
    if (it == m_instances.end())
        return ZEQ_E_NOTFOUND;
    ZEQ_TRACE_INFO_LINE("CameraProperties::RemoveInstance, found = " << static_cast<const void*>(instance));
    m_instances.erase(it);
    // The list's reference moves to the caller, so erasing the entry needs no Release and the
    // instance lives on until the caller has finished with it.
    removed = CZeqObjectRef<CCaptureInstance>::Adopt(instance);
    if (!m_instances.empty()) {
        // The camera stays in use, so the caller gets an added reference to the engine, just to
        // take the removed instance's deliverers off it.
        engine = GetEngine();
        return ZEQ_S_FALSE;
    }
    // The sinks are cleared by the caller once every lock is released: a
    // callback waiting for this lock must not find the camera gone.
    engine = m_aCapEngine.Detach();
    return ZEQ_S_OK;
}

// Does not stop anything itself: it hands out the engine with an added reference, or null, and the
// caller stops it after releasing its locks. The camera keeps its engine.
void CameraProperties::SafeStopEngine(kodo::IVyrVideoCapEngine*& engine)
{
    CRkMutexGuard guard(m_lock);
    engine = m_aCapEngine.Get();
    if (engine)
        engine->AddRef();
}

int32_t CameraProperties::OnStarted(kodo::IVyrVideoCapDevice* device, int result, long long value)
{
    uint64_t latency = 0, width = 0, height = 0;
    {
        CRkMutexGuard guard(m_lock);
        // Stored before any owner is called: from here on, an instance that joins gets its start
        // result from ReplayTo.
        m_bStartedNotified = true;
        m_startResult = result;
        m_startValue = value;
        if (result == 0) {
            const uint64_t now = NowMs();
            // A clock that reads earlier than the start gives 0 instead of wrapping round to a
            // huge number. A start at 5000 reported at 5320 took 320; if the longest so far is
            // 450, then 450 is kept.
            const uint64_t taken = now > m_uStartTime ? now - m_uStartTime : 0;
            m_uLongestStartLatency = std::max(m_uLongestStartLatency, taken);
        }
        latency = m_uLongestStartLatency;
        width = m_uWidth;
        height = m_uHeight;
    }
    // Each owner hears OnStarted first and then, for a good start only, the latency and the known
    // resolution. The latency is the longest measured on this camera, not necessarily that of this
    // start.
    ForOwnersInTurn(
        Audience::Started, [&](kodo::IVyrVideoCapEngineSink* owner) { owner->OnStarted(device, result, value); },
        [&](kodo::IVyrVideoCapEngineSink* owner) {
            if (result == 0)
                owner->OnCaptureStartTime(static_cast<unsigned long>(latency));
        },
        [&](kodo::IVyrVideoCapEngineSink* owner) {
            if (result == 0 && width && height)
                owner->OnCaptureResolutionChanged(static_cast<unsigned long>(width),
                                                  static_cast<unsigned long>(height));
        });
    return 0;
}

int32_t CameraProperties::OnCaptureResolutionChanged(unsigned long width, unsigned long height)
{
    {
        // Kept for ReplayTo and for the resolution call that follows a later OnStarted.
        CRkMutexGuard guard(m_lock);
        m_uWidth = width;
        m_uHeight = height;
    }
    ForOwners(Audience::Started,
              [&](kodo::IVyrVideoCapEngineSink* owner) { owner->OnCaptureResolutionChanged(width, height); });
    return 0;
}

int32_t CameraProperties::OnCaptureFPSChanged(unsigned long fps)
{
    // The rate is not stored, so an instance that joins later hears of it at the next change.
    ForOwners(Audience::Started, [&](kodo::IVyrVideoCapEngineSink* owner) { owner->OnCaptureFPSChanged(fps); });
    return 0;
}

int32_t CameraProperties::OnCaptureVideoTypeChanged(ZeqVideoRawType type)
{
    {
        // Kept for ReplayTo, which tells it to an instance that joins later.
        CRkMutexGuard guard(m_lock);
        m_videoType = type;
    }
    ForOwners(Audience::Started, [&](kodo::IVyrVideoCapEngineSink* owner) { owner->OnCaptureVideoTypeChanged(type); });
    return 0;
}

// Makes the failure the camera's start result, so ReplayTo and MergeStart report it to instances
// that join afterwards. It stays until OnStarted or OnCameraResume replaces it.
void CameraProperties::StoreFailure(ZEQRESULT result)
{
    CRkMutexGuard guard(m_lock);
    m_startResult = result;
    m_startValue = -1;
}

int32_t CameraProperties::OnCameraRuntimeDie(kodo::IVyrVideoCapDevice* device, unsigned int reason)
{
    // Stored before the owners are told, so an owner that reacts from its callback already meets
    // the new state.
    StoreFailure(kCameraDied);
    ForOwners(
        Audience::Started, [&](kodo::IVyrVideoCapEngineSink* owner) { owner->OnCameraRuntimeDie(device, reason); });
    return 0;
}

int32_t CameraProperties::OnNotifyGLRenderError(kodo::IVyrVideoCapDevice* device)
{
    // Stored under the same code as a camera that died, so later joiners cannot tell the two
    // apart; owners started now get the specific callback.
    StoreFailure(kCameraDied);
    ForOwners(Audience::Started, [&](kodo::IVyrVideoCapEngineSink* owner) { owner->OnNotifyGLRenderError(device); });
    return 0;
}

int32_t CameraProperties::OnCameraNoAuth(kodo::IVyrVideoCapDevice* device)
{
    StoreFailure(kCameraNoAuth);
    ForOwners(Audience::Started, [&](kodo::IVyrVideoCapEngineSink* owner) { owner->OnCameraNoAuth(device); });
    return 0;
}

int32_t CameraProperties::OnCameraErrorEvicted(kodo::IVyrVideoCapDevice* device)
{
    StoreFailure(kCameraDied);
    ForOwners(Audience::Started, [&](kodo::IVyrVideoCapEngineSink* owner) { owner->OnCameraErrorEvicted(device); });
    return 0;
}

// Owners learn the start time from the replay and the OnStarted follow-up.
int32_t CameraProperties::OnCaptureStartTime(unsigned long) { return 0; }

int32_t CameraProperties::OnCameraProperty(kodo::tagCameraProperty* property)
{
    ForOwners(Audience::Started, [&](kodo::IVyrVideoCapEngineSink* owner) { owner->OnCameraProperty(property); });
    return 0;
}

int32_t CameraProperties::OnCapturePhotoOutput(kodo::IVyrVideoSample* sample)
{
    // The photo goes to all started owners, not just to the one that called for it.
    ForOwners(Audience::Started, [&](kodo::IVyrVideoCapEngineSink* owner) { owner->OnCapturePhotoOutput(sample); });
    return 0;
}

int32_t CameraProperties::OnHWEncoderError(kodo::IVyrVideoCapDevice* device)
{
    // The stored start result is left alone, so for instances that join later the camera still
    // counts as started.
    ForOwners(Audience::Started, [&](kodo::IVyrVideoCapEngineSink* owner) { owner->OnHWEncoderError(device); });
    return 0;
}

int32_t CameraProperties::OnCameraResume(kodo::IVyrVideoCapDevice* device)
{
    {
        CRkMutexGuard guard(m_lock);
        // Clears what StoreFailure left, so instances that join after the resume are told of a
        // good start again.
        m_startResult = 0;
        m_startValue = 0;
    }
    ForOwners(Audience::Started, [&](kodo::IVyrVideoCapEngineSink* owner) { owner->OnCameraResume(device); });
    return 0;
}

int32_t CameraProperties::OnSetCameraCapability(const char* first, unsigned int firstLength, const char* second,
                                                unsigned int secondLength)
{
    // Goes to capability owners whether or not they have started, as capabilities can be handled
    // before any capture runs.
    ForOwners(Audience::CapabilityOwners, [&](kodo::IVyrVideoCapEngineSink* owner) {
        owner->OnSetCameraCapability(first, firstLength, second, secondLength);
    });
    return 0;
}

int32_t CameraProperties::OnGetCameraCapablity(const char* text, unsigned int length, unsigned int value)
{
    ForOwners(Audience::CapabilityOwners,
              [&](kodo::IVyrVideoCapEngineSink* owner) { owner->OnGetCameraCapablity(text, length, value); });
    return 0;
}

int32_t CameraProperties::OnCameraCapabilityComplete(const _tagZeqResultEx& result)
{
    // Goes to each attached instance that has an owner, started or not.
    ForOwners(
        Audience::Everyone, [&](kodo::IVyrVideoCapEngineSink* owner) { owner->OnCameraCapabilityComplete(result); });
    return 0;
}

} // namespace zeq
