#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenCaptureTestSupport.h"

namespace {

using zeq::CZeqDkModule;
using zeqtest::DeskcastControl;

// The stand-in's synthetic desktop, seen through the framework's own
// entry points as the library reaches them.
class DeskcastScene : public zeqtest::ProcessDefaultsTest {
protected:
    struct Listed {
        uint64_t id;
        std::string name;
        zeq::TAVRect rect;
        bool shared;
        uint64_t handle;
    };

    static std::vector<Listed> List(zeq::ShareSourceType type)
    {
        std::vector<Listed> listed;
        zeq::IShareSourceEnumerator* enumerator = CZeqDkModule::CreateShareSourceEnumerator(type, true);
        if (!enumerator)
            return listed;
        int32_t count = -1;
        EXPECT_EQ(enumerator->GetCount(&count), 0);
        EXPECT_EQ(count, 0) << "nothing before the first update";
        EXPECT_EQ(enumerator->Update(), 0);
        EXPECT_EQ(enumerator->GetCount(&count), 0);
        for (int32_t i = 0; i < count; ++i) {
            zeq::IShareSource* source = nullptr;
            EXPECT_EQ(enumerator->GetSource(i, &source), 0);
            if (!source)
                continue;
            char name[64] = {};
            EXPECT_EQ(source->GetFriendlyName(name, sizeof name), 0);
            zeq::TAVRect rect{};
            EXPECT_EQ(source->GetRect(&rect, 0), 0);
            EXPECT_EQ(source->GetSourceType(), type);
            listed.push_back({source->GetSourceId(), name, rect, source->IsShared(), source->GetNativeHandle()});
            source->Release();
        }
        zeq::IShareSource* past = reinterpret_cast<zeq::IShareSource*>(1);
        EXPECT_EQ(enumerator->GetSource(count, &past), static_cast<int32_t>(0x46004001));
        EXPECT_EQ(past, nullptr);
        EXPECT_EQ(CZeqDkModule::DestroyShareSourceEnumerator(enumerator), 0);
        return listed;
    }
};

bool Same(const zeq::TAVRect& a, const zeq::TAVRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(DeskcastScene, DesktopsAreTheDisplaysAndApplicationsTheProcesses)
{
    const auto desktops = List(zeq::ShareSourceTypeDesktop);
    ASSERT_EQ(desktops.size(), 2u);
    EXPECT_EQ(desktops[0].id, 1u);
    EXPECT_TRUE(Same(desktops[0].rect, zeq::TAVRect{0, 0, 1920, 1080}));
    EXPECT_EQ(desktops[1].id, 2u);
    EXPECT_TRUE(Same(desktops[1].rect, zeq::TAVRect{1920, 0, 3200, 720}));
    EXPECT_EQ(desktops[1].handle, 0u);

    const auto applications = List(zeq::ShareSourceTypeApplication);
    ASSERT_EQ(applications.size(), 3u);
    EXPECT_EQ(applications[0].id, 101u);
    EXPECT_EQ(applications[0].name, "Editor");
    // The bounding box of the editor's two windows, one on each display.
    EXPECT_TRUE(Same(applications[0].rect, zeq::TAVRect{100, 100, 3000, 700}));
    EXPECT_EQ(applications[1].name, "Browser");
    EXPECT_EQ(applications[2].name, "Terminal");
    EXPECT_FALSE(applications[2].shared);
    EXPECT_EQ(CZeqDkModule::CreateShareSourceEnumerator(static_cast<zeq::ShareSourceType>(3), false), nullptr);
}

TEST_F(DeskcastScene, WindowsOpenMoveResizeRetitleAndCloseInTheScene)
{
    ASSERT_EQ(CZeqDkModule::SetContentSharingPickerSink(nullptr), 0); // loads the framework
    auto open = DeskcastControl<deskcast::testing::OpenWindowFn>("DeskcastTesting_OpenWindow");
    auto move = DeskcastControl<deskcast::testing::MoveWindowFn>("DeskcastTesting_MoveWindow");
    auto resize = DeskcastControl<deskcast::testing::ResizeWindowFn>("DeskcastTesting_ResizeWindow");
    auto retitle = DeskcastControl<deskcast::testing::RetitleWindowFn>("DeskcastTesting_RetitleWindow");
    auto close = DeskcastControl<deskcast::testing::CloseWindowFn>("DeskcastTesting_CloseWindow");
    auto info = DeskcastControl<deskcast::testing::WindowInfoFn>("DeskcastTesting_WindowInfo");
    ASSERT_TRUE(open && move && resize && retitle && close && info);

    const int64_t window = open(103, "Logs", zeq::TAVRect{2000, 650, 2400, 700}, 0xFF0000FFu);
    EXPECT_EQ(window, 0x1005);
    zeq::TAVRect rect{};
    uint32_t process = 0;
    ASSERT_EQ(info(window, &rect, &process), 0);
    EXPECT_EQ(process, 103u);
    EXPECT_EQ(List(zeq::ShareSourceTypeApplication)[2].rect.bottom, 700) << "the terminal's box grew";
    EXPECT_EQ(move(window, 1950, 10), 0);
    EXPECT_EQ(resize(window, 100, 50), 0);
    ASSERT_EQ(info(window, &rect, nullptr), 0);
    EXPECT_TRUE(Same(rect, zeq::TAVRect{1950, 10, 2050, 60}));
    EXPECT_EQ(retitle(window, "Logs (2)"), 0);
    EXPECT_EQ(close(window), 0);
    EXPECT_EQ(info(window, &rect, nullptr), -1);
    EXPECT_EQ(close(window), -1);
    EXPECT_EQ(move(0x9999, 0, 0), -1);
}

TEST_F(DeskcastScene, CapturersAreMadeForShareTypesOneToFourAndHoldTheirSources)
{
    EXPECT_EQ(CZeqDkModule::CreateShareCaptureEngine(static_cast<zeq::ZeqShareType>(0)), nullptr);
    EXPECT_EQ(CZeqDkModule::CreateShareCaptureEngine(static_cast<zeq::ZeqShareType>(5)), nullptr);
    for (int32_t type = 1; type <= 4; ++type) {
        zeq::IShareCaptureEngine* capturer =
            CZeqDkModule::CreateShareCaptureEngine(static_cast<zeq::ZeqShareType>(type));
        ASSERT_NE(capturer, nullptr);
        EXPECT_EQ(capturer->GetShareType(), type);
        EXPECT_EQ(capturer->GetStatus(), zeq::SHARE_CAPTURE_ENGINE_STATUS_STOPPED);
        EXPECT_EQ(capturer->Start(), -305) << "nothing to capture yet";
        EXPECT_EQ(CZeqDkModule::DestroyShareCaptureEngine(capturer), 0);
    }

    zeq::IShareCaptureEngine* capturer = CZeqDkModule::CreateShareCaptureEngine(zeq::ZeqShareTypeApplication);
    zeq::IShareSourceEnumerator* enumerator =
        CZeqDkModule::CreateShareSourceEnumerator(zeq::ShareSourceTypeApplication, false);
    ASSERT_EQ(enumerator->Update(), 0);
    zeq::IShareSource* browser = nullptr;
    ASSERT_EQ(enumerator->GetSource(1, &browser), 0);
    EXPECT_EQ(capturer->AddShareSource(browser), 0);
    EXPECT_TRUE(browser->IsShared());
    EXPECT_TRUE(capturer->IsApplicationShared(102));
    EXPECT_EQ(capturer->AddSharedProcess(103), 0);
    uint32_t count = 0;
    EXPECT_EQ(capturer->GetSharedAppCount(&count), 0);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(capturer->Start(), 0);
    EXPECT_EQ(capturer->Start(), -305);
    EXPECT_EQ(capturer->Pause(), 0);
    EXPECT_EQ(capturer->Pause(), -305);
    EXPECT_EQ(capturer->Resume(), 0);
    EXPECT_EQ(capturer->Stop(), 0);
    EXPECT_EQ(capturer->Stop(), -305);
    EXPECT_EQ(capturer->SetShareableContentFilterSeq(0x42), 0);
    uint64_t sequence = 0;
    EXPECT_EQ(capturer->GetShareableContentFilterSeq(&sequence), 0);
    EXPECT_EQ(sequence, 0x42u);
    EXPECT_EQ(CZeqDkModule::DestroyShareCaptureEngine(capturer), 0);
    EXPECT_FALSE(browser->IsShared()) << "given back with the capturer";
    browser->Release();
    EXPECT_EQ(CZeqDkModule::DestroyShareSourceEnumerator(enumerator), 0);
}

TEST_F(DeskcastScene, ThePickersFilterTypeIsTheSequencesLowFourBits)
{
    const struct {
        uint64_t sequence;
        int32_t type;
    } rows[] = {{0x11, 1}, {0x22, 2}, {0xF3, 3}, {0x1'0000'0004ull, 4}, {0x10, 0}, {0x15, 0}, {0xF, 0}};
    for (const auto& row : rows)
        EXPECT_EQ(CZeqDkModule::GetContentSharingPickerFilterType(row.sequence), row.type) << row.sequence;
}

} // namespace
