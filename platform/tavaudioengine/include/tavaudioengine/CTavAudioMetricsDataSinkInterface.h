#pragma once
#include <cstdint>
#include <memory>

class ITavAudioEngine;

// Takes metric records for the engine's reports.
class CTavAudioMetricsDataSinkInterface {
public:
    virtual ~CTavAudioMetricsDataSinkInterface() = default;
    // One record of a metric id; *size is its length in bytes. 0, or -1 for
    // a null record or size or a length of 0 or above 4096.
    virtual int32_t PushMetricsData(int32_t metricId, const void* record, uint32_t* size) = 0;

    // The metrics sink of an engine made by this framework; empty for any
    // other engine or none.
    static std::shared_ptr<CTavAudioMetricsDataSinkInterface>
    GetAudioMetricsDataSinkInterfaceV11(std::shared_ptr<ITavAudioEngine> engine);
};
