#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "ZeqAudioRecordDataRender.h"
#include "ZeqAudioRecordImp.h"
#include "corekit/testing.h"
#include "fakes/DeviceManagerTestSupport.h"
#include "tavaudioengine/testing.h"

namespace {

using tavaudioengine::testing::DeviceManagerCall;
using tavaudioengine::testing::MakeDeviceRecord;
using zeqtest::ZeqRef;

// Keeps what it is handed.
class RecordingSink : public zeq::IZeqAudioRecordDataSink {
public:
    void OnRecordData(uint8_t* pData, uint32_t uLength, zeq::_tagAudioRawFormat* pFormat) override
    {
        // The bytes are copied into a block of their own, so the checks can run after the
        // delivering buffer is gone.
        blocks.emplace_back(pData, pData + uLength);
        formats.push_back(*pFormat);
    }
    std::vector<std::vector<uint8_t>> blocks;
    std::vector<zeq::_tagAudioRawFormat> formats;
};

// The 3 and the "mic" come back in the call strings that Opens and Closes look for; changing them
// here alone would make both counts zero.
const TavAEdeviceID kMic = MakeDeviceRecord(0, 3, "Built-in Microphone", "mic");
const TavAEdeviceID kHeadsetMic = MakeDeviceRecord(0, 4, "Headset Microphone", "headset");

// The recorder starts without Init and without a manager, so that each test can choose when, or
// whether, to supply them.
class AudioRecord : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder =
            ZeqRef<zeq::CZeqAudioRecordImp>(static_cast<zeq::CZeqAudioRecordImp*>(zeq::CreateLocalAudioRecord(5)));
        ASSERT_TRUE(recorder);
    }
    // An injected failure that no call has used up would otherwise hit a later test.
    void TearDown() override { tavaudioengine::testing::ClearDeviceManagerFailures(); }

    void GiveManager()
    {
        // Pays for the reference the recorder releases at its end; DestructionClosesTheDevice
        // checks that the count drops by exactly one.
        stand.manager->AddRef();
        recorder->SetAudioDeviceMgrSink(stand.manager.get());
    }
    // Counts attempts, not successes: a refused open is in the journal too, so one failure
    // followed by one success gives 2. Closes counts the same way.
    int Opens() const { return Count("OpenDevice(mic,3,0,handler)"); }
    int Closes() const { return Count("CloseDevice(mic,3,0,handler)"); }
    // Compares whole call strings over the journal's full life, so the numbers add up through a
    // test and are not reset by a stop or a close.
    int Count(const std::string& call) const
    {
        int n = 0;
        for (const auto& c : zeqtest::ManagerCalls(journal))
            n += c == call;
        return n;
    }
    // One block delivered by the engine into the open device.
    int32_t Deliver(const std::vector<int16_t>& samples)
    {
        // The length is passed in bytes: 480 samples become 960. The block goes to kMic, whatever
        // device the recorder has open.
        return tavaudioengine::testing::PushCapture(*stand.engineDevices, kMic,
                                                    reinterpret_cast<const uint8_t*>(samples.data()),
                                                    static_cast<uint32_t>(samples.size() * 2), 0);
    }

    corekit::testing::CallJournal journal;
    zeqtest::StandInDeviceManager stand;
    ZeqRef<zeq::IZeqMediaDevice> mic = zeqtest::MakeAudioDevice(kMic);
    ZeqRef<zeq::CZeqAudioRecordImp> recorder;
    RecordingSink sink;
    RecordingSink other;
};

TEST_F(AudioRecord, OpenNeedsInitAndADevice)
{
    EXPECT_EQ(recorder->Open(mic.get(), &sink), ZEQRESULT(0x46004006)) << "before Init";
    ASSERT_EQ(recorder->Init(), ZEQ_S_OK);
    EXPECT_EQ(recorder->Open(nullptr, &sink), ZEQRESULT(0x46004006));
    // Taken before the successful Open, so the checks below show that the recorder holds one
    // reference to the device from Open to Close, and that the refused calls above are not mixed
    // in.
    const uint32_t refs = mic->GetRefCount();
    EXPECT_EQ(recorder->Open(mic.get(), nullptr), ZEQ_S_OK) << "a device without sink";
    EXPECT_EQ(mic->GetRefCount(), refs + 1);
    EXPECT_EQ(recorder->Close(nullptr), ZEQ_S_OK);
    EXPECT_EQ(mic->GetRefCount(), refs);
}

TEST_F(AudioRecord, TheStateTable)
{
    ASSERT_EQ(recorder->Init(), ZEQ_S_OK);
    // Both methods share one signature, so one loop over member pointers covers them. Init alone
    // is not enough: without a device each gives the same error as Open before Init.
    for (auto op : {&zeq::IZeqAudioRecord::StartRecord, &zeq::IZeqAudioRecord::StopRecord})
        EXPECT_EQ((recorder.get()->*op)(), ZEQRESULT(0x46004006)) << "no device";
    EXPECT_EQ(recorder->Close(&sink), ZEQRESULT(0x46004006));
    GiveManager();
    // Captures from here to the end of the test, so the later trace checks also search the text of
    // the earlier steps.
    corekit::testing::TraceCapture trace;
    ASSERT_EQ(recorder->Open(mic.get(), &sink), ZEQ_S_OK);
    // Opening the same device with the same sink again succeeds. The single block found in the
    // sink further down proves that the second registration had no effect.
    ASSERT_EQ(recorder->Open(mic.get(), &sink), ZEQ_S_OK);
    EXPECT_TRUE(trace.Contains(", already exist!")) << "one sink registered once";
    EXPECT_EQ(recorder->StopRecord(), ZEQ_S_OK) << "not started: nothing to close";
    EXPECT_EQ(Closes(), 0);
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    EXPECT_EQ(Opens(), 1) << "started twice, opened once";
    const auto state = stand.State(kMic);
    EXPECT_TRUE(state.bOpen);
    EXPECT_EQ(state.format.nSamplesPerSec, 48000u);
    EXPECT_EQ(state.format.nChannels, 1);
    EXPECT_EQ(state.format.wBitsPerSample, 16);
    EXPECT_FALSE(state.bExclusive);
    EXPECT_FALSE(tavaudioengine::testing::DeviceFlag(*stand.engineDevices, 0));

    // 480 samples are 10 ms at the 48 kHz the recorder asked for.
    ASSERT_EQ(Deliver(std::vector<int16_t>(480, 1000)), 0);
    ASSERT_EQ(sink.blocks.size(), 1u);
    EXPECT_EQ(sink.blocks[0].size(), 960u);
    EXPECT_EQ(sink.formats[0].iSampleRate, 48000);
    EXPECT_EQ(sink.formats[0].iChannels, 1);
    EXPECT_EQ(sink.formats[0].iBitsPerSample, 16);

    EXPECT_EQ(recorder->StopRecord(), ZEQ_S_OK);
    EXPECT_EQ(Closes(), 1);
    EXPECT_TRUE(trace.Contains("CZeqAudioRecordImp::StopRecord() close device, ret = 0"));
    EXPECT_FALSE(stand.State(kMic).bOpen);
    // Stopped, the device and the sinks stay: it starts again.
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    // The second open needs no new call of the recorder's Open, because StopRecord closes the
    // device without forgetting it.
    EXPECT_EQ(Opens(), 2);
    // Closing while recording needs no StopRecord first: the device is closed on the way. The null
    // argument means that no sink is removed.
    ASSERT_EQ(recorder->Close(nullptr), ZEQ_S_OK);
    EXPECT_EQ(Closes(), 2);
    EXPECT_TRUE(trace.Contains("CZeqAudioRecordImp::Close() close device, ret = 0"));
    // Closed: the device is forgotten until the next Open.
    EXPECT_EQ(recorder->StartRecord(), ZEQRESULT(0x46004006));
    EXPECT_EQ(recorder->StopRecord(), ZEQRESULT(0x46004006));
    EXPECT_EQ(recorder->Close(&sink), ZEQRESULT(0x46004006));
    // Close(null) kept the sink.
    ASSERT_EQ(recorder->Open(mic.get(), nullptr), ZEQ_S_OK);
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    ASSERT_EQ(Deliver(std::vector<int16_t>(480, 1000)), 0);
    // One block came before the stop and one now, although the last Open named no sink: the
    // registration from the beginning still holds.
    EXPECT_EQ(sink.blocks.size(), 2u);
}

TEST_F(AudioRecord, CloseRemovesOnlyItsSink)
{
    ASSERT_EQ(recorder->Init(), ZEQ_S_OK);
    GiveManager();
    ASSERT_EQ(recorder->Open(mic.get(), &sink), ZEQ_S_OK);
    ASSERT_EQ(recorder->Open(mic.get(), &other), ZEQ_S_OK);
    ASSERT_EQ(recorder->Close(&sink), ZEQ_S_OK);
    // Opens again without naming a sink, so the block below can reach only what the Close left in
    // the list.
    ASSERT_EQ(recorder->Open(mic.get(), nullptr), ZEQ_S_OK);
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    ASSERT_EQ(Deliver(std::vector<int16_t>(480, 1000)), 0);
    EXPECT_TRUE(sink.blocks.empty());
    EXPECT_EQ(other.blocks.size(), 1u);
}

TEST_F(AudioRecord, WithoutDeviceManagerNothingOpens)
{
    ASSERT_EQ(recorder->Init(), ZEQ_S_OK);
    ASSERT_EQ(recorder->Open(mic.get(), &sink), ZEQ_S_OK);
    // Success here does not mean that a device is open. Without a manager the start has nothing to
    // call, and the empty journal at the end is the real check.
    EXPECT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    EXPECT_EQ(recorder->StopRecord(), ZEQ_S_OK);
    EXPECT_EQ(recorder->Close(&sink), ZEQ_S_OK);
    EXPECT_TRUE(zeqtest::ManagerCalls(journal).empty());
}

// A refused open leaves the recorder stopped: the next start tries again.
TEST_F(AudioRecord, AFailedOpenIsRetried)
{
    ASSERT_EQ(recorder->Init(), ZEQ_S_OK);
    GiveManager();
    ASSERT_EQ(recorder->Open(mic.get(), &sink), ZEQ_S_OK);
    // The failure applies to one call: the first start gets -7 back unchanged and the second goes
    // through.
    tavaudioengine::testing::FailNextDeviceManagerCall(DeviceManagerCall::OpenDevice, -7);
    EXPECT_EQ(recorder->StartRecord(), -7);
    EXPECT_FALSE(stand.State(kMic).bOpen);
    // The failed start did not count as recording, so a stop is accepted as it is for a recorder
    // that was never started.
    EXPECT_EQ(recorder->StopRecord(), ZEQ_S_OK);
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    EXPECT_TRUE(stand.State(kMic).bOpen);
    EXPECT_EQ(Opens(), 2);
}

// A refused close leaves the device open in the device manager, which
// still delivers into the recorder's render: the recorder keeps the device
// (the next stop closes it again) and its render stays alive meanwhile.
TEST_F(AudioRecord, ARefusedCloseKeepsTheDevice)
{
    ASSERT_EQ(recorder->Init(), ZEQ_S_OK);
    GiveManager();
    ASSERT_EQ(recorder->Open(mic.get(), &sink), ZEQ_S_OK);
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    tavaudioengine::testing::FailNextDeviceManagerCall(DeviceManagerCall::CloseDevice, -7);
    EXPECT_NE(recorder->StopRecord(), ZEQ_S_OK);
    EXPECT_TRUE(stand.State(kMic).bOpen);
    ASSERT_EQ(Deliver(std::vector<int16_t>(480, 1000)), 0);
    EXPECT_EQ(sink.blocks.size(), 1u) << "still recording";
    EXPECT_EQ(recorder->StopRecord(), ZEQ_S_OK);
    // The refused close and the repeated one are both counted. The second is made because the
    // recorder still considered itself recording after the first.
    EXPECT_EQ(Closes(), 2);
    EXPECT_FALSE(stand.State(kMic).bOpen);

    // Refused once more, then the recorder goes: its last close closes.
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    tavaudioengine::testing::FailNextDeviceManagerCall(DeviceManagerCall::CloseDevice, -7);
    EXPECT_NE(recorder->Close(nullptr), ZEQ_S_OK);
    recorder.reset();
    (void)Deliver(std::vector<int16_t>(480, 1000));
    // Two closes came from the stops above, the third was the refused Close(nullptr), and the
    // fourth follows from letting the recorder go. Without that last one the device would stay
    // open with nobody left to close it.
    EXPECT_EQ(Closes(), 4);
    EXPECT_FALSE(stand.State(kMic).bOpen);
}

// While recording, Open with another device is refused and changes
// nothing: the device recorded stays the one the recorder closes, and its
// sink list is the same. Stopped, the recorder takes the other device.
TEST_F(AudioRecord, AnotherDeviceWhileRecordingIsRefused)
{
    ZeqRef<zeq::IZeqMediaDevice> headset = zeqtest::MakeAudioDevice(kHeadsetMic);
    ASSERT_EQ(recorder->Init(), ZEQ_S_OK);
    GiveManager();
    ASSERT_EQ(recorder->Open(mic.get(), &sink), ZEQ_S_OK);
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    // Read before the refused Open: a recorder that took its reference first and refused
    // afterwards would leave the count one too high.
    const uint32_t headsetRefs = headset->GetRefCount();
    corekit::testing::TraceCapture trace;
    EXPECT_EQ(recorder->Open(headset.get(), &other), ZEQ_E_INVALIDSTATUS);
    EXPECT_TRUE(trace.Contains("CZeqAudioRecordImp::Open(), another device while recording, refused"));
    EXPECT_EQ(headset->GetRefCount(), headsetRefs);
    ASSERT_EQ(Deliver(std::vector<int16_t>(480, 1000)), 0);
    EXPECT_EQ(sink.blocks.size(), 1u);
    EXPECT_TRUE(other.blocks.empty());

    EXPECT_EQ(recorder->Close(nullptr), ZEQ_S_OK);
    // The journal string names the microphone, so this count shows that the refused headset did
    // not replace the device to be closed.
    EXPECT_EQ(Closes(), 1);
    EXPECT_FALSE(stand.State(kMic).bOpen);
    ASSERT_EQ(recorder->Open(headset.get(), &other), ZEQ_S_OK);
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    EXPECT_TRUE(stand.State(kHeadsetMic).bOpen);
    ASSERT_EQ(recorder->StopRecord(), ZEQ_S_OK);
    EXPECT_FALSE(stand.State(kHeadsetMic).bOpen);
}

TEST_F(AudioRecord, TheLevelFollowsSixteenAndThirtyTwoBitBlocksOnly)
{
    EXPECT_FLOAT_EQ(recorder->GetVoiceLevel(), -127.0f) << "before Init";
    ASSERT_EQ(recorder->Init(), ZEQ_S_OK);
    EXPECT_FLOAT_EQ(recorder->GetVoiceLevel(), -127.0f) << "before the first block";
    ASSERT_EQ(recorder->Open(mic.get(), &sink), ZEQ_S_OK);
    // The manager comes after Open here, which is early enough: it is needed when StartRecord
    // opens the device.
    GiveManager();
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    // 16384 is half of the 32768 full scale, and a constant signal has its amplitude as its
    // effective value: 20·log10(0.5), about -6.02 dB.
    std::vector<int16_t> half(480, 16384);
    ASSERT_EQ(Deliver(half), 0);
    const float level = recorder->GetVoiceLevel();
    EXPECT_NEAR(level, 20 * std::log10(0.5), 0.1);

    // The render itself, as the transport calls it.
    zeq::CZeqAudioRecordDataRender direct;
    direct.AddDataSink(&other);
    zeq::_tagAudioRawFormat format{1, 1, 48000, 24, 0, 0, 0, 0};
    // 480 samples of 3 bytes. The level is not computed from this width, but the block is still
    // passed on.
    std::vector<uint8_t> block24(480 * 3, 0x40);
    EXPECT_EQ(direct.RenderMediaData(0, static_cast<zeq::ZeqMediaFormatType>(0), &format, block24.data(),
                                     static_cast<uint32_t>(block24.size())),
              ZEQ_S_OK);
    EXPECT_EQ(other.blocks.size(), 1u) << "a 24-bit block reaches the sinks";
    EXPECT_FLOAT_EQ(direct.Power(), -127.0f) << "and leaves the level";
    format.iBitsPerSample = 32;
    // With 32 bits the data is read as floats, where 1.0 is full scale: a constant 0.25 gives
    // about -12.04 dB.
    std::vector<float> floats(480, 0.25f);
    EXPECT_EQ(direct.RenderMediaData(0, static_cast<zeq::ZeqMediaFormatType>(0), &format,
                                     reinterpret_cast<uint8_t*>(floats.data()), 480 * 4),
              ZEQ_S_OK);
    EXPECT_NEAR(direct.Power(), 20 * std::log10(0.25), 0.1);
    // Refused blocks reach nobody.
    for (auto* f : {static_cast<void*>(nullptr), static_cast<void*>(&format)}) {
        // The loop makes two cases: no format with valid data, then a valid format with no data.
        // Each alone is enough for a refusal.
        EXPECT_EQ(
            direct.RenderMediaData(0, static_cast<zeq::ZeqMediaFormatType>(0), f, f ? nullptr : block24.data(), 480),
            ZEQ_E_INVALIDARG);
    }
    EXPECT_EQ(direct.RenderMediaData(0, static_cast<zeq::ZeqMediaFormatType>(0), &format, block24.data(), 0),
              ZEQ_E_INVALIDARG);
    // The 24-bit and the 32-bit block arrived; the three refused calls added nothing.
    EXPECT_EQ(other.blocks.size(), 2u);
}

TEST_F(AudioRecord, TheRenderKeepsItsSinksInOrderWithoutDuplicates)
{
    zeq::CZeqAudioRecordDataRender render;
    corekit::testing::TraceCapture trace;
    std::vector<int> order;
    struct Ordered : zeq::IZeqAudioRecordDataSink {
        Ordered(std::vector<int>& o, int i) : out(o), id(i) {}
        void OnRecordData(uint8_t*, uint32_t, zeq::_tagAudioRawFormat*) override { out.push_back(id); }
        std::vector<int>& out;
        int id;
    };
    Ordered a(order, 1), b(order, 2), c(order, 3);
    // Null must not take a place in the list, since the fan-out calls through each entry.
    render.AddDataSink(nullptr);
    render.AddDataSink(&a);
    render.AddDataSink(&b);
    render.AddDataSink(&c);
    // The repeated sink keeps its first place: the list stays 1, 2, 3 and does not become 1, 2, 3,
    // 2.
    render.AddDataSink(&b);
    render.RemoveDataSink(&a);
    // The second removal finds nothing, which is traced and leaves the other sinks alone.
    render.RemoveDataSink(&a);
    render.RemoveDataSink(nullptr);
    EXPECT_TRUE(trace.Contains("CZeqAudioRecordDataRender::RemoveDataSink(), datasink do not exist, datasink = "));
    EXPECT_TRUE(trace.Contains(", vector size = 2"));
    zeq::_tagAudioRawFormat format{1, 1, 48000, 16, 0, 0, 0, 0};
    int16_t samples[4] = {};
    ASSERT_EQ(render.RenderMediaData(
                  0, static_cast<zeq::ZeqMediaFormatType>(0), &format, reinterpret_cast<uint8_t*>(samples), 8),
              ZEQ_S_OK);
    EXPECT_EQ(order, (std::vector<int>{2, 3}));
}

// Sinks that change the render's list from inside its fan-out, as the
// recorder's Close and Open do: the block goes once to each sink listed when
// it came and still listed when its turn comes.
TEST_F(AudioRecord, SinksChangingTheRenderInsideTheFanOut)
{
    zeq::CZeqAudioRecordDataRender render;
    std::vector<int> order;
    struct Ordered : zeq::IZeqAudioRecordDataSink {
        Ordered(std::vector<int>& o, int i) : out(o), id(i) {}
        void OnRecordData(uint8_t*, uint32_t, zeq::_tagAudioRawFormat*) override
        {
            // The id is noted before the action runs, so the order shows whose turn it was even
            // when the action removes that same sink.
            out.push_back(id);
            if (action)
                action();
        }
        std::vector<int>& out;
        int id;
        std::function<void()> action;
    };
    Ordered a(order, 1), b(order, 2), c(order, 3), d(order, 4), e(order, 5);
    // The first removes itself and adds a fourth, which comes with the next
    // block; the second removes the third.
    a.action = [&] {
        render.RemoveDataSink(&a);
        render.AddDataSink(&d);
    };
    b.action = [&] {
        render.RemoveDataSink(&c);
        render.AddDataSink(&e);
        // Keeps the second block from repeating the changes. It has to stay the last statement,
        // since it discards the closure that is running and the captures with it.
        b.action = nullptr;
    };
    render.AddDataSink(&a);
    render.AddDataSink(&b);
    render.AddDataSink(&c);
    zeq::_tagAudioRawFormat format{1, 1, 48000, 16, 0, 0, 0, 0};
    int16_t samples[4] = {};
    auto* data = reinterpret_cast<uint8_t*>(samples);
    ASSERT_EQ(render.RenderMediaData(0, static_cast<zeq::ZeqMediaFormatType>(0), &format, data, 8), ZEQ_S_OK);
    // Of 1, 2, 3 listed at the start, the third is gone before its turn, while 4 and 5 were added
    // too late for this block.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    order.clear();
    ASSERT_EQ(render.RenderMediaData(0, static_cast<zeq::ZeqMediaFormatType>(0), &format, data, 8), ZEQ_S_OK);
    // The list is now 2, 4, 5: the first and third are removed, and the new ones follow in the
    // order they were added.
    EXPECT_EQ(order, (std::vector<int>{2, 4, 5}));
}

TEST_F(AudioRecord, OnlyTheUnknownIdIsAnswered)
{
    void* out = nullptr;
    ASSERT_EQ(recorder->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(recorder->GetRefCount(), 2u);
    // Gives back the reference QueryInterface added; otherwise the recorder would outlive the
    // fixture's own reference.
    static_cast<zeq::IZeqUnknown*>(out)->Release();
    EXPECT_EQ(recorder->QueryInterface(zeq::IID_IZeqMediaDevice, &out), ZEQRESULT(0x46004005));
    // The pointer still held the earlier result, so null here shows that a failed query clears it.
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(recorder->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQRESULT(0x46004006));
}

// Destroyed while recording, the recorder closes its device and lets go of
// the device manager's reference.
TEST_F(AudioRecord, DestructionClosesTheDevice)
{
    ASSERT_EQ(recorder->Init(), ZEQ_S_OK);
    GiveManager();
    // Read after GiveManager, so it includes the reference meant for the recorder; hence one less
    // at the end.
    const uint32_t managerRefs = stand.manager->GetRefCount();
    ASSERT_EQ(recorder->Open(mic.get(), &sink), ZEQ_S_OK);
    ASSERT_EQ(recorder->StartRecord(), ZEQ_S_OK);
    corekit::testing::TraceCapture trace;
    // The fixture holds the sole reference, so this runs the destructor at once, with the manager
    // still there to be asked about the device.
    recorder.reset();
    EXPECT_FALSE(stand.State(kMic).bOpen);
    EXPECT_EQ(stand.manager->GetRefCount(), managerRefs - 1);
    EXPECT_TRUE(trace.Contains("CZeqAudioRecordImp::~CZeqAudioRecordImp() end"));
    EXPECT_TRUE(trace.Contains("CZeqAudioRecordDataRender::~CZeqAudioRecordDataRender() end"));
}

} // namespace
