#pragma once
#include <cstddef>
#include <cstdint>

namespace tavaudioengine {
namespace detail {

// Takes every block a playback device plays, as it goes to the device
// (after everything mixed into it), on the device's thread (or the test's,
// under manual pacing). Must not wait for another thread.
class IPlayedListener {
public:
    virtual void OnPlayed(const int16_t* block, size_t count, uint32_t rate, uint64_t blockUs) = 0;

protected:
    ~IPlayedListener() = default;
};

} // namespace detail
} // namespace tavaudioengine
