#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TraceLines.h"
#include "ZeqVideoRender.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/FakeVideoRenderer.h"
#include "fakes/OptionRecordingKodoHook.h"
#include "kodo/IVyrVideoRenderer.h"
#include "zeq/ZeqClientApi.h"

namespace {

using Calls = std::vector<std::string>;

int g_window = 0;
void* const kWindow = &g_window;

// A renderer made by the factory over a recording engine renderer.
class VideoRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(2);
        hook = new zeqtest::OptionRecordingKodoHook();
        hook->renderer = &engine;
        engine.refs = 1; // the reference the video engine hands out
        zeq::setKodoHook(hook);
        ASSERT_EQ(ZeqCreateVideoRender(kWindow, &render), ZEQ_S_OK);
        ASSERT_NE(render, nullptr);
        engine.calls.clear();
        capture.Clear();
    }
    void TearDown() override
    {
        if (render) {
            EXPECT_EQ(render->Release(), 0u);
        }
        EXPECT_EQ(engine.refs, 0u);
        zeq::setKodoHook(nullptr);
    }

    std::string Line(const std::string& text) const { return text + " [this=" + zeqtest::Hex(Object()) + "]"; }
    const void* Object() const { return static_cast<zeq::CZeqVideoRender*>(render); }

    zeqtest::FakeVideoRenderer engine;
    zeqtest::OptionRecordingKodoHook* hook = nullptr;
    zeq::IZeqVideoRender* render = nullptr;
    corekit::testing::TraceCapture capture;
};

// Each forwarded operation: what reaches the engine and the warning when
// the engine refuses.
struct ForwardCase {
    const char* name;
    std::function<ZEQRESULT(zeq::IZeqVideoRender&)> call;
    const char* engineCall;
    const char* failLine;
};

TEST_F(VideoRenderTest, OperationsReachTheEngineRendererAndFailuresAreWarned)
{
    static zeq::_tagRenderPicInfo info{3, 0, 0.f, 0.f, 1.f, 1.f, 0, 0};
    static uint32_t colour = 0xff00ff00;
    static zeq::_tagRect a{1, 2, 30, 40}, b{5, 6, 70, 80};
    const ForwardCase rows[] = {
        {"Add", [](zeq::IZeqVideoRender& r) { return r.AddRenderPicture(3, &info); }, "AddRenderPicture(3)",
         "CZeqVideoRender::AddRenderPicture Fail and ret = "},
        {"Remove", [](zeq::IZeqVideoRender& r) { return r.RemoveRenderPicture(4); }, "RemoveRenderPicture(4)",
         "CZeqVideoRender::RemoveRenderPicture Fail and ret = "},
        {"Colour", [](zeq::IZeqVideoRender& r) { return r.SetBKColor(&colour); }, "SetBKColor",
         "CZeqVideoRender::SetBKColor Fail and ret = "},
        {"Clear", [](zeq::IZeqVideoRender& r) { return r.ClearStream(); }, "ClearStream",
         "CZeqVideoRender::ClearStream Fail and ret = "},
        {"Lock", [](zeq::IZeqVideoRender& r) { return r.LockDraw(); }, "LockDraw",
         "CZeqVideoRender::LockDraw Fail and ret = "},
        {"Unlock", [](zeq::IZeqVideoRender& r) { return r.UnlockDraw(); }, "UnlockDraw",
         "CZeqVideoRender::UnlockDraw Fail and ret = "},
        {"Redraw", [](zeq::IZeqVideoRender& r) { return r.ReDraw(); }, "ReDraw",
         "CZeqVideoRender::ReDraw Fail and ret = "},
        {"Scaling",
         [](zeq::IZeqVideoRender& r) {
             return r.SetRenderScalingMode(static_cast<zeq::ZeqTrackRenderScalingModeType>(4));
         },
         "SetAspectRatioMode(4)", "CZeqVideoRender::SetRenderScalingMode Fail, SetAspectRatioMode Fail and ret = "},
        {"UserRects", [](zeq::IZeqVideoRender& r) { return r.SetRectForUserScalingMode(a, b); },
         "SetRectForUserScalingMode(1,30;5,70)", "CZeqVideoRender::SetRectForUserScalingMode Fail and ret = "},
    };
    for (const ForwardCase& row : rows) {
        SCOPED_TRACE(row.name);
        engine.calls.clear();
        engine.answer = 0;
        EXPECT_EQ(row.call(*render), ZEQ_S_OK);
        EXPECT_EQ(engine.calls, Calls{row.engineCall});
        engine.answer = -3;
        capture.Clear();
        EXPECT_EQ(row.call(*render), ZEQ_E_FAIL);
        ASSERT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Lines()[0].text, Line(std::string(row.failLine) + "-3"));
        EXPECT_EQ(capture.Lines()[0].level, 1u);
    }
    EXPECT_EQ(engine.lastColour, &colour);
    EXPECT_EQ(std::memcmp(&engine.lastInfo, &info, sizeof(info)), 0);
}

TEST_F(VideoRenderTest, PictureDescriptionIsCopiedOnlyOnSuccess)
{
    zeq::_tagRenderPicInfo out;
    std::memset(&out, 0x5a, sizeof(out));
    engine.answer = -1;
    EXPECT_EQ(render->GetRenderPictureDesc(7, &out), ZEQ_E_FAIL);
    EXPECT_EQ(out.uStreamId, 0x5a5a5a5au);
    EXPECT_TRUE(capture.Has(Line("CZeqVideoRender::GetRenderPictureDesc Fail and ret = -1")));
    engine.answer = 0;
    ASSERT_EQ(render->GetRenderPictureDesc(7, &out), ZEQ_S_OK);
    EXPECT_EQ(std::memcmp(&out, &engine.descInfo, sizeof(out)), 0);
    EXPECT_EQ(render->GetRenderPictureDesc(7, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(render->AddRenderPicture(7, nullptr), ZEQ_E_INVALIDARG);
}

TEST_F(VideoRenderTest, ScalingModesOutsideZeroToFourAreRefused)
{
    EXPECT_EQ(render->SetRenderScalingMode(static_cast<zeq::ZeqTrackRenderScalingModeType>(5)), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(
        capture.Has(Line("CZeqVideoRender::SetRenderScalingMode Video Render scaling mode not supported, mode = 5")));

    auto mode = static_cast<zeq::ZeqTrackRenderScalingModeType>(9);
    engine.aspectMode = 3;
    ASSERT_EQ(render->GetRenderScalingMode(mode), ZEQ_S_OK);
    EXPECT_EQ(static_cast<int>(mode), 3);
    engine.aspectMode = 7;
    EXPECT_EQ(render->GetRenderScalingMode(mode), ZEQ_E_FAIL);
    EXPECT_EQ(static_cast<int>(mode), 3);
    EXPECT_TRUE(capture.Has(Line(
        "CZeqVideoRender::GetRenderScalingMode Video Render scaling mode not supported, eVyrTrackRenderMode = 7")));
    engine.answer = -2;
    EXPECT_EQ(render->GetRenderScalingMode(mode), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqVideoRender::GetRenderScalingMode Fail, GetAspectRatioMode Fail and ret = -2")));
}

TEST_F(VideoRenderTest, MediaPushedAtTheObjectIsRefused)
{
    bool push = false, pull = true;
    EXPECT_EQ(render->IsPushModeSupport(push), ZEQ_S_OK);
    EXPECT_EQ(render->IsPullModeSupport(pull), ZEQ_S_OK);
    EXPECT_TRUE(push);
    EXPECT_FALSE(pull);
    uint8_t data[4] = {};
    EXPECT_EQ(render->RenderMediaData(nullptr), ZEQ_E_NOTIMPL);
    EXPECT_EQ(render->RenderMediaData(0, zeq::ZeqMediaFormatVideoRaw, nullptr, data, 4), ZEQ_E_NOTIMPL);
    EXPECT_EQ(zeqtest::CountLines(capture, Line("CZeqVideoRender::RenderMediaData ZEQ_E_NOTIMPL.implement "
                                                "GetVideoDeliverer, it is useless")),
              2);
    EXPECT_EQ(render->RegisterRequestAnswerer(nullptr), ZEQ_E_NOTIMPL);
    EXPECT_EQ(render->UnregisterRequestAnswerer(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(render->GetHandlerType(), 0);
    EXPECT_EQ(render->GetExternalRenderType(), zeq::ZeqMediaExternalRenderTypeConfig{});
    EXPECT_EQ(render->GetRequestedVideoRawType(), 0);
    EXPECT_TRUE(engine.calls.empty());
}

TEST_F(VideoRenderTest, DelivererIsTheEngineRendererWithAReference)
{
    auto* getter = dynamic_cast<zeq::IZeqGetVideoDeliverer*>(render);
    ASSERT_NE(getter, nullptr);
    kodo::IVyrVideoDeliverer* deliverer = getter->GetVideoDeliverer();
    EXPECT_EQ(deliverer, static_cast<kodo::IVyrVideoDeliverer*>(&engine));
    EXPECT_EQ(engine.refs, 2u);
    (void)getter->GetVideoDeliverer();
    EXPECT_EQ(engine.refs, 3u);
    deliverer->Release();
    deliverer->Release();
}

TEST_F(VideoRenderTest, AnswersItsOwnInterfaceOnly)
{
    void* out = nullptr;
    ASSERT_EQ(render->QueryInterface(zeq::IID_IZeqVideoRender, &out), ZEQ_S_OK);
    EXPECT_EQ(out, render);
    EXPECT_EQ(render->GetRefCount(), 2u);
    render->Release();
    EXPECT_EQ(render->QueryInterface(zeq::IID_IZeqVideoRender, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(render->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    ASSERT_EQ(render->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<zeq::IZeqUnknown*>(render));
    render->Release();
    out = kWindow;
    EXPECT_EQ(render->QueryInterface(zeq::IID_IZeqMediaEngine, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST_F(VideoRenderTest, ReleasingTheObjectReleasesTheEngineRenderer)
{
    const void* object = Object();
    EXPECT_EQ(render->Release(), 0u);
    render = nullptr;
    EXPECT_EQ(engine.refs, 0u);
    EXPECT_TRUE(capture.Has("CZeqVideoRender::~CZeqVideoRender [this=" + zeqtest::Hex(object) + "]"));
}

TEST(VideoRenderFactory, RefusesNullWindowAndEngineFailures)
{
    corekit::testing::TraceCapture capture;
    zeq::IZeqVideoRender* render = reinterpret_cast<zeq::IZeqVideoRender*>(kWindow);
    EXPECT_EQ(ZeqCreateVideoRender(nullptr, &render), ZEQ_E_POINTER);
    EXPECT_EQ(ZeqCreateVideoRender(kWindow, nullptr), ZEQ_E_POINTER);
    auto* hook = new zeqtest::OptionRecordingKodoHook();
    zeq::setKodoHook(hook);
    hook->result = -1; // the engine refuses the window
    capture.Clear();
    EXPECT_EQ(ZeqCreateVideoRender(kWindow, &render), ZEQ_E_FAIL);
    EXPECT_EQ(render, reinterpret_cast<zeq::IZeqVideoRender*>(kWindow));
    bool failLine = false;
    for (const auto& line : capture.Lines())
        failLine |=
            line.level == 0 &&
            line.text.rfind("CZeqVideoRender::Init(Window) fail, KodoVyrCreateVideoRenderer error [this=", 0) == 0;
    EXPECT_TRUE(failLine);
    hook->result = 0; // success without a renderer
    EXPECT_EQ(ZeqCreateVideoRender(kWindow, &render), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has("Enter: ZeqCreateVideoRender,line=341"));
    zeq::setKodoHook(nullptr);
}

TEST(VideoRenderFactory, ObjectWithoutEngineRendererAnswersPointer)
{
    auto* render = new zeq::CZeqVideoRender();
    render->AddRef();
    EXPECT_EQ(render->Init(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(render->LockDraw(), ZEQ_E_POINTER);
    EXPECT_EQ(render->SetRenderScalingMode(static_cast<zeq::ZeqTrackRenderScalingModeType>(9)), ZEQ_E_POINTER);
    auto mode = static_cast<zeq::ZeqTrackRenderScalingModeType>(0);
    EXPECT_EQ(render->GetRenderScalingMode(mode), ZEQ_E_POINTER);
    EXPECT_EQ(render->GetVideoDeliverer(), nullptr);
    EXPECT_EQ(render->Release(), 0u);
}

TEST(VideoRenderFactory, TheStandInWindowRendererKeepsPicturesAndModes)
{
    zeq::IZeqVideoRender* render = nullptr;
    ASSERT_EQ(ZeqCreateVideoRender(kWindow, &render), ZEQ_S_OK);
    zeq::_tagRenderPicInfo info{9, 2, 0.f, 0.f, 0.5f, 1.f, 1, 0}, back{};
    ASSERT_EQ(render->AddRenderPicture(9, &info), ZEQ_S_OK);
    ASSERT_EQ(render->GetRenderPictureDesc(9, &back), ZEQ_S_OK);
    EXPECT_EQ(std::memcmp(&info, &back, sizeof(info)), 0);
    EXPECT_EQ(render->RemoveRenderPicture(9), ZEQ_S_OK);
    EXPECT_EQ(render->RemoveRenderPicture(9), ZEQ_E_FAIL);
    ASSERT_EQ(render->SetRenderScalingMode(static_cast<zeq::ZeqTrackRenderScalingModeType>(2)), ZEQ_S_OK);
    auto mode = static_cast<zeq::ZeqTrackRenderScalingModeType>(0);
    ASSERT_EQ(render->GetRenderScalingMode(mode), ZEQ_S_OK);
    EXPECT_EQ(static_cast<int>(mode), 2);
    EXPECT_EQ(render->UnlockDraw(), ZEQ_E_FAIL); // not locked
    EXPECT_EQ(render->LockDraw(), ZEQ_S_OK);
    EXPECT_EQ(render->UnlockDraw(), ZEQ_S_OK);
    EXPECT_EQ(render->Release(), 0u);
}

} // namespace
