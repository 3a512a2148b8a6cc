#pragma once
// What the refusal rows share: arming the stand-ins' refusals, and making
// every engine call what it still holds once the track gave it back (so that
// an object freed under the engine is used, for the sanitizer to see).
#include <gtest/gtest.h>

#include <string>

#include "corekit/refusal_testing.h"
#include "kodo/testing.h"

namespace zeqtest::refusal {

// What the rows make the stand-ins answer: a plain failure of each.
inline constexpr int32_t kRefused = -1;

// The next call named `call` is refused (see corekit/refusal_testing.h).
inline void Refuse(const std::string& call, int count = 1) { corekit::testing::RefuseNextCalls(call, kRefused, count); }

// Every refusal the row armed was reached: a row whose engine was never
// asked tests nothing.
inline void ExpectRefusalsReached()
{
    EXPECT_EQ(corekit::testing::PendingRefusals(), 0) << "the track never asked for what the row refused";
    corekit::testing::ClearRefusals();
}

// The video engine calls what it still holds: every live camera makes a few
// pictures for its deliverers, and every live source channel reports to its
// sink.
inline void VideoEngineCallsWhatItHolds()
{
    if (kodo::testing::LiveCaptureEngines() != 0)
        (void)kodo::testing::StepFrames(nullptr, 3);
    for (const kodo::testing::SourceChannelReport& channel : kodo::testing::SourceChannels()) {
        kodo::testing::SourceNotification report;
        report.a = 2;
        report.b = 15;
        (void)kodo::testing::RaiseSourceNotification(channel.channel, report);
        kodo::testing::WaitForSourceNotifications(channel.channel);
    }
}

// The end of every row: the track is given back one way (`giveBack`), then
// the application lets its last reference go (`release`), and the engines
// call what they still hold after each. A row whose release gives the track
// back (`byRelease`) finds its refusals used up only after the release.
template <class GiveBack, class Release, class EngineCalls>
void GiveBackAndRelease(GiveBack&& giveBack, Release&& release, EngineCalls&& engineCalls, bool byRelease)
{
    giveBack();
    if (!byRelease) {
        ExpectRefusalsReached();
        engineCalls();
    }
    release();
    if (byRelease)
        ExpectRefusalsReached();
    engineCalls();
}

} // namespace zeqtest::refusal
