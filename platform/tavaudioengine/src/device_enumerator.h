#pragma once
#include <atomic>

#include "corekit/ref_counted.h"
#include "tavaudioengine/ITAVDeviceEnumerator.h"

namespace tavaudioengine {
namespace detail {

// One engine's view of the system's audio devices; every call reads the
// process-wide device list again.
class CDeviceEnumerator : public corekit::CRefCounted<ITAVDeviceEnumerator> {
public:
    int32_t GetPlaybackDeviceCount() override;
    int32_t GetCaptureDeviceCount() override;
    int32_t GetPlaybackDevice(int32_t index, TavAEdeviceID* device) override;
    int32_t GetCaptureDevice(int32_t index, TavAEdeviceID* device) override;
    int32_t GetDefaultSpeaker(TavAEdeviceID* device, int32_t flag) override;
    int32_t GetDefaultMicrophone(TavAEdeviceID* device, int32_t flag) override;
    uint32_t AddRef() override;
    uint32_t Release() override;
    void SetDuckingPreference(const bool& prefer) override;
    int32_t RegisterNotification(ITAVDeviceEnumeratorSink* sink) override;
    int32_t UnregisterNotification(ITAVDeviceEnumeratorSink* sink, int32_t flag) override;
    // The process-wide control of the device (engine_volume.cpp).
    int32_t GetVolumeControl(const TavAEdeviceID& device, ITAVVolumeControl** control, int32_t flag) override;
    uint32_t ReleaseEnumerator() override;
    // Forgets every sink still registered.
    ~CDeviceEnumerator() override;

    bool DuckingPreferred() const { return m_bPreferDucking.load(); }

private:
    std::atomic<bool> m_bPreferDucking{false};
};

} // namespace detail
} // namespace tavaudioengine
