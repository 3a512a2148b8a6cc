// The cameras of the video engine stand-in: a process-wide registry that
// tests fill through kodo/testing.h, the camera devices and enumerators the
// engine hands out over it, and hot-plug notifiers that report every camera
// plugged in or out on a thread of their own.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "corekit/ref_counted.h"
#include "kodo/IVyrEnumVideoCapDevice.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"
#include "video_cameras_internal.h"

namespace kodo {

namespace {

// The live counts go up in the constructors and down in the destructors. They are atomics of their
// own, so reading them needs no registry lock.
std::atomic<int> g_liveDevices{0};
std::atomic<int> g_liveEnumerators{0};
std::atomic<int> g_liveNotifiers{0};

// One plugged camera. Devices keep the entry alive after it is unplugged.
struct CameraEntry {
    // Read and replaced under the registry mutex, because ChangeCamera can swap it while devices
    // use the entry. Readers outside the lock work on the copy SpecOf makes.
    testing::CameraSpec spec;
    bool capabilitiesHeld = false; // the list is still being gathered
    int32_t capabilityAnswer = 0;  // non-zero: every capability query answers it
};

// What GetCapability answers between HoldCapabilities and ReleaseCapabilities.
constexpr int32_t kCapabilitiesGathering = 0x46024130;

// What a device shares with the threads that report its capabilities: the
// sink, and the callbacks in progress with the sink each calls (reports
// from several threads may overlap).
struct DeviceSinkState {
    // Guards `sink` and `calling`. It is released while a sink runs, so a callback can call
    // SetSink on its own device.
    std::mutex mutex;
    std::condition_variable changed;
    IVyrVideoCapEngineSink* sink = nullptr;
    // One entry for each callback in progress; SetSink waits on these before it lets go of an old
    // sink.
    std::vector<std::pair<std::thread::id, IVyrVideoCapEngineSink*>> calling;
};

// One change waiting for a notifier's thread.
struct CameraEvent {
    std::vector<char> bytes;
    // Kept apart from bytes.size(): a plugged camera's bytes include the terminating zero while
    // its length does not, and RaiseCameraNotify can pass any length.
    int32_t length;
    int32_t changeType;
};

// What a notifier's thread shares with the notifier object; the thread keeps
// it alive while it runs.
struct NotifierState {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<CameraEvent> queue;
    // Takes priority over the queue, so events still waiting when the notifier goes away are
    // dropped.
    bool stop = false;
    bool busy = false; // a callback runs
    // Set before the thread starts and not changed afterwards, which lets RunNotifier read it
    // without the mutex. No reference is taken here, so the sink has to outlive the callbacks.
    IVyrVideoCapDeviceNotifierSink* sink = nullptr;
    std::thread::id thread;
};

// A failure the next creations or calls answer with.
struct InjectedFailure {
    int count = 0;
    int32_t code = 0;

    // True (and `code` to answer) while failures remain.
    bool Take(int32_t& result)
    {
        // A count of 2 fails the next two calls and lets the third through. A count of zero or
        // less never fails, and `result` is then left alone.
        if (count <= 0)
            return false;
        --count;
        result = code;
        return true;
    }
};

class CVideoCapDevice;

struct Registry {
    // Guards all the fields below and the contents of the camera entries. Where a NotifierState
    // mutex is needed as well, this one is taken first; the reverse order could deadlock with
    // RaiseLocked.
    std::mutex mutex;
    std::vector<std::shared_ptr<CameraEntry>> cameras;
    std::vector<std::shared_ptr<NotifierState>> notifiers;
    // Plain pointers that hold no reference. A device adds itself in its constructor and removes
    // itself in its destructor, both under the mutex, so a listed pointer can be used while the
    // mutex is held.
    std::vector<CVideoCapDevice*> devices;
    bool virtualEnabled = true;
    int switchCalls = 0;
    int exitCalls = 0;
    int nullDeviceAt = -1;
    InjectedFailure enumeratorFailure;
    InjectedFailure notifierFailure;
    InjectedFailure exitFailure;

    Registry() { ResetCamerasLocked(); }

    // Also runs from the constructor, while the static registry is still being built, so it must
    // not go through TheRegistry or Locked. Live notifiers and devices stay listed, and no removal
    // or arrival is raised for the cameras replaced.
    void ResetCamerasLocked()
    {
        cameras.clear();
        for (const testing::CameraSpec& spec : testing::DefaultCameras())
            cameras.push_back(std::make_shared<CameraEntry>(CameraEntry{spec}));
        virtualEnabled = true;
        switchCalls = 0;
        exitCalls = 0;
        nullDeviceAt = -1;
        enumeratorFailure = InjectedFailure{};
        notifierFailure = InjectedFailure{};
        exitFailure = InjectedFailure{};
    }

    // The caller holds the mutex and keeps it for as long as it uses the iterator, since adding or
    // removing a camera invalidates it.
    std::vector<std::shared_ptr<CameraEntry>>::iterator Find(const std::string& uniqueName)
    {
        return std::find_if(
            cameras.begin(), cameras.end(), [&](const auto& entry) { return entry->spec.uniqueName == uniqueName; });
    }

    // Only while the mutex is held.
    void RaiseLocked(const char* bytes, size_t size, int32_t length, int32_t changeType)
    {
        // Each notifier gets its own copy of the bytes, so the caller's buffer can go at once. The
        // sinks are called later from the notifiers' threads, not under the registry mutex.
        for (const std::shared_ptr<NotifierState>& state : notifiers) {
            std::lock_guard<std::mutex> lock(state->mutex);
            state->queue.push_back(CameraEvent{std::vector<char>(bytes, bytes + size), length, changeType});
            state->changed.notify_all();
        }
    }
};

Registry& TheRegistry()
{
    // Built on first use, and the language makes sure that only one thread builds it.
    static Registry registry;
    return registry;
}

// Runs `fn` on the registry under its mutex.
template <class F>
auto Locked(F&& fn)
{
    // The mutex is not recursive, so `fn` must not call Locked or SpecOf, nor release the last
    // reference to a device, whose destructor locks too. The plain `auto` return hands results out
    // by value, not as references into the registry.
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    return fn(registry);
}

// A copy of the camera's values as they stand.
testing::CameraSpec SpecOf(const CameraEntry& entry)
{
    return Locked([&](Registry&) { return entry.spec; });
}

testing::CameraSpec MakeCamera(const char* uniqueName, const char* friendlyName, VyrCameraDeviceType cameraType,
                               int32_t position, int32_t type)
{
    testing::CameraSpec camera;
    camera.uniqueName = uniqueName;
    camera.friendlyName = friendlyName;
    camera.cameraType = cameraType;
    camera.position = position;
    camera.type = type;
    // Each built camera offers the same three sizes, in this order, at 5 to 30 frames per second.
    const int64_t sizes[][2] = {{320, 180}, {640, 360}, {1280, 720}};
    for (const auto& size : sizes)
        camera.capabilities.push_back(VyrCameraCapability{1, {}, size[0], size[1], 5.0f, 30.0f});
    return camera;
}

// On entry `length` is the room in the buffer, on success the size of the name. The 13 characters
// of "kodo-camera-0" fit into 13 bytes without a terminator, get one from 14 bytes on, and are
// refused at 12 with `length` unchanged.
int32_t CopyName(const std::string& name, char* buffer, int& length)
{
    if (!buffer || length < 0 || static_cast<size_t>(length) < name.size())
        return VYR_E_INVALIDARG;
    std::memcpy(buffer, name.data(), name.size());
    if (static_cast<size_t>(length) > name.size())
        buffer[name.size()] = '\0';
    length = static_cast<int>(name.size());
    return VYR_OK;
}

// One opened camera. It reads its values from the shared entry at every call, so ChangeCamera
// shows up in devices already handed out. The extra bases are views reached through QueryInterface
// and share the one reference count.
class CVideoCapDevice final : public IVyrVideoCapDevice,
                              public IVyrVideoCapDevicePosition,
                              public IVyrVideoCapDeviceTypeView,
                              public IVyrVideoCapDeviceSuspended {
public:
    explicit CVideoCapDevice(std::shared_ptr<CameraEntry> entry) : m_entry(std::move(entry))
    {
        g_liveDevices.fetch_add(1);
        // The last step of the constructor: once listed, ReleaseCapabilities on another thread can
        // ask for the entry and the sink state, which are set by then.
        Locked([&](Registry& registry) { registry.devices.push_back(this); });
    }

    const std::shared_ptr<CameraEntry>& Entry() const { return m_entry; }
    const std::shared_ptr<DeviceSinkState>& SinkState() const { return m_sinkState; }

    uint32_t AddRef() override { return m_count.fetch_add(1) + 1; }
    uint32_t Release() override
    {
        // The count is kept in a local because the members are gone after the delete.
        const uint32_t count = m_count.fetch_sub(1) - 1;
        if (count == 0)
            delete this;
        return count;
    }

    int32_t GetCapability(int index, VyrCameraCapability* entry) override
    {
        // A held list comes before an answer set by AnswerCapabilityQueries, and both come before
        // the argument check. The lock is released before SpecOf takes it again.
        const int32_t answer = Locked(
            [&](Registry&) { return m_entry->capabilitiesHeld ? kCapabilitiesGathering : m_entry->capabilityAnswer; });
        if (answer != VYR_OK)
            return answer;
        const testing::CameraSpec spec = SpecOf(*m_entry);
        if (!entry || index < 0 || static_cast<size_t>(index) >= spec.capabilities.size())
            return VYR_E_INVALIDARG;
        *entry = spec.capabilities[static_cast<size_t>(index)];
        return VYR_OK;
    }
    uint32_t GetCapsTime() override { return SpecOf(*m_entry).capsTime; }
    // Returns once no callback runs on the old sink, unless called from that
    // callback's thread.
    int32_t SetSink(IVyrVideoCapEngineSink* sink) override
    {
        std::unique_lock<std::mutex> lock(m_sinkState->mutex);
        // The new sink is in place before the wait, so a report that starts meanwhile goes to it
        // and cannot prolong the wait.
        IVyrVideoCapEngineSink* const old = std::exchange(m_sinkState->sink, sink);
        if (old == sink)
            return VYR_OK;
        const std::thread::id self = std::this_thread::get_id();
        // Waiting releases the mutex, which the reporting thread needs to remove its entry.
        // Entries of the calling thread are skipped, as a callback that replaces its own sink
        // would otherwise wait for itself.
        m_sinkState->changed.wait(lock, [&] {
            const auto& calling = m_sinkState->calling;
            return std::none_of(calling.begin(), calling.end(),
                                [&](const auto& call) { return call.second == old && call.first != self; });
        });
        return VYR_OK;
    }
    int32_t GetUniqueName(char* buffer, int& length) override
    {
        return CopyName(SpecOf(*m_entry).uniqueName, buffer, length);
    }
    int32_t GetFriendlyName(char* buffer, int& length) override
    {
        return CopyName(SpecOf(*m_entry).friendlyName, buffer, length);
    }
    int32_t IsSameDevice(const char* name, int length) override
    {
        if (!name || length < 0)
            return VYR_E_INVALIDARG;
        const std::string unique = SpecOf(*m_entry).uniqueName;
        // Lengths are compared first, so a name that is only a prefix does not match. The given
        // name needs no terminator.
        return unique.size() == static_cast<size_t>(length) && std::memcmp(unique.data(), name, unique.size()) == 0
                   ? VYR_OK
                   : VYR_E_FAIL;
    }
    int32_t GetCameraDeviceType(VyrCameraDeviceType& type) override
    {
        type = SpecOf(*m_entry).cameraType;
        return VYR_OK;
    }
    int32_t CanShowProperties() override { return SpecOf(*m_entry).propertyDialog ? VYR_OK : VYR_E_NOTIMPL; }
    int32_t ShowProperties(char*, int, void*) override { return CanShowProperties(); }
    int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) override
    {
        if (!ppInterface)
            return VYR_E_INVALIDARG;
        *ppInterface = nullptr;
        // A view switched off in the camera's spec is answered like an unknown interface, with
        // VYR_E_NOTIMPL and a null pointer.
        const testing::CameraSpec spec = SpecOf(*m_entry);
        if (iid == VYRIID_IVyrVideoCapDevicePosition && spec.positionView)
            *ppInterface = static_cast<IVyrVideoCapDevicePosition*>(this);
        else if (iid == VYRIID_IVyrVideoCapDeviceType && spec.typeView)
            *ppInterface = static_cast<IVyrVideoCapDeviceTypeView*>(this);
        else if (iid == VYRIID_IVyrVideoCapDeviceSuspended && spec.suspendedView)
            *ppInterface = static_cast<IVyrVideoCapDeviceSuspended*>(this);
        if (!*ppInterface)
            return VYR_E_NOTIMPL;
        // The caller owns this reference and gives it back through Release on the view.
        AddRef();
        return VYR_OK;
    }

    int32_t GetPosition(int32_t* position) override
    {
        if (!position)
            return VYR_E_INVALIDARG;
        *position = SpecOf(*m_entry).position;
        return VYR_OK;
    }
    int32_t GetType(int32_t* type) override
    {
        if (!type)
            return VYR_E_INVALIDARG;
        *type = SpecOf(*m_entry).type;
        return VYR_OK;
    }
    int32_t GetSuspended(bool& suspended) override
    {
        suspended = SpecOf(*m_entry).suspended;
        return VYR_OK;
    }

private:
    ~CVideoCapDevice() override
    {
        // Takes the registry mutex, so the last Release must not happen while that mutex is held.
        // The device leaves the list before its members are destroyed.
        Locked([&](Registry& registry) {
            registry.devices.erase(
                std::remove(registry.devices.begin(), registry.devices.end(), this), registry.devices.end());
        });
        g_liveDevices.fetch_sub(1);
    }

    std::atomic<uint32_t> m_count{0};
    std::shared_ptr<CameraEntry> m_entry;
    std::shared_ptr<DeviceSinkState> m_sinkState = std::make_shared<DeviceSinkState>();
};

// Walks a list of cameras fixed when the enumerator was created. Cameras plugged in later do not
// appear, and ones unplugged since are still handed out because their entries are shared.
class CEnumVideoCapDevice final : public corekit::CRefCounted<IVyrEnumVideoCapDevice> {
public:
    CEnumVideoCapDevice(std::vector<std::shared_ptr<CameraEntry>> cameras, int nullDeviceAt)
        : m_cameras(std::move(cameras)), m_nullDeviceAt(nullDeviceAt)
    {
        g_liveEnumerators.fetch_add(1);
    }

    int32_t QueryInterface(const VyrInterfaceId&, void** ppInterface) override
    {
        if (ppInterface)
            *ppInterface = nullptr;
        return VYR_E_NOTIMPL;
    }
    int32_t Next(IVyrVideoCapDevice** device) override
    {
        if (!device)
            return VYR_E_INVALIDARG;
        *device = nullptr;
        if (m_next >= m_cameras.size())
            return VYR_E_FAIL;
        // The position moves on before anything can fail, so a null device or a failed allocation
        // uses up its slot. With two cameras and a null device at 1, the calls give a device,
        // VYR_OK with null, then VYR_E_FAIL.
        const size_t index = m_next++;
        if (m_nullDeviceAt >= 0 && index == static_cast<size_t>(m_nullDeviceAt))
            return VYR_OK;
        auto* made = new (std::nothrow) CVideoCapDevice(m_cameras[index]);
        if (!made)
            return VYR_E_OUTOFMEMORY;
        // A new device starts at a count of 0, so this makes the caller the owner of its first
        // reference.
        made->AddRef();
        *device = made;
        return VYR_OK;
    }
    int32_t Reset() override
    {
        m_next = 0;
        return VYR_OK;
    }
    int32_t ExitVirtualCamera(bool) override
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // Counted before the injected failure is looked at, so failed calls are included.
        ++registry.exitCalls;
        int32_t failed = VYR_OK;
        return registry.exitFailure.Take(failed) ? failed : VYR_OK;
    }

private:
    ~CEnumVideoCapDevice() override { g_liveEnumerators.fetch_sub(1); }

    std::vector<std::shared_ptr<CameraEntry>> m_cameras;
    size_t m_next = 0;
    int m_nullDeviceAt;
};

// The body of a notifier's thread. It delivers events one at a time in the order they were queued,
// until `stop` is seen.
void RunNotifier(const std::shared_ptr<NotifierState>& state)
{
    std::unique_lock<std::mutex> lock(state->mutex);
    for (;;) {
        state->changed.wait(lock, [&] { return state->stop || !state->queue.empty(); });
        if (state->stop)
            return;
        CameraEvent event = std::move(state->queue.front());
        state->queue.pop_front();
        // Set in the same locked step that empties the queue, so WaitForCameraNotifications cannot
        // see an empty queue and miss the event about to be delivered.
        state->busy = true;
        // The callback runs without the mutex, so it can raise further events or release its own
        // notifier.
        lock.unlock();
        static_cast<void>(state->sink->OnCameraNotify(
            event.bytes.data(), event.length, static_cast<VyrDeviceChangeType>(event.changeType)));
        lock.lock();
        state->busy = false;
        // notify_all, because the thread's own wait and WaitForCameraNotifications share this one
        // condition variable.
        state->changed.notify_all();
    }
}

// Owns the thread that reports camera changes. The queue lives in the shared state instead of in
// this object, so the thread can finish even when its last callback destroys the notifier.
class CVideoCapDevicesNotifier final : public corekit::CRefCounted<IVyrVideoCapDeviceNotifier> {
public:
    explicit CVideoCapDevicesNotifier(std::shared_ptr<NotifierState> state) : m_state(std::move(state))
    {
        g_liveNotifiers.fetch_add(1);
    }

    // Starts the thread and registers for the registry's changes.
    [[nodiscard]] bool Start()
    {
        try {
            // Held while the thread is created: RunNotifier locks the same mutex first, so no
            // callback runs before the thread's id is stored.
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_thread = std::thread([state = m_state] { RunNotifier(state); });
            m_state->thread = m_thread.get_id();
        } catch (const std::system_error&) {
            return false;
        }
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // Done after the state's mutex is released, which keeps the registry-first lock order.
        // Changes made before this point are not reported to the notifier.
        registry.notifiers.push_back(m_state);
        return true;
    }

    int32_t QueryInterface(const VyrInterfaceId&, void** ppInterface) override
    {
        if (ppInterface)
            *ppInterface = nullptr;
        return VYR_E_NOTIMPL;
    }

private:
    ~CVideoCapDevicesNotifier() override
    {
        {
            // Leaves the registry first, so no new event can be queued once `stop` is set. The two
            // mutexes are taken one after the other, not nested.
            Registry& registry = TheRegistry();
            std::lock_guard<std::mutex> lock(registry.mutex);
            auto& list = registry.notifiers;
            list.erase(std::remove(list.begin(), list.end(), m_state), list.end());
        }
        {
            std::lock_guard<std::mutex> lock(m_state->mutex);
            m_state->stop = true;
            m_state->changed.notify_all();
        }
        // No mutex is held here, since the thread needs the state's mutex to finish and a running
        // callback may need the registry's. The thread is not joinable when Start could not create
        // it.
        if (m_thread.joinable()) {
            // From inside a callback the thread ends once the callback returns.
            if (m_thread.get_id() == std::this_thread::get_id())
                m_thread.detach();
            else
                m_thread.join();
        }
        g_liveNotifiers.fetch_sub(1);
    }

    std::shared_ptr<NotifierState> m_state;
    std::thread m_thread;
};

} // namespace

namespace testing {

// Builds the list without touching the registry, as the registry's constructor calls it.
std::vector<CameraSpec> DefaultCameras()
{
    std::vector<CameraSpec> cameras;
    cameras.push_back(MakeCamera("kodo-camera-0", "Integrated Camera", static_cast<VyrCameraDeviceType>(3), 2, 1));
    cameras.push_back(MakeCamera("kodo-camera-1", "USB Camera", static_cast<VyrCameraDeviceType>(10), 0, 2));
    return cameras;
}

std::vector<CameraSpec> Cameras()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::vector<CameraSpec> cameras;
    for (const auto& entry : registry.cameras)
        cameras.push_back(entry->spec);
    return cameras;
}

// The unique name is the key, so an empty or already plugged one is refused and nothing is raised.
int32_t AddCamera(const CameraSpec& camera)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (camera.uniqueName.empty() || registry.Find(camera.uniqueName) != registry.cameras.end())
        return VYR_E_INVALIDARG;
    registry.cameras.push_back(std::make_shared<CameraEntry>(CameraEntry{camera}));
    const std::string& name = camera.uniqueName;
    // The bytes include the terminator and the length does not: "kodo-camera-0" is raised as 14
    // bytes with length 13.
    registry.RaiseLocked(name.c_str(), name.size() + 1, static_cast<int32_t>(name.size()), VyrDeviceChangeType_Arrival);
    return VYR_OK;
}

int32_t RemoveCamera(const std::string& uniqueName)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.Find(uniqueName);
    if (it == registry.cameras.end())
        return VYR_E_FAIL;
    // Only drops the registry's share of the entry. Plugging the same name in again makes a new
    // entry, which devices of the old one do not follow.
    registry.cameras.erase(it);
    registry.RaiseLocked(uniqueName.c_str(), uniqueName.size() + 1, static_cast<int32_t>(uniqueName.size()),
                         VyrDeviceChangeType_Removal);
    return VYR_OK;
}

// Replaces the values of a plugged camera in place, found by the name in the new spec, so the name
// itself cannot be changed here. No event is raised, and a held list or a set capability answer
// stays as it was.
int32_t ChangeCamera(const CameraSpec& camera)
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    auto it = registry.Find(camera.uniqueName);
    if (it == registry.cameras.end())
        return VYR_E_FAIL;
    (*it)->spec = camera;
    return VYR_OK;
}

int32_t HoldCapabilities(const std::string& uniqueName)
{
    // The flag sits on the shared entry, so it also affects devices opened before the call.
    return Locked([&](Registry& registry) {
        auto it = registry.Find(uniqueName);
        if (it == registry.cameras.end())
            return VYR_E_FAIL;
        (*it)->capabilitiesHeld = true;
        return VYR_OK;
    });
}

// A code of 0 brings the real list back.
int32_t AnswerCapabilityQueries(const std::string& uniqueName, int32_t code)
{
    return Locked([&](Registry& registry) {
        auto it = registry.Find(uniqueName);
        if (it == registry.cameras.end())
            return VYR_E_FAIL;
        (*it)->capabilityAnswer = code;
        return VYR_OK;
    });
}

int32_t ReleaseCapabilities(const std::string& uniqueName, const zeq::_tagZeqResultEx& result)
{
    // The sink states are collected under the registry mutex but used after it is released, so a
    // callback can query its device. Sharing them keeps each state alive even if its device is
    // destroyed meanwhile.
    std::vector<std::shared_ptr<DeviceSinkState>> sinks;
    const bool found = Locked([&](Registry& registry) {
        auto it = registry.Find(uniqueName);
        if (it == registry.cameras.end())
            return false;
        (*it)->capabilitiesHeld = false;
        for (CVideoCapDevice* device : registry.devices) {
            // Compares the entry, not the name, so a device left from an earlier camera of the
            // same name gets no report.
            if (device->Entry() == *it)
                sinks.push_back(device->SinkState());
        }
        return true;
    });
    if (!found)
        return VYR_E_FAIL;
    // Reported from a thread of the engine, as a real camera does once it
    // has gathered its list.
    std::thread reporter([&] {
        for (const std::shared_ptr<DeviceSinkState>& state : sinks) {
            std::unique_lock<std::mutex> lock(state->mutex);
            IVyrVideoCapEngineSink* sink = state->sink;
            if (!sink)
                continue;
            const std::pair<std::thread::id, IVyrVideoCapEngineSink*> call{std::this_thread::get_id(), sink};
            // Recorded before the mutex is released, so a SetSink that replaces this sink from
            // another thread sees the callback and waits for it.
            state->calling.push_back(call);
            lock.unlock();
            sink->OnCameraCapabilityComplete(result);
            lock.lock();
            state->calling.erase(std::find(state->calling.begin(), state->calling.end(), call));
            state->changed.notify_all();
        }
    });
    // The thread uses `sinks` and `result` by reference, so it has to end before this returns. The
    // caller therefore comes back only after every sink has been called, one after another.
    reporter.join();
    return VYR_OK;
}

void ResetCameras()
{
    Locked([](Registry& registry) { registry.ResetCamerasLocked(); });
}

void FailNextEnumeratorCreations(int count, int32_t code)
{
    // Replaces what was left of an earlier request; the counts do not add up.
    Locked([&](Registry& registry) { registry.enumeratorFailure = InjectedFailure{count, code}; });
}

void FailNextNotifierCreations(int count, int32_t code)
{
    Locked([&](Registry& registry) { registry.notifierFailure = InjectedFailure{count, code}; });
}

void HandOutNullDeviceAt(int index)
{
    // The index counts calls of Next from 0. It is copied into an enumerator at creation, so
    // existing ones keep theirs, and a negative index turns it off.
    Locked([&](Registry& registry) { registry.nullDeviceAt = index; });
}

void FailNextExitVirtualCamera(int count, int32_t code)
{
    Locked([&](Registry& registry) { registry.exitFailure = InjectedFailure{count, code}; });
}

void RaiseCameraNotify(const std::string& bytes, int32_t length, int32_t changeType)
{
    // The bytes, length and change type are passed on unchecked and the list of cameras stays as
    // it is, so a test can raise events that match no camera.
    Locked([&](Registry& registry) { registry.RaiseLocked(bytes.data(), bytes.size(), length, changeType); });
}

void WaitForCameraNotifications()
{
    std::vector<std::shared_ptr<NotifierState>> notifiers;
    std::vector<CVideoCapDevice*> devices;
    {
        Registry& registry = TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // Copied so that the wait runs without the registry mutex, which a callback may need in
        // order to finish. A callback must not call this itself while its notifier is listed, as
        // its own busy flag would keep it waiting.
        notifiers = registry.notifiers;
    }
    for (const auto& state : notifiers) {
        std::unique_lock<std::mutex> lock(state->mutex);
        // A callback that released its notifier still counts until it returns.
        state->changed.wait(lock, [&] { return !state->busy && (state->stop || state->queue.empty()); });
    }
}

std::vector<std::thread::id> CameraNotifierThreads()
{
    Registry& registry = TheRegistry();
    std::lock_guard<std::mutex> lock(registry.mutex);
    std::vector<std::thread::id> threads;
    for (const auto& state : registry.notifiers) {
        // Nested inside the registry mutex, in the same order as RaiseLocked.
        std::lock_guard<std::mutex> stateLock(state->mutex);
        threads.push_back(state->thread);
    }
    return threads;
}

int LiveCaptureDevices() { return g_liveDevices.load(); }
int LiveCaptureEnumerators() { return g_liveEnumerators.load(); }
int LiveCaptureNotifiers() { return g_liveNotifiers.load(); }

int VirtualCameraSwitchCalls()
{
    return Locked([](Registry& registry) { return registry.switchCalls; });
}

bool VirtualCamerasEnabled()
{
    return Locked([](Registry& registry) { return registry.virtualEnabled; });
}

int ExitVirtualCameraCalls()
{
    return Locked([](Registry& registry) { return registry.exitCalls; });
}

} // namespace testing
} // namespace kodo

extern "C" {

int32_t KodoVyrCreateEnumVideoCapDevice(int32_t kind, kodo::IVyrEnumVideoCapDevice** enumerator)
{
    if (!enumerator)
        return kodo::VYR_E_INVALIDARG;
    *enumerator = nullptr;
    kodo::Registry& registry = kodo::TheRegistry();
    std::vector<std::shared_ptr<kodo::CameraEntry>> listed;
    int nullDeviceAt = -1;
    {
        std::lock_guard<std::mutex> lock(registry.mutex);
        int32_t failed = kodo::VYR_OK;
        // Comes after the null check, so a call with a null pointer does not use up an injected
        // failure.
        if (registry.enumeratorFailure.Take(failed))
            return failed;
        for (const auto& entry : registry.cameras) {
            // Virtual cameras are filtered when the enumerator is created. Switching them off
            // later leaves existing enumerators unchanged.
            if (entry->spec.selector == kind && (!entry->spec.isVirtual || registry.virtualEnabled))
                listed.push_back(entry);
        }
        nullDeviceAt = registry.nullDeviceAt;
    }
    // Made outside the lock from the copied values; nothing in the enumerator's constructor needs
    // the registry.
    auto* made = new (std::nothrow) kodo::CEnumVideoCapDevice(std::move(listed), nullDeviceAt);
    if (!made)
        return kodo::VYR_E_OUTOFMEMORY;
    made->AddRef();
    *enumerator = made;
    return kodo::VYR_OK;
}

int32_t KodoVyrSetEnableVirtualCamera(int32_t enable)
{
    return kodo::Locked([&](kodo::Registry& registry) {
        registry.virtualEnabled = enable != 0;
        // Counts every call, including ones that leave the switch as it was.
        ++registry.switchCalls;
        return kodo::VYR_OK;
    });
}

// The first argument is ignored. A null `notifier` or sink is refused before an injected failure
// is used up, and `notifier` is null on every failure that gets past its own check.
int32_t KodoVyrCreateVideoCapDevicesNotifier(int32_t, kodo::IVyrVideoCapDeviceNotifierSink* sink,
                                             kodo::IVyrVideoCapDeviceNotifier** notifier)
{
    if (!notifier)
        return kodo::VYR_E_INVALIDARG;
    *notifier = nullptr;
    if (!sink)
        return kodo::VYR_E_INVALIDARG;
    {
        kodo::Registry& registry = kodo::TheRegistry();
        std::lock_guard<std::mutex> lock(registry.mutex);
        int32_t failed = kodo::VYR_OK;
        if (registry.notifierFailure.Take(failed))
            return failed;
    }
    auto state = std::make_shared<kodo::NotifierState>();
    state->sink = sink;
    auto* made = new (std::nothrow) kodo::CVideoCapDevicesNotifier(std::move(state));
    if (!made)
        return kodo::VYR_E_OUTOFMEMORY;
    made->AddRef();
    // The notifier is handed out only once its thread runs. If the thread cannot be created,
    // Release gives back the reference just taken and the caller sees VYR_E_FAIL.
    if (!made->Start()) {
        made->Release();
        return kodo::VYR_E_FAIL;
    }
    *notifier = made;
    return kodo::VYR_OK;
}

} // extern "C"

namespace kodo {
namespace detail {

bool CameraNameOf(IVyrVideoCapDevice* device, std::string& name)
{
    // Accepts only devices made here; a null pointer or another implementation gives false and
    // leaves `name` alone.
    auto* own = dynamic_cast<CVideoCapDevice*>(device);
    if (!own)
        return false;
    int length = 0;
    std::string buffer(1024, '\0');
    // The full room goes in and the size of the name comes back, which then cuts the buffer down.
    // A name longer than 1024 bytes gives false.
    length = static_cast<int>(buffer.size());
    if (own->GetUniqueName(&buffer[0], length) != VYR_OK)
        return false;
    name.assign(buffer.data(), static_cast<size_t>(length));
    return true;
}

// Looks the camera up by name among those plugged in now, so an open device whose camera is gone
// gives false and `capabilities` is not touched. The list is returned even while it is held back
// from GetCapability.
bool PluggedCamera(const std::string& name, std::vector<VyrCameraCapability>& capabilities)
{
    return Locked([&](Registry& registry) {
        auto it = registry.Find(name);
        if (it == registry.cameras.end())
            return false;
        capabilities = (*it)->spec.capabilities;
        return true;
    });
}

} // namespace detail
} // namespace kodo
