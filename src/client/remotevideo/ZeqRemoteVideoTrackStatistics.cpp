// The receive statistics of a remote video track: the listen channel's
// statistics record copied into the receive block of the video statistics
// record, with what only the video layer knows (the pictures its render
// windows drew, the size of the first external renderer's window) and the
// three ratios held to 100. Nothing outside the receive block is written,
// and nothing at all when the channel has no statistics.
#include <algorithm>
#include <cstring>

#include "ZeqRemoteVideoTrack.h"
#include "ZeqTrace.h"
#include "kodo/ListenChannelStatistics.h"
#include "zeq/ZeqVideoStatistics.h"

namespace zeq {

namespace {

constexpr uint32_t kPercentLimit = 100;
constexpr float kPercentLimitFloat = 100.0f;
constexpr uint32_t kBlockSide = 16;

template <size_t N>
void CopyBlock(uint8_t (&to)[N], const uint8_t (&from)[N])
{
    std::memcpy(to, from, N);
}

// The 16 x 16 blocks that cover a window, in 32-bit unsigned arithmetic.
uint32_t BlocksOf(uint32_t width, uint32_t height)
{
    return ((width + kBlockSide - 1) / kBlockSide) * ((height + kBlockSide - 1) / kBlockSide);
}

// Rows 1 to 16, 19, 21, 22, 42 and 43: the ratios as the channel read them.
void CopyFirstRows(_tagVideoRecvStatistics& to, const kodo::VyrListenChannelStatistics& from)
{
    to.uBytesReceived = from.uBytesReceived;
    to.dRecvBitRate = from.dRecvBitRate;
    to.fDecodeFrameRate = from.fDecodeFrameRate;
    to.uDecodeWidth = from.uDecodeWidth;
    to.uDecodeHeight = from.uDecodeHeight;
    to.frame_drop_ratio = from.frame_drop_ratio;
    to.uAccessUnits = from.uAccessUnits;
    to.uPicturesDecoded = from.uPicturesDecoded;
    to.uPicturesDelivered = from.uPicturesDelivered;
    to.uListen3d = from.uOther3d;
    to.uPacketsLost = from.uPacketsLost;
    to.uPacketsReceived = from.uPacketsReceived;
    to.uAvgEcRatio = from.uAvgEcRatio;
    to.uListen3c = from.uOther3c;
    to.uKeyFramesReceived = from.uKeyFramesReceived;
    to.uKeyFrameRequests = from.uKeyFrameRequests;
    CopyBlock(to.aListen48, from.aOther48);
    to.uListen70 = from.uOther70;
    CopyBlock(to.aListen74, from.aOther74);
    to.uListen104 = from.uOther104;
    to.uListen108 = from.uOther108;
}

// Rows 24 to 30 and 32 to 41.
void CopyLastRows(_tagVideoRecvStatistics& to, const kodo::VyrListenChannelStatistics& from)
{
    CopyBlock(to.aListen80, from.aOther80);
    to.uListen9c = from.uOther9c;
    to.uListenA0 = from.uOtherA0;
    to.uListen90 = from.uOther90;
    to.uListen98 = from.uOther98;
    to.uListenA8 = from.uOtherA8;
    to.uListenAc = from.uOtherAc;
    CopyBlock(to.aListenB0, from.aOtherB0);
    to.uListenC0 = from.uOtherC0;
    to.uListenC8 = from.uOtherC8;
    to.uListenCc = from.uOtherCc;
    to.dListenD0 = from.dOtherD0;
    CopyBlock(to.aListenD8, from.aOtherD8);
    to.uListenE8 = from.uOtherE8;
    to.uListenF0 = from.uOtherF0;
    to.uListenF8 = from.uOtherF8;
    to.uListen100 = from.uOther100;
}

} // namespace

ZEQRESULT CZeqRemoteVideoTrack::GetStatistics(_tagVideoStatistics& statistics, bool bReset)
{
    kodo::VyrListenChannelStatistics listen{};
    uint64_t value = bReset ? 1 : 0;
    // The channel's own result says nothing: only the value does.
    if (!WithChannel([&listen, &value](kodo::IVyrVideoListenChannel* c) {
            (void)c->GetParams(kodo::VYR_LISTEN_CHANNEL_STATISTICS, value, &listen, sizeof listen);
        })) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::GetStatistics"
                             << ", Invalid pointer, m_pVideoListenChannel = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    if (value == 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::GetStatistics, fail to GetParams for VYR_LISTEN_CHANNEL_STATISTICS"
                             << self(this));
        return ZEQ_E_FAIL;
    }
    _tagVideoRecvStatistics& recv = statistics.stRecvStatistics;
    CopyFirstRows(recv, listen);
    {
        CRkMutexGuard guard(m_mutexExternalRenders);
        recv.uExternalRenderBlocks = 0;
        if (!m_mapExternalRendersWindowParam.empty()) {
            const _tagRenderWindowInfo& first = m_mapExternalRendersWindowParam.begin()->second;
            recv.uExternalRenderBlocks = BlocksOf(first.uWidth, first.uHeight);
        }
    }
    if (listen.frame_drop_ratio > kPercentLimitFloat || listen.uDecDepthBufferX100 > kPercentLimit ||
        listen.uAvgEcRatio > kPercentLimit) {
        ZEQ_TRACE_ERROR_LINE("CZeqRemoteVideoTrack::GetStatistics, unexpected ratio: frame_drop_ratio= "
                             << listen.frame_drop_ratio << "uDecDepthBufferX100= " << listen.uDecDepthBufferX100
                             << " uAvgEcRatio= " << listen.uAvgEcRatio << self(this));
        recv.frame_drop_ratio = std::min(listen.frame_drop_ratio, kPercentLimitFloat);
        recv.uAvgEcRatio = std::min(listen.uAvgEcRatio, kPercentLimit);
    }
    recv.uRenderCount = 0;
    recv.uListen68 = listen.uOther68;
    recv.uListen6c = listen.uOther6c;
    CRkMutexGuard guard(m_mutexWindowRenders);
    for (const auto& window : m_mapWindowRenders) {
        if (!window.second)
            continue;
        // Set before every query, so that a renderer that writes nothing
        // adds nothing.
        uint32_t drawn = 0;
        (void)window.second->GetRenderCount(&drawn);
        recv.uRenderCount += drawn;
    }
    recv.uDecDepthBufferX100 = std::min(listen.uDecDepthBufferX100, kPercentLimit);
    CopyLastRows(recv, listen);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqRemoteVideoTrack::GetStatisticsOthers(_tagVideoStatistics&) { return NotImplementedSlot(); }

} // namespace zeq
