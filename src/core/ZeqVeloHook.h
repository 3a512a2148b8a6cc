#pragma once
#include "zeq/ZeqHookInterfaces.h"

namespace zeq {

// The default RTP-stack hook: forwards to the stack's session client factory.
class VeloHook : public IVeloHook {
public:
    VeloHook();
    ~VeloHook() override;
    int32_t init() override { return 0; }
    velo::IRTPSessionClient* CreateRTPSessionClient(velo::VELOSessionParams& params, bool flag) override;
};

} // namespace zeq
