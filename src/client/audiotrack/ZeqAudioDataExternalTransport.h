#pragma once
#include <atomic>
#include <cstdint>

#include "corekit/mutex.h"
#include "tavaudioengine/ITavAeAudioDataExternalTransport.h"
#include "zeq/IZeqExternalRenderer.h"

namespace zeq {

// Hands the PCM that the audio engine pushes at one point of its pipeline
// to an application renderer as raw audio. Owned by whoever made it (an
// audio track, the audio device manager), which removes it from the engine
// before deleting it. Holds no reference on the renderer.
//
// The mutex is held only across SendData (and by the destructor, so that
// one deletion on another thread waits for a delivery still running); it
// is not an RTP channel's lock, and nothing else takes it: the renderer,
// which may call back into its track from inside its call, is read
// atomically, so that the track's renderer lookups (under the track's list
// mutex) never wait for a renderer that waits for that list mutex.
class CZeqAudioDataExternalTransport : public ITavAeAudioDataExternalTransport {
public:
    CZeqAudioDataExternalTransport() = default;
    // Waits for a SendData that is still running.
    ~CZeqAudioDataExternalTransport() override;

    CZeqAudioDataExternalTransport(const CZeqAudioDataExternalTransport&) = delete;
    CZeqAudioDataExternalTransport& operator=(const CZeqAudioDataExternalTransport&) = delete;

    // Deletes the transport once the engine no longer delivers into it. On
    // the thread of a delivery into it that is still running (its renderer
    // closed the device from inside the call) the deletion is left to the
    // end of that delivery, so the transport outlives the call it makes.
    static void Delete(CZeqAudioDataExternalTransport* transport);
    // Whether the calling thread is inside a delivery into any transport.
    [[nodiscard]] static bool InAnyDelivery();

    // Called by the audio engine on its threads: the renderer's answer goes
    // back to the engine; the renderer runs with the transport's mutex held.
    int32_t SendData(const uint8_t* data, uint32_t length, const TavWaveFormat* format, uint32_t timestamp) override;

    void SetExternalRenderer(IZeqExternalRenderer* renderer);
    // The renderer, set before the engine is given the transport.
    [[nodiscard]] IZeqExternalRenderer* GetExternalRenderer();
    // The renderer's type as its track recorded it; 0 when made elsewhere.
    void SetExternalRenderType(uint32_t type) { m_uRenderType = type; }
    [[nodiscard]] uint32_t GetExternalRenderType() const { return m_uRenderType; }
    // Whether the engine took the transport at its tap: one it holds may
    // be called until the engine lets it go, so it is not freed before.
    void MarkRegistered(bool registered) { m_bRegistered.store(registered); }
    [[nodiscard]] bool IsRegistered() const { return m_bRegistered.load(); }
    // For a transport left to an engine that refused to let go of it: waits
    // for a delivery on another thread and forgets the renderer, so that the
    // engine's later calls reach nothing the application may have freed.
    void Orphan();

private:
    [[nodiscard]] int32_t Render(IZeqExternalRenderer& renderer, const uint8_t* data, uint32_t length,
                                 const TavWaveFormat& format, uint32_t timestamp);

    std::atomic<IZeqExternalRenderer*> m_pExternalRenderer{nullptr};
    uint32_t m_uRenderType = 0;
    std::atomic<bool> m_bRegistered{false};
    std::atomic<bool> m_bDeleteWhenDelivered{false};
    corekit::CRkMutexThreadRecursive m_mutex;
};

} // namespace zeq
