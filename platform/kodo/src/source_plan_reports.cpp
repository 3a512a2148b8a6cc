/*
 * Turns the layers a source channel encodes and serves into a list of calls for its notify sink.
 * Nothing here calls the sink: each report becomes a closure that holds copies of its numbers, so
 * it can run after the plan and the report are gone. ConfigurationReports works the plan out from
 * the channel report, while ParameterReports is handed the plans from before and after a parameter
 * and compares them. ChangesLayerPlan tells which parameters are worth that comparison. The order
 * of the returned list is the order the reports are meant to be heard in: bit rates first, encoded
 * layers last.
 */
#include "source_plan_reports.h"

#include <algorithm>
#include <memory>

namespace kodo {

namespace {

uint64_t MacroblocksOf(const EncodedLayer& layer)
{
    // Partial blocks count as whole ones, and 15ull makes the sum 64-bit. 1280x720 gives 80 * 45 =
    // 3600, and 640x360 gives 40 * 23 = 920.
    return ((layer.width + 15ull) / 16) * ((layer.height + 15ull) / 16);
}

// The rates: the lowest layer's, all layers', the served layers'.
SourceCall BitrateReport(const LayerPlan& plan, const testing::SourceChannelReport& report)
{
    uint64_t lowest = 0;
    uint64_t total = 0;
    uint64_t served = 0;
    if (plan.layered) {
        for (size_t i = 0; i < plan.encoded.size(); ++i) {
            total += plan.encoded[i].bitrate;
            // Entry 0 is taken as the lowest layer without comparing rates, so this relies on the
            // order of plan.encoded.
            if (i == 0)
                lowest = plan.encoded[i].bitrate;
        }
        served = plan.servedBitrate;
    } else {
        // The configured count is capped before it indexes stLayers. Without a layered plan every
        // configured layer counts as served: rates of 100, 300 and 900 report 100, 1300 and 1300.
        const uint64_t layers = std::min<uint64_t>(report.config.uNumLayers, kVyrSourceConfigLayers);
        for (uint64_t i = 0; i < layers; ++i)
            total += report.config.stLayers[i].uBitrate;
        lowest = layers ? report.config.stLayers[0].uBitrate : 0;
        served = total;
    }
    const auto a = static_cast<unsigned long>(lowest);
    const auto b = static_cast<unsigned long>(total);
    const auto c = static_cast<unsigned long>(served);
    return [a, b, c](IVyrVideoSourceChannelNotifySink* sink) { (void)sink->OnNotifySourceBitrateInfo(a, b, c); };
}

SourceCall EncodedLayersReport(const LayerPlan& plan, const testing::SourceChannelReport& report)
{
    // Value-initialized, so the slots past iLayerCount reach the sink as zeros.
    VyrEncodedParameter encoded{};
    if (plan.layered) {
        const size_t layers = std::min<size_t>(plan.encoded.size(), kVyrEncodedParameterLayers);
        encoded.iLayerCount = static_cast<int32_t>(layers);
        for (size_t i = 0; i < layers; ++i) {
            encoded.uWidth[i] = plan.encoded[i].width;
            encoded.uHeight[i] = plan.encoded[i].height;
            encoded.fFrameRate[i] = plan.encoded[i].frameRate;
        }
    } else {
        const uint64_t layers = std::min<uint64_t>(report.config.uNumLayers, kVyrEncodedParameterLayers);
        encoded.iLayerCount = static_cast<int32_t>(layers);
        for (uint64_t i = 0; i < layers; ++i) {
            encoded.uWidth[i] = report.config.stLayers[i].uWidth;
            encoded.uHeight[i] = report.config.stLayers[i].uHeight;
            encoded.fFrameRate[i] = report.config.stLayers[i].fMaxFrameRate;
        }
    }
    // The sink gets the address of the closure's own copy, so the pointer holds only as long as
    // this call object. The lambda is mutable because that address is passed as non-const.
    return [encoded](IVyrVideoSourceChannelNotifySink* sink) mutable {
        (void)sink->OnSourceParameterChanged(
            0, VYR_SOURCE_CHANNEL_ENCODED_PARAMETER, reinterpret_cast<unsigned long>(&encoded));
    };
}

// Compares position by position, so the same streams in another order count as a change.
bool SameStreams(const LayerPlan& a, const LayerPlan& b)
{
    if (a.served.size() != b.served.size())
        return false;
    for (size_t i = 0; i < a.served.size(); ++i)
        if (a.served[i].did != b.served[i].did || a.served[i].vids != b.served[i].vids ||
            a.served[i].bandwidth != b.served[i].bandwidth)
            return false;
    return true;
}

SourceCall StreamsReport(const LayerPlan& plan)
{
    // Copies of the call share this one list, which keeps the vids that pVIDs points at alive
    // while the sink runs.
    auto served = std::make_shared<std::vector<LayerPlan::Stream>>(plan.served);
    return [served](IVyrVideoSourceChannelNotifySink* sink) {
        // Built anew for each call and gone when it returns, so the sink can use the array only
        // during the callback. No streams gives a count of 0 and a null pointer.
        std::vector<tagStreamInfo> streams(served->size());
        for (size_t i = 0; i < served->size(); ++i) {
            LayerPlan::Stream& from = (*served)[i];
            tagStreamInfo& to = streams[i];
            to = tagStreamInfo{};
            to.uDID = static_cast<uint8_t>(from.did);
            to.pVIDs = from.vids.empty() ? nullptr : from.vids.data();
            to.uVIDCount = static_cast<uint8_t>(from.vids.size());
            to.uBandwidth = from.bandwidth;
        }
        (void)sink->OnNotifyStreamBandwidthChanged(
            static_cast<unsigned int>(streams.size()), streams.empty() ? nullptr : streams.data());
    };
}

uint64_t SentMacroblocks(const LayerPlan& plan)
{
    // A negative `sent` means no layer is sent and counts as 0, so going from no layer to some
    // layer is not a reduction.
    return plan.sent < 0 ? 0 : MacroblocksOf(plan.encoded[static_cast<size_t>(plan.sent)]);
}

} // namespace

bool ChangesLayerPlan(int32_t param)
{
    return param == kParamMaxEncoderCapability || param == kParamSubscribe || param == kParamDPCCapability ||
           param == kLayerParamDisable90P || param == kLayerParam1080P || param == kLayerParam4K;
}

std::vector<SourceCall> ConfigurationReports(const testing::SourceChannelReport& report)
{
    const LayerPlan plan = LayerPlanOf(report);
    return {BitrateReport(plan, report), EncodedLayersReport(plan, report)};
}

std::vector<SourceCall> ParameterReports(int32_t param, const LayerPlan& before, const LayerPlan& after,
                                         const testing::SourceChannelReport& report)
{
    std::vector<SourceCall> calls;
    // Without a layered plan a parameter has nothing to report, and the list stays empty.
    if (!after.layered)
        return calls;
    calls.push_back(BitrateReport(after, report));
    if (param == kParamSubscribe && !SameStreams(before, after))
        calls.push_back(StreamsReport(after));
    const uint64_t was = SentMacroblocks(before);
    const uint64_t now = SentMacroblocks(after);
    const bool limit = param == kParamMaxEncoderCapability || param == kParamDPCCapability;
    // Only a drop is told: going from a 1280x720 layer to a 640x360 one reports 3600 and 920,
    // while an equal or larger layer adds no call.
    if (limit && now < was) {
        const auto screen = static_cast<unsigned int>(was);
        const auto actual = static_cast<unsigned int>(now);
        const int32_t kind = param == kParamDPCCapability ? 2 : 1;
        calls.push_back([screen, actual, kind](IVyrVideoSourceChannelNotifySink* sink) {
            (void)sink->OnNotifyResDownChangeInfo(screen, actual, kind);
        });
    }
    if (param != kParamSubscribe)
        calls.push_back(EncodedLayersReport(after, report));
    return calls;
}

} // namespace kodo
