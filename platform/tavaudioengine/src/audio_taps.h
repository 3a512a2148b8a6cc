#pragma once
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "tavaudioengine/ITavAeAudioDataExternalTransport.h"
#include "tavaudioengine/ITavAeMediaExternalProcessing.h"
#include "tavaudioengine/TavWaveFormat.h"

namespace tavaudioengine {
namespace detail {

// The transports and processing objects registered at an engine's data taps
// and processing locations (see ITavAudioEngine for the table). The objects
// are called without a lock of the place held: an object may take itself
// (or another) back, or have it done on another thread it waits for, from
// inside its call. A call counts as in flight until it returns, and taking
// an object back waits for its calls on other threads, so that an object
// taken back is never called again and its owner may free it at once.
class CAudioTaps {
public:
    static constexpr int32_t kTaps = 7;
    static constexpr int32_t kProcessingLocations = 6;

    [[nodiscard]] int32_t AddTransport(ITavAeAudioDataExternalTransport* transport, int32_t location);
    [[nodiscard]] int32_t RemoveTransport(ITavAeAudioDataExternalTransport* transport, int32_t location);
    [[nodiscard]] int32_t AddProcessing(ITavAeMediaExternalProcessing* processing, int32_t location);
    [[nodiscard]] int32_t RemoveProcessing(ITavAeMediaExternalProcessing* processing, int32_t location);

    // Whether anything is registered at the tap or location (a hint: the
    // block may be skipped when false).
    [[nodiscard]] bool HasTransports(int32_t location) const;
    [[nodiscard]] bool HasProcessing(int32_t location) const;
    [[nodiscard]] size_t TransportCount(int32_t location) const;
    [[nodiscard]] size_t ProcessingCount(int32_t location) const;

    // One block of `count` 16-bit samples in `format`, stamped `timestamp`
    // (ms of the utility framework's clock).
    void Deliver(int32_t location, const int16_t* samples, size_t count, const TavWaveFormat& format,
                 uint32_t timestamp);
    void Process(int32_t location, int16_t* samples, size_t count, const TavWaveFormat& format);

    // Mono 16-bit PCM at `rate`.
    [[nodiscard]] static TavWaveFormat MonoFormat(uint32_t rate);

private:
    template <class T>
    struct Place {
        mutable std::mutex mutex;
        std::condition_variable returned; // a call in flight returned
        std::vector<T*> objects;
        std::vector<T*> calling; // the objects of the block being delivered
        struct Call {
            T* object;
            std::thread::id thread;
        };
        std::vector<Call> inFlight;
        std::atomic<size_t> count{0};
    };
    // Counts a call of the object in flight on this thread, unless it was
    // taken back; the end of such a call.
    template <class T>
    [[nodiscard]] static bool EnterCall(Place<T>& place, T* object);
    template <class T>
    static void LeaveCall(Place<T>& place, T* object);
    template <class T>
    [[nodiscard]] static int32_t Add(Place<T>& place, T* object);
    template <class T>
    [[nodiscard]] static int32_t Remove(Place<T>& place, T* object);
    template <class T, class Call>
    static void ForEach(Place<T>& place, Call&& call);

    std::array<Place<ITavAeAudioDataExternalTransport>, kTaps> m_taps;
    std::array<Place<ITavAeMediaExternalProcessing>, kProcessingLocations> m_processing;
};

} // namespace detail
} // namespace tavaudioengine
