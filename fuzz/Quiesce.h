#pragma once
// Ending an input with nothing of it still at work on another thread.
//
// libFuzzer checks for leaks between inputs, while the threads of the
// stand-ins live on. Memory that such a thread holds in the middle of a
// delivery (a picture, a copy of a list) can then read as lost, and the
// report does not come back on replay. So a harness whose fixture keeps
// threads alive between inputs makes them idle before the input returns:
//  - capture engines are paced by hand (QuietFixture), so that no camera
//    thread delivers on its own; the harness steps pictures and stops the
//    camera itself;
//  - audio devices are paced by hand (QuietFixture): no device thread;
//  - thread 0 and the named shared threads that the harness put in Manual
//    mode run what the input left queued for them here, on the fuzzer's
//    thread;
//  - every live video source channel has delivered the notifications the
//    input raised, every camera notifier those raised so far, and the audio
//    engines' volume notification thread what was posted to it.
// A leak report of such a target is then a real one.
#include <initializer_list>
#include <thread>
#include <vector>

#include "corekit/testing.h"
#include "kodo/testing.h"
#include "tavaudioengine/testing.h"

namespace zeqfuzz {

// Once, before the fixture makes anything: engines made later are paced
// by hand as well.
inline void QuietFixture()
{
    kodo::testing::SetManualPacing(nullptr, true);
    tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::Manual);
}

struct QuietThreads {
    bool thread0 = false;                        // thread 0 is in Manual mode
    std::initializer_list<const char*> shared{}; // shared threads in Manual mode
};

// The live video source channels. The list is read again from the
// stand-in only when a channel came or went: the full reports cost more
// than a fast target's input.
inline const std::vector<const void*>& LiveChannels()
{
    static std::vector<const void*>* known = new std::vector<const void*>();
    bool current = known->size() == static_cast<size_t>(kodo::testing::LiveSourceChannels());
    for (size_t i = 0; current && i < known->size(); ++i)
        current = kodo::testing::SourceChannelThread((*known)[i]) != std::thread::id();
    if (!current) {
        known->clear();
        for (const kodo::testing::SourceChannelReport& channel : kodo::testing::SourceChannels())
            known->push_back(channel.channel);
    }
    return *known;
}

// At the end of every input. Work run here may queue more (a notification
// whose handler posts to thread 0, an event that raises a notification):
// the rounds go on until one finds nothing to run.
inline void Quiesce(const QuietThreads& threads = {})
{
    for (int round = 0; round < 8; ++round) {
        int ran = 0;
        if (threads.thread0)
            ran += corekit::testing::RunThread0Queue();
        for (const char* name : threads.shared)
            ran += corekit::testing::RunSingletonThreadQueue(name);
        for (const void* channel : LiveChannels())
            kodo::testing::WaitForSourceNotifications(channel);
        kodo::testing::WaitForCameraNotifications();
        tavaudioengine::testing::WaitForVolumeNotifications();
        if (ran == 0)
            break;
    }
}

} // namespace zeqfuzz
