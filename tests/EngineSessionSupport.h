#pragma once
#include <gtest/gtest.h>

#include "corekit/trace.h"
#include "kodo/encoder_testing.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/ZeqClientApi.h"

namespace zeqtest {

// A real engine with one session of `type` that sends through `transport`;
// the trace at its per-packet level and the source encoder's counts at
// zero. Call under ASSERT_NO_FATAL_FAILURE.
inline void OpenEngineSession(zeq::ZeqSessionType type, zeq::IZeqMediaTransport* transport,
                              zeq::IZeqMediaEngine*& engine, zeq::IZeqMediaSession*& session)
{
    corekit::set_external_trace_mask(4);
    kodo::testing::ResetSourceEncoderCounts();
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
    ASSERT_EQ(engine->CreateMediaSession(type, &session), ZEQ_S_OK);
    ASSERT_EQ(session->SetTransport(transport), ZEQ_S_OK);
}

} // namespace zeqtest
