#pragma once
#include <cstdint>
#include <string>

#include "zeq/IZeqLocalScreenShareTrack.h"
#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqShareFramework.h"

namespace zeqshare {

// What the shared desktop shows, through the screen-capture framework
// stand-in's test controls (the framework is loaded beside the library at
// ZeqInit): "text" its text-like desktop (still text, a caret and a clock),
// "video" its video-like one (a scrolling noise pattern), each with the
// share told that content type; "auto" the video-like desktop with the
// share's own content detection on, so the share decides. Also reads the
// capture rate the share chose for the framework's capturer.
class DesktopContent {
public:
    // After ZeqInit; false when the framework's controls are not there.
    [[nodiscard]] bool Find();
    // The desktop's picture and the share's content setting, before the
    // share starts; false for an unknown content or a refused setting.
    [[nodiscard]] bool Apply(const std::string& content, zeq::IZeqLocalScreenShareTrack& share);
    // The capture rate the share set on the capturer (frames/s), 0 when it
    // set none or there is no capturer.
    [[nodiscard]] int64_t CaptureRate() const;
    // Opens a window in front of the others at `place` (left, top, width,
    // height) for a window share; its handle, or 0 when the framework
    // refused it. Reset closes it.
    [[nodiscard]] int64_t OpenWindow(const zeq::_tagRect& place);
    // Back to the framework's default desktop, without the window opened.
    void Reset();

private:
    using SetContentFn = int (*)(int content);
    using CapturerFn = void* (*)(int index);
    using SettingFn = int (*)(void* capturer, const char* name, int64_t* value);
    SetContentFn m_setContent = nullptr;
    CapturerFn m_capturer = nullptr;
    SettingFn m_setting = nullptr;
    using OpenWindowFn = int64_t (*)(uint32_t processId, const char* title, zeq::TAVRect rect, uint32_t colour);
    using CloseWindowFn = int (*)(int64_t window);
    OpenWindowFn m_openWindow = nullptr;
    CloseWindowFn m_closeWindow = nullptr;
    int64_t m_window = 0;
};

} // namespace zeqshare
