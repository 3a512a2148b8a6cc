/*
 * Declares the binary contract between the library and the framework. The application or the
 * library obtains capturers and source enumerators through the entry-point types at the end, and
 * then works through abstract classes whose virtual functions are found by position. Data flows
 * back through sinks: a capturer hands frames, status and events to IShareCaptureEngineSink, and
 * an enumerator reports its sources to IShareSourceEnumSink. Buffers come from the factory passed
 * to ShareEngineInit, so that call belongs before capturing. The order of virtual functions, the
 * record layouts and the enum numbers have to stay as they are on both sides.
 */
#pragma once
#include <cstddef>
#include <cstdint>

#include "zeq/ZeqMediaTypes.h"

// What the library and the screen-capture framework exchange: the
// framework's numbered kinds and objects (opaque here), the frame-buffer
// interfaces the library implements for it, and the table of the framework's
// 25 entry points.
namespace zeq {

// The kind of a capturer; 0 is no kind.
enum ZeqShareType : int32_t {
    // Numbering starts at 1, so a zero-initialised variable names no capturer.
    ZeqShareTypeUser = 1,
    ZeqShareTypeDesktop = 2,
    ZeqShareTypeApplication = 3,
    ZeqShareTypeWindow = 4,
};
// The framework numbers application and desktop the other way round from
// the library's source types.
enum ShareSourceType : int32_t {
    // Convert between the two numberings with a switch and not with a cast. Desktop is 2 here and
    // in ZeqShareType, but an application is 1 here and 3 there, so a cast would work for desktops
    // and fail for applications.
    ShareSourceTypeApplication = 1,
    ShareSourceTypeDesktop = 2,
};
// Which windows TavEnumWindows lists: every one, the visible ones, or
// those that may be shared (not kept out through the picker).
enum EnumWindowsOption : int32_t {
    EnumWindowsOption_All = 0,
    EnumWindowsOption_Visible = 1,
    EnumWindowsOption_Shareable = 2,
};
// The fixed underlying type makes these two enums complete without their enumerators, so they can
// be passed by value as 4-byte numbers in the signatures below.
enum ZeqShareConfigOption : int32_t;
enum ShareContentPickingMode : int32_t;
// Numbered by the framework; the library treats a few of them specially.
enum ZeqShareCaptureEvent : int32_t {
    // Other event numbers can arrive in this type as well, since its int32_t base can hold them. A
    // switch over it needs a default branch.
    SHARE_CAPTURE_EVENT_SCREEN_STREAM_ERROR = 1003,
};
enum SHARE_CAPTURE_ENGINE_STATUS : int32_t {
    // GetStatus returns these values and OnCaptureStatusChanged delivers them. None of them is 0,
    // so a cleared variable is distinguishable from a reported status.
    SHARE_CAPTURE_ENGINE_STATUS_CAPTURING = 1,
    SHARE_CAPTURE_ENGINE_STATUS_STOPPED = 2,
    SHARE_CAPTURE_ENGINE_STATUS_PAUSED = 3,
    SHARE_CAPTURE_ENGINE_STATUS_FAILED = 4,
};
// Pixel layouts of captured frames; 1 is BGRA.
enum SHARE_FRAME_FORMAT : int32_t {
    // The two layouts with 24 in their name take 3 bytes a pixel, the other real ones 4. A row of
    // 640 pixels therefore needs at least 1920 or 2560 bytes, and the stride may be larger.
    SHARE_FRAME_FORMAT_NONE = 0,
    SHARE_FRAME_FORMAT_BGRA = 1,
    SHARE_FRAME_FORMAT_RGBA = 2,
    SHARE_FRAME_FORMAT_BGR24 = 3,
    SHARE_FRAME_FORMAT_ARGB = 4,
    SHARE_FRAME_FORMAT_ABGR = 5,
    SHARE_FRAME_FORMAT_RGB24 = 6,
};
enum SHARE_SOURCE_EVENT : int32_t {
    // Zero is a real event here, unlike in the share types, so a cleared variable reads as an
    // added source.
    SHARE_SOURCE_EVENT_ADDED = 0,
    SHARE_SOURCE_EVENT_REMOVED = 1,
    SHARE_SOURCE_EVENT_CHANGED = 2,
    SHARE_SOURCE_EVENT_SHARED = 3,
    SHARE_SOURCE_EVENT_UNSHARED = 4,
};

// Right and bottom are exclusive.
struct TAVRect {
    // Width is right minus left: 100 to 740 is 640 pixels, the last one in column 739. The edges
    // are signed because a display left of or above the main one has negative coordinates.
    int32_t left;
    int32_t top;
    int32_t right;
    int32_t bottom;
};
static_assert(sizeof(TAVRect) == 16, "framework rectangles are 16 bytes");

struct TAVSize {
    int32_t width;
    int32_t height;
};
static_assert(sizeof(TAVSize) == 8, "framework sizes are 8 bytes");

// What a capturer reports of its capturing. The engine overwrites the
// captured display size with the last size it was told.
// The load flag is the low byte of the last field.
struct _tagScreenShareCaptureStatistics {
    uint32_t uCapturedFrames;
    // Test for 0 before turning this into a rate: 40 ms gives 1000 / 40 = 25 frames a second,
    // while 0 would divide by zero.
    uint32_t uFrameInterval; // ms between frames; 0 when not known
    int32_t iCaptureDisplayWidth;
    int32_t iCaptureDisplayHeight;
    int32_t iLastFrameWidth;
    int32_t iLastFrameHeight;
    float fCaptureFps;
    // Read the load flag as this value masked with 0xFF. A test of the whole field would also
    // react to the upper 24 bits.
    uint32_t uReserved;
};
static_assert(sizeof(_tagScreenShareCaptureStatistics) == 32, "capture statistics are 32 bytes");
static_assert(offsetof(_tagScreenShareCaptureStatistics, iCaptureDisplayWidth) == 8, "display width at 8");
static_assert(offsetof(_tagScreenShareCaptureStatistics, iCaptureDisplayHeight) == 12, "display height at 12");
static_assert(offsetof(_tagScreenShareCaptureStatistics, iLastFrameWidth) == 16, "last frame width at 16");
static_assert(offsetof(_tagScreenShareCaptureStatistics, fCaptureFps) == 24, "measured frame rate at 24");

class IShareCaptureEngine;
class IShareSourceEnumerator;
class IShareCaptureEngineSink;
class WindowCallback;
class ShareFrameBuffer;

// The content-sharing picker's configuration; the two blocks are the
// framework's and travel unchanged.
struct _ShareContentPickerConfigParam {
    // Three padding bytes follow to align iRange at 4. The blocks after it add up to the full
    // size: 8 + 200 + 160 = 368.
    uint8_t bConfig;
    int32_t iRange;
    // The record itself is aligned to 4 bytes only, so a typed value inside a block is best copied
    // out with memcpy and not read through a cast pointer.
    uint8_t aFirstBlock[200];
    uint8_t aSecondBlock[160];
};
static_assert(sizeof(_ShareContentPickerConfigParam) == 368, "picker configuration is 368 bytes");
static_assert(offsetof(_ShareContentPickerConfigParam, iRange) == 4, "range at 4");
static_assert(offsetof(_ShareContentPickerConfigParam, aFirstBlock) == 8, "first block at 8");
static_assert(offsetof(_ShareContentPickerConfigParam, aSecondBlock) == 208, "second block at 208");

// One frame buffer that the framework fills; the framework ends it with
// Release.
class ShareFrameBuffer {
public:
    // Gives the buffer its geometry; stride is the distance in bytes from one row to the next and
    // may exceed the bytes the pixels of a row need.
    virtual int32_t SetFormat(int32_t width, int32_t height, int32_t stride) = 0;
    virtual int32_t SetTimestamp(uint32_t timestamp) = 0;
    virtual uint8_t* GetData() = 0;
    virtual uint32_t GetDataLength() = 0;
    virtual uint32_t GetStride() = 0;
    virtual int32_t ForwardToSample(void* first, void* second) = 0;
    // The destructor's place among the functions is part of the contract. Under the Itanium C++
    // ABI, which Linux and macOS use, it takes two table positions, 6 and 7, and Release is at 8.
    // Moving it to the end, where the other interfaces have theirs, would shift Release.
    virtual ~ShareFrameBuffer() = default;
    virtual void Release() = 0;
};

// Makes the buffers the framework captures into.
class ShareFrameBufferFactory {
public:
    // The geometry and timestamp are given at creation, the same values that SetFormat and
    // SetTimestamp can change later on the buffer. The factory reaches the framework through
    // ShareEngineInit and has no reference count, so it has to live as long as buffers may still
    // be requested.
    virtual ShareFrameBuffer* CreateBuffer(SHARE_FRAME_FORMAT eFormat, int32_t width, int32_t height, int32_t stride,
                                           uint32_t timestamp) = 0;
    virtual ~ShareFrameBufferFactory() = default;
};

// Positions the framework keeps for operations the library does not call
// answer this failure.
constexpr int32_t kShareFrameworkUnusedSlot = -1;

// A framework share source: a display or an application. Reference counted.
class IShareSource {
public:
    // The numbers behind the functions are their positions in the virtual table, counted from 0.
    // Calls go by position, so insert, remove or reorder nothing.
    virtual uint64_t GetSourceId() = 0;          // 0
    virtual ShareSourceType GetSourceType() = 0; // 1
    virtual bool IsShared() = 0;                 // 2
    // The rectangle on the screen; `flags` is 0.
    virtual int32_t GetRect(TAVRect* rect, int32_t flags) = 0; // 3
    // Fill `buffer` within `length` bytes, terminated; 0 on success.
    virtual int32_t GetFriendlyName(char* buffer, int32_t length) = 0;    // 4
    virtual int32_t GetDeviceId(char* buffer, int32_t length) = 0;        // 5
    virtual uint64_t GetNativeHandle() = 0;                               // 6
    // Placeholders have a body, so an implementation need not override them, yet they take up
    // their positions. Without these three, AddRef would move from 10 to 7 and callers would reach
    // the wrong function.
    virtual int32_t UnusedSource7() { return kShareFrameworkUnusedSlot; } // 7
    virtual int32_t UnusedSource8() { return kShareFrameworkUnusedSlot; } // 8
    virtual int32_t UnusedSource9() { return kShareFrameworkUnusedSlot; } // 9
    // Each reference taken here or received from GetSource is given back with one Release.
    virtual uint32_t AddRef() = 0;                                        // 10
    virtual uint32_t Release() = 0;                                       // 11

protected:
    // Protected, so that code holding the interface cannot delete the source; its life ends
    // through Release. It stands last to leave the numbered positions undisturbed.
    virtual ~IShareSource() = default;
};

// Told of changes of an enumerator's sources.
class IShareSourceEnumSink {
public:
    // A sink that keeps the source after returning needs a reference of its own through AddRef.
    virtual int32_t OnShareSourceEvent(SHARE_SOURCE_EVENT event, IShareSource* source) = 0;

protected:
    virtual ~IShareSourceEnumSink() = default;
};

// The framework's list of the sources of one type.
class IShareSourceEnumerator {
public:
    // The sink is a plain pointer without a reference count, so its owner has to keep it alive
    // while the enumerator may still report to it.
    virtual int32_t SetSink(IShareSourceEnumSink* sink) = 0;                  // 0
    virtual int32_t UnusedEnumerator1() { return kShareFrameworkUnusedSlot; } // 1
    virtual int32_t UnusedEnumerator2() { return kShareFrameworkUnusedSlot; } // 2
    virtual int32_t UnusedEnumerator3() { return kShareFrameworkUnusedSlot; } // 3
    virtual int32_t UnusedEnumerator4() { return kShareFrameworkUnusedSlot; } // 4
    // Reads the scene's sources again.
    virtual int32_t Update() = 0;                 // 5
    // The count comes back through the pointer and the result code through the return value. To
    // walk the list, call Update, read the count and ask GetSource for 0 to count - 1, releasing
    // each source after use. With 3 sources, index 3 is already past the end.
    virtual int32_t GetCount(int32_t* count) = 0; // 6
    // The source at `index` with a reference for the caller; 0x46004001
    // and null past the end.
    virtual int32_t GetSource(int32_t index, IShareSource** source) = 0;      // 7
    virtual int32_t UnusedEnumerator8() { return kShareFrameworkUnusedSlot; } // 8
    // Tells which of the two source types this enumerator was created for; one enumerator does not
    // mix them.
    virtual ShareSourceType GetSourceType() = 0;                              // 9

protected:
    virtual ~IShareSourceEnumerator() = default;
};

// One window of the screen as the framework lists it.
constexpr size_t kTavWindowTitleSize = 256;
struct TavWindowInfo {
    int64_t handle;
    uint32_t processId;
    // The size includes the terminator, so a 300-byte title keeps its first 255 bytes.
    char title[kTavWindowTitleSize]; // terminated, cut to fit
    TAVRect rect;
    // The centre decides alone: a window from 1800 to 2200 has its centre at 2000 and counts for
    // the display that covers column 2000, even though part of it lies on the neighbour. Check for
    // 0 before looking a display up.
    uint32_t displayId; // the display its centre lies on; 0 for none
    bool visible;
};

// One window the framework lists.
class WindowCallback {
public:
    // false ends the listing.
    virtual bool OnEnumWindow(const TavWindowInfo& window) = 0;

protected:
    // Protected, since the listing only borrows the callback and must not delete it.
    virtual ~WindowCallback() = default;
};

// One captured frame, lent to the sink for the duration of the call.
class IShareFrame {
public:
    virtual int32_t UnusedFrame0() { return kShareFrameworkUnusedSlot; }  // 0
    virtual ShareFrameBuffer* GetFrameBuffer() = 0;                       // 1
    virtual int32_t UnusedFrame2() { return kShareFrameworkUnusedSlot; }  // 2
    virtual void* GetNativeImage() = 0;                                   // 3
    virtual int32_t UnusedFrame4() { return kShareFrameworkUnusedSlot; }  // 4
    virtual int32_t UnusedFrame5() { return kShareFrameworkUnusedSlot; }  // 5
    virtual uint32_t GetTimestamp() = 0;                                  // 6
    // These bytes belong to the lent frame, so a sink that needs them later copies them before
    // OnCaptureData returns.
    virtual uint8_t* GetData() = 0;                                       // 7
    virtual int32_t UnusedFrame8() { return kShareFrameworkUnusedSlot; }  // 8
    // Signed here, but unsigned in ShareFrameBuffer. Check for a negative value before converting,
    // because it would turn into a huge length.
    virtual int32_t GetDataLength() = 0;                                  // 9
    // Row y starts at y times the stride. Stepping by width times pixel size would skew the
    // picture wherever rows are padded: 101 pixels of BGR24 fill 303 bytes, and the stride may be
    // 304.
    virtual int32_t GetStride() = 0;                                      // 10
    virtual int32_t UnusedFrame11() { return kShareFrameworkUnusedSlot; } // 11
    virtual int32_t UnusedFrame12() { return kShareFrameworkUnusedSlot; } // 12
    // Decides how the bytes of GetData are read, so ask for it before touching pixels.
    virtual SHARE_FRAME_FORMAT GetFormat() = 0;                           // 13
    virtual void GetSize(int32_t* width, int32_t* height) = 0;            // 14

protected:
    virtual ~IShareFrame() = default;
};

// What a capturer tells its owner.
class IShareCaptureEngineSink {
public:
    virtual void OnCaptureDisplaySizeChanged(TAVSize& size) = 0;                                    // 0
    // The array comes with its element count, since nothing in it marks the end. Windows are
    // numbers of type long here but void pointers in the capturer's calls; the two have the same
    // width on 64-bit Linux and macOS.
    virtual void OnCapturedWindowChanged(long* windows, uint32_t count) = 0;                        // 1
    virtual void OnCaptureStatusChanged(SHARE_CAPTURE_ENGINE_STATUS status) = 0;                    // 2
    // The frame is not reference counted, so a sink cannot extend its life and has to finish or
    // copy within the call.
    virtual void OnCaptureData(IShareFrame* frame, TAVRect& rcUpdate) = 0;                          // 3
    virtual void OnError(int32_t code) = 0;                                                         // 4
    // Passes a position and a size, not edges as TAVRect does: 100, 50, 640, 480 corresponds to
    // the rectangle 100, 50, 740, 530.
    virtual void OnCapturePositionChanged(int32_t x, int32_t y, int32_t width, int32_t height) = 0; // 5
    virtual void OnCaptureEvent(ZeqShareCaptureEvent event, int32_t data, void* detail) = 0;        // 6
    virtual void OnSharedWindowAddedByCapturer(long window) = 0;                                    // 7
    virtual void OnSharedWindowRemovedByCapturer(long window) = 0;                                  // 8

protected:
    virtual ~IShareCaptureEngineSink() = default;
};

// One capturer of the framework, made by CreateShareCaptureEngine and
// ended by DestroyShareCaptureEngine. Results are the framework's codes.
class IShareCaptureEngine {
public:
    virtual int32_t AddShareSource(IShareSource* source) = 0;                                   // 0
    virtual int32_t RemoveShareSource(IShareSource* source) = 0;                                // 1
    // These four placeholders hold positions 2 to 5, which keeps Start at 6.
    virtual int32_t UnusedCapturer2() { return kShareFrameworkUnusedSlot; }                     // 2
    virtual int32_t UnusedCapturer3() { return kShareFrameworkUnusedSlot; }                     // 3
    virtual int32_t UnusedCapturer4() { return kShareFrameworkUnusedSlot; }                     // 4
    virtual int32_t UnusedCapturer5() { return kShareFrameworkUnusedSlot; }                     // 5
    virtual int32_t Start() = 0;                                                                // 6
    virtual int32_t Stop() = 0;                                                                 // 7
    virtual int32_t Pause() = 0;                                                                // 8
    virtual int32_t Resume() = 0;                                                               // 9
    // The capturer gets a borrowed pointer. The sink has to outlive its use, so replace it or
    // destroy the capturer before the sink goes away.
    virtual int32_t SetSink(IShareCaptureEngineSink* sink) = 0;                                 // 10
    virtual int32_t SetCaptureFps(uint32_t fps) = 0;                                            // 11
    virtual int32_t SetCaptureMaxFrameSize(uint32_t width, uint32_t height) = 0;                // 12
    // Sharing lists come in add and remove pairs, and the key differs by pair: a window, a window
    // class name or a process id. What was added by one kind of key is taken back with the
    // matching remove call.
    virtual int32_t AddSharedWindow(void* window) = 0;                                          // 13
    virtual int32_t RemoveSharedWindow(void* window) = 0;                                       // 14
    virtual int32_t AddUnSharedWindow(void* window) = 0;                                        // 15
    virtual int32_t RemoveUnSharedWindow(void* window) = 0;                                     // 16
    virtual int32_t AddTesqaAnnotationWindow(void* window) = 0;                                 // 17
    virtual int32_t RemoveTesqaAnnotationWindow(void* window) = 0;                              // 18
    virtual int32_t AddTesqaAnnotationWindowByClassName(const char* className) = 0;             // 19
    virtual int32_t RemoveTesqaAnnotationWindowByClassName(const char* className) = 0;          // 20
    virtual int32_t AddTesqaAnnotationProcess(uint32_t processId) = 0;                          // 21
    virtual int32_t RemoveTesqaAnnotationProcess(uint32_t processId) = 0;                       // 22
    virtual int32_t AddTransparentWindow(void* window) = 0;                                     // 23
    virtual int32_t RemoveTransparentWindow(void* window) = 0;                                  // 24
    virtual int32_t AddTransparentWindowByClassName(const char* className) = 0;                 // 25
    virtual int32_t RemoveTransparentWindowByClassName(const char* className) = 0;              // 26
    virtual int32_t AddSharedProcess(uint32_t processId) = 0;                                   // 27
    virtual int32_t RemoveSharedProcess(uint32_t processId) = 0;                                // 28
    virtual int32_t AddUnSharedProcess(uint32_t processId) = 0;                                 // 29
    virtual int32_t RemoveUnSharedProcess(uint32_t processId) = 0;                              // 30
    // The overloads are told apart by argument type alone. A literal 0 is ambiguous, as it
    // converts equally well to a number and to a null pointer; pass 0u or a uint32_t variable for
    // a display id.
    virtual int32_t SelectSharedDisplay(uint32_t displayId) = 0;                                // 31
    virtual int32_t SelectSharedDisplay(const char* displayName) = 0;                           // 32
    virtual int32_t SetShareableContentFilterSeq(uint64_t sequence) = 0;                        // 33
    virtual int32_t SetCaptureMode(uint32_t mode) = 0;                                          // 34
    virtual int32_t SetBackgroundColor(int32_t colour) = 0;                                     // 35
    virtual ZeqShareType GetShareType() = 0;                                                    // 36
    virtual SHARE_CAPTURE_ENGINE_STATUS GetStatus() = 0;                                        // 37
    virtual int32_t UnusedCapturer38() { return kShareFrameworkUnusedSlot; }                    // 38
    // Fills the caller's record and returns only a result code, so look at the code before using
    // the figures.
    virtual int32_t GetStatistics(_tagScreenShareCaptureStatistics& stats) = 0;                 // 39
    // This and the next two answer with a bare bool, which leaves no room for an error code.
    virtual bool IsApplicationShared(uint32_t processId) = 0;                                   // 40
    virtual bool IsWindowShared(void* window) = 0;                                              // 41
    virtual bool IsDisplayShared(uint32_t displayId) = 0;                                       // 42
    virtual int32_t GetSharedAppCount(uint32_t* count) = 0;                                     // 43
    virtual int32_t GetShareableContentFilterSeq(uint64_t* sequence) = 0;                       // 44
    virtual int32_t UnusedCapturer45() { return kShareFrameworkUnusedSlot; }                    // 45
    virtual int32_t UnusedCapturer46() { return kShareFrameworkUnusedSlot; }                    // 46
    virtual int32_t SetCaptureThreadCount(uint32_t count) = 0;                                  // 47
    virtual int32_t SetOption(int32_t id, void* value, uint32_t size) = 0;                      // 48
    // The value is untyped, so the option and the size together have to describe it correctly; the
    // compiler cannot notice a mismatch.
    virtual int32_t ShareConfig(ZeqShareConfigOption option, void* value, uint32_t size) = 0;   // 49
    virtual int32_t CopySharedRegionForRemoteControl(void** region) = 0;                        // 50
    virtual int32_t GetShareHostCrashReport(char* buffer, uint32_t size) = 0;                   // 51
    virtual int32_t SelectSharedPortion(TAVRect* portion) = 0;                                  // 52
    virtual int32_t UnusedCapturer53() { return kShareFrameworkUnusedSlot; }                    // 53
    // The last of the 55 positions, 0 to 54. Its ZeqSessionType parameter is the reason for
    // including the media types header.
    virtual int32_t InitConfig(uint32_t callId, ZeqSessionType sessionType, int32_t value) = 0; // 54

protected:
    // Protected, so a capturer cannot be deleted through this interface and has to go back through
    // DestroyShareCaptureEngine.
    virtual ~IShareCaptureEngine() = default;
};

} // namespace zeq

// Declared outside the namespace on purpose of its use below: inside zeq it would be a different
// type. An incomplete type is enough for a reference in a signature.
struct _tagZeqWaylandSharingSessionInfo;

// The framework's entry points, by the names it exports.
typedef zeq::IShareCaptureEngine* (*PFN_CreateShareCaptureEngine)(zeq::ZeqShareType);
typedef int32_t (*PFN_DestroyShareCaptureEngine)(zeq::IShareCaptureEngine*);
typedef int32_t (*PFN_EnableScreenShareHWEncode)(bool);
typedef int32_t (*PFN_EnableScreenShareDump)(bool);
// Takes the framework's own source numbering, so applications are requested with 1, not with the 3
// of ZeqShareType. What it returns is ended by DestroyShareSourceEnumerator.
typedef zeq::IShareSourceEnumerator* (*PFN_CreateShareSourceEnumerator)(zeq::ShareSourceType, bool);
typedef int32_t (*PFN_DestroyShareSourceEnumerator)(zeq::IShareSourceEnumerator*);
typedef int32_t (*PFN_ShareEngineInit)(zeq::ShareFrameBufferFactory*);
typedef void (*PFN_ShareEngineUninit)();
// Windows arrive one by one through the callback, which can end the listing early by returning
// false.
typedef int32_t (*PFN_TavEnumWindows)(zeq::WindowCallback*, zeq::EnumWindowsOption);
typedef int32_t (*PFN_EnableChangeAeroMode)(bool);
// Has the same parameters as the capturer's ShareConfig but names no capturer.
typedef int32_t (*PFN_ShareConfig)(zeq::ZeqShareConfigOption, void*, uint32_t);
typedef int32_t (*PFN_LaunchPLXHost)();
typedef int32_t (*PFN_StopPLXHost)();
typedef int32_t (*PFN_DkGetWindowDisplayAffinity)(void*);
typedef int32_t (*PFN_DkSetWindowDisplayAffinity)(void*, bool);
typedef int32_t (*PFN_GetGPUDetectorResult)();
typedef int32_t (*PFN_SetContentSharingPickerSink)(zeq::IShareCaptureEngineSink*);
typedef int32_t (*PFN_ActivateContentSharingPicker)(bool, zeq::ShareContentPickingMode);
// Takes the same three values that OnCaptureEvent delivers.
typedef int32_t (*PFN_HandleShareCaptureEvent)(zeq::ZeqShareCaptureEvent, int, void*);
typedef int32_t (*PFN_UpdateContentSharingPickerExcludedWindow)(int, uint32_t);
// Identical in signature to the window variant above, so the compiler does not notice when the two
// are swapped.
typedef int32_t (*PFN_UpdateContentSharingPickerExcludedApplication)(int, uint32_t);
typedef zeq::ZeqShareType (*PFN_GetContentSharingPickerFilterType)(uint64_t);
// Starting takes a whole record by reference, stopping only a number.
typedef int32_t (*PFN_StartWaylandSharingSession)(const _tagZeqWaylandSharingSessionInfo&);
typedef int32_t (*PFN_StopWaylandSharingSession)(uint32_t);
typedef int32_t (*PFN_ConfigureContentSharingPicker)(bool, zeq::_ShareContentPickerConfigParam*);

// The replacement table an application gives ZeqSetDkModuleHook in place of
// the framework. Its last three positions are in another order than the
// loader's own slots.
struct ZeqDkMockFuncStru {
    // Replace creating and destroying functions together, because an object made by one
    // implementation has to be ended by the same one.
    PFN_CreateShareCaptureEngine pfnCreateShareCaptureEngine;
    PFN_DestroyShareCaptureEngine pfnDestroyShareCaptureEngine;
    PFN_EnableScreenShareHWEncode pfnEnableScreenShareHWEncode;
    PFN_EnableScreenShareDump pfnEnableScreenShareDump;
    PFN_CreateShareSourceEnumerator pfnCreateShareSourceEnumerator;
    PFN_DestroyShareSourceEnumerator pfnDestroyShareSourceEnumerator;
    PFN_ShareEngineInit pfnShareEngineInit;
    PFN_ShareEngineUninit pfnShareEngineUninit;
    PFN_TavEnumWindows pfnTavEnumWindows;
    PFN_EnableChangeAeroMode pfnEnableChangeAeroMode;
    PFN_ShareConfig pfnShareConfig;
    PFN_LaunchPLXHost pfnLaunchPLXHost;
    PFN_StopPLXHost pfnStopPLXHost;
    PFN_DkGetWindowDisplayAffinity pfnDkGetWindowDisplayAffinity;
    PFN_DkSetWindowDisplayAffinity pfnDkSetWindowDisplayAffinity;
    PFN_GetGPUDetectorResult pfnGetGPUDetectorResult;
    PFN_SetContentSharingPickerSink pfnSetContentSharingPickerSink;
    PFN_ActivateContentSharingPicker pfnActivateContentSharingPicker;
    PFN_HandleShareCaptureEvent pfnHandleShareCaptureEvent;
    PFN_UpdateContentSharingPickerExcludedWindow pfnUpdateContentSharingPickerExcludedWindow;
    PFN_UpdateContentSharingPickerExcludedApplication pfnUpdateContentSharingPickerExcludedApplication;
    PFN_GetContentSharingPickerFilterType pfnGetContentSharingPickerFilterType;
    // Transfer the table member by member. This entry stands before the Wayland pair here, so a
    // block copy into the loader's slots would mix up these three, and a call would then run with
    // the wrong arguments.
    PFN_ConfigureContentSharingPicker pfnConfigureContentSharingPicker;
    PFN_StartWaylandSharingSession pfnStartWaylandSharingSession;
    PFN_StopWaylandSharingSession pfnStopWaylandSharingSession;
};
// 25 pointers of 8 bytes give 200, so this also limits the header to 64-bit builds.
static_assert(sizeof(ZeqDkMockFuncStru) == 200, "the replacement table is 25 pointers");
