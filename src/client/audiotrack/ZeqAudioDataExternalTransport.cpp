#include "ZeqAudioDataExternalTransport.h"

#include <algorithm>
#include <vector>

#include "ZeqApplicationCall.h"
#include "ZeqAudioRawFormat.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {
// The transports this thread is delivering into, innermost last.
thread_local std::vector<const CZeqAudioDataExternalTransport*> t_delivering;

bool DeliveringOnThisThread(const CZeqAudioDataExternalTransport* transport)
{
    return std::find(t_delivering.begin(), t_delivering.end(), transport) != t_delivering.end();
}

// Marks a delivery into `transport` on this thread for as long as it runs.
class DeliveryMark {
public:
    explicit DeliveryMark(const CZeqAudioDataExternalTransport* transport) { t_delivering.push_back(transport); }
    ~DeliveryMark() { t_delivering.pop_back(); }
    DeliveryMark(const DeliveryMark&) = delete;
    DeliveryMark& operator=(const DeliveryMark&) = delete;
};
} // namespace

bool CZeqAudioDataExternalTransport::InAnyDelivery() { return !t_delivering.empty(); }

void CZeqAudioDataExternalTransport::Delete(CZeqAudioDataExternalTransport* transport)
{
    if (!transport)
        return;
    if (DeliveringOnThisThread(transport)) {
        transport->m_bDeleteWhenDelivered.store(true);
        return;
    }
    delete transport;
}

CZeqAudioDataExternalTransport::~CZeqAudioDataExternalTransport()
{
    CRkMutexGuard guard(m_mutex);
    m_pExternalRenderer = nullptr;
}

void CZeqAudioDataExternalTransport::SetExternalRenderer(IZeqExternalRenderer* renderer)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioDataTransport::SetExternalRenderer::SetExternalRenderer()" << self(this));
    m_pExternalRenderer.store(renderer);
}

void CZeqAudioDataExternalTransport::Orphan()
{
    CRkMutexGuard guard(m_mutex);
    m_pExternalRenderer = nullptr;
}

IZeqExternalRenderer* CZeqAudioDataExternalTransport::GetExternalRenderer() { return m_pExternalRenderer.load(); }

int32_t CZeqAudioDataExternalTransport::SendData(const uint8_t* data, uint32_t length, const TavWaveFormat* format,
                                                 uint32_t timestamp)
{
    int32_t result = ZEQ_E_FAIL;
    bool bDeleteNow = false;
    {
        CRkMutexGuard guard(m_mutex);
        if (!guard.IsLocked()) {
            ZEQ_TRACE_ERROR_LINE("CZeqAudioDataExternalTransport::SendData(), lock fail" << self(this));
            return ZEQ_E_FAIL;
        }
        IZeqExternalRenderer* const renderer = m_pExternalRenderer.load();
        if (length == 0 || !data || !format || !renderer)
            return ZEQ_E_POINTER;
        {
            const DeliveryMark mark(this);
            result = Render(*renderer, data, length, *format, timestamp);
        }
        // Decided before the mutex goes: once it is let go, a deletion on
        // another thread may free the transport at any moment.
        bDeleteNow = m_bDeleteWhenDelivered.load() && !DeliveringOnThisThread(this);
    }
    // Deleted by its owner from inside this delivery: gone once it is over.
    if (bDeleteNow)
        delete this;
    return result;
}

// The caller holds the mutex.
int32_t CZeqAudioDataExternalTransport::Render(IZeqExternalRenderer& renderer, const uint8_t* data, uint32_t length,
                                               const TavWaveFormat& format, uint32_t timestamp)
{
    _tagAudioRawFormat raw = ZeqAudioRawFormatFromWave(format);
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioDataExternalTransport::SendData(), csi value:" << raw.iAudioCsi << self(this));
    // The renderer takes writable pointers but is shown the engine's block
    // only for reading.
    return ZeqGuardApplicationCall("CZeqAudioDataExternalTransport::SendData()", this, [&] {
        return renderer.RenderMediaData(static_cast<int64_t>(static_cast<uint64_t>(timestamp)), ZeqMediaFormatAudioRaw,
                                        &raw, const_cast<uint8_t*>(data), length);
    });
}

} // namespace zeq
