#pragma once
#include <memory>
#include <mutex>

#include "tavaudioengine/ITavAudioEngine.h"

namespace zeq {

// A track's weak reference to the audio engine of its call. UnInit lets go
// of it on the application's thread while the engine's, the timer's and
// other application threads lock it for their calls, and a std::weak_ptr is
// not safe to replace while it is copied: here every access is one short
// scope of a mutex of its own, which is never held across a call.
class CZeqAudioEngineReference {
public:
    explicit CZeqAudioEngineReference(std::weak_ptr<ITavAudioEngine> engine) : m_engine(std::move(engine)) {}
    CZeqAudioEngineReference(const CZeqAudioEngineReference&) = delete;
    CZeqAudioEngineReference& operator=(const CZeqAudioEngineReference&) = delete;

    // The engine for the length of the caller's use, or empty once it is
    // gone or let go of.
    [[nodiscard]] std::shared_ptr<ITavAudioEngine> lock() const { return Weak().lock(); }
    // A copy of the reference, for those that keep one of their own.
    [[nodiscard]] std::weak_ptr<ITavAudioEngine> Weak() const
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        return m_engine;
    }
    operator std::weak_ptr<ITavAudioEngine>() const { return Weak(); }
    void reset()
    {
        std::weak_ptr<ITavAudioEngine> gone;
        std::lock_guard<std::mutex> guard(m_mutex);
        m_engine.swap(gone);
    }

private:
    mutable std::mutex m_mutex;
    std::weak_ptr<ITavAudioEngine> m_engine;
};

} // namespace zeq
