/*
 * Holds one armed refusal for a parameter write and one for StopSend, set by the testing functions
 * and used up by the Take functions. Both sides lock the same mutex, so an armed failure reaches a
 * single caller.
 */
#include "source_fail_controls.h"

#include <mutex>

#include "kodo/source_param_testing.h"

namespace kodo {

namespace {

struct NextFailures {
    std::mutex mutex;
    bool paramArmed = false;
    int32_t param = 0;
    int32_t paramCode = 0;
    int32_t stopSendCode = 0;
};

NextFailures& Failures()
{
    // Not deleted, so calls made during static destruction still find it.
    static auto* failures = new NextFailures;
    return *failures;
}

} // namespace

bool TakeNextParamFailure(int32_t param, int32_t& code)
{
    NextFailures& f = Failures();
    std::lock_guard<std::mutex> lock(f.mutex);
    if (!f.paramArmed || f.param != param)
        return false;
    f.paramArmed = false;
    code = f.paramCode;
    return true;
}

int32_t TakeNextStopSendFailure()
{
    NextFailures& f = Failures();
    std::lock_guard<std::mutex> lock(f.mutex);
    const int32_t code = f.stopSendCode;
    f.stopSendCode = 0;
    return code;
}

namespace testing {

void FailNextSourceParam(int32_t param, int32_t code)
{
    NextFailures& f = Failures();
    std::lock_guard<std::mutex> lock(f.mutex);
    // Code 0 disarms, and a second call replaces the parameter armed before.
    f.paramArmed = code != 0;
    f.param = param;
    f.paramCode = code;
}

void FailNextStopSend(int32_t code)
{
    NextFailures& f = Failures();
    std::lock_guard<std::mutex> lock(f.mutex);
    f.stopSendCode = code;
}

} // namespace testing
} // namespace kodo
