#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "kodo/IVyrVideoSourceChannelNotifySink.h"
#include "kodo/testing.h"
#include "source_layers.h"

namespace kodo {

using SourceCall = std::function<void(IVyrVideoSourceChannelNotifySink*)>;

// What a channel reports when sending starts and after each configuration
// while it sends: the bit rates (lowest layer, all layers, the layers
// served) and the encoded layers (the configured ones when not layered).
[[nodiscard]] std::vector<SourceCall> ConfigurationReports(const testing::SourceChannelReport& report);

// What a channel that sends reports after parameter `param` changed what
// it encodes (`before` and `after`): the bit rates again; for a
// subscription, the served streams when they changed; for a capability (20)
// or a limit (41), a lowered sent layer (screen's largest frame, the sent
// one's, and the kind: 1 capability, 2 limit).
[[nodiscard]] std::vector<SourceCall> ParameterReports(int32_t param, const LayerPlan& before, const LayerPlan& after,
                                                       const testing::SourceChannelReport& report);

// Whether `param` can change what the encoder encodes or sends: the
// capability, the subscription, the limit and the 90p, 1080p and 4K switches.
[[nodiscard]] bool ChangesLayerPlan(int32_t param);

} // namespace kodo
