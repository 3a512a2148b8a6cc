#pragma once
#include <map>
#include <memory>

#include "AudioDeviceKey.h"
#include "IZeqAudioDataProvider.h"
#include "ZeqAudioDataPlaybackEng.h"
#include "corekit/mutex.h"
#include "tavaudioengine/TavAEdeviceID.h"
#include "zeq/IZeqExtendHandler.h"

namespace zeq {

// Owns one playback engine per audio device and registers the tone player's
// data providers with them. Handed to the audio device manager as the
// extend handler of a playback open, which then gives the device's engine to
// the audio engine. Its mutex is taken before an engine's (manager, engine,
// provider).
class CZeqAudioDataPlaybackEngMgr : public IZeqExtendHandler {
public:
    CZeqAudioDataPlaybackEngMgr();
    ~CZeqAudioDataPlaybackEngMgr() override;

    CZeqAudioDataPlaybackEngMgr(const CZeqAudioDataPlaybackEngMgr&) = delete;
    CZeqAudioDataPlaybackEngMgr& operator=(const CZeqAudioDataPlaybackEngMgr&) = delete;

    int32_t GetHandlerType() override { return 1; }

    // The device's engine, made when absent and `create` is set; null
    // otherwise. Valid until the manager goes.
    [[nodiscard]] CZeqAudioDataPlaybackEng* GetZeqAudioPlayEng(const TavAEdeviceID& device, bool create);
    // Registers a provider with the device's engine (made when absent): 0,
    // also for a null provider; the engine's refusal (ZEQ_E_FAIL with four
    // registered) otherwise.
    [[nodiscard]] ZEQRESULT AddAudioLocalDataRequester(TavAEdeviceID& device, IZeqAudioDataProvider* provider);
    // Always 0; the engine stays, also without providers.
    ZEQRESULT RemoveAudioLocalDataRequester(TavAEdeviceID& device, IZeqAudioDataProvider* provider);

private:
    // The engine under `key`, or null; no trace. Only under the lock.
    [[nodiscard]] CZeqAudioDataPlaybackEng* FindZeqAudioPlayEng(const AudioDeviceKey& key);
    // The device part of this class's trace lines.
    static void TraceDevice(const char* method, const TavAEdeviceID& device, const void* self);
    // The common part of a requester call: nothing for a null provider,
    // then under the lock the call's line and `body`.
    template <class Body>
    [[nodiscard]] ZEQRESULT Requester(const char* method, const TavAEdeviceID& device, IZeqAudioDataProvider* provider,
                                      Body&& body);

    corekit::CRkMutexThreadRecursive m_mutex;
    std::map<AudioDeviceKey, std::unique_ptr<CZeqAudioDataPlaybackEng>> m_mapPlayEng;
};

} // namespace zeq
