/*
 * Passes each request for an RTP session client straight to the stack's factory, and traces when
 * the hook is made and destroyed.
 */
#include "ZeqVeloHook.h"

#include "ZeqTrace.h"
#include "velo/velo.h"

namespace zeq {

VeloHook::VeloHook() { ZEQ_TRACE_MODULE(ZEQ_TRACE_INFO, "COREKIT", "zeq::VeloHook::VeloHook" << self(this)); }

VeloHook::~VeloHook() { ZEQ_TRACE_MODULE(ZEQ_TRACE_INFO, "COREKIT", "zeq::VeloHook::~VeloHook" << self(this)); }

velo::IRTPSessionClient* VeloHook::CreateRTPSessionClient(velo::VELOSessionParams& params, bool flag)
{
    return velo::VELOCreateRTPSessionClient(params, flag);
}

} // namespace zeq
