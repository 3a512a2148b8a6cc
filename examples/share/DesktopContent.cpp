/*
 * Looks up five controls in the capture framework already in the process and drives the shared
 * desktop through the function pointers it finds. Find has to succeed before Apply or OpenWindow,
 * which call their pointers unchecked, while CaptureRate and Reset also work on an object that
 * never ran Find. The window opened last is remembered so that Reset can close it.
 */
#include "DesktopContent.h"

#include <dlfcn.h>

#include "zeq/IZeqScreenCaptureEngine.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqshare {

namespace {

constexpr const char* kFrameworkFileName = "deskcast.framework";
constexpr int kTextLikeDesktop = 1;
constexpr int kVideoLikeDesktop = 2;
constexpr int kDefaultDesktop = 0;

// The framework's file beside the library's own.
std::string FrameworkPath()
{
    Dl_info info{};
    // dladdr names the file that holds ZeqInit. A library at /opt/zeq/lib.so gives
    // /opt/zeq/deskcast.framework, and a bare name without a slash gives ./deskcast.framework.
    if (dladdr(reinterpret_cast<void*>(&ZeqInit), &info) == 0 || !info.dli_fname)
        return std::string();
    const std::string library = info.dli_fname;
    const size_t slash = library.rfind('/');
    return (slash == std::string::npos ? std::string(".") : library.substr(0, slash)) + "/" + kFrameworkFileName;
}

} // namespace

bool DesktopContent::Find()
{
    // RTLD_NOLOAD yields a handle only when the framework is already loaded, so this lookup never
    // brings it in. The handle counts as one more reference, which the dlclose below gives back.
    void* handle = dlopen(FrameworkPath().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    m_setContent = reinterpret_cast<SetContentFn>(dlsym(handle, "DeskcastTesting_SetDesktopContent"));
    m_capturer = reinterpret_cast<CapturerFn>(dlsym(handle, "DeskcastTesting_Capturer"));
    m_setting = reinterpret_cast<SettingFn>(dlsym(handle, "DeskcastTesting_CapturerSetting"));
    m_openWindow = reinterpret_cast<OpenWindowFn>(dlsym(handle, "DeskcastTesting_OpenWindow"));
    m_closeWindow = reinterpret_cast<CloseWindowFn>(dlsym(handle, "DeskcastTesting_CloseWindow"));
    // The library keeps the framework loaded until ZeqUninit.
    dlclose(handle);
    return m_setContent && m_capturer && m_setting && m_openWindow && m_closeWindow;
}

bool DesktopContent::Apply(const std::string& content, zeq::IZeqLocalScreenShareTrack& share)
{
    if (content == "auto") {
        uint8_t detect = 1;
        return m_setContent(kVideoLikeDesktop) == 0 &&
               share.SetOption(zeq::ZeqTrackOption_EnableAutoContentTypeDetect, &detect, sizeof detect) == ZEQ_S_OK;
    }
    const bool text = content == "text";
    if (!text && content != "video")
        return false;
    int32_t type = text ? zeq::ZeqContentType_Text : zeq::ZeqContentType_Video;
    return m_setContent(text ? kTextLikeDesktop : kVideoLikeDesktop) == 0 &&
           share.SetOption(zeq::ZeqTrackOption_SetShareContentType, &type, sizeof type) == ZEQ_S_OK;
}

int64_t DesktopContent::CaptureRate() const
{
    void* capturer = m_capturer ? m_capturer(0) : nullptr;
    int64_t fps = 0;
    return capturer && m_setting(capturer, "fps", &fps) == 1 ? fps : 0;
}

int64_t DesktopContent::OpenWindow(const zeq::_tagRect& place)
{
    constexpr uint32_t kEditorProcess = 101;
    constexpr uint32_t kWindowColour = 0x2060a0;
    // Width and height become right and bottom edges: 200, 150, 800, 600 turns into 200, 150,
    // 1000, 750.
    const zeq::TAVRect rect{place.x, place.y, place.x + place.width, place.y + place.height};
    const int64_t window = m_openWindow(kEditorProcess, "Shared window", rect, kWindowColour);
    // Zero and negative answers are both stored as 0, which Reset reads as no window to close.
    m_window = window > 0 ? window : 0;
    return m_window;
}

void DesktopContent::Reset()
{
    if (m_closeWindow && m_window != 0)
        (void)m_closeWindow(m_window);
    m_window = 0;
    if (m_setContent)
        (void)m_setContent(kDefaultDesktop);
}

} // namespace zeqshare
