#pragma once
#include "zeq/ZeqHookInterfaces.h"

namespace zeq {

// The default engine-settings hook over the process-wide option table.
class ZeqEngineSettingHook : public IZeqEngineSettingHook {
public:
    ZeqEngineSettingHook();
    ~ZeqEngineSettingHook() override;
    int32_t init() override { return 0; }
    ZEQRESULT SetMediaEngineOption(ZeqMediaEngineOption option, void* value, uint32_t size) override;
    ZEQRESULT GetMediaEngineOption(ZeqMediaEngineOption option, void* value, uint32_t* size) override;
};

} // namespace zeq
