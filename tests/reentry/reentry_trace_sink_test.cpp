// Re-entry rows of the application's trace sink: the library's trace output
// calls it on whatever thread writes a line.
#include <gtest/gtest.h>

#include "corekit/trace.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "zeq/IZeqTraceSink.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

// Takes the row's action from inside the library's own trace output. RunTraceSink starts the
// library, installs the sink and provokes a line with a refused call; the sink then calls a global
// library function from within OnTraceMessage. No session is involved, so the actions are handled
// here rather than by ActOnSession.
class ActingSink : public zeq::IZeqTraceSink {
public:
    explicit ActingSink(Action action) : m_acting(action) {}
    void OnTraceMessage(unsigned long, const char*) override
    {
        m_acting.Deliver([this](Action action) { Act(action); });
    }
    Probe& probe() { return m_acting.probe(); }

private:
    void Act(Action action)
    {
        uint32_t version[4] = {};
        switch (action) {
        case Action::UnInit:
            EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
            break;
        case Action::RemoveSelf:
            EXPECT_EQ(ZeqSetTraceSink(nullptr), ZEQ_S_OK);
            break;
        case Action::Getter:
            static_cast<void>(ZeqGetVersion(version));
            break;
        case Action::Setter:
            EXPECT_EQ(ZeqSetTraceMaxLevel(2), ZEQ_S_OK);
            break;
        // The row lists just the four actions above; another one fails the test instead of passing
        // unnoticed.
        default:
            ADD_FAILURE() << "not an action of the trace output";
        }
    }

    zeqtest::reentry::ActingCallback m_acting;
};

// The line comes from a refused call of a started library, so that the
// sink's ZeqUninit is the last one.
void RunTraceSink(Action action)
{
    ActingSink sink(action);
    const int mask = corekit::get_external_trace_mask();
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    corekit::set_external_trace_mask(4);
    ASSERT_EQ(ZeqSetTraceSink(&sink), ZEQ_S_OK);
    // The null argument is refused, and that refusal writes the line the sink waits for.
    EXPECT_NE(ZeqGetVersion(nullptr), ZEQ_S_OK);
    ASSERT_TRUE(sink.probe().WaitActedAndReturned());
    // One ZeqInit is matched by one ZeqUninit: with UnInit the sink has already made that call.
    if (action != Action::UnInit) {
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }
    // The sink is a local, so it is taken off before it goes. After RemoveSelf this clears an
    // empty slot, which must also succeed.
    EXPECT_EQ(ZeqSetTraceSink(nullptr), ZEQ_S_OK);
    corekit::set_external_trace_mask(mask);
}

ZEQ_REENTRY_ROW({"IZeqTraceSink",
                 "OnTraceMessage",
                 "library trace output",
                 {Action::UnInit, Action::RemoveSelf, Action::Getter, Action::Setter},
                 "DropLastReference: the trace output is the library's own, not reference counted. "
                 "Stop: the trace output has no Stop.",
                 RunTraceSink});

} // namespace
