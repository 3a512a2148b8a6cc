#pragma once
#include <atomic>
#include <cstdint>

#include "tavaudioengine/ITavAeMediaExternalProcessing.h"
#include "zeq/IZeqMediaExternalProcessing.h"

namespace zeq {

// Lets an application processing object work in place on the audio that
// the audio engine processes at one point of its pipeline. Owned by its
// audio track, which removes it from the engine before deleting it. Holds
// no reference on the processing object and takes no lock: the object is
// set before the wrapper is registered with the engine, and forgotten only
// by Orphan.
class CZeqMediaExternalProcessing : public ITavAeMediaExternalProcessing {
public:
    CZeqMediaExternalProcessing();
    ~CZeqMediaExternalProcessing() override;

    CZeqMediaExternalProcessing(const CZeqMediaExternalProcessing&) = delete;
    CZeqMediaExternalProcessing& operator=(const CZeqMediaExternalProcessing&) = delete;

    // Called by the audio engine on its threads with the engine's own
    // buffer; the object's answer goes back to the engine.
    int32_t OnMediaProcessing(uint8_t* data, uint32_t length, const TavWaveFormat* format, const void* context,
                              uint32_t contextValue) override;

    void SetMediaExternalProcessing(IZeqMediaExternalProcessing* processing);
    [[nodiscard]] IZeqMediaExternalProcessing* GetMediaExternalProcessing() const { return m_pProcessing.load(); }
    // For a wrapper left to an engine that refused to let go of it: the
    // engine's later calls reach nothing the application may have freed.
    void Orphan() { m_pProcessing.store(nullptr); }

    // The engine locations the wrapper is registered at, as its track
    // recorded them: the object may name another location by the time it is
    // removed, and the wrapper may be freed only once the engine has let go
    // of it at every one. Locations 1 to 31.
    void MarkRegistered(int32_t location);
    void MarkUnregistered(int32_t location);
    [[nodiscard]] bool IsRegisteredAt(int32_t location) const;
    [[nodiscard]] uint32_t RegisteredLocations() const { return m_uRegisteredLocations.load(); }

private:
    std::atomic<IZeqMediaExternalProcessing*> m_pProcessing{nullptr};
    std::atomic<uint32_t> m_uRegisteredLocations{0};
};

} // namespace zeq
