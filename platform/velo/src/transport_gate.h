#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace zeq {
class IZeqMediaTransport;
} // namespace zeq

namespace velo {

// The application's transport of a session and the calls into it still to
// come or in progress. No lock of the stack is held across such a call:
// the transport may call the stack back from it, wait for a thread that
// sends, release the session. Instead each packet counts itself in while
// it is built and out when the transport returned, and a transport that is
// replaced is not called any more once Replace returns, as callers rely on.
class CTransportGate {
public:
    // The current transport, with one call of this thread counted in until
    // the matching Leave; null (nothing counted) without a transport.
    [[nodiscard]] zeq::IZeqMediaTransport* Enter();
    void Leave();
    // Whether `transport` is still the one to call.
    [[nodiscard]] bool IsCurrent(const zeq::IZeqMediaTransport* transport) const;
    // Replaces the transport, then waits until no call of another thread
    // counted in is left: the calls of the caller's own thread (a transport
    // replacing itself from inside its call) do not wait for themselves.
    void Replace(zeq::IZeqMediaTransport* transport);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    zeq::IZeqMediaTransport* m_pTransport = nullptr;
    uint32_t m_uInside = 0;
};

} // namespace velo
