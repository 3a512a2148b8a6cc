#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "ProcessDefaults.h"
#include "fakes/TestTracks.h"
#include "kodo/IVyrColorspaceConverter.h"
#include "kodo/IVyrVideoProcessing.h"
#include "kodo/IVyrVideoRenderer.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"
#include "zeq/IZeqKodoHookInterface.h"
#include "zeq/IZeqVideoRenderObserver.h"

namespace {

// A sample of the stand-in's allocator, with one reference for the test.
struct SampleMaker {
    SampleMaker() { EXPECT_EQ(kodo::CreateVideoSampleAllocator2(64, &allocator, 1920, 1080), kodo::VYR_OK); }
    ~SampleMaker() { allocator->Release(); }
    kodo::IVyrVideoSample* Make(uint32_t rawType, int64_t width, int64_t height)
    {
        kodo::video_frame_struct_ format{};
        format.eRawType = rawType;
        format.iWidth = width;
        format.iHeight = height;
        kodo::IVyrVideoSample* sample = nullptr;
        EXPECT_EQ(allocator->GetVideoSample(format, &sample, 1), kodo::VYR_OK);
        return sample;
    }
    kodo::IVyrVideoSampleAllocator* allocator = nullptr;
};

kodo::testing::RendererReport ReportOf(const void* renderer)
{
    for (const auto& report : kodo::testing::LiveRenderers())
        if (report.renderer == renderer)
            return report;
    ADD_FAILURE() << "no such renderer";
    return {};
}

TEST(StandInRenderer, AWindowRendererKeepsWhatItIsGiven)
{
    void* const window = reinterpret_cast<void*>(uintptr_t{0x51});
    kodo::IVyrVideoRenderer* renderer = nullptr;
    EXPECT_EQ(KodoVyrCreateVideoRenderer(nullptr, &renderer), kodo::VYR_E_INVALIDARG);
    ASSERT_EQ(KodoVyrCreateVideoRenderer(window, &renderer), kodo::VYR_OK);
    SampleMaker samples;
    kodo::IVyrVideoSample* picture = samples.Make(11, 8, 4);

    EXPECT_EQ(renderer->DeliverImage(picture), kodo::VYR_OK);
    EXPECT_EQ(renderer->DeliverImage(nullptr), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(renderer->SetAspectRatioMode(3), kodo::VYR_OK);
    EXPECT_EQ(renderer->SetAspectRatioMode(5), kodo::VYR_E_INVALIDARG);
    kodo::testing::RendererReport report = ReportOf(renderer);
    EXPECT_EQ(report.window, window);
    EXPECT_FALSE(report.windowLess);
    EXPECT_EQ(report.frames, 1u);
    EXPECT_EQ(report.lastRawType, 11u);
    EXPECT_EQ(report.lastWidth, 8);
    EXPECT_EQ(report.aspectMode, 3);

    picture->Release();
    EXPECT_EQ(kodo::testing::LiveSamples(), 1) << "the renderer keeps the last picture";
    EXPECT_EQ(renderer->ClearStream(), kodo::VYR_OK);
    EXPECT_EQ(kodo::testing::LiveSamples(), 0);
    EXPECT_EQ(renderer->LockDraw(), kodo::VYR_OK);
    EXPECT_EQ(renderer->ReDraw(), kodo::VYR_E_FAIL) << "drawing waits while locked";
    EXPECT_EQ(renderer->UnlockDraw(), kodo::VYR_OK);
    EXPECT_EQ(renderer->ReDraw(), kodo::VYR_OK);

    void* view = nullptr;
    ASSERT_EQ(renderer->QueryInterface(kodo::VYRIID_IVyrVideoRendererWinProfile, &view), kodo::VYR_OK);
    auto* profile = static_cast<kodo::IVyrVideoRendererWinProfile*>(view);
    EXPECT_EQ(profile->OnDisplayChanged(), kodo::VYR_OK);
    EXPECT_EQ(profile->OnPositionChanged(), kodo::VYR_OK);
    profile->Release();
    EXPECT_NE(renderer->QueryInterface(kodo::VYRIID_IVyrWindowLessVideoRenderer, &view), kodo::VYR_OK);
    EXPECT_EQ(view, nullptr);
    EXPECT_EQ(dynamic_cast<kodo::IVyrVideoRenderWindowLess*>(renderer), nullptr);

    report = ReportOf(renderer);
    EXPECT_EQ(report.frames, 0u);
    EXPECT_EQ(report.framesTotal, 1u);
    EXPECT_EQ(report.clears, 1);
    EXPECT_EQ(report.redraws, 1);
    EXPECT_EQ(report.displayChanges, 1);
    EXPECT_EQ(report.positionChanges, 1);
    EXPECT_EQ(renderer->Release(), 0u);
    EXPECT_TRUE(kodo::testing::LiveRenderers().empty());
}

class CountingSink : public kodo::IVyrWindowLessVideoRenderSink {
public:
    int32_t RequestDC() override { return ++requests; }
    int requests = 0;
};

TEST(StandInRenderer, AWindowLessRendererAsksItsSinkAndDrawsIntoADeviceContext)
{
    kodo::IVyrVideoRenderer* renderer = nullptr;
    ASSERT_EQ(KodoVyrCreateWindowLessVideoRenderer(&renderer), kodo::VYR_OK);
    EXPECT_EQ(kodo::testing::RequestDCFrom(renderer), kodo::VYR_E_FAIL) << "no sink yet";
    void* view = nullptr;
    ASSERT_EQ(renderer->QueryInterface(kodo::VYRIID_IVyrWindowLessVideoRenderer, &view), kodo::VYR_OK);
    auto* registry = static_cast<kodo::IVyrWindowLessVideoRenderer*>(view);
    CountingSink sink;
    ASSERT_EQ(registry->SetWindowLessRenderSink(&sink), kodo::VYR_OK);
    EXPECT_TRUE(ReportOf(renderer).hasSink);
    EXPECT_EQ(kodo::testing::RequestDCFrom(renderer), 1);
    EXPECT_EQ(sink.requests, 1);

    auto* windowLess = dynamic_cast<kodo::IVyrVideoRenderWindowLess*>(renderer);
    ASSERT_NE(windowLess, nullptr);
    const kodo::VyrRect rect{1, 2, 3, 4};
    EXPECT_EQ(windowLess->RenderWithDC(&sink, &rect, true), kodo::VYR_OK);
    EXPECT_EQ(windowLess->RenderWithDC(nullptr, &rect, true), kodo::VYR_E_INVALIDARG);
    const kodo::testing::RendererReport report = ReportOf(renderer);
    EXPECT_TRUE(report.windowLess);
    EXPECT_EQ(report.dcRenders, 1);
    EXPECT_EQ(report.lastDC, &sink);
    EXPECT_EQ(report.lastRect.iBottom, 4);
    EXPECT_TRUE(report.lastFlag);

    ASSERT_EQ(registry->SetWindowLessRenderSink(nullptr), kodo::VYR_OK);
    EXPECT_EQ(kodo::testing::RequestDCFrom(renderer), kodo::VYR_E_FAIL);
    registry->Release();
    EXPECT_EQ(renderer->Release(), 0u);
    EXPECT_EQ(kodo::testing::RequestDCFrom(renderer), kodo::VYR_E_FAIL) << "a renderer that is gone";
}

TEST(StandInRenderer, CreationsFailWhenTheTestSaysSo)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    kodo::testing::FailNextRendererCreations(2, kodo::VYR_E_OUTOFMEMORY);
    kodo::IVyrVideoRenderer* renderer = reinterpret_cast<kodo::IVyrVideoRenderer*>(uintptr_t{1});
    EXPECT_EQ(KodoVyrCreateWindowLessVideoRenderer(&renderer), kodo::VYR_E_OUTOFMEMORY);
    EXPECT_EQ(renderer, nullptr);
    EXPECT_EQ(KodoVyrCreateVideoRenderer(&renderer, &renderer), kodo::VYR_E_OUTOFMEMORY);
    ASSERT_EQ(KodoVyrCreateWindowLessVideoRenderer(&renderer), kodo::VYR_OK);
    renderer->Release();
}

TEST(StandInConverter, ConvertsAPictureIntoFourBytesPerPixel)
{
    kodo::IVyrColorspaceConverter* converter = nullptr;
    ASSERT_EQ(zeq::getKodoHook()->KodoVyrCreateColorspaceConverter(&converter), kodo::VYR_OK);
    EXPECT_EQ(kodo::testing::LiveColorspaceConverters(), 1);
    SampleMaker samples;
    // A 2x2 I420 picture of mid grey.
    kodo::IVyrVideoSample* i420 = samples.Make(1, 2, 2);
    uint8_t* data = nullptr;
    ASSERT_EQ(i420->GetDataPointer(&data), kodo::VYR_OK);
    uint64_t length = 0;
    ASSERT_EQ(i420->GetDataLength(&length), kodo::VYR_OK);
    std::memset(data, 128, length);
    kodo::IVyrVideoSample* bgra = samples.Make(11, 2, 2);

    ASSERT_EQ(converter->Convert(i420, bgra, 0), kodo::VYR_OK);
    uint8_t* pixels = nullptr;
    ASSERT_EQ(bgra->GetDataPointer(&pixels), kodo::VYR_OK);
    uint64_t written = 0;
    ASSERT_EQ(bgra->GetDataLength(&written), kodo::VYR_OK);
    EXPECT_EQ(written, 16u);
    // (298 * (128 - 16) + 128) >> 8 = 130 for every colour, opaque.
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 4), (std::vector<uint8_t>{130, 130, 130, 255}));

    kodo::IVyrVideoSample* other = samples.Make(11, 4, 2);
    EXPECT_EQ(converter->Convert(i420, other, 0), kodo::VYR_E_INVALIDARG) << "sizes differ";
    kodo::IVyrVideoSample* rgb24 = samples.Make(7, 2, 2);
    EXPECT_EQ(converter->Convert(i420, rgb24, 0), kodo::VYR_E_NOTIMPL) << "only four bytes per pixel";
    EXPECT_EQ(converter->Convert(nullptr, bgra, 0), kodo::VYR_E_INVALIDARG);
    for (kodo::IVyrVideoSample* s : {i420, bgra, other, rgb24})
        s->Release();
    EXPECT_EQ(converter->Release(), 0u);
    EXPECT_EQ(kodo::testing::LiveColorspaceConverters(), 0);
}

TEST(StandInSample, KeepsMaskStateAndSideData)
{
    SampleMaker samples;
    kodo::IVyrVideoSample* sample = samples.Make(11, 4, 4);
    EXPECT_FALSE(sample->HasMask());
    uint8_t buffer[kodo::kMaxSampleSideData + 1] = {};
    uint32_t size = 0;
    EXPECT_EQ(sample->GetSideData(buffer, sizeof buffer, &size), kodo::VYR_E_FAIL) << "none yet";

    const uint8_t mask[6] = {1, 2, 3, 4, 5, 6};
    ASSERT_EQ(sample->SetMaskData(mask, 3, 2), kodo::VYR_OK);
    EXPECT_TRUE(sample->HasMask());
    uint32_t w = 0, h = 0;
    ASSERT_EQ(sample->GetMaskSize(&w, &h), kodo::VYR_OK);
    EXPECT_EQ(w, 3u);
    EXPECT_EQ(h, 2u);
    uint8_t* kept = nullptr;
    ASSERT_EQ(sample->GetMaskDataPointer(&kept), kodo::VYR_OK);
    EXPECT_EQ(std::memcmp(kept, mask, 6), 0);
    ASSERT_EQ(sample->SetMaskState(0x55), kodo::VYR_OK);
    uint32_t state = 0;
    ASSERT_EQ(sample->GetMaskState(&state), kodo::VYR_OK);
    EXPECT_EQ(state, 0x55u);

    EXPECT_EQ(sample->SetSideData(buffer, kodo::kMaxSampleSideData + 1), kodo::VYR_E_INVALIDARG);
    const uint8_t side[3] = {7, 8, 9};
    ASSERT_EQ(sample->SetSideData(side, 3), kodo::VYR_OK);
    EXPECT_EQ(sample->GetSideData(buffer, 2, &size), kodo::VYR_E_OUTOFMEMORY);
    ASSERT_EQ(sample->GetSideData(buffer, sizeof buffer, &size), kodo::VYR_OK);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(buffer[2], 9);
    sample->Release();
}

TEST(StandInProcessing, KeepsTheAdaptiveAspectRatioFlag)
{
    kodo::IVyrVideoProcessing* processing = nullptr;
    ASSERT_EQ(zeq::getKodoHook()->KodoVyrCreateVideoProcessing(0, nullptr, &processing, 0), kodo::VYR_OK);
    uint8_t flag = 1;
    ASSERT_EQ(processing->SetOption(kodo::kVyrProcessingOptionAdaptiveAspectRatio, &flag, 1), kodo::VYR_OK);
    flag = 0;
    ASSERT_EQ(processing->GetOption(kodo::kVyrProcessingOptionAdaptiveAspectRatio, &flag, 1), kodo::VYR_OK);
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(processing->SetOption(kodo::kVyrProcessingOptionAdaptiveAspectRatio, &flag, 4), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(processing->SetOption(9, &flag, 1), kodo::VYR_OK); // kept, not refused
    EXPECT_EQ(processing->Release(), 0u);
    EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);
}

// A track over the stand-in engine: its windows and its window-less
// renderer are the engine's, and a device-context request travels from the
// renderer through the track to the application and back.
class DrawingObserver : public zeq::IZeqVideoRenderObserver {
public:
    ZEQRESULT OnRequestDC(zeq::IZeqMediaTrack* track, uint32_t label) override
    {
        lastLabel = label;
        zeq::_tagRenderWithDCInfo info{this, {0, 0, 64, 48}, false};
        return track->SendEvent(zeq::ZeqTrackEvent_RenderWithDC, &info, sizeof info);
    }
    uint32_t lastLabel = 0;
};

TEST(StandInTrack, WindowsAndWindowLessRenderingOverTheEngine)
{
    auto* track = new zeqtest::TestVideoTrack();
    track->AddRef();
    ASSERT_EQ(track->SetTrackLabel(9), ZEQ_S_OK);
    int32_t mode = 2;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_RenderScalingMode, &mode, 4), ZEQ_S_OK);
    void* const window = reinterpret_cast<void*>(uintptr_t{0xabc});
    ASSERT_EQ(track->AddRenderWindow(window), ZEQ_S_OK);
    bool on = true;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoWindowLessRender, &on, 1), ZEQ_S_OK);
    std::vector<kodo::testing::RendererReport> reports = kodo::testing::LiveRenderers();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].window, window);
    EXPECT_EQ(reports[0].aspectMode, 2);
    EXPECT_TRUE(reports[1].windowLess);
    EXPECT_TRUE(reports[1].hasSink);
    EXPECT_EQ(reports[1].aspectMode, 2);

    DrawingObserver observer;
    ASSERT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::RequestDCFrom(reports[1].renderer), ZEQ_S_OK);
    EXPECT_EQ(observer.lastLabel, 9u);
    EXPECT_EQ(ReportOf(reports[1].renderer).dcRenders, 1);
    EXPECT_EQ(ReportOf(reports[1].renderer).lastDC, &observer);

    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_RenderingDisplayChanged, nullptr, 0), ZEQ_S_OK);
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_RenderingPositionChanged, window, 8), ZEQ_S_OK);
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_RenderingReDrawRequest, window, 8), ZEQ_S_OK);
    const kodo::testing::RendererReport windowReport = ReportOf(reports[0].renderer);
    EXPECT_EQ(windowReport.displayChanges, 1);
    EXPECT_EQ(windowReport.positionChanges, 1);
    EXPECT_EQ(windowReport.redraws, 1);

    EXPECT_EQ(track->Release(), 0u);
    EXPECT_TRUE(kodo::testing::LiveRenderers().empty()) << "the track released the engine's renderers";
}

} // namespace
