#pragma once
// Waiting in threaded tests without judging how long it takes.
#include <chrono>
#include <thread>

namespace zeqtest {

// Waits until the condition holds; false when it never does within a
// generous bound.
template <class Condition>
bool Eventually(Condition condition)
{
    for (int i = 0; i < 2000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

} // namespace zeqtest
