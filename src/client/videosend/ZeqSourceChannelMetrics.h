#pragma once
#include <cstdint>

#include "kodo/IVyrVideoMetricsGetter.h"
#include "kodo/IVyrVideoSourceChannel.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// The source channel's common metrics, written by the engine into the
// caller's buffer: the engine's result, the interface query's failure, or
// ZEQ_E_NOINTERFACE when the channel has no metrics view.
[[nodiscard]] inline int32_t ReadSourceChannelMetrics(kodo::IVyrVideoSourceChannel* channel, void* pValue,
                                                      uint32_t uSize)
{
    void* view = nullptr;
    int32_t ret = channel->QueryInterface(kodo::VYRIID_IVyrVideoMetricsGetter, &view);
    if (ret != 0)
        return ret;
    if (!view)
        return ZEQ_E_NOINTERFACE;
    auto* metrics = static_cast<kodo::IVyrVideoMetricsGetter*>(view);
    ret = metrics->GetMetrics(kodo::IVyrVideoMetricsGetter::MetricsGetter_Common, static_cast<char*>(pValue), uSize);
    metrics->Release();
    return ret;
}

} // namespace zeq
