/*
 * Forwards a track's key-frame losses and timeouts to the current media session and counts how the
 * loss requests end. Calls work on a reference of their own, so SetSession may swap the session
 * meanwhile.
 */
#include "PictureLossRelay.h"

namespace zeqcall {

void PictureLossRelay::SetSession(zeq::IZeqMediaSession* session)
{
    // Referenced before the old one is released, so setting the same session again cannot drop its
    // last reference.
    if (session)
        session->AddRef();
    zeq::IZeqMediaSession* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        old = m_pSession;
        m_pSession = session;
    }
    // Released outside the lock, as this may destroy the session.
    if (old)
        old->Release();
}

// The caller must release the result unless it is null.
zeq::IZeqMediaSession* PictureLossRelay::AcquireSession()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pSession)
        m_pSession->AddRef();
    return m_pSession;
}

ZEQRESULT PictureLossRelay::OnKeyFrameLost(uint32_t label, uint32_t ssrc, uint64_t timestamp, bool bFir, bool&)
{
    zeq::IZeqMediaSession* session = AcquireSession();
    if (!session)
        return ZEQ_E_FAIL;
    // Requests without a session are not counted.
    m_uRequests.fetch_add(1);
    bool sent = false;
    // The track's label names the source; the RTP timestamp of the lost
    // picture goes along as the request's value.
    const ZEQRESULT result = session->IndicatePictureLoss(label, ssrc, static_cast<uint32_t>(timestamp), bFir, sent);
    session->Release();
    if (result != ZEQ_S_OK)
        m_uRefused.fetch_add(1);
    else if (sent)
        m_uSent.fetch_add(1);
    return result;
}

ZEQRESULT PictureLossRelay::OnKeyFrameLostTimeout(uint32_t label)
{
    zeq::IZeqMediaSession* session = AcquireSession();
    if (!session)
        return ZEQ_E_FAIL;
    const ZEQRESULT result = session->IndicatePictureLossTimeout(label);
    session->Release();
    return result;
}

} // namespace zeqcall
