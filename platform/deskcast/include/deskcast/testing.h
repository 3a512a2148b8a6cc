#pragma once
#include <cstdint>

#include "zeq/ZeqShareFramework.h"

// Test controls of the screen-capture framework stand-in. The framework is
// loaded at run time, so tests look these names up in the loaded object
// (dlsym) with the types below; not for production callers.
//
// What a capturer does with what it is given (refused calls keep nothing):
// - AddUnSharedWindow / AddUnSharedProcess: the window, or every window of
//   the process, is left out of every frame as a compositor leaves it out
//   (what lies beneath shows); 0x46004001 once as many windows as option 7
//   allows are excluded.
// - AddTransparentWindow: the window shows what lies beneath it at half
//   strength (each channel halfway, rounded down).
// - The ...ByClassName and annotation operations: 0x46004004 (the windows
//   have no class names and the desktop no annotation windows).
// - SelectSharedDisplay(id): that display; 0x46004003 for an id the
//   desktop has no display for (the display chosen before stays).
// - SelectSharedDisplay(name): the display named as its desktop source
//   ("Display 2"); 0x46004003 for another name.
// - A hidden window (DeskcastTesting_SetWindowVisible) and a window whose
//   display affinity excludes it (DkSetWindowDisplayAffinity) are in no
//   frame of any capturer, not even one that shares that window alone.
// - SetCaptureMode: 0, 1, 9 and 10 (the one way of grabbing there is);
//   0x46004004 for another mode.
// - SetCaptureThreadCount: the number of workers that paint each frame's
//   rows (0 and 1: the capturing thread alone; never more than the rows);
//   0x46004003 above 64.
// - SetOption: 1 duplicate frames skipped; 3 the next frame whole (one
//   byte each); 2, 4, 5 and 6 (one byte) 0 only, 0x46004004 for on;
//   7 (4 bytes) the most windows excluded, 0 for no limit, 0x46004003
//   below 0 and 0x46004001 below the windows already excluded; 8 (the
//   content type) and any other id 0x46004004; a wrong size 0x46004003.
namespace deskcast {
namespace testing {

// "DeskcastTesting_ResetScene": the synthetic desktop as it starts (two
// displays: 1 at (0, 0) 1920 x 1080, 2 at (1920, 0) 1280 x 720; windows
// 0x1001 to 0x1004 of processes 101 "Editor", 102 "Browser" and 103
// "Terminal"), no picker sink and no picker exclusions.
using ResetSceneFn = void (*)();

// "DeskcastTesting_OpenWindow": a new window in front of the others; its
// handle.
using OpenWindowFn = int64_t (*)(uint32_t processId, const char* title, zeq::TAVRect rect, uint32_t colour);
// "DeskcastTesting_CloseWindow", "DeskcastTesting_MoveWindow" (new left,
// top), "DeskcastTesting_ResizeWindow" (new width, height),
// "DeskcastTesting_RetitleWindow": 0, or -1 for an unknown window.
using CloseWindowFn = int (*)(int64_t window);
using MoveWindowFn = int (*)(int64_t window, int32_t left, int32_t top);
using ResizeWindowFn = int (*)(int64_t window, int32_t width, int32_t height);
using RetitleWindowFn = int (*)(int64_t window, const char* title);
// "DeskcastTesting_WindowInfo": the window's rectangle and process; 0, or
// -1 for an unknown window.
using WindowInfoFn = int (*)(int64_t window, zeq::TAVRect* rect, uint32_t* processId);

// "DeskcastTesting_LiveCapturers": capturers made and not yet destroyed;
// "DeskcastTesting_CreatedCapturers": all ever made.
using CountFn = int (*)();
// "DeskcastTesting_Capturer": the live capturer at `index` in creation
// order (null past the end).
using CapturerFn = zeq::IShareCaptureEngine* (*)(int index);
// "DeskcastTesting_CapturerCalls": every call the capturer received, one
// line each ("SelectSharedDisplay(5)\n"), into `buffer`; the text's full
// length, or -1 for an object that is not a live capturer.
using CapturerCallsFn = int (*)(zeq::IShareCaptureEngine* capturer, char* buffer, int length);
// "DeskcastTesting_CapturerSetting": 1 and the kept value of "fps",
// "maxWidth", "maxHeight", "mode", "background", "threads", "status",
// "sink" (1 while a sink is set), "workers" (how many painted the last
// frame), "option<id>" (a 1-byte or 4-byte
// option), "shareConfig<id>" (the last ShareConfig value of an id, read as
// a number of its first 8 bytes, 4-byte values signed), "callId",
// "sessionType", "configValue" (InitConfig's three values) or "keyFrame"
// (1 while the next frame is to be whole); 0 when the capturer was never
// given it.
using CapturerSettingFn = int (*)(zeq::IShareCaptureEngine* capturer, const char* name, int64_t* value);
// "DeskcastTesting_SetCapturerStatus": makes the capturer report `status`.
using SetCapturerStatusFn = int (*)(zeq::IShareCaptureEngine* capturer, int32_t status);

// "DeskcastTesting_SetCallHook": runs `hook(context)` at the start of every
// capturer's Start (call 0) or Stop (call 1), on the caller's thread, before
// the capturer does anything; a null hook removes it. ResetScene removes
// both.
using CallHookFn = void (*)(void* context);
using SetCallHookFn = void (*)(int call, CallHookFn hook, void* context);

// "DeskcastTesting_PickerSink": the content-sharing picker's sink.
using PickerSinkFn = zeq::IShareCaptureEngineSink* (*)();
// "DeskcastTesting_PickerExcludedWindows", "..._PickerExcludedApplications":
// how many are excluded, the first `room` of them (ascending) into `values`.
using PickerExcludedFn = int (*)(uint32_t* values, int room);

// "DeskcastTesting_CaptureFrame": the capturer captures one frame of its
// target and hands it to its sink on the caller's thread (pixel memory of
// its own, without a library buffer, when `withoutBuffer` is not 0); 0 once
// the sink returned (or a duplicate was skipped), -1 without a live
// capturer, a sink or anything to capture. The step of manual frames.
using CaptureFrameFn = int (*)(zeq::IShareCaptureEngine* capturer, int withoutBuffer);

// "DeskcastTesting_SetManualFrames": with 1 the capture threads capture
// nothing (frames come only from DeskcastTesting_CaptureFrame); 0 lets
// them run again. ResetScene sets 0.
using SetManualFramesFn = void (*)(int manual);
// "DeskcastTesting_SetCaptureClock": the capture clock, which stamps every
// frame in milliseconds, stands at `ms` (a test moves it on by setting it
// again); a negative `ms` lets it follow the steady clock since the
// framework was loaded again. ResetScene lets it follow the steady clock.
// "DeskcastTesting_CaptureClock": the capture clock now.
using SetCaptureClockFn = void (*)(int64_t ms);
using CaptureClockFn = uint32_t (*)();
// "DeskcastTesting_SetFrameRoad": what the frames of every capturer carry:
// 0 a library buffer (when the library gave a factory), 1 pixel memory of
// the capturer's own (the copy road), 2 that memory and a native image
// handle (an opaque value). 0, or -1 for another road. ResetScene sets 0.
using SetFrameRoadFn = int (*)(int road);

// "DeskcastTesting_RefuseNextSinkWithdrawals": the next `count` SetSink(null)
// calls of any capturer answer `code` and keep the sink, which the capturer
// goes on calling (0 switches it off). Answers how many refusals armed
// before were not used up.
using RefuseNextSinkWithdrawalsFn = int (*)(int count, int32_t code);

// "DeskcastTesting_FailNextShareConfig": the module's next ShareConfig
// answers `code`; 0 switches that off.
using FailNextShareConfigFn = void (*)(int32_t code);
// "DeskcastTesting_AeroMode": the last EnableChangeAeroMode flag taken (0),
// -1 when it was never set.
using AeroModeFn = int (*)();

// "DeskcastTesting_RaiseNotice": the capturer tells its sink one notice,
// on the calling thread or (`onCaptureThread` not 0) on its capture
// thread, and the call returns once the sink is back; 0, or -1 without a
// live capturer or a sink. Kinds: 0 status (a), 1 error (a), 2 capture
// event (a event, b data, detail), 3 display size (a width, b height),
// 4 position (a x, b y, c width, d height), 5 window list (windows, count;
// a null array travels as null with the count).
struct NoticeRequest {
    int kind;
    int32_t a, b, c, d;
    void* detail;
    const long* windows;
    uint32_t count;
};
using RaiseNoticeFn = int (*)(zeq::IShareCaptureEngine* capturer, const NoticeRequest* request, int onCaptureThread);
// "DeskcastTesting_FrameworkShareConfig": the framework's own kept share
// configuration value of an id: its size and its first `room` bytes, -1
// when never given.
using FrameworkShareConfigFn = int (*)(int32_t id, uint8_t* buffer, int room);
// "DeskcastTesting_HandledCaptureEvent": how many capture events the
// library handed to HandleShareCaptureEvent, and the last one.
using HandledCaptureEventFn = int (*)(int32_t* event, int32_t* data, void** detail);

// "DeskcastTesting_TellSourceEvent": every live source list of `type`
// (1 application, 2 desktop) tells its sink `event` with a source of `id`
// (no source when `withSource` is 0) on its notification thread; the
// answer of the first list's sink once it answered, -1 without a list.
using TellSourceEventFn = int32_t (*)(int32_t type, int32_t event, uint64_t id, int withSource);
// "DeskcastTesting_SetWindowVisible": shows (1) or hides (0) a window; 0,
// or -1 for an unknown window.
using SetWindowVisibleFn = int (*)(int64_t window, int visible);

// "DeskcastTesting_SetDesktopContent": what the desktop shows: 0 its
// windows with a ticker in each that changes with every frame, 1 a
// text-like desktop (still windows with lines of text; only a blinking
// caret and a clock in each window change, the caret every half second
// and the clock every second of the capture frame rate), 2 a video-like
// desktop (a noise pattern over everything that scrolls with every
// frame). 0, or -1 for another value. ResetScene sets 0.
using SetDesktopContentFn = int (*)(int content);
// "DeskcastTesting_SetCaptureStatistics": the capturer (every capturer,
// also later ones, with null) reports `fps` as its measured capture frame
// rate (any value, as given) and the low byte of `loadFlag` as its load
// flag (the low byte of the record's last field) instead of what it
// measures; a negative `loadFlag` returns it (with null: all of them) to
// what it measures. 0, or -1 for an object that is not a live capturer.
// ResetScene returns all of them.
using SetCaptureStatisticsFn = int (*)(zeq::IShareCaptureEngine* capturer, float fps, int loadFlag);

} // namespace testing
} // namespace deskcast
