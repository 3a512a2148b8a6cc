// The share track's options of capture targets and capturer settings: what
// is shared or left out, pausing, the capture mode and the capturer's
// settings go to the capture engine; most are also kept so that a capture
// engine made or started later receives them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>

#include "ZeqDkModule.h"
#include "ZeqDkScreenCaptureTrace.h"
#include "ZeqLocalScreenShareTrackNew.h"
#include "ZeqShareConfigOption.h"
#include "ZeqShareTrackValues.h"
#include "ZeqTrace.h"
#include "kodo/VyrShareSourceParams.h"

namespace zeq {

namespace {

constexpr const char* kPrefix = "CZeqLocalScreenShareTrackNew::SetOption(";
// Bit in the option id that ends SetShareOption after the track's own handling. An id such as
// 0x80000001 reaches neither CZeqDkModule nor the capture engine.
constexpr uint32_t kShareOptionTrackOnly = 0x80000000u;
// Bit in the option id that keeps a value from being queued while no live engine can take it. An
// id such as 0x40000002 is then simply not stored for later.
constexpr uint32_t kShareOptionNotKept = 0x40000000u;
// The display id that stands for "none". Where unsigned long has 64 bits this is 4294967295 and
// not the largest value of the type, so a caller's -1 converted to unsigned long would not compare
// equal.
constexpr unsigned long kNoDisplay = 0xFFFFFFFFul;
// A connector name is read for the trace up to this length.
constexpr size_t kConnectorNameMax = 255;

using share_values::Failed;
using share_values::ValueOf;

// Gives the start of a trace line for the named option.
[[nodiscard]] std::string Prefix(const char* name) { return share_values::OptionPrefix(name); }

// Adds `value` once; removes it where it is.
template <class V>
void Keep(std::vector<V>& list, V value)
{
    // The search keeps the list free of duplicates, so adding the same window twice leaves one
    // entry and a single removal is enough to drop it.
    if (std::find(list.begin(), list.end(), value) == list.end())
        list.push_back(value);
}
template <class V>
void Forget(std::vector<V>& list, V value)
{
    // std::remove only moves the remaining entries forward; erase then cuts off the tail. A value
    // that is not in the list leaves it unchanged.
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

// What the caller is told of a target given to the capture engine. A
// capturer's refusal is passed on: an application told that a window is
// left out while it is still in the picture would share it unknowingly.
// An engine without a capturer yet refuses every target it cannot hold;
// such a target waits in the track's lists for the start, which hands it
// over again and passes that refusal on.
[[nodiscard]] ZEQRESULT TargetAnswer(IZeqScreenCaptureEngine* engine, ZEQRESULT answer)
{
    // Any answer that is not a failure is reduced to ZEQ_S_OK, so the engine's other success codes
    // do not reach the caller.
    if (!Failed(answer))
        return ZEQ_S_OK;
    // Asked only after a refusal, to tell two cases apart. If the engine can name its capture
    // type, a capturer exists and its refusal counts; if it cannot, the target is answered with
    // ZEQ_S_OK and GiveTarget keeps it. The type itself is not used.
    int type = 0;
    return engine->GetShareCaptureEngineType(type) == ZEQ_S_OK ? answer : ZEQ_S_OK;
}

// Gives `value` to the engine there is with `call` and keeps it in, or
// takes it out of, `list`. A target the capturer refused is not kept; a
// removal is forgotten whatever the answer, as the caller no longer wants
// it.
template <class V, class Call>
[[nodiscard]] ZEQRESULT GiveTarget(IZeqScreenCaptureEngine* engine, std::vector<V>& list, V value, bool add,
                                   Call&& call)
{
    // The engine is asked before the list changes, because the answer decides whether an added
    // target is kept. Without an engine the answer is ZEQ_S_OK, so the target is kept for one made
    // later.
    const ZEQRESULT answer = engine ? TargetAnswer(engine, call(engine)) : ZEQ_S_OK;
    if (!add)
        Forget(list, value);
    else if (!Failed(answer))
        Keep(list, value);
    // For a removal this can be a failure although the entry has already left the list; the caller
    // then learns that the capturer did not follow.
    return answer;
}

// The answer of a capturer setting: a refusal is passed on; the engine's
// "nothing done" is no failure.
[[nodiscard]] ZEQRESULT SettingAnswer(ZEQRESULT answer) { return Failed(answer) ? answer : ZEQ_S_OK; }

} // namespace

// Returns whether the option belongs to this group, not whether it succeeded; success or failure
// is in result. When it returns false, result has not been written and the caller must not read it
// as an answer.
bool CZeqLocalScreenShareTrackNew::SetCaptureOption(ZeqTrackOption option, void* pValue, uint32_t uSize,
                                                    ZEQRESULT& result)
{
    // Options are grouped by the form of their value, and each group's method checks pointer and
    // size before reading. A flag or number option added here also needs a row in the table of
    // SetCapturerFlag or SetCapturerNumber.
    switch (option) {
    case ZeqTrackOption_CapturePause:
        result = SetCapturePause(pValue, uSize);
        return true;
    case ZeqTrackOption_AddSharedWindow:
    case ZeqTrackOption_RemoveSharedWindow:
    case ZeqTrackOption_AddUnSharedWindow:
    case ZeqTrackOption_RemoveUnSharedWindow:
        result = SetWindowTarget(option, pValue, uSize);
        return true;
    case ZeqTrackOption_AddSharedProcess:
    case ZeqTrackOption_RemoveSharedProcess:
    case ZeqTrackOption_AddUnSharedProcess:
    case ZeqTrackOption_RemoveUnSharedProcess:
        result = SetProcessTarget(option, pValue, uSize);
        return true;
    case ZeqTrackOption_SelectSharedDisplay:
    case ZeqTrackOption_SelectSharedDisplay_WayLand:
        result = SetDisplayTarget(option, pValue, uSize);
        return true;
    case ZeqTrackOption_ConfigEnableCaptureDownsample:
    case ZeqTrackOption_EnableSceenShareCheckDup:
    case ZeqTrackOption_EnableSceenShareWindowBaseContent:
    case ZeqTrackOption_DisableSystemAnimation:
    case ZeqTrackOption_EnableSceenShareExcludeMenuBar:
    case ZeqTrackOption_EnableCatchMagAPIException:
    case ZeqTrackOption_EnableChangeAeroMode:
    case ZeqTrackOption_ListenOnMacContentSharingPicker:
        result = SetCapturerFlag(option, pValue, uSize);
        return true;
    case ZeqTrackOption_ConfigCaptureMode:
    case ZeqTrackOption_ConfigDeskCastBackgroundColor:
    case ZeqTrackOption_ConfigSceenCaptureThreadCount:
    case ZeqTrackOption_ConfigSceenShareMode:
    case ZeqTrackOption_SetMagCapturerMaxExcludeWindowCount:
    case ZeqTrackOption_SetShareContentType:
        result = SetCapturerNumber(option, pValue, uSize);
        return true;
    case ZeqTrackOption_ConfigSceenCodeCMode:
        result = SetScreenCodeMode(pValue, uSize);
        return true;
    case ZeqTrackOption_ConfigSourceInfo:
        result = SetSourceInfo(pValue, uSize);
        return true;
    case ZeqTrackOption_SelectSharedPortion:
        result = SetSharedPortion(pValue, uSize);
        return true;
    case ZeqTrackOption_SetShareOption:
        result = SetShareOption(pValue, uSize);
        return true;
    default:
        return false;
    }
}

// Pauses or resumes at once and keeps nothing in the track. Unlike the target and setting options,
// it therefore fails with ZEQ_E_POINTER when there is no capture engine, instead of answering
// ZEQ_S_OK.
ZEQRESULT CZeqLocalScreenShareTrackNew::SetCapturePause(void* pValue, uint32_t uSize)
{
    if (!pValue || uSize != 1) {
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqLocalScreenShareTrackNew::SetOption, ZeqTrackOption_CapturePause, invalid "
                                        "parameters, pValue = "
                                            << pValue << ", uSize = " << uSize);
        return ZEQ_E_INVALIDARG;
    }
    const int paused = *static_cast<const uint8_t*>(pValue) != 0 ? 1 : 0;
    // The answer that stands if there is no engine; otherwise the engine's own answer replaces it,
    // passed on unchanged.
    ZEQRESULT result = ZEQ_E_POINTER;
    if (const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer())
        result = paused ? engine->Pause() : engine->Resume();
    else
        ZEQ_SHARE_LINE(ZEQ_TRACE_ERROR, "CZeqLocalScreenShareTrackNew::SetOption, ZeqTrackOption_CapturePause, invalid "
                                        "screen capture, bPaused = "
                                            << paused);
    ZEQ_SHARE_LINE(ZEQ_TRACE_INFO, "CZeqLocalScreenShareTrackNew::SetOption, ZeqTrackOption_CapturePause, bPaused = "
                                       << paused << ", result = " << result);
    return result;
}

// Shared and left-out windows are kept in two separate lists, and each option touches only its
// own. Adding a window to one list does not take it out of the other.
ZEQRESULT CZeqLocalScreenShareTrackNew::SetWindowTarget(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    const char* const name = option == ZeqTrackOption_AddSharedWindow      ? "ZeqTrackOption_AddSharedWindow"
                             : option == ZeqTrackOption_RemoveSharedWindow ? "ZeqTrackOption_RemoveSharedWindow"
                             : option == ZeqTrackOption_AddUnSharedWindow  ? "ZeqTrackOption_AddUnSharedWindow"
                                                                           : "ZeqTrackOption_RemoveUnSharedWindow";
    // The value is the handle itself, so its size is that of a pointer: 8 bytes in a 64-bit build,
    // 4 in a 32-bit one.
    if (!ShareOptionValid(name, pValue, uSize, sizeof(void*)))
        return ZEQ_E_INVALIDARG;
    void* const window = ValueOf<void*>(pValue);
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, Prefix(name) << ", handle=" << window);
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    // The raw pointer is for GiveTarget; the reference above holds the engine until the method
    // returns. It is null when there is no engine, which GiveTarget allows for.
    IZeqScreenCaptureEngine* const e = engine.Get();
    switch (option) {
    case ZeqTrackOption_AddSharedWindow:
        return GiveTarget(
            e, m_vecSharedWindows, window, true, [window](auto* c) { return c->AddSharedWindow(window); });
    case ZeqTrackOption_RemoveSharedWindow:
        return GiveTarget(
            e, m_vecSharedWindows, window, false, [window](auto* c) { return c->RemoveSharedWindow(window); });
    case ZeqTrackOption_AddUnSharedWindow:
        return GiveTarget(
            e, m_vecUnSharedWindows, window, true, [window](auto* c) { return c->AddUnSharedWindow(window); });
    // RemoveUnSharedWindow is the one option left, as SetCaptureOption sends only these four here.
    // The name chosen at the top relies on the same fact.
    default:
        return GiveTarget(
            e, m_vecUnSharedWindows, window, false, [window](auto* c) { return c->RemoveUnSharedWindow(window); });
    }
}

// The same course as SetWindowTarget, with the two process lists and a process id of four bytes in
// every build.
ZEQRESULT CZeqLocalScreenShareTrackNew::SetProcessTarget(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    // The failure lines name these four with the bare word.
    const char* const name = option == ZeqTrackOption_AddSharedProcess      ? "AddSharedProcess"
                             : option == ZeqTrackOption_RemoveSharedProcess ? "RemoveSharedProcess"
                             : option == ZeqTrackOption_AddUnSharedProcess  ? "AddUnSharedProcess"
                                                                            : "RemoveUnSharedProcess";
    if (!ShareOptionValid(name, pValue, uSize, sizeof(uint32_t)))
        return ZEQ_E_INVALIDARG;
    const auto pid = ValueOf<uint32_t>(pValue);
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, std::string(kPrefix) << "ZeqTrackOption_" << name << "), pid=" << pid);
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    IZeqScreenCaptureEngine* const e = engine.Get();
    switch (option) {
    case ZeqTrackOption_AddSharedProcess:
        return GiveTarget(e, m_vecSharedProcesses, pid, true, [pid](auto* c) { return c->AddSharedProcess(pid); });
    case ZeqTrackOption_RemoveSharedProcess:
        return GiveTarget(e, m_vecSharedProcesses, pid, false, [pid](auto* c) { return c->RemoveSharedProcess(pid); });
    case ZeqTrackOption_AddUnSharedProcess:
        return GiveTarget(e, m_vecUnSharedProcesses, pid, true, [pid](auto* c) { return c->AddUnSharedProcess(pid); });
    // Stands for RemoveUnSharedProcess, the last of the four options SetCaptureOption sends here.
    default:
        return GiveTarget(
            e, m_vecUnSharedProcesses, pid, false, [pid](auto* c) { return c->RemoveUnSharedProcess(pid); });
    }
}

// Selects a display either by its numeric id or by a connector name. The id form replaces the
// single stored choice instead of adding to a list, so the last accepted display wins.
ZEQRESULT CZeqLocalScreenShareTrackNew::SetDisplayTarget(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    if (option == ZeqTrackOption_SelectSharedDisplay) {
        // unsigned long differs between platforms: 4 bytes on Windows, 8 on 64-bit Linux and
        // macOS. The caller has to pass the size of its own platform.
        if (!ShareOptionValid("SelectSharedDisplay", pValue, uSize, sizeof(unsigned long)))
            return ZEQ_E_INVALIDARG;
        const auto display = ValueOf<unsigned long>(pValue);
        ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, Prefix("ZeqTrackOption_SelectSharedDisplay") << ", displayId=" << display);
        // Asked before the member changes, so that after a refusal by a capturer the earlier
        // display stays stored. With no engine, or one without a capturer, the answer is ZEQ_S_OK
        // and the new id is stored.
        const ZEQRESULT answer = engine ? TargetAnswer(engine.Get(), engine->SelectSharedDisplay(display)) : ZEQ_S_OK;
        // A refused display is not chosen at the next start either; "none"
        // is always taken.
        if (!Failed(answer) || display == kNoDisplay)
            m_uSharedDisplayId = display;
        return answer;
    }
    constexpr const char* kName = "ZeqTrackOption_SelectSharedDisplay_WayLand";
    if (!ShareOptionValid(kName, pValue, uSize, 8))
        return ZEQ_E_INVALIDARG;
    // The name is the caller's text: it is read with a bound for the line,
    // and the engine gets the caller's pointer.
    const char* const connector = static_cast<const char*>(pValue);
    // Stops at a zero byte or after 255 characters, whichever comes first, so a longer name is cut
    // in the trace line only.
    const size_t length = strnlen(connector, kConnectorNameMax);
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, Prefix(kName) << ", connector=" << std::string(connector, length));
    return engine ? TargetAnswer(engine.Get(), engine->SelectSharedDisplay(connector)) : ZEQ_S_OK;
}

ZEQRESULT CZeqLocalScreenShareTrackNew::SetCapturerFlag(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    // One row for each option: the name for the failure and trace lines, the text before the
    // value, and which of the two trace macros writes it.
    struct Flag {
        ZeqTrackOption option;
        const char* lineName;
        const char* text; // the line after the prefix, before the value
        bool milestone;
    };
    static const Flag kFlags[] = {
        {ZeqTrackOption_ConfigEnableCaptureDownsample, "ZeqTrackOption_ConfigEnableCaptureDownsample",
         ", bEnableCaptureDownsample = ", false},
        {ZeqTrackOption_EnableSceenShareCheckDup, "ZeqTrackOption_EnableSceenShareCheckDup", ", nValue = ", false},
        {ZeqTrackOption_EnableSceenShareWindowBaseContent, "ZeqTrackOption_EnableSceenShareWindowBaseContent",
         ", nValue=", true},
        {ZeqTrackOption_DisableSystemAnimation, "DisableSystemAnimation", ", nValue = ", false},
        {ZeqTrackOption_EnableSceenShareExcludeMenuBar, "ZeqTrackOption_EnableSceenShareExcludeMenuBar",
         ", nValue = ", false},
        {ZeqTrackOption_EnableCatchMagAPIException, "ZeqTrackOption_EnableCatchMagAPIException", ", nValue = ", false},
        {ZeqTrackOption_EnableChangeAeroMode, "ZeqTrackOption_EnableChangeAeroMode", ", nValue = ", false},
        {ZeqTrackOption_ListenOnMacContentSharingPicker, "ZeqTrackOption_ListenOnMacContentSharingPicker",
         ", bListen=", true},
    };
    // The result is used without a test for the end of the table, so every option SetCaptureOption
    // routes here must have a row.
    const Flag* flag =
        std::find_if(std::begin(kFlags), std::end(kFlags), [option](const Flag& f) { return f.option == option; });
    if (!ShareOptionValid(flag->lineName, pValue, uSize, 1))
        return ZEQ_E_INVALIDARG;
    // The value is one byte, and any non-zero byte switches the flag on; the trace shows it as 1
    // or 0.
    const bool value = *static_cast<const uint8_t*>(pValue) != 0;
    if (flag->milestone)
        ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, Prefix(flag->lineName) << flag->text << static_cast<int>(value));
    else
        ZEQ_TRACE_INFO_LINE(Prefix(flag->lineName) << flag->text << static_cast<int>(value) << self(this));
    // Each kept flag is stored first, as the engine stores it, so that an
    // engine made later is given what the caller asked for.
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    switch (option) {
    case ZeqTrackOption_ConfigEnableCaptureDownsample:
        // The member has the opposite sense of the option: enabling downsampling with 1 stores
        // false. The engine is not called for this option here.
        m_bDisableCaptureDownsample = !value;
        return ZEQ_S_OK;
    case ZeqTrackOption_EnableSceenShareCheckDup:
        m_bCaptureCheckDup = value;
        return engine ? SettingAnswer(engine->EnableCaptureCheckDup(value)) : ZEQ_S_OK;
    case ZeqTrackOption_EnableSceenShareWindowBaseContent:
        m_bCapturerWindowBaseContent = value;
        return engine ? SettingAnswer(engine->EnableCapturerWindowBaseContent(value)) : ZEQ_S_OK;
    case ZeqTrackOption_DisableSystemAnimation:
        m_bDisableSystemAnimation = value;
        return engine ? SettingAnswer(engine->DisableSystemAnimation(value)) : ZEQ_S_OK;
    case ZeqTrackOption_EnableSceenShareExcludeMenuBar:
        m_bCapturerExcludeMenuBar = value;
        return engine ? SettingAnswer(engine->EnableCapturerExcludeMenuBar(value)) : ZEQ_S_OK;
    case ZeqTrackOption_EnableCatchMagAPIException:
        m_bCatchMagAPIException = value;
        return engine ? SettingAnswer(engine->EnableCatchMagAPIException(value)) : ZEQ_S_OK;
    // This setting goes to CZeqDkModule and not to the track's engine, so it takes effect without
    // one. Its answer is dropped.
    case ZeqTrackOption_EnableChangeAeroMode:
        (void)CZeqDkModule::EnableChangeAeroMode(value);
        return ZEQ_S_OK;
    default:
        // Left for ListenOnMacContentSharingPicker. The request is handed to the present engine
        // only, and its answer does not reach the caller.
        if (engine)
            (void)engine->ListenOnMacContentSharingPicker(value);
        return ZEQ_S_OK;
    }
}

ZEQRESULT CZeqLocalScreenShareTrackNew::SetCapturerNumber(ZeqTrackOption option, void* pValue, uint32_t uSize)
{
    // Like the flag table, with a row needed for every option routed here. A null text means that
    // no trace line is written for the value, as for the capture thread count.
    struct Number {
        ZeqTrackOption option;
        const char* lineName;
        const char* text;
    };
    static const Number kNumbers[] = {
        {ZeqTrackOption_ConfigCaptureMode, "ZeqTrackOption_ConfigCaptureMode", ", eZeqScreenCaptureMode = "},
        {ZeqTrackOption_ConfigDeskCastBackgroundColor, "ZeqTrackOption_ConfigDeskCastBackgroundColor",
         ", DeskCastBackgroundColor = "},
        {ZeqTrackOption_ConfigSceenCaptureThreadCount, "ZeqTrackOption_ConfigSceenCaptureThreadCount", nullptr},
        {ZeqTrackOption_ConfigSceenShareMode, "ZeqTrackOption_ConfigSceenShareMode", ", nValue = "},
        {ZeqTrackOption_SetMagCapturerMaxExcludeWindowCount, "ZeqTrackOption_SetMagCapturerMaxExcludeWindowCount",
         ", nValue = "},
        {ZeqTrackOption_SetShareContentType, "SetShareContentType", ", eZeqContentType = "},
    };
    // Used below without a test for the end of the table, so a missing row would be read past the
    // last entry.
    const Number* number = std::find_if(
        std::begin(kNumbers), std::end(kNumbers), [option](const Number& n) { return n.option == option; });
    if (!ShareOptionValid(number->lineName, pValue, uSize, 4))
        return ZEQ_E_INVALIDARG;
    // All of these options carry four bytes, read as a signed number; the cases below convert it
    // to the type they need.
    const auto value = ValueOf<int32_t>(pValue);
    if (option == ZeqTrackOption_ConfigCaptureMode)
        ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, Prefix(number->lineName) << number->text << value);
    else if (number->text)
        ZEQ_TRACE_INFO_LINE(Prefix(number->lineName) << number->text << value << self(this));
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    switch (option) {
    case ZeqTrackOption_ConfigCaptureMode:
        // Stored before the engine is asked, so the chosen mode stays in the member even if the
        // present engine refuses it.
        m_eZeqScreenCaptureMode = static_cast<ZeqScreenCaptureMode>(value);
        return engine ? SettingAnswer(engine->SetCaptureMode(m_eZeqScreenCaptureMode)) : ZEQ_S_OK;
    case ZeqTrackOption_ConfigDeskCastBackgroundColor:
        return engine ? SettingAnswer(engine->SetDeskCastBackgroundColor(value)) : ZEQ_S_OK;
    case ZeqTrackOption_ConfigSceenCaptureThreadCount:
        // The one setting here whose answer is passed on as it is, so a success code other than
        // ZEQ_S_OK can reach the caller.
        return engine ? engine->SetCaptureThreadCount(static_cast<uint32_t>(value)) : ZEQ_S_OK;
    case ZeqTrackOption_ConfigSceenShareMode:
        // The number serves as a flag: 0 switches sharing over the video pipeline off and any
        // other value, negative ones included, switches it on.
        _UpdateShareOverVideoPipeline(value != 0);
        return ZEQ_S_OK;
    case ZeqTrackOption_SetMagCapturerMaxExcludeWindowCount:
        m_iMagCapturerMaxExcludeWindowCount = value;
        return engine ? SettingAnswer(engine->SetMagCapturerMaxExcludeWindowCount(value)) : ZEQ_S_OK;
    default:
        // Left for SetShareContentType. The content type goes through the track's own update
        // instead of straight to the engine, and the caller always gets ZEQ_S_OK.
        _UpdateZeqContentType(static_cast<ZeqContentType>(value), true);
        return ZEQ_S_OK;
    }
}

// Changes the encoder's coding mode while a source channel exists. The stored mode is also what
// PrepareForStart hands over and what the statistics report.
ZEQRESULT CZeqLocalScreenShareTrackNew::SetScreenCodeMode(void* pValue, uint32_t uSize)
{
    constexpr const char* kName = "ZeqTrackOption_ConfigSceenCodeCMode";
    if (!ShareOptionValid(kName, pValue, uSize, 4))
        return ZEQ_E_INVALIDARG;
    const auto mode = ValueOf<int32_t>(pValue);
    const SourceChannelRef channel = SourceChannel();
    // While automatic content detection is on, the caller's mode is not taken over. This case, a
    // missing channel and an unchanged mode all end with ZEQ_S_OK and leave m_iScreenCodecMode as
    // it was.
    if (m_bEnableAutoContentTypeDetect.load() || !channel || mode == m_iScreenCodecMode)
        return ZEQ_S_OK;
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, Prefix(kName) << ",old=" << m_iScreenCodecMode << ",new=" << mode);
    // A mode the encoder does not have is refused to the caller, and the
    // track keeps the mode it had.
    int64_t value = mode;
    if (const int32_t refused = channel->SetParams(kodo::VYR_SCREEN_CODE_MODE, value, nullptr, 0))
        return refused;
    // Must follow the accepted call. Stored earlier, a refused mode would equal the member on the
    // next attempt and be answered with ZEQ_S_OK without reaching the encoder.
    m_iScreenCodecMode = mode;
    return ZEQ_S_OK;
}

// Passes the size and frame rate of the source on to the encode control; the capture engine is not
// involved.
ZEQRESULT CZeqLocalScreenShareTrackNew::SetSourceInfo(void* pValue, uint32_t uSize)
{
    if (!ShareOptionValid("ZeqTrackOption_ConfigSourceInfo", pValue, uSize, sizeof(_tagShareSourceInfo)))
        return ZEQ_E_INVALIDARG;
    const auto source = ValueOf<_tagShareSourceInfo>(pValue);
    // Both sides must be positive: 1920 by 0 is refused as a whole and nothing is updated. The
    // frame rate is not tested here, only converted by TruncatedFps below.
    if (source.height <= 0 || source.width <= 0)
        return ZEQ_E_INVALIDARG;
    _UpdateEncodeControlSourceInfo(source.width, source.height, share_values::TruncatedFps(source.fps));
    return ZEQ_S_OK;
}

// Hands a rectangle to the capture engine. Its coordinates and size are not checked here, so
// judging them is left to the engine.
ZEQRESULT CZeqLocalScreenShareTrackNew::SetSharedPortion(void* pValue, uint32_t uSize)
{
    constexpr const char* kName = "ZeqTrackOption_SelectSharedPortion";
    if (!ShareOptionValid("SelectSharedPortion", pValue, uSize, sizeof(_tagRect)))
        return ZEQ_E_INVALIDARG;
    const auto rect = ValueOf<_tagRect>(pValue);
    ZEQ_SHARE_MILESTONE(ZEQ_TRACE_INFO, Prefix(kName) << ", point=" << rect.x << "," << rect.y << ",size=" << rect.width
                                                      << "," << rect.height);
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    return engine ? TargetAnswer(engine.Get(), engine->SelectSharedPortion(rect)) : ZEQ_S_OK;
}

// Offers one option to up to three takers in a fixed order: the track itself, CZeqDkModule and the
// capture engine. For the engine, the value is either applied now or queued, depending on the
// state of the track.
ZEQRESULT CZeqLocalScreenShareTrackNew::SetShareOption(void* pValue, uint32_t uSize)
{
    constexpr const char* kName = "ZeqTrackOption_SetShareOption";
    if (!ShareOptionValid(kName, pValue, uSize, sizeof(ZeqShareTrackOptionData)))
        return ZEQ_E_INVALIDARG;
    // Only the small structure is copied; its pValue still points to the caller's memory. That is
    // enough for the calls below, but a value meant for later needs the deep copy made by
    // KeepPendingShareEngineConfig.
    ZeqShareTrackOptionData data = ValueOf<ZeqShareTrackOptionData>(pValue);
    const auto id = static_cast<uint32_t>(data.eOption);
    ZEQ_TRACE_INFO_LINE(Prefix(kName) << ",  eZeqShareConfigOption = " << id << self(this));
    // Checked before any taker sees the value, so an invalid option changes nothing anywhere.
    if (!IsValidShareConfigOption(data.eOption, data.pValue, data.uSize))
        return ZEQ_E_INVALIDARG;
    const ZEQRESULT handled = _HandleZeqShareTrackOptionData(data);
    if ((id & kShareOptionTrackOnly) != 0)
        return ZEQ_S_OK;
    const ZEQRESULT framework = ZEQRESULT2ZEQRESULT(CZeqDkModule::ShareConfig(data.eOption, data.pValue, data.uSize));
    // Stays true unless a live engine refuses the value. Queueing it, or skipping the queue for an
    // id with the not-kept bit, therefore counts as success.
    bool engineStep = true;
    const CZeqObjectRef<IZeqScreenCaptureEngine> engine = ScreenCapturer();
    // An engine alone is not enough: until the track is live the value is queued even if an engine
    // exists.
    if (engine && m_eState == ZeqTrackState_Live) {
        engineStep =
            !Failed(ZEQRESULT2ZEQRESULT(engine->ShareEngineConfigOption(data.eOption, data.pValue, data.uSize)));
    } else if ((id & kShareOptionNotKept) == 0 && KeepPendingShareEngineConfig(data) != ZEQ_S_OK) {
        // The capture engine made later would never get the value, whoever
        // else took it.
        return ZEQ_E_OUTOFMEMORY;
    }
    // One taker is enough for success. An id the track does not handle counts as taken, because
    // _HandleZeqShareTrackOptionData answers ZEQ_S_OK for it.
    if (engineStep || !Failed(handled) || !Failed(framework))
        return ZEQ_S_OK;
    // Reached only when the track, CZeqDkModule and a live engine have all failed on the value.
    return ZEQ_E_FAIL;
}

// Appends a copy that the track owns. An option set twice gives two entries in the order of the
// calls, so handing them over from front to back ends with the newer value.
ZEQRESULT CZeqLocalScreenShareTrackNew::KeepPendingShareEngineConfig(const ZeqShareTrackOptionData& data)
{
    // The block is one byte longer than the value and starts zeroed, so a zero byte always follows
    // the copy: a 4-byte value takes 5 bytes. The nothrow form reports lack of memory as a null
    // pointer, which is tested next.
    PendingShareEngineConfig entry{
        data.eOption, std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[data.uSize + 1]()), data.uSize};
    if (!entry.pValue)
        return ZEQ_E_OUTOFMEMORY;
    std::memcpy(entry.pValue.get(), data.pValue, data.uSize);
    // The list itself may have to grow, and that allocation throws. The exception is turned into a
    // result code here, the list keeps its earlier entries, and the copied bytes are freed with
    // the entry.
    try {
        m_vecPendingShareEngineConfig.push_back(std::move(entry));
    } catch (const std::bad_alloc&) {
        return ZEQ_E_OUTOFMEMORY;
    }
    return ZEQ_S_OK;
}

// Hands the source type, the coding mode and the temporal layers to the
// encoder. Always 0.
ZEQRESULT CZeqLocalScreenShareTrackNew::PrepareForStart()
{
    const SourceChannelRef channel = SourceChannel();
    // Having no channel is no error: there is no encoder to prepare, and the start may go on.
    if (!channel)
        return ZEQ_S_OK;
    // The source type travels in the four-byte record, so the 64-bit value beside it carries
    // nothing.
    int64_t none = 0;
    uint32_t sourceType = GetSourceType();
    (void)channel->SetParams(kodo::VYR_SOURCE_TYPE, none, &sourceType, sizeof sourceType);
    // The coding mode goes the other way round, in the 64-bit value with no record, just as
    // SetScreenCodeMode sends it. Here a refusal is ignored, so it cannot stop the start.
    int64_t mode = m_iScreenCodecMode;
    (void)channel->SetParams(kodo::VYR_SCREEN_CODE_MODE, mode, nullptr, 0);
    // A count of 0 means that none was set: nothing is sent, and the channel keeps the layers it
    // has.
    if (m_nTemporalLayerNum != 0) {
        int64_t value = 0;
        uint32_t layers = static_cast<uint32_t>(m_nTemporalLayerNum);
        (void)channel->SetParams(kodo::VYR_TEMPORAL_LAYER_NUM, value, &layers, sizeof layers);
    }
    return ZEQ_S_OK;
}

} // namespace zeq
