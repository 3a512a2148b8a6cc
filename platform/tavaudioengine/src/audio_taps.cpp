#include "audio_taps.h"

#include <algorithm>

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;

bool InRange(int32_t location, int32_t last) { return location >= 1 && location <= last; }
} // namespace

TavWaveFormat CAudioTaps::MonoFormat(uint32_t rate)
{
    TavWaveFormat format{};
    format.cbSize = sizeof(TavWaveFormat);
    format.wFormatTag = 1;
    format.nChannels = 1;
    format.nSamplesPerSec = rate;
    format.nAvgBytesPerSec = rate * 2;
    format.nBlockAlign = 2;
    format.wBitsPerSample = 16;
    return format;
}

template <class T>
int32_t CAudioTaps::Add(Place<T>& place, T* object)
{
    if (!object)
        return kFail;
    std::lock_guard<std::mutex> lock(place.mutex);
    if (std::find(place.objects.begin(), place.objects.end(), object) != place.objects.end())
        return kFail;
    place.objects.push_back(object);
    place.count.store(place.objects.size());
    return 0;
}

// Calls of the object on this thread (the caller may be inside one) are not
// waited for.
template <class T>
int32_t CAudioTaps::Remove(Place<T>& place, T* object)
{
    std::unique_lock<std::mutex> lock(place.mutex);
    auto it = std::find(place.objects.begin(), place.objects.end(), object);
    if (!object || it == place.objects.end())
        return kFail;
    place.objects.erase(it);
    place.count.store(place.objects.size());
    const std::thread::id self = std::this_thread::get_id();
    place.returned.wait(lock, [&] {
        return std::none_of(place.inFlight.begin(), place.inFlight.end(),
                            [&](const auto& call) { return call.object == object && call.thread != self; });
    });
    return 0;
}

template <class T>
bool CAudioTaps::EnterCall(Place<T>& place, T* object)
{
    std::lock_guard<std::mutex> lock(place.mutex);
    if (std::find(place.objects.begin(), place.objects.end(), object) == place.objects.end())
        return false;
    place.inFlight.push_back({object, std::this_thread::get_id()});
    return true;
}

template <class T>
void CAudioTaps::LeaveCall(Place<T>& place, T* object)
{
    {
        std::lock_guard<std::mutex> lock(place.mutex);
        const std::thread::id self = std::this_thread::get_id();
        const auto it = std::find_if(place.inFlight.rbegin(), place.inFlight.rend(),
                                     [&](const auto& call) { return call.object == object && call.thread == self; });
        if (it != place.inFlight.rend())
            place.inFlight.erase(std::next(it).base());
    }
    place.returned.notify_all();
}

// The objects are called from a copy, each only while it is still
// registered: one may take itself or another out from inside its call.
template <class T, class Call>
void CAudioTaps::ForEach(Place<T>& place, Call&& call)
{
    if (place.count.load() == 0)
        return;
    // The copy keeps the room of the place's own between blocks; a block
    // delivered to the same place meanwhile (from inside an object's call,
    // or on another thread) fills a copy of its own.
    std::vector<T*> calling;
    {
        std::lock_guard<std::mutex> lock(place.mutex);
        calling.swap(place.calling);
        calling.assign(place.objects.begin(), place.objects.end());
    }
    for (T* object : calling) {
        if (!EnterCall(place, object))
            continue;
        call(*object);
        LeaveCall(place, object);
    }
    calling.clear();
    std::lock_guard<std::mutex> lock(place.mutex);
    if (place.calling.capacity() < calling.capacity())
        place.calling.swap(calling);
}

int32_t CAudioTaps::AddTransport(ITavAeAudioDataExternalTransport* transport, int32_t location)
{
    return InRange(location, kTaps) ? Add(m_taps[static_cast<size_t>(location - 1)], transport) : kFail;
}

int32_t CAudioTaps::RemoveTransport(ITavAeAudioDataExternalTransport* transport, int32_t location)
{
    return InRange(location, kTaps) ? Remove(m_taps[static_cast<size_t>(location - 1)], transport) : kFail;
}

int32_t CAudioTaps::AddProcessing(ITavAeMediaExternalProcessing* processing, int32_t location)
{
    return InRange(location, kProcessingLocations) ? Add(m_processing[static_cast<size_t>(location - 1)], processing)
                                                   : kFail;
}

int32_t CAudioTaps::RemoveProcessing(ITavAeMediaExternalProcessing* processing, int32_t location)
{
    return InRange(location, kProcessingLocations) ? Remove(m_processing[static_cast<size_t>(location - 1)], processing)
                                                   : kFail;
}

bool CAudioTaps::HasTransports(int32_t location) const { return TransportCount(location) > 0; }

bool CAudioTaps::HasProcessing(int32_t location) const { return ProcessingCount(location) > 0; }

size_t CAudioTaps::TransportCount(int32_t location) const
{
    return InRange(location, kTaps) ? m_taps[static_cast<size_t>(location - 1)].count.load() : 0;
}

size_t CAudioTaps::ProcessingCount(int32_t location) const
{
    return InRange(location, kProcessingLocations) ? m_processing[static_cast<size_t>(location - 1)].count.load() : 0;
}

void CAudioTaps::Deliver(int32_t location, const int16_t* samples, size_t count, const TavWaveFormat& format,
                         uint32_t timestamp)
{
    if (!InRange(location, kTaps))
        return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(samples);
    const auto length = static_cast<uint32_t>(count * sizeof(int16_t));
    ForEach(m_taps[static_cast<size_t>(location - 1)], [&](ITavAeAudioDataExternalTransport& transport) {
        (void)transport.SendData(bytes, length, &format, timestamp);
    });
}

void CAudioTaps::Process(int32_t location, int16_t* samples, size_t count, const TavWaveFormat& format)
{
    if (!InRange(location, kProcessingLocations))
        return;
    auto* bytes = reinterpret_cast<uint8_t*>(samples);
    const auto length = static_cast<uint32_t>(count * sizeof(int16_t));
    ForEach(m_processing[static_cast<size_t>(location - 1)], [&](ITavAeMediaExternalProcessing& processing) {
        (void)processing.OnMediaProcessing(bytes, length, &format, nullptr, static_cast<uint32_t>(location));
    });
}

} // namespace detail
} // namespace tavaudioengine
