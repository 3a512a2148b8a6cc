// The stand-ins' own behaviour that the library relies on.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "corekit/config_data.h"
#include "corekit/module.h"
#include "corekit/rido.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/testing.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/testing.h"
#include "trackvault/ZeqConfigHelper.h"
#include "trackvault/testing.h"

namespace {

using corekit::ConfigData;

// A value is found again only under the call, session type and group it was stored with. The test
// stores one value through a helper and one through the testing interface, then varies one part of
// the address at a time.
TEST(ConfigStore, ValuesAreKeptPerCallAndSessionType)
{
    // Declared first and so destroyed last, after the helpers that use the store.
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    zeqStore::ZeqConfigHelper call0(0);
    zeqStore::ZeqConfigHelper call5(5);
    ASSERT_EQ(call0.SetZeqConfig(0, "audio_timer_resolution", ConfigData(uint32_t{4}), false, false), 0);
    ConfigData value;
    ASSERT_EQ(call0.GetZeqConfigValue(0, "audio_timer_resolution", value, 0), 0);
    EXPECT_EQ(value.ToUint32(), 4u);
    // The same call with session type 1 instead of 0 finds nothing, and neither does call 5 with
    // session type 0.
    EXPECT_EQ(call0.GetZeqConfigValue(1, "audio_timer_resolution", value, 0), -1);
    EXPECT_EQ(call5.GetZeqConfigValue(0, "audio_timer_resolution", value, 0), -1);
    // An empty key is refused, and so is a default-constructed value, which is not valid (see
    // ConfigDataConversions). Neither can be stored as a way of clearing an entry.
    EXPECT_EQ(call0.SetZeqConfig(0, "", ConfigData(true), false, false), -1);
    EXPECT_EQ(call0.SetZeqConfig(0, "k", ConfigData(), false, false), -1);

    // Stored for call 5, session type 2, in group 5. Asking for group 4 misses it, while kAnyGroup
    // matches whatever group it is in.
    zeqStore::testing::SetConfigValue(5, 2, "FerunSDKVersion", ConfigData("1.2.3"), 5);
    ASSERT_EQ(call5.GetZeqConfigValue(2, "FerunSDKVersion", value, 5), 0);
    EXPECT_EQ(value.ToString(), "1.2.3");
    EXPECT_EQ(call5.GetZeqConfigValue(2, "FerunSDKVersion", value, 4), -1) << "another group";
    EXPECT_EQ(call5.GetZeqConfigValue(2, "FerunSDKVersion", value, zeqStore::kAnyGroup), 0);
}

TEST(ConfigStore, HelperIdentityAndBinding)
{
    zeqStore::ZeqConfigHelper helper;
    EXPECT_EQ(helper.GetCallId(), zeqStore::kNoCallId);
    // Binding to the "no call" id is refused, and the refusal does not spoil the helper: the next
    // InitZeqConfig binds it to call 12.
    EXPECT_EQ(helper.InitZeqConfig(zeqStore::kNoCallId, 1), -1);
    EXPECT_EQ(helper.InitZeqConfig(12, 3), 0);
    EXPECT_EQ(helper.GetCallId(), 12u);
    EXPECT_EQ(helper.GetSessionType(), 3);
    helper.SetDirection(2);
    EXPECT_EQ(helper.GetDirection(), 2);
}

TEST(ConfigStore, TogglesAndSubscriptionsEndWithTheirHelper)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    // The callbacks hold this vector by reference, so it is declared outside the block and
    // outlives the helper and its subscriptions.
    std::vector<bool> seen;
    {
        zeqStore::ZeqConfigHelper helper(3);
        EXPECT_FALSE(helper.HaveFeatureToggle(308));
        EXPECT_FALSE(helper.GetFeatureToggle(308).IsValid());
        // The last argument asks for an existing value to be told at once. Toggle 308 has none
        // yet, so the first call comes with the first SetFeatureToggle.
        ASSERT_GT(helper.SubscribeFeatureToggle(
                      308, [&](const zeqStore::ZeqConfigEvent& e) { seen.push_back(e.value.ToBool()); }, nullptr, true),
                  0);
        EXPECT_TRUE(seen.empty()) << "no value yet to tell at once";
        zeqStore::testing::SetFeatureToggle(308, ConfigData(false));
        zeqStore::testing::SetFeatureToggle(308, ConfigData(true));
        EXPECT_TRUE(helper.HaveFeatureToggle(308));
        EXPECT_TRUE(helper.GetFeatureToggle(308).ToBool());
        EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 1);

        int keyCalls = 0;
        // A true value adds 1 and anything else 100, so a total of 1 proves one call with a usable
        // value; a second call would give 2 or 101.
        helper.SubscribeConfig(
            "QuenAEC", [&](const zeqStore::ZeqConfigEvent& e) { keyCalls += e.value ? 1 : 100; }, zeqStore::kAnyGroup,
            nullptr, true);
        zeqStore::testing::SetConfigValue(3, 0, "QuenAEC", ConfigData(true));
        zeqStore::testing::SetConfigValue(4, 0, "QuenAEC", ConfigData(true));
        EXPECT_EQ(keyCalls, 1) << "only the helper's own call is told";
    }
    // The helper ended with the block and took both its subscriptions along, the toggle's and the
    // key's, without an explicit unsubscribe.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), 0);
    // This change reaches nobody, so the vector stays at two entries, but the value is kept and is
    // what the late subscriber below is told.
    zeqStore::testing::SetFeatureToggle(308, ConfigData(false));
    EXPECT_EQ(seen.size(), 2u);

    zeqStore::ZeqConfigHelper late(3);
    late.SubscribeFeatureToggle(
        308, [&](const zeqStore::ZeqConfigEvent& e) { seen.push_back(e.value.ToBool()); }, nullptr, true);
    EXPECT_EQ(seen.size(), 3u) << "an existing value is told at once";
}

TEST(ConfigStore, ConfigDataConversions)
{
    EXPECT_FALSE(ConfigData().IsValid());
    EXPECT_FALSE(ConfigData().ToBool());
    EXPECT_EQ(ConfigData(int64_t{-2}).ToInt64(), -2);
    EXPECT_TRUE(ConfigData("true").ToBool());
    EXPECT_EQ(ConfigData("42").ToUint32(), 42u);
    // Text that is no number converts to 0 rather than failing, so a caller cannot tell it from a
    // stored "0" by the conversion alone.
    EXPECT_EQ(ConfigData("x").ToUint64(), 0u);
    EXPECT_EQ(ConfigData(uint64_t{7}).ToString(), "7");
    EXPECT_EQ(ConfigData(true), ConfigData(true));
    // Equality takes the type into account: a boolean true and an integer 1 differ, although both
    // stand for one.
    EXPECT_NE(ConfigData(true), ConfigData(1));
}

TEST(VideoSampleAllocator, SamplesFitTheirFormatAndAlignment)
{
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    ASSERT_EQ(kodo::CreateVideoSampleAllocator2(64, &allocator, 30000, 30000), kodo::VYR_OK);
    kodo::video_frame_stride_struct_ format{};
    format.eRawType = 11;
    format.iWidth = 1920;
    format.iHeight = 1080;
    // The stride is given in bytes and exceeds the row itself: 1920 * 4 = 7680, plus 64 of
    // padding, makes 7744. The length must follow the stride, not the width: 7744 * 1080 =
    // 8,363,520 bytes.
    format.iStride = 7680 + 64;
    kodo::IVyrVideoSample* sample = nullptr;
    ASSERT_EQ(allocator->GetVideoSampleWithStride(format, &sample, 1), kodo::VYR_OK);
    uint8_t* data = nullptr;
    uint64_t length = 0, stride = 0;
    ASSERT_EQ(sample->GetDataPointer(&data), kodo::VYR_OK);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % 64, 0u);
    ASSERT_EQ(sample->GetDataLength(&length), kodo::VYR_OK);
    EXPECT_EQ(length, uint64_t{7744} * 1080);
    ASSERT_EQ(sample->GetStride(&stride), kodo::VYR_OK);
    EXPECT_EQ(stride, 7744u);
    // Touches the very last byte, so that a buffer shorter than its reported length can show up
    // under a memory checker.
    data[length - 1] = 0xAB; // the whole length is ours to write

    kodo::video_frame_struct_ shortFormat{};
    ASSERT_EQ(sample->GetFormat(&shortFormat), kodo::VYR_OK);
    EXPECT_EQ(shortFormat.iWidth, 1920);
    // GetFormat hands out a copy: the changed timestamp reaches the sample only through SetFormat,
    // and the second read confirms it.
    shortFormat.uTimestamp = 99;
    ASSERT_EQ(sample->SetFormat(shortFormat), kodo::VYR_OK);
    kodo::video_frame_struct_ again{};
    sample->GetFormat(&again);
    EXPECT_EQ(again.uTimestamp, 99u);

    // I420 from the short description: one and a half bytes per pixel.
    kodo::video_frame_struct_ i420{};
    i420.eRawType = 1;
    i420.iWidth = 640;
    i420.iHeight = 480;
    kodo::IVyrVideoSample* planar = nullptr;
    ASSERT_EQ(allocator->GetVideoSample(i420, &planar, 0), kodo::VYR_OK);
    planar->GetDataLength(&length);
    EXPECT_EQ(length, uint64_t{640} * 480 * 3 / 2);

    // Each sample is handed out with a single reference, so one Release brings it to 0 and off the
    // live count. The allocator is released after its samples.
    EXPECT_EQ(kodo::testing::LiveSamples(), 2);
    EXPECT_EQ(sample->Release(), 0u);
    EXPECT_EQ(planar->Release(), 0u);
    EXPECT_EQ(kodo::testing::LiveSamples(), 0);
    EXPECT_EQ(allocator->Release(), 0u);
    EXPECT_EQ(kodo::testing::LiveAllocators(), 0);
}

TEST(VideoSampleAllocator, RefusesWhatItCannotHold)
{
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
    // 48 is not a power of two. The refusal also leaves the output pointer null, so there is
    // nothing to release.
    EXPECT_EQ(kodo::CreateVideoSampleAllocator2(48, &allocator, 100, 100), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(allocator, nullptr);
    ASSERT_EQ(kodo::CreateVideoSampleAllocator2(64, &allocator, 100, 100), kodo::VYR_OK);
    struct Row {
        uint32_t type;
        int64_t width;
        int64_t height;
    };
    // With limits of 100 by 100, the rows try one pixel too many each way, a zero and a negative
    // width, and two raw types that are not accepted.
    for (Row row :
         {Row{11, 101, 10}, Row{11, 10, 101}, Row{11, 0, 10}, Row{11, -4, 10}, Row{0, 10, 10}, Row{19, 10, 10}}) {
        kodo::video_frame_stride_struct_ format{};
        format.eRawType = row.type;
        format.iWidth = row.width;
        format.iHeight = row.height;
        // A non-null marker that is never dereferenced: finding null afterwards proves the failing
        // call cleared the pointer itself.
        kodo::IVyrVideoSample* sample = reinterpret_cast<kodo::IVyrVideoSample*>(uintptr_t{1});
        EXPECT_EQ(allocator->GetVideoSampleWithStride(format, &sample, 1), kodo::VYR_E_INVALIDARG) << row.type;
        EXPECT_EQ(sample, nullptr);
    }
    allocator->Release();
}

TEST(AudioEngineWrapper, OneWrapperPerCallWhoseEngineGoesWithIt)
{
    auto wrapper = CTavAudioEngineWrapperManager::CreateInstance(8);
    EXPECT_EQ(CTavAudioEngineWrapperManager::CreateInstance(8), wrapper);
    EXPECT_NE(CTavAudioEngineWrapperManager::CreateInstance(9), wrapper);
    // The wrapper for call 9 counts although the test kept no pointer to it: the manager holds it
    // until ReleaseInstance.
    EXPECT_EQ(tavaudioengine::testing::WrapperCount(), 2);
    EXPECT_FALSE(wrapper->GetAudioEngine().lock()) << "no engine before Init";
    EXPECT_NE(wrapper->StartPlayback(), 0);

    int32_t rate = 44100, status = -1;
    // A rate of 44100 is refused without touching the status, and the same wrapper can still be
    // initialised afterwards with 16000.
    EXPECT_NE(wrapper->Init(&rate, 0, false, true, &status), 0);
    EXPECT_EQ(status, -1);
    rate = 16000;
    ASSERT_EQ(wrapper->Init(&rate, 0, false, true, &status), 0);
    // Held weakly, and locked only inside the block below, so that the test does not itself keep
    // the engine alive when it later checks that it is gone.
    std::weak_ptr<ITavAudioEngine> weak = wrapper->GetAudioEngine();
    {
        auto engine = weak.lock();
        ASSERT_TRUE(engine);
        EXPECT_EQ(engine->GetSampleRate(), 16000);
        EXPECT_EQ(engine->Init(), 0);
    }
    EXPECT_EQ(wrapper->StartPlayback(), 0);
    EXPECT_EQ(wrapper->StopPlayback(), 0);
    EXPECT_NE(wrapper->StopPlayback(), 0) << "a path that does not run cannot stop";

    EXPECT_EQ(CTavAudioEngineWrapperManager::ReleaseInstance(8), 0);
    EXPECT_EQ(CTavAudioEngineWrapperManager::ReleaseInstance(9), 0);
    // ReleaseInstance gives up the manager's hold, but this pointer still keeps the wrapper and
    // its engine. Only after the reset can the weak pointer expire and the count reach 0.
    wrapper.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(tavaudioengine::testing::WrapperCount(), 0);
}

TEST(FuncTracer, WritesOnlyWhenEnabledAndWanted)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::testing::TraceCapture capture;
    // Mask 2 lets these traces through and mask 1 does not. The three cases are a disabled tracer
    // under mask 2, an enabled one under mask 1, and an enabled one under mask 2.
    corekit::set_external_trace_mask(2);
    {
        corekit::CRkRidoFuncTracer tracer(false, "COREKIT", "Off", "");
    }
    EXPECT_TRUE(capture.Lines().empty());
    corekit::set_external_trace_mask(1);
    {
        corekit::CRkRidoFuncTracer tracer(true, "COREKIT", "Quiet", "");
    }
    EXPECT_TRUE(capture.Lines().empty());
    corekit::set_external_trace_mask(2);
    {
        // The tracer writes on construction and on destruction, hence the block: its end produces
        // the "Leave" line. The extra text appears in the "Enter" line only.
        corekit::CRkRidoFuncTracer tracer(true, "COREKIT", "On", ", a=1");
    }
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].text, "Enter: On, a=1");
    EXPECT_EQ(lines[1].text, "Leave: On");
    EXPECT_EQ(lines[0].module, "COREKIT");
}

TEST(LibraryLoader, LoadsLooksUpAndFrees)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    char directory[2048] = {};
    // The address of a function picks out the loaded module that contains it, and the call gives
    // that module's directory.
    ASSERT_EQ(corekit::zeq_get_module_path(
                  reinterpret_cast<const void*>(&corekit::testing::FreedLibraryCount), directory, sizeof directory),
              0);
    EXPECT_NE(std::string(directory).find('/'), std::string::npos);
    // Two bytes cannot hold the path, so the call must fail instead of returning a cut-off one.
    char tiny[2] = {};
    EXPECT_EQ(corekit::zeq_get_module_path(
                  reinterpret_cast<const void*>(&corekit::testing::FreedLibraryCount), tiny, sizeof tiny),
              -1);

    const std::string framework = std::string(directory) + "/deskcast.framework";
    corekit::_ZEQ_HMODULE module = corekit::zeq_load_library_s(framework.c_str(), 0, true);
    ASSERT_NE(module.hModule, nullptr);
    EXPECT_NE(corekit::zeq_get_proc_address(module, "ShareEngineInit"), nullptr);
    EXPECT_EQ(corekit::zeq_get_proc_address(module, "NoSuchEntry"), nullptr);
    // Hiding makes the lookup fail while the library stays loaded, which lets a test act out a
    // missing entry point. ClearModuleControls lifts it again.
    corekit::testing::HideProcAddress("ShareEngineInit");
    EXPECT_EQ(corekit::zeq_get_proc_address(module, "ShareEngineInit"), nullptr);
    corekit::testing::ClearModuleControls();
    // The record is passed by reference and its handle is set to null, which is what makes the
    // second call below harmless.
    corekit::zeq_free_library_s(module);
    EXPECT_EQ(module.hModule, nullptr);
    corekit::zeq_free_library_s(module); // a freed record is left alone

    // A missing file and a null path both come back as a null handle, so callers need only that
    // one check.
    EXPECT_EQ(corekit::zeq_load_library_s("/nonexistent/lib.so", 0, true).hModule, nullptr);
    EXPECT_EQ(corekit::zeq_load_library_s(nullptr, 0, true).hModule, nullptr);
}

} // namespace
