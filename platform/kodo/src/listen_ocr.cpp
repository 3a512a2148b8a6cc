// Text recognition of a shared frame: the stand-in has none and answers
// VYR_E_NOTIMPL, unless a test armed an answer, which it reports through
// the notify sink on the channel's decode road.
#include "listen_channel.h"
#include "listen_controls.h"

namespace kodo {

int32_t CListenChannel::RequestOcr(IVyrVideoSample* sample, int32_t flags)
{
    if (!sample)
        return VYR_E_INVALIDARG;
    uint64_t length = 0;
    (void)sample->GetDataLength(&length);
    RecordOcrRequest(static_cast<IVyrVideoListenChannel*>(this), length, flags);
    OcrAnswer answer{};
    if (!TakeOcrAnswer(answer))
        return VYR_E_NOTIMPL;
    auto report = [this, answer] {
        IVyrVideoListenChannelNotifySink* sink = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            sink = m_pSink;
        }
        if (sink)
            (void)sink->OnOcrOutput(
                answer.id, answer.count, answer.status, static_cast<zeq::_tagOcrLine*>(answer.lines));
        return VYR_OK;
    };
    if (m_iThreadMode != VYR_LISTEN_THREAD_OWN) {
        DecodeRoadLock decoding(*this);
        (void)report();
        return VYR_OK;
    }
    // Reported by the decode thread after this returns; nobody waits for it.
    auto task = std::make_shared<Task>(Task{report, false, VYR_E_FAIL});
    std::lock_guard<std::mutex> lock(m_queueMutex);
    if (!m_bStopping) {
        m_tasks.push_back(task);
        m_queueWake.notify_all();
    }
    return VYR_OK;
}

} // namespace kodo
