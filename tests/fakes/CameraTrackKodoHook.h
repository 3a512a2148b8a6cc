#pragma once
#include <atomic>
#include <cstdint>
#include <stdexcept>

#include "corekit/testing.h"
#include "fakes/ExternalTrackKodoHook.h"
#include "kodo/IVyrEngine.h"

namespace zeqtest {

// A video engine object in front of the stand-in's: it journals its own
// release and can throw from DeleteVideoSourceChannel once, as a faulty
// engine would.
class JournalingEngine : public kodo::IVyrEngine {
public:
    explicit JournalingEngine(kodo::IVyrEngine* inner, bool throwOnDelete) : m_inner(inner), m_throw(throwOnDelete) {}
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        corekit::testing::RecordCall("engine.Release");
        const uint32_t left = --m_refs;
        if (left == 0) {
            m_inner->Release();
            delete this;
        }
        return left;
    }
    int32_t QueryInterface(const kodo::VyrInterfaceId& iid, void** ppInterface) override
    {
        return m_inner->QueryInterface(iid, ppInterface);
    }
    int32_t CreateVideoSourceChannel(uint32_t label, int32_t appType, int32_t sourceType, void* reserved,
                                     kodo::IVyrVideoSourceChannel** channel) override
    {
        return m_inner->CreateVideoSourceChannel(label, appType, sourceType, reserved, channel);
    }
    int32_t DeleteVideoSourceChannel(int32_t channelId) override
    {
        const int32_t result = m_inner->DeleteVideoSourceChannel(channelId);
        if (m_throw) {
            m_throw = false;
            throw std::runtime_error("engine failure");
        }
        return result;
    }
    int32_t InitZeqConfig(uint32_t callId, int32_t sessionType, int32_t direction) override
    {
        return m_inner->InitZeqConfig(callId, sessionType, direction);
    }
    int32_t CreateVideoListenChannel(uint32_t label, int32_t threadMode, int32_t rawType, int32_t codec,
                                     int32_t appType, kodo::IVyrVideoSampleAllocator* allocator,
                                     kodo::IVyrVideoListenChannel** channel) override
    {
        return m_inner->CreateVideoListenChannel(label, threadMode, rawType, codec, appType, allocator, channel);
    }
    int32_t DeleteVideoListenChannel(int32_t handle) override { return m_inner->DeleteVideoListenChannel(handle); }

private:
    ~JournalingEngine() = default;
    kodo::IVyrEngine* m_inner;
    bool m_throw;
    std::atomic<uint32_t> m_refs{1};
};

// The external-input track's hook, whose engine objects can also be put
// behind a JournalingEngine.
class CameraTrackKodoHook : public ExternalTrackKodoHook {
public:
    int32_t KodoVyrCreateEngine(kodo::IVyrEngine** engine) override
    {
        const int32_t result = ExternalTrackKodoHook::KodoVyrCreateEngine(engine);
        if (result == 0 && *engine && (journalEngine || throwOnDelete))
            *engine = new JournalingEngine(*engine, throwOnDelete);
        return result;
    }

    bool journalEngine = false;
    bool throwOnDelete = false;
};

} // namespace zeqtest
