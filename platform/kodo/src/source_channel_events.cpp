#include "source_channel_events.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <utility>

#include "kodo/VyrResult.h"

namespace kodo {

namespace {

std::atomic<int32_t> g_nextAnswer[static_cast<int>(testing::SourceEvent::Count)]{};

} // namespace

int32_t SourceChannelEvents::Enter(testing::SourceEvent event)
{
    const int index = static_cast<int>(event);
    ++m_report.calls[index];
    return g_nextAnswer[index].exchange(0);
}

int32_t SourceChannelEvents::ForceKeyFrame(bool bInstant, uint32_t uResolutionIndex, uint32_t uTimestamp,
                                           int32_t reason, uint32_t& idrRequests)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const int32_t answer = Enter(testing::SourceEvent::ForceKeyFrame))
        return answer;
    m_report.bInstant = bInstant;
    m_report.uResolutionIndex = uResolutionIndex;
    m_report.uTimestamp = uTimestamp;
    m_report.reason = reason;
    m_report.keyFramePending = true;
    m_keyFrames.Add(uResolutionIndex);
    idrRequests = ++m_report.idrRequests;
    return VYR_OK;
}

int32_t SourceChannelEvents::UpdateUpLinkStat(const VyrUpLinkStat* stat, int32_t reserved, uint64_t configured)
{
    if (!stat)
        return VYR_E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const int32_t answer = Enter(testing::SourceEvent::UpLinkStat))
        return answer;
    m_report.upLink = *stat;
    m_report.upLinkReserved = reserved;
    uint64_t target = configured;
    if (stat->dwEvaluateBandwidth < target)
        target = stat->dwEvaluateBandwidth;
    if (stat->dwUplinkMaxBandwidth != 0)
        target = std::min<uint64_t>(target, stat->dwUplinkMaxBandwidth);
    m_report.targetBitrate = target;
    return VYR_OK;
}

int32_t SourceChannelEvents::UpdateStreamInfo(const tagStreamInfo* info)
{
    if (!info || (info->uVIDCount && !info->pVIDs))
        return VYR_E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const int32_t answer = Enter(testing::SourceEvent::StreamInfo))
        return answer;
    m_report.streamInfo = *info;
    m_report.streamInfo.pVIDs = nullptr; // valid only during the call
    m_report.vids.assign(info->pVIDs, info->pVIDs + (info->pVIDs ? info->uVIDCount : 0));
    return VYR_OK;
}

int32_t SourceChannelEvents::UpdateSendingFilterInfo(int32_t type, uint32_t totalLen, const uint8_t* infoData,
                                                     uint32_t infoDataLen)
{
    if (!infoData && infoDataLen)
        return VYR_E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const int32_t answer = Enter(testing::SourceEvent::SendingFilterInfo))
        return answer;
    m_report.filterType = type;
    m_report.filterTotalLen = totalLen;
    m_report.filterData.assign(infoData, infoData + (infoData ? infoDataLen : 0));
    m_report.filterDataLen = infoDataLen;
    return VYR_OK;
}

int32_t SourceChannelEvents::UpdateSendingBufferStatus(uint32_t used, uint32_t frames, uint32_t total, uint32_t did)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (const int32_t answer = Enter(testing::SourceEvent::SendingBufferStatus))
        return answer;
    m_report.uUsedBufferSize = used;
    m_report.uCurrentBufferFrames = frames;
    m_report.uTotalBufferSize = total;
    m_report.uDid = did;
    return VYR_OK;
}

int32_t SourceChannelEvents::EnterSetRTPChannel()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return Enter(testing::SourceEvent::SetRTPChannel);
}

void SourceChannelEvents::AskKeyFramesForNewScene()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report.keyFramePending = true;
    m_keyFrames.all = true;
}

KeyFrameAsk SourceChannelEvents::TakeKeyFrames()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report.keyFramePending = false;
    return std::exchange(m_keyFrames, KeyFrameAsk{});
}

uint64_t SourceChannelEvents::TargetBitrate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_report.targetBitrate;
}

testing::SourceEventReport SourceChannelEvents::Report()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_report;
}

namespace testing {

void AnswerNextSourceEvent(SourceEvent event, int32_t code)
{
    if (event != SourceEvent::Count)
        g_nextAnswer[static_cast<int>(event)].store(code);
}

} // namespace testing

} // namespace kodo
