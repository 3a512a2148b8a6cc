/*
 * Keeps a process-wide map from channel to provider, entered by the constructor and left by the
 * destructor, through which the test report finds a channel's hooks. It also hands encoded frames
 * to the transport view of each hook that has one.
 */
#include "source_channel_provider.h"

#include <map>
#include <mutex>

#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/source_hook_testing.h"

namespace kodo {

namespace {

// The providers alive, by the channel they belong to.
struct ProviderRegistry {
    std::mutex mutex;
    std::map<const void*, CSourceChannelProvider*> providers;
};

ProviderRegistry& Providers()
{
    // Allocated once and never deleted, so a provider destroyed during static destruction still
    // finds the map and its mutex.
    static ProviderRegistry* registry = new ProviderRegistry;
    return *registry;
}

const void* ChannelKey(const IVyrVideoSourceChannel& owner) { return &owner; }

} // namespace

CSourceChannelProvider::CSourceChannelProvider(IVyrVideoSourceChannel& owner) : m_owner(owner)
{
    std::lock_guard<std::mutex> lock(Providers().mutex);
    Providers().providers[ChannelKey(owner)] = this;
}

CSourceChannelProvider::~CSourceChannelProvider()
{
    {
        std::lock_guard<std::mutex> lock(Providers().mutex);
        Providers().providers.erase(ChannelKey(m_owner));
    }
}

void CSourceChannelProvider::DeliverEncoded(const video_frame_struct_& frame, const uint8_t* data, size_t length,
                                            bool key)
{
    // Each hook gets its own copy: a transport may write into what it is given.
    std::vector<uint8_t> bytes;
    m_hooks.ForEach([&](IVyrVideoDeliverer* hook) {
        void* view = nullptr;
        // A hook without the transport view is passed over. The view's reference is given back
        // after the send.
        if (hook->QueryInterface(VYRIID_IVyrVideoTransport, &view) != VYR_OK || !view)
            return;
        auto* transport = static_cast<IVyrVideoTransport*>(view);
        bytes.assign(data, data + length);
        (void)transport->SendData(frame, bytes.data(), static_cast<int>(bytes.size()), key ? 1 : 0);
        transport->Release();
    });
}

namespace testing {

std::vector<const void*> SourceRTPDataHooks(const void* channel)
{
    std::lock_guard<std::mutex> lock(Providers().mutex);
    // The lock stays held through Hooks(): the destructor needs it before the members go, so the
    // provider found cannot vanish meanwhile.
    auto it = Providers().providers.find(channel);
    return it == Providers().providers.end() ? std::vector<const void*>{} : it->second->Hooks();
}

} // namespace testing
} // namespace kodo
