#pragma once
// What every acting callback of the rows shares: it takes its action once,
// from inside its first call, and records the call in its probe; the action
// is one of the caller's, each kind of caller saying how it takes each.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <utility>

#include "reentry/ReentryTable.h"
#include "zeq/IZeqMediaTrack.h"

namespace zeqtest::reentry {

// What a row's callback does on every call: the call is entered and left
// in `probe`, and the first one runs `act` in between.
template <class Act>
void ActOnce(Probe& probe, Act&& act)
{
    if (probe.Enter())
        std::forward<Act>(act)();
    probe.Leave();
}

// One callback's part in a row: its action, taken through `act` by the
// first call (ActOnce).
class ActingCallback {
public:
    explicit ActingCallback(Action action) : m_action(action) {}

    template <class Act>
    void Deliver(Act&& act)
    {
        ActOnce(m_probe, [&] { std::forward<Act>(act)(m_action); });
    }
    [[nodiscard]] Action action() const { return m_action; }
    Probe& probe() { return m_probe; }

private:
    const Action m_action;
    Probe m_probe;
};

// How one caller takes each action: RemoveSelf is the callback's own way
// off. An action the caller has no way for fails the row.
struct ActionsOf {
    std::function<void()> dropLastReference;
    std::function<void()> unInit;
    std::function<void()> stop;
    std::function<void()> removeSelf;
    std::function<void()> getter;
    std::function<void()> setter;
};

inline void Take(Action action, const ActionsOf& actions)
{
    const std::function<void()>* way = nullptr;
    switch (action) {
    case Action::DropLastReference:
        way = &actions.dropLastReference;
        break;
    case Action::UnInit:
        way = &actions.unInit;
        break;
    case Action::Stop:
        way = &actions.stop;
        break;
    case Action::RemoveSelf:
        way = &actions.removeSelf;
        break;
    case Action::Getter:
        way = &actions.getter;
        break;
    case Action::Setter:
        way = &actions.setter;
        break;
    }
    if (way && *way)
        (*way)();
    else
        ADD_FAILURE() << ActionName(action) << " is no action of this caller";
}

// A media track's actions: its own UnInit and Stop, expected to succeed,
// and the ways the row gives for the others.
inline ActionsOf TrackActions(zeq::IZeqMediaTrack* track, std::function<void()> drop, std::function<void()> removeSelf,
                              std::function<void()> getter, std::function<void()> setter)
{
    return {std::move(drop),
            [track] { EXPECT_EQ(track->UnInit(), ZEQ_S_OK); },
            [track] { EXPECT_EQ(track->Stop(), ZEQ_S_OK); },
            std::move(removeSelf),
            std::move(getter),
            std::move(setter)};
}

// The actions an application takes on a media track from inside one of its
// callbacks. `held` is the application's only reference, given up (and left
// null) by DropLastReference; the getter is the track's state, the setter
// disables it.
template <class Track, class RemoveSelf>
void ActOnMediaTrack(Action action, std::atomic<Track*>& held, RemoveSelf&& removeSelf)
{
    Track* const track = held.load();
    if (!track) {
        ADD_FAILURE() << "the track went before the action";
        return;
    }
    Take(action, TrackActions(
                     track,
                     [&held] {
                         if (Track* const last = held.exchange(nullptr))
                             last->Release();
                     },
                     [&] { std::forward<RemoveSelf>(removeSelf)(*track); },
                     [track] {
                         zeq::ZeqTrackState state{};
                         EXPECT_EQ(track->GetTrackState(state), ZEQ_S_OK);
                     },
                     [track] { EXPECT_EQ(track->SetTrackEnabled(false), ZEQ_S_OK); }));
}

} // namespace zeqtest::reentry
