#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "tavaudioengine/TavAEdeviceID.h"
#include "tavaudioengine/testing.h"

namespace tavaudioengine {
namespace detail {

// The audio devices of the system, shared by every engine of the process,
// with the failures a test asked for.
class CSystemDevices {
public:
    // Never destroyed, so that engines released at process exit still find it.
    static CSystemDevices& Instance();

    int32_t Count(int32_t flow);
    // 0 and the record filled, or -1 for an index outside the list.
    int32_t Device(int32_t flow, int32_t index, TavAEdeviceID* out);
    // 0 and the record filled, or -1 when the direction has no default.
    int32_t Default(int32_t flow, TavAEdeviceID* out);
    // Whether the system lists a device of that direction and core id.
    bool Contains(int32_t flow, const TavAEdeviceID& device);

    // A failure a test injected for this call: true and its result.
    bool TakeFailure(testing::DeviceCall call, int32_t& result);

    void Set(const std::vector<TavAEdeviceID>& capture, const std::vector<TavAEdeviceID>& playback);
    void Reset();
    void SetDefault(int32_t flow, int index);
    void SetPartialFill(bool partial);
    void FailNext(testing::DeviceCall call, int32_t result, int count);
    void ClearFailures();

private:
    CSystemDevices();
    std::vector<TavAEdeviceID>& List(int32_t flow) { return flow == 0 ? m_capture : m_playback; }
    int& DefaultIndex(int32_t flow) { return flow == 0 ? m_iDefaultCapture : m_iDefaultPlayback; }
    void Fill(const TavAEdeviceID& from, TavAEdeviceID* out) const;

    std::mutex m_mutex;
    std::vector<TavAEdeviceID> m_capture;
    std::vector<TavAEdeviceID> m_playback;
    int m_iDefaultCapture = 0;
    int m_iDefaultPlayback = 0;
    bool m_bPartialFill = false;
    std::map<testing::DeviceCall, std::vector<int32_t>> m_failures;
};

// The text of a record field, never read past the field.
template <size_t N>
std::string FieldText(const char (&field)[N])
{
    size_t n = 0;
    while (n < N && field[n] != '\0')
        ++n;
    return std::string(field, n);
}

} // namespace detail
} // namespace tavaudioengine
