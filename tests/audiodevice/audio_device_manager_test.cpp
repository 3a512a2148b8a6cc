// Opening and closing audio devices for the tone player and the recorder
// through the audio device manager, over the stand-in engine's device
// manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "ZeqAudioDataPlaybackEngMgr.h"
#include "ZeqAudioDataProvider.h"
#include "ZeqAudioDeviceManager.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/DeviceManagerTestSupport.h"
#include "fakes/LocalPlaybackTestSupport.h"
#include "fakes/RecordingAudioRenderer.h"

namespace {

using tavaudioengine::testing::DeviceManagerCall;
using tavaudioengine::testing::MakeDeviceRecord;
using zeqtest::Hex;
using zeqtest::ManagerCalls;
using zeqtest::RawFormat;
using zeqtest::RecordingAudioRenderer;
using zeqtest::WithThis;
using zeqtest::ZeqRef;
using Calls = std::vector<std::string>;

const TavAEdeviceID kSpeaker = MakeDeviceRecord(1, 3, "Built-in Speakers", "spk");
const TavAEdeviceID kMic = MakeDeviceRecord(0, 2, "Built-in Microphone", "mic");
const TavAEdeviceID kHeadsetMic = MakeDeviceRecord(0, 5, "USB Headset", "usb");

class AudioDeviceManagerTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(2);
        ASSERT_TRUE(stand.manager);
    }
    zeq::IZeqAudioDeviceManager* manager() const { return stand.manager.get(); }
    std::string Line(const std::string& text) const
    {
        return WithThis(text, static_cast<zeq::CZeqAudioDeviceManager*>(manager()));
    }
    std::string AddLine() const { return "CZeqAudioDeviceManager::Open, add External pTransport="; }
    std::string RemoveLine() const { return "CZeqAudioDeviceManager::Close, remove External pTransport="; }
    // Lines that start with a text.
    int Starting(const corekit::testing::TraceCapture& capture, const std::string& start) const
    {
        const auto lines = capture.Lines();
        return static_cast<int>(
            std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return l.text.rfind(start, 0) == 0; }));
    }
    int32_t Push(const TavAEdeviceID& record)
    {
        uint8_t block[4] = {1, 2, 3, 4};
        return tavaudioengine::testing::PushCapture(*stand.engineDevices, record, block, sizeof block, 9);
    }

    // Made first so that it outlives the stand-in engine, whose devices may
    // still play from it until the engine is gone.
    zeq::CZeqAudioDataPlaybackEngMgr engines;
    zeqtest::StandInDeviceManager stand;
    zeq::_tagAudioRawFormat mono16 = RawFormat(1, 48000, 16, 1, 1);
};

TEST_F(AudioDeviceManagerTest, FactoryInterfaceAndLife)
{
    corekit::testing::TraceCapture capture;
    ZeqRef<zeq::IZeqAudioDeviceManager> second(zeq::CreateAudioDeviceMgr(stand.engineDevices));
    auto* impl = static_cast<zeq::CZeqAudioDeviceManager*>(second.get());
    EXPECT_TRUE(capture.Has(WithThis("CZeqAudioDeviceManager::CZeqAudioDeviceManager", impl)));
    EXPECT_EQ(second->GetRefCount(), 1u);

    void* out = nullptr;
    EXPECT_EQ(second->QueryInterface(zeq::IID_IZeqAudioDeviceManager, nullptr), ZEQ_E_INVALIDARG);
    ASSERT_EQ(second->QueryInterface(zeq::IID_IZeqAudioDeviceManager, &out), ZEQ_S_OK);
    EXPECT_EQ(out, second.get());
    EXPECT_EQ(second->GetRefCount(), 2u);
    second->Release();
    ASSERT_EQ(second->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<zeq::IZeqUnknown*>(second.get()));
    second->Release();
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(second->QueryInterface(zeq::IID_IZeqMediaDevice, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(second->QueryInterface(zeq::IID_IZeqMediaDevice, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(second->ReservedOperation(), ZEQ_E_NOTIMPL);

    EXPECT_TRUE(impl->Uninit());
    EXPECT_TRUE(capture.Has(WithThis("CZeqAudioDeviceManager::Uninit", impl)));
    second.reset();
    EXPECT_TRUE(capture.Has(WithThis("CZeqAudioDeviceManager::~CZeqAudioDeviceManager", impl)));
}

// Faulty arguments reach no engine call: Open and Close answer
// ZEQ_E_POINTER, SetFormat ZEQ_E_FAIL.
TEST_F(AudioDeviceManagerTest, BadArgumentsReachNoEngineCall)
{
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::MakeAudioDevice(kSpeaker);
    zeqtest::FakeMediaDevice foreign;
    ZeqRef<zeq::IZeqAudioDeviceManager> detached(zeq::CreateAudioDeviceMgr(nullptr));
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(manager()->Open(nullptr, &mono16, nullptr), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(
        Line("CZeqAudioDeviceManager::Open ,pDevice = 0x0 pFormat = " + Hex(&mono16) + " pExtendHandler = 0x0")));
    EXPECT_EQ(manager()->Open(speaker.get(), nullptr, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(manager()->Open(&foreign, &mono16, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(detached->Open(speaker.get(), &mono16, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(manager()->Close(nullptr, nullptr), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceManager::Close,pDevice = 0x0 pExtendHandler = 0x0")));
    EXPECT_EQ(manager()->Close(&foreign, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(detached->Close(speaker.get(), nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(manager()->SetFormat(nullptr, &mono16), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceManager::SetFormat,pDevice = 0x0 pFormat = " + Hex(&mono16))));
    EXPECT_EQ(manager()->SetFormat(speaker.get(), nullptr), ZEQ_E_FAIL);
    EXPECT_EQ(manager()->SetFormat(&foreign, &mono16), ZEQ_E_FAIL);
    EXPECT_EQ(detached->SetFormat(speaker.get(), &mono16), ZEQ_E_FAIL);
    EXPECT_TRUE(ManagerCalls(journal).empty());
}

// Two opens of a playback device and one close: the engine sees one
// initialisation and open and no close; the last close closes it with the
// device's playback engine, looked up and not made.
TEST_F(AudioDeviceManagerTest, PlaybackOpensAreCounted)
{
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::MakeAudioDevice(kSpeaker);
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    ASSERT_EQ(manager()->Open(speaker.get(), &mono16, &engines), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceManager::Open ,pDevice = " + Hex(speaker.get()) +
                                 " pFormat = " + Hex(&mono16) + "bExclusiveMode = 1")));
    zeq::_tagAudioRawFormat other = RawFormat(2, 16000, 16);
    ASSERT_EQ(manager()->Open(speaker.get(), &other, nullptr), ZEQ_S_OK);
    EXPECT_EQ(ManagerCalls(journal),
              (Calls{"InitDevice(spk,3,1)", "SetPlaybackDeviceFlag(1)", "OpenDevice(spk,3,1,handler)"}));
    const auto state = stand.State(kSpeaker);
    EXPECT_TRUE(state.bOpen);
    EXPECT_EQ(state.handler, engines.GetZeqAudioPlayEng(kSpeaker, false));
    EXPECT_EQ(state.format.nSamplesPerSec, 48000u) << "the second open changed nothing";

    ASSERT_EQ(manager()->Close(speaker.get(), &engines), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceManager::Close  number= 1")));
    EXPECT_EQ(ManagerCalls(journal).size(), 3u);
    ASSERT_EQ(manager()->Close(speaker.get(), &engines), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceManager::Close  number= 0")));
    EXPECT_EQ(ManagerCalls(journal).back(), "CloseDevice(spk,3,1,handler)");
    EXPECT_FALSE(stand.State(kSpeaker).bOpen);

    // Once more from the start: a new initialisation and open.
    journal.Clear();
    ASSERT_EQ(manager()->Open(speaker.get(), &mono16, &engines), ZEQ_S_OK);
    EXPECT_EQ(ManagerCalls(journal).size(), 3u);
}

TEST_F(AudioDeviceManagerTest, ClosingAPlaybackDeviceNeverOpened)
{
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::MakeAudioDevice(kSpeaker);
    corekit::testing::CallJournal journal;
    // The stand-in refuses to close what it never opened.
    EXPECT_EQ(manager()->Close(speaker.get(), &engines), -1);
    EXPECT_EQ(ManagerCalls(journal), (Calls{"CloseDevice(spk,3,1,null)"}));
    EXPECT_EQ(engines.GetZeqAudioPlayEng(kSpeaker, false), nullptr) << "the close made no playback engine";
}

// Records sharing a core id are counted apart when the device id or the
// flow differs, and together when only the friendly name does.
TEST_F(AudioDeviceManagerTest, CountsFollowTheDeviceKey)
{
    TavAEdeviceID renamed = kSpeaker;
    tavaudioengine::testing::SetRecordText(renamed.sFriendlyName, renamed.uFriendlyNameLen, "Other name");
    TavAEdeviceID otherId = kSpeaker;
    otherId.dwWaveID = 4;
    ZeqRef<zeq::IZeqMediaDevice> a = zeqtest::MakeAudioDevice(kSpeaker);
    ZeqRef<zeq::IZeqMediaDevice> b = zeqtest::MakeAudioDevice(renamed);
    ZeqRef<zeq::IZeqMediaDevice> c = zeqtest::MakeAudioDevice(otherId);
    corekit::testing::CallJournal journal;
    ASSERT_EQ(manager()->Open(a.get(), &mono16, &engines), ZEQ_S_OK);
    ASSERT_EQ(manager()->Open(b.get(), &mono16, &engines), ZEQ_S_OK);
    ASSERT_EQ(manager()->Open(c.get(), &mono16, &engines), ZEQ_S_OK);
    EXPECT_EQ(ManagerCalls(journal),
              (Calls{"InitDevice(spk,3,1)", "SetPlaybackDeviceFlag(1)", "OpenDevice(spk,3,1,handler)",
                     "InitDevice(spk,4,1)", "SetPlaybackDeviceFlag(1)", "OpenDevice(spk,4,1,handler)"}));
    EXPECT_NE(stand.State(kSpeaker).handler, stand.State(otherId).handler) << "one playback engine per device";
    ASSERT_EQ(manager()->Close(b.get(), &engines), ZEQ_S_OK);
    EXPECT_TRUE(stand.State(kSpeaker).bOpen);
    ASSERT_EQ(manager()->Close(a.get(), &engines), ZEQ_S_OK);
    EXPECT_FALSE(stand.State(kSpeaker).bOpen);
    EXPECT_TRUE(stand.State(otherId).bOpen);
}

// Which provider a playback open hands to the engine, by handler.
TEST_F(AudioDeviceManagerTest, PlaybackProviderByHandler)
{
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::MakeAudioDevice(kSpeaker);
    RecordingAudioRenderer renderer;
    zeq::CZeqAudioDataProvider provider(9600);
    corekit::testing::TraceCapture capture;
    // A renderer on a playback device: no provider.
    ASSERT_EQ(manager()->Open(speaker.get(), &mono16, &renderer), ZEQ_S_OK);
    EXPECT_EQ(stand.State(kSpeaker).handler, nullptr);
    ASSERT_EQ(manager()->Close(speaker.get(), &renderer), ZEQ_S_OK);
    // A local playback handler that is not the playback engine manager.
    ASSERT_EQ(manager()->Open(speaker.get(), &mono16, &provider), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceManager::Open Local play pDeviceHandle,init failed! ")));
    EXPECT_EQ(stand.State(kSpeaker).handler, nullptr);
    ASSERT_EQ(manager()->Close(speaker.get(), &provider), ZEQ_S_OK);
}

TEST_F(AudioDeviceManagerTest, RefusedPlaybackOpensAreNotCounted)
{
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::MakeAudioDevice(kSpeaker);
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    tavaudioengine::testing::FailNextDeviceManagerCall(DeviceManagerCall::InitDevice, -5);
    EXPECT_EQ(manager()->Open(speaker.get(), &mono16, &engines), -5);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceManager::Open ,init fail = -5")));
    EXPECT_EQ(ManagerCalls(journal), (Calls{"InitDevice(spk,3,1)"}));
    tavaudioengine::testing::FailNextDeviceManagerCall(DeviceManagerCall::OpenDevice, -6);
    EXPECT_EQ(manager()->Open(speaker.get(), &mono16, &engines), -6);
    // A playback flag refusal does not matter.
    tavaudioengine::testing::FailNextDeviceManagerCall(DeviceManagerCall::SetPlaybackDeviceFlag, -7);
    journal.Clear();
    ASSERT_EQ(manager()->Open(speaker.get(), &mono16, &engines), ZEQ_S_OK);
    EXPECT_EQ(ManagerCalls(journal).size(), 3u) << "nothing was counted before";
    EXPECT_TRUE(stand.State(kSpeaker).bOpen);
}

// A capture open wraps the renderer in a transport the engine delivers
// into; the close removes it.
TEST_F(AudioDeviceManagerTest, CaptureDeliversIntoTheRenderer)
{
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    RecordingAudioRenderer renderer;
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    ASSERT_EQ(manager()->Open(mic.get(), &mono16, &renderer), ZEQ_S_OK);
    EXPECT_EQ(ManagerCalls(journal), (Calls{"InitDevice(mic,2,0)", "SetExclusiveMode(mic,2,0,1)",
                                            "SetCaptureDeviceFlag(1)", "OpenDevice(mic,2,0,handler)"}));
    const DeviceHandler* transport = stand.State(kMic).handler;
    ASSERT_NE(transport, nullptr);
    EXPECT_TRUE(capture.Has(Line(AddLine() + Hex(transport))));
    ASSERT_EQ(Push(kMic), ZEQ_S_OK);
    EXPECT_EQ(renderer.calls, 1);
    EXPECT_EQ(renderer.lastLength, 4u);
    EXPECT_EQ(renderer.lastTimestamp, 9);
    EXPECT_EQ(renderer.lastFormat.iSampleRate, 48000);

    ASSERT_EQ(manager()->Close(mic.get(), &renderer), ZEQ_S_OK);
    EXPECT_EQ(ManagerCalls(journal).back(), "CloseDevice(mic,2,0,handler)");
    EXPECT_TRUE(capture.Has(Line(RemoveLine() + Hex(transport))));
    EXPECT_EQ(Push(kMic), -1);
    // Capture opens are not counted: a second close reaches the engine.
    EXPECT_EQ(manager()->Close(mic.get(), &renderer), -1);
}

// A capture device is not shared: a second Open of the open device is
// refused without an engine call, and the first opener keeps it.
TEST_F(AudioDeviceManagerTest, ASecondCaptureOpenLeavesTheFirstOpenersDevice)
{
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    RecordingAudioRenderer renderer;
    ASSERT_EQ(manager()->Open(mic.get(), &mono16, nullptr), ZEQ_S_OK);
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(manager()->Open(mic.get(), &mono16, &renderer), ZEQ_E_INVALIDSTATUS);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceManager::Open, the capture device is open already, refused")));
    EXPECT_TRUE(ManagerCalls(journal).empty());
    EXPECT_TRUE(stand.State(kMic).bOpen);
    ASSERT_EQ(manager()->Close(mic.get(), nullptr), ZEQ_S_OK);
}

// A renderer that closes its device from inside a block: the transport the
// block is delivered through goes once the block is over, not under it.
TEST_F(AudioDeviceManagerTest, ARendererClosesItsDeviceFromInsideABlock)
{
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    RecordingAudioRenderer renderer;
    corekit::testing::TraceCapture capture;
    ZEQRESULT closed = ZEQ_E_FAIL;
    renderer.action = [&] {
        closed = manager()->Close(mic.get(), &renderer);
        return ZEQ_S_OK;
    };
    ASSERT_EQ(manager()->Open(mic.get(), &mono16, &renderer), ZEQ_S_OK);
    EXPECT_EQ(Push(kMic), ZEQ_S_OK);
    EXPECT_EQ(closed, ZEQ_S_OK);
    EXPECT_EQ(Starting(capture, RemoveLine()), 1);
    EXPECT_EQ(Push(kMic), -1) << "the device is closed";
    EXPECT_EQ(renderer.calls, 1);
}

// Two capture devices with one renderer: one transport, given to the first;
// closing the second leaves the first delivering.
TEST_F(AudioDeviceManagerTest, OneTransportPerRendererSurvivesAnotherDevicesClose)
{
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    ZeqRef<zeq::IZeqMediaDevice> headset = zeqtest::MakeAudioDevice(kHeadsetMic);
    RecordingAudioRenderer renderer;
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    ASSERT_EQ(manager()->Open(mic.get(), &mono16, &renderer), ZEQ_S_OK);
    ASSERT_EQ(manager()->Open(headset.get(), &mono16, &renderer), ZEQ_S_OK);
    EXPECT_EQ(Starting(capture, AddLine()), 1);
    EXPECT_EQ(ManagerCalls(journal).back(), "OpenDevice(usb,5,0,null)");

    ASSERT_EQ(manager()->Close(headset.get(), &renderer), ZEQ_S_OK);
    EXPECT_EQ(ManagerCalls(journal).back(), "CloseDevice(usb,5,0,null)");
    EXPECT_EQ(Starting(capture, RemoveLine()), 0);
    ASSERT_EQ(Push(kMic), ZEQ_S_OK);
    EXPECT_EQ(renderer.calls, 1);

    ASSERT_EQ(manager()->Close(mic.get(), &renderer), ZEQ_S_OK);
    EXPECT_EQ(Starting(capture, RemoveLine()), 1);
    EXPECT_EQ(ManagerCalls(journal).back(), "CloseDevice(mic,2,0,handler)");
}

// A refused step of a capture open closes the device again, and a transport
// made for it goes; one that serves another device stays.
TEST_F(AudioDeviceManagerTest, RefusedCaptureOpens)
{
    struct Step {
        DeviceManagerCall call;
        size_t callsBeforeClose;
    };
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    RecordingAudioRenderer renderer;
    for (const Step& step :
         {Step{DeviceManagerCall::InitDevice, 1}, Step{DeviceManagerCall::SetExclusiveMode, 2},
          Step{DeviceManagerCall::SetCaptureDeviceFlag, 3}, Step{DeviceManagerCall::OpenDevice, 4}}) {
        SCOPED_TRACE(step.callsBeforeClose);
        corekit::testing::CallJournal journal;
        corekit::testing::TraceCapture capture;
        tavaudioengine::testing::FailNextDeviceManagerCall(step.call, -9);
        EXPECT_EQ(manager()->Open(mic.get(), &mono16, &renderer), -9);
        const Calls calls = ManagerCalls(journal);
        ASSERT_EQ(calls.size(), step.callsBeforeClose + 1);
        EXPECT_EQ(calls.back(), "CloseDevice(mic,2,0,handler)");
        EXPECT_EQ(Starting(capture, AddLine()), 1);
        EXPECT_EQ(Starting(capture, RemoveLine()), 1);
        EXPECT_TRUE(capture.Has(Line("CZeqAudioDeviceManager::Close,pDevice = " + Hex(mic.get()) +
                                     " pExtendHandler = " + Hex(static_cast<zeq::IZeqExtendHandler*>(&renderer)))));
    }
    // With the renderer's transport serving the headset, a refused open of
    // the microphone leaves it alone.
    ZeqRef<zeq::IZeqMediaDevice> headset = zeqtest::MakeAudioDevice(kHeadsetMic);
    ASSERT_EQ(manager()->Open(headset.get(), &mono16, &renderer), ZEQ_S_OK);
    corekit::testing::CallJournal journal;
    tavaudioengine::testing::FailNextDeviceManagerCall(DeviceManagerCall::OpenDevice, -9);
    EXPECT_EQ(manager()->Open(mic.get(), &mono16, &renderer), -9);
    EXPECT_EQ(ManagerCalls(journal).back(), "CloseDevice(mic,2,0,null)");
    EXPECT_EQ(Push(kHeadsetMic), ZEQ_S_OK);
}

// An engine that will not close a capture device may still deliver into its
// transport, which therefore stays until a close succeeds.
TEST_F(AudioDeviceManagerTest, ARefusedCaptureCloseKeepsTheTransport)
{
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    RecordingAudioRenderer renderer;
    ASSERT_EQ(manager()->Open(mic.get(), &mono16, &renderer), ZEQ_S_OK);
    tavaudioengine::testing::FailNextDeviceManagerCall(DeviceManagerCall::CloseDevice, -4);
    EXPECT_EQ(manager()->Close(mic.get(), &renderer), -4);
    EXPECT_EQ(Push(kMic), ZEQ_S_OK);
    EXPECT_EQ(renderer.calls, 1);
    EXPECT_EQ(manager()->Close(mic.get(), &renderer), ZEQ_S_OK);
    EXPECT_EQ(Push(kMic), -1);
}

// Handlers that are no renderer open a capture device without a sink.
TEST_F(AudioDeviceManagerTest, CaptureWithoutRenderer)
{
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
    ASSERT_EQ(manager()->Open(mic.get(), &mono16, &engines), ZEQ_S_OK);
    EXPECT_EQ(ManagerCalls(journal).back(), "OpenDevice(mic,2,0,null)");
    EXPECT_EQ(Starting(capture, AddLine()), 0);
    ASSERT_EQ(manager()->Close(mic.get(), &engines), ZEQ_S_OK);
    EXPECT_EQ(ManagerCalls(journal).back(), "CloseDevice(mic,2,0,null)");
    ASSERT_EQ(manager()->Open(mic.get(), &mono16, nullptr), ZEQ_S_OK);
    ASSERT_EQ(manager()->Close(mic.get(), nullptr), ZEQ_S_OK);
}

// The manager going with a capture device still open closes the device in
// the engine before its transport goes.
TEST_F(AudioDeviceManagerTest, ReleaseClosesDevicesThatUseATransport)
{
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::MakeAudioDevice(kSpeaker);
    RecordingAudioRenderer renderer;
    ASSERT_EQ(manager()->Open(mic.get(), &mono16, &renderer), ZEQ_S_OK);
    ASSERT_EQ(manager()->Open(speaker.get(), &mono16, &engines), ZEQ_S_OK);
    corekit::testing::CallJournal journal;
    stand.manager.reset();
    EXPECT_EQ(ManagerCalls(journal), (Calls{"CloseDevice(mic,2,0,handler)"}));
    EXPECT_EQ(Push(kMic), -1);
    EXPECT_EQ(renderer.calls, 0);
}

// The manager going with a capture device the engine will not close leaves
// the device's transport to the engine, which still delivers into it.
TEST_F(AudioDeviceManagerTest, ReleaseLeavesATransportTheEngineKeeps)
{
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    RecordingAudioRenderer renderer;
    ASSERT_EQ(manager()->Open(mic.get(), &mono16, &renderer), ZEQ_S_OK);
    DeviceHandler* transport = stand.State(kMic).handler;
    tavaudioengine::testing::FailNextDeviceManagerCall(DeviceManagerCall::CloseDevice, -4);
    corekit::testing::TraceCapture capture;
    stand.manager.reset();
    EXPECT_EQ(Starting(capture, "CZeqAudioDeviceManager::~CZeqAudioDeviceManager, the engine keeps a device open"), 1);
    EXPECT_EQ(Push(kMic), ZEQ_S_OK);
    EXPECT_EQ(renderer.calls, 1);
    // What the engine kept goes once the engine lets it go.
    ASSERT_EQ(stand.engineDevices->CloseDevice(kMic, transport), 0);
    zeq::CZeqAudioDataExternalTransport::Delete(dynamic_cast<zeq::CZeqAudioDataExternalTransport*>(transport));
}

// A shared playback device is closed with the handler that opened it,
// whichever holder closes last.
TEST_F(AudioDeviceManagerTest, ASharedDeviceClosesWithTheHandlerThatOpenedIt)
{
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::MakeAudioDevice(kSpeaker);
    corekit::testing::CallJournal journal;
    ASSERT_EQ(manager()->Open(speaker.get(), &mono16, &engines), ZEQ_S_OK);
    ASSERT_EQ(manager()->Open(speaker.get(), &mono16, nullptr), ZEQ_S_OK);
    ASSERT_EQ(manager()->Close(speaker.get(), &engines), ZEQ_S_OK);
    ASSERT_EQ(manager()->Close(speaker.get(), nullptr), ZEQ_S_OK);
    EXPECT_EQ(ManagerCalls(journal).back(), "CloseDevice(spk,3,1,handler)");
    EXPECT_FALSE(stand.State(kSpeaker).bOpen);
    ASSERT_EQ(manager()->Open(speaker.get(), &mono16, &engines), ZEQ_S_OK);
    EXPECT_TRUE(stand.State(kSpeaker).bOpen);
}

// A close the engine refuses leaves the device open and held: the next
// Open shares it, and a later last Close closes it.
TEST_F(AudioDeviceManagerTest, ARefusedPlaybackCloseKeepsTheDeviceHeld)
{
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::MakeAudioDevice(kSpeaker);
    ASSERT_EQ(manager()->Open(speaker.get(), &mono16, &engines), ZEQ_S_OK);
    tavaudioengine::testing::FailNextDeviceManagerCall(DeviceManagerCall::CloseDevice, -4);
    EXPECT_EQ(manager()->Close(speaker.get(), &engines), -4);
    EXPECT_TRUE(stand.State(kSpeaker).bOpen);
    corekit::testing::CallJournal journal;
    ASSERT_EQ(manager()->Open(speaker.get(), &mono16, &engines), ZEQ_S_OK);
    EXPECT_TRUE(ManagerCalls(journal).empty()) << "the open device is shared";
    ASSERT_EQ(manager()->Close(speaker.get(), &engines), ZEQ_S_OK);
    EXPECT_TRUE(stand.State(kSpeaker).bOpen);
    ASSERT_EQ(manager()->Close(speaker.get(), &engines), ZEQ_S_OK);
    EXPECT_FALSE(stand.State(kSpeaker).bOpen);
}

// The engine's wave format for a raw format.
struct FormatCase {
    const char* name;
    zeq::_tagAudioRawFormat raw;
    uint16_t channels;
    uint32_t rate;
    uint32_t bytesPerSecond;
    uint16_t blockAlign;
    uint16_t bits;
    uint16_t tag;
};

void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }

const FormatCase kFormats[] = {
    {"Stereo48k16", RawFormat(2, 48000, 16), 2, 48000, 192000, 4, 16, 1},
    {"Mono48k24", RawFormat(1, 48000, 24), 1, 48000, 144000, 3, 24, 1},
    {"Mono44k8", RawFormat(1, 44100, 8), 1, 44100, 44100, 1, 8, 1},
    {"SixChannels96kFloat", RawFormat(6, 96000, 32, 0, 0, 3), 6, 96000, 2304000, 24, 32, 3},
    // Bits per sample ÷ 8 rounds down.
    {"TwelveBits", RawFormat(2, 8000, 12), 2, 8000, 16000, 2, 12, 1},
    // Only the low 16 bits of bits per sample and channels count.
    {"WideBitsCut", RawFormat(1, 16000, 0x10010), 1, 16000, 32000, 2, 16, 1},
    {"WideChannelsCut", RawFormat(0x10002, 16000, 16), 2, 16000, 64000, 4, 16, 1},
    // The byte rate wraps in 32 bits.
    {"ByteRateWraps", RawFormat(0xFFFF, 0x7FFFFFFF, 16), 0xFFFF, 0x7FFFFFFFu, 0xFFFE0002u, 0xFFFE, 16, 1},
};

class AudioDeviceFormatTest : public AudioDeviceManagerTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(AudioDeviceFormatTest, SetFormatHandsTheEngineItsWaveFormat)
{
    const FormatCase& c = GetParam();
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::MakeAudioDevice(kSpeaker);
    zeq::_tagAudioRawFormat raw = c.raw;
    ASSERT_EQ(manager()->SetFormat(speaker.get(), &raw), ZEQ_S_OK);
    const TavWaveFormat wave = stand.State(kSpeaker).format;
    EXPECT_EQ(wave.cbSize, 28u);
    EXPECT_EQ(wave.wFormatTag, c.tag);
    EXPECT_EQ(wave.nChannels, c.channels);
    EXPECT_EQ(wave.nSamplesPerSec, c.rate);
    EXPECT_EQ(wave.nAvgBytesPerSec, c.bytesPerSecond);
    EXPECT_EQ(wave.nBlockAlign, c.blockAlign);
    EXPECT_EQ(wave.wBitsPerSample, c.bits);
    EXPECT_EQ(wave.CSI, 0u);
    EXPECT_EQ(wave.bFlag, 0);
    EXPECT_EQ(std::count(std::begin(wave.reserved), std::end(wave.reserved), 0), 3);
    // Open fills it the same way.
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    ASSERT_EQ(manager()->Open(mic.get(), &raw, nullptr), ZEQ_S_OK);
    const TavWaveFormat opened = stand.State(kMic).format;
    EXPECT_EQ(std::memcmp(&opened, &wave, sizeof wave), 0);
}

INSTANTIATE_TEST_SUITE_P(Formats, AudioDeviceFormatTest, ::testing::ValuesIn(kFormats), CaseName<FormatCase>);

TEST_F(AudioDeviceManagerTest, SetFormatAnswersTheEngine)
{
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    corekit::testing::CallJournal journal;
    tavaudioengine::testing::FailNextDeviceManagerCall(DeviceManagerCall::SetDeviceFormat, -3);
    EXPECT_EQ(manager()->SetFormat(mic.get(), &mono16), -3);
    EXPECT_EQ(ManagerCalls(journal), (Calls{"SetDeviceFormat(mic,2,0)"}));
}

// The tone player's road: a provider registered with the device's playback
// engine, the device opened with the playback engine manager, and the
// engine pulling the provider's samples through the device.
TEST_F(AudioDeviceManagerTest, StoredAudioReachesThePlaybackDevice)
{
    ZeqRef<zeq::IZeqMediaDevice> speaker = zeqtest::MakeAudioDevice(kSpeaker);
    zeq::CZeqAudioDataProvider tone(9600);
    const std::vector<int16_t> samples(480, 8192);
    std::vector<unsigned char> bytes = zeqtest::BytesOf(samples);
    const TavWaveFormat toneFormat = zeqtest::PcmWave(48000, 16);
    ASSERT_EQ(tone.StoreData(&toneFormat, bytes.data(), static_cast<unsigned>(bytes.size())), ZEQ_S_OK);
    TavAEdeviceID record = kSpeaker;
    ASSERT_EQ(engines.AddAudioLocalDataRequester(record, &tone), ZEQ_S_OK);
    ASSERT_EQ(manager()->Open(speaker.get(), &mono16, &engines), ZEQ_S_OK);

    std::vector<uint8_t> block(960);
    ASSERT_EQ(tavaudioengine::testing::PullPlayback(*stand.engineDevices, kSpeaker, block), 960);
    std::vector<int16_t> played(480);
    std::memcpy(played.data(), block.data(), block.size());
    EXPECT_EQ(played, samples);
    EXPECT_NEAR(engines.GetZeqAudioPlayEng(kSpeaker, true)->m_fPowerDb.load(), -12.04f, 0.01f);

    ASSERT_EQ(tavaudioengine::testing::PullPlayback(*stand.engineDevices, kSpeaker, block), 960);
    EXPECT_TRUE(std::all_of(block.begin(), block.end(), [](uint8_t b) { return b == 0; }));
    ASSERT_EQ(manager()->Close(speaker.get(), &engines), ZEQ_S_OK);
    EXPECT_EQ(engines.RemoveAudioLocalDataRequester(record, &tone), ZEQ_S_OK);
    EXPECT_EQ(tavaudioengine::testing::PullPlayback(*stand.engineDevices, kSpeaker, block), -1);
}

} // namespace
