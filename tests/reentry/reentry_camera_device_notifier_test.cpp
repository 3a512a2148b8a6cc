// Re-entry rows of the device observer as the video capture device notifier
// tells it of a camera that came or went, on the engine's notifier thread.
#include <gtest/gtest.h>

#include <atomic>

#include "kodo/testing.h"
#include "reentry/ReentryActing.h"
#include "reentry/ReentryTable.h"
#include "zeq/IZeqMediaDeviceNotifier.h"
#include "zeq/ZeqVideoDevices.h"

namespace {

using zeqtest::reentry::Action;
using zeqtest::reentry::Probe;

// The one application reference sits in an atomic because the callback runs on the notifier thread
// while the row waits on its own. Whichever side exchanges it for null releases it, so it is
// released once.
class ActingDeviceObserver : public zeq::IZeqMediaDeviceObserver {
public:
    ActingDeviceObserver(Action action, zeq::IZeqMediaDeviceNotifier* notifier) : m_acting(action), m_notifier(notifier)
    {}
    ZEQRESULT OnDeviceChanged(zeq::IZeqMediaEventNotifier*, zeq::_tagEventDataDeviceChanged&) override
    {
        m_acting.Deliver([this](Action action) {
            // The list is positional: the first slot drops the reference, the fourth removes the
            // observer. The empty slots belong to actions this row does not register. The call is
            // qualified because the member Take would otherwise hide the function.
            zeqtest::reentry::Take(action, {[this] { Take()->Release(); },
                                            {},
                                            {},
                                            [this] { EXPECT_EQ(m_notifier.load()->RemoveObserver(this), ZEQ_S_OK); },
                                            {},
                                            {}});
        });
        return ZEQ_S_OK;
    }
    Probe& probe() { return m_acting.probe(); }
    zeq::IZeqMediaDeviceNotifier* Take() { return m_notifier.exchange(nullptr); }

private:
    zeqtest::reentry::ActingCallback m_acting;
    std::atomic<zeq::IZeqMediaDeviceNotifier*> m_notifier;
};

void RunVideoNotifier(Action action)
{
    zeq::IZeqMediaDeviceNotifier* notifier = nullptr;
    ASSERT_EQ(zeq::CreateVideoInputDeviceNotifier(&notifier), ZEQ_S_OK);
    ActingDeviceObserver observer(action, notifier);
    // The observer is a local of this function, so it has to be off the notifier before the
    // function returns, whichever action ran.
    ASSERT_EQ(notifier->AddObserver(&observer), ZEQ_S_OK);
    kodo::testing::RaiseCameraNotify("kodo-camera-0", 13, 1);
    EXPECT_TRUE(observer.probe().WaitActedAndReturned());
    // Null after DropLastReference, as the callback has already released the notifier. After
    // RemoveSelf the pointer is still here, so the observer is removed a second time and that
    // result is ignored.
    if (zeq::IZeqMediaDeviceNotifier* still = observer.Take()) {
        (void)still->RemoveObserver(&observer);
        still->Release();
    }
    kodo::testing::WaitForCameraNotifications();
}

ZEQ_REENTRY_ROW({"IZeqMediaDeviceObserver",
                 "OnDeviceChanged",
                 "video capture device notifier",
                 {Action::DropLastReference, Action::RemoveSelf},
                 "UnInit: the notifier has no UnInit; it goes with its last reference. "
                 "Stop: the notifier has no Stop. "
                 "Getter: the notifier has no getter besides its observer lists. "
                 "Setter: the notifier has no setter besides its observer lists.",
                 RunVideoNotifier});

} // namespace
