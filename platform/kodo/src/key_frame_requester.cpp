#include "key_frame_requester.h"

#include <algorithm>

namespace kodo {

void CKeyFrameRequester::Start()
{
    m_bListening = true;
    m_bHavePacket = false;
    m_bHaveKeyFrame = false;
    m_bWanted = false;
}

void CKeyFrameRequester::Stop()
{
    m_bListening = false;
    m_bWanted = false;
}

void CKeyFrameRequester::Want(uint64_t dueMs)
{
    if (!m_bListening)
        return;
    if (m_bAsked)
        dueMs = std::max(dueMs, m_uLastAskMs + kMinGapMs);
    if (m_bWanted)
        dueMs = std::min(dueMs, m_uDueMs);
    else
        m_bAskedForThis = false;
    m_bWanted = true;
    m_uDueMs = dueMs;
}

void CKeyFrameRequester::NotePacket(uint64_t nowMs)
{
    if (m_bHavePacket)
        return;
    m_bHavePacket = true;
    if (!m_bHaveKeyFrame)
        Want(nowMs + kFirstPictureMs);
}

void CKeyFrameRequester::NoteLoss(uint64_t nowMs)
{
    // Asked already and waiting for the key frame: a loss soon after the
    // request tells nothing new, but one a gap later may be of the key frame
    // that answered it, so the next request comes forward to then; the
    // waits of the back-off go on from there.
    if (m_bWanted && m_bAskedForThis) {
        m_uDueMs = std::min(m_uDueMs, std::max(nowMs, m_uLastAskMs + kMinGapMs));
        return;
    }
    m_uRetryMs = kFirstRetryMs;
    Want(nowMs);
}

void CKeyFrameRequester::NoteKeyFrame()
{
    m_bHaveKeyFrame = true;
    m_bWanted = false;
    m_uRetryMs = kFirstRetryMs;
}

bool CKeyFrameRequester::TakeDue(uint64_t nowMs)
{
    if (!m_bWanted || nowMs < m_uDueMs)
        return false;
    m_bAsked = true;
    m_bAskedForThis = true;
    m_uLastAskMs = nowMs;
    m_uDueMs = nowMs + m_uRetryMs;
    m_uRetryMs = std::min(m_uRetryMs * 2, kMaxRetryMs);
    return true;
}

} // namespace kodo
