/*
 * Sets and reads numbered media-engine options for the whole process. Both entry points first
 * match the value pointer and size against a per-option rule, and then a switch carries the option
 * out, so handlers behind an exact or non-empty rule read the value without testing it again.
 * Options without a rule arrive unchecked, and their handlers test the pointer themselves or pass
 * it on. Values end up in the RTP stack, the Kodo hook, global flags, the current call's config,
 * the trace or the screen-sharing module. The table keeps no copy, so a getter asks the place that
 * holds the value.
 */
#include "ZeqMediaEngineOptionTable.h"

#include <cstring>
#include <memory>

#include "ZeqDkModule.h"
#include "ZeqLibraryState.h"
#include "ZeqSafeMem.h"
#include "ZeqTrace.h"
#include "corekit/config_data.h"
#include "corekit/primary_ip.h"
#include "corekit/trace.h"
#include "trackvault/ZeqConfigHelper.h"
#include "velo/VELOGlobalOptions.h"
#include "zeq/ZeqClientApi.h"

namespace zeq {

namespace {

// How an option checks its value: not at all, an exact size, or any size
// but 0 (both with a non-null pointer).
enum class SizeRule { None, Exact, NonEmpty };

// The size counts only under the Exact rule; the other two carry 0 there and never look at it.
struct SizeCheck {
    SizeRule rule;
    uint32_t size;
};

constexpr SizeCheck kNone{SizeRule::None, 0};
constexpr SizeCheck kNonEmpty{SizeRule::NonEmpty, 0};
constexpr SizeCheck Exact(uint32_t size) { return SizeCheck{SizeRule::Exact, size}; }

// A null pointer passes only under the None rule, so a handler behind one of the other two may
// dereference the value.
[[nodiscard]] bool Accepts(SizeCheck check, const void* value, uint32_t size)
{
    switch (check.rule) {
    case SizeRule::None:
        return true;
    case SizeRule::Exact:
        return value && size == check.size;
    case SizeRule::NonEmpty:
        return value && size != 0;
    }
    // Reached only by a rule outside the three enumerators, which is refused.
    return false;
}

// Copies the bytes out, so the caller's buffer need not be aligned for T. At least sizeof(T)
// readable bytes must be there, which the size rule or a null test has to settle beforehand.
template <class T>
T Read(const void* value)
{
    T out;
    std::memcpy(&out, value, sizeof(out));
    return out;
}

// The counterpart of Read: the target may be unaligned but must have room for sizeof(T) bytes, as
// GetCheckOf demands.
template <class T>
void Write(void* value, T in)
{
    std::memcpy(value, &in, sizeof(in));
}

constexpr const char* kSetLine = "ZeqSetMediaEngineOption, ";
// Two separate bits, 0x10000000 and 0x1, which must both be set.
constexpr uint32_t kScreenShareDumpMask = 0x10000001u;
// Has to be at least the largest exact size SetCheckOf gives a pass-through option, now 16 for
// option 13. A bigger one would not fit the copy in SetVeloOption.
constexpr uint32_t kLargestFixedVeloOption = 16;
constexpr uint32_t kMinTimerResolution = 1;
constexpr uint32_t kMaxTimerResolution = 7;
// The setter and the getter share this key; with different keys the getter would miss what was
// set.
constexpr const char* kAudioTimerResolutionKey = "audio_timer_resolution";

// A non-zero answer of the RTP stack is a failure.
ZEQRESULT VeloRule(int32_t answer) { return answer == 0 ? ZEQ_S_OK : ZEQ_E_FAIL; }

// Fixed-size values go to the stack as a copy; the variable one as given.
ZEQRESULT SetVeloOption(int32_t veloOption, SizeCheck check, const void* value, uint32_t size)
{
    // Taken by option 2 alone, the one pass-through option with a variable length and so without
    // an upper bound for a local buffer.
    if (check.rule != SizeRule::Exact)
        return VeloRule(velo::VELOSetOption(veloOption, value, size));
    // The stack is still told the caller's size and not the buffer's: option 14 hands over 2 of
    // these 16 bytes with size 2.
    uint8_t copy[kLargestFixedVeloOption] = {};
    (void)memcpy_s(copy, sizeof(copy), value, size);
    return VeloRule(velo::VELOSetOption(veloOption, copy, size));
}

using KodoPathSetter = int32_t (IZeqKodoHookInterface::*)(const char*, uint32_t);

// Shared by the path options, which differ in the hook method and the trace text. They have no
// size rule, so a null pointer or a zero size reaches the hook as given.
ZEQRESULT SetKodoPath(const char* what, KodoPathSetter setter, void* value, uint32_t size)
{
    // The cast to a plain pointer makes the trace print the address; the text itself is not read
    // here.
    ZEQ_TRACE_INFO_LINE(kSetLine << what << static_cast<const void*>(value) << ", size = " << size);
    // The local shared pointer keeps the hook alive until the call on it has returned.
    std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    if (!hook || ((*hook).*setter)(static_cast<const char*>(value), size) != 0)
        return ZEQ_E_FAIL;
    return ZEQ_S_OK;
}

// Options 11 to 13: the first byte of the value becomes the flag.
ZEQRESULT SetAudioFlag(const char* what, uint8_t& flag, const void* value)
{
    // These options have no rule in SetCheckOf, so this is the only null test before the read.
    if (!value) {
        ZEQ_TRACE_ERROR_LINE(kSetLine << what << "invalid argument");
        return ZEQ_E_INVALIDARG;
    }
    flag = Read<uint8_t>(value);
    ZEQ_TRACE_INFO_LINE(kSetLine << what << flag);
    return ZEQ_S_OK;
}

// Hands the whole flag word to the hook and derives the screen-share dump from two of its bits.
// 0x10000003 holds both bits and turns that dump on; 0x00000001 holds one and turns it off.
ZEQRESULT SetDataDumpFlag(const void* value)
{
    const uint32_t flag = Read<uint32_t>(value);
    std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
    // A missing hook counts as a failure in the result, yet the screen-share dump below is
    // switched all the same.
    const int32_t answer = hook ? hook->KodoVyrSetDataDumpFlag(flag) : ZEQ_E_FAIL;
    (void)CZeqDkModule::EnableScreenShareDump((flag & kScreenShareDumpMask) == kScreenShareDumpMask);
    ZEQ_TRACE_INFO_LINE(kSetLine << "set data dump flag to " << flag << ", res=" << answer);
    return answer == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

// Accepts 1 to 7 and stores it in the current call's config. Without such a config nothing is
// stored and the answer is still ZEQ_S_OK.
ZEQRESULT SetAudioTimerResolution(const void* value)
{
    // Read as unsigned, so a caller's -1 becomes 4294967295 and fails the upper bound.
    const uint32_t resolution = Read<uint32_t>(value);
    if (resolution < kMinTimerResolution || resolution > kMaxTimerResolution) {
        ZEQ_TRACE_ERROR_LINE(kSetLine << "audio timer resolution out of range" << kv("value", resolution));
        return ZEQ_E_INVALIDARG;
    }
    if (std::shared_ptr<zeqStore::ZeqConfigHelper> config = CurrentCallConfig())
        (void)config->SetZeqConfig(0, kAudioTimerResolutionKey, corekit::ConfigData(resolution), false, false);
    return ZEQ_S_OK;
}

// Returns the module's answer unchanged, where the RTP and hook options reduce theirs to ZEQ_S_OK
// or ZEQ_E_FAIL.
ZEQRESULT ActivatePicker(bool activate, ShareContentPickingMode mode)
{
    const int32_t answer = CZeqDkModule::ActivateContentSharingPicker(activate, mode);
    ZEQ_TRACE_INFO_LINE(kSetLine << "ContentSharingPicker activated = " << activate << ", mode = " << mode
                                 << ", res = " << answer);
    return answer;
}

// Configures the picker if asked and then sets its activation in every case. The returned result
// is that of the activation; the configuration's answer goes to the trace.
ZEQRESULT ConfigurePicker(const void* value)
{
    ZeqContentSharingPickerOption option;
    std::memcpy(&option, value, sizeof(option));
    // The sign selects one of three cases: 0 leaves the configuration alone, a positive number
    // applies it with enable true, and a negative one passes the same data with enable false.
    if (option.iConfigure != 0) {
        _ShareContentPickerConfigParam config{};
        config.bConfig = option.bConfig;
        config.iRange = option.iRange;
        (void)memcpy_s(config.aFirstBlock, sizeof(config.aFirstBlock), option.aFirstBlock, sizeof(option.aFirstBlock));
        (void)memcpy_s(
            config.aSecondBlock, sizeof(config.aSecondBlock), option.aSecondBlock, sizeof(option.aSecondBlock));
        const bool enable = option.iConfigure > 0;
        const int32_t answer = CZeqDkModule::ConfigureContentSharingPicker(enable, &config);
        ZEQ_TRACE_INFO_LINE(kSetLine << "ContentSharingPicker config = " << enable << ", range = " << config.iRange
                                     << ", res = " << answer);
    }
    // Just the lowest bit of bActivate decides.
    return ActivatePicker((option.bActivate & 1) != 0, option.eMode);
}

// Each exact size must equal that of the type the handler reads, such as 4 for Read<uint32_t>.
// Change both together, or the read runs past the end of the caller's buffer.
SizeCheck SetCheckOf(int32_t option)
{
    switch (option) {
    case ZeqOption_TraceMaxLevel:
    case ZeqOption_DataDumpFlag:
    case ZeqOption_VeloOption0:
    case ZeqOption_VeloOption1:
    case ZeqOption_VeloOption3:
    case ZeqOption_VeloOption4:
    case ZeqOption_VeloOption7:
    case ZeqOption_VeloOption9:
    case ZeqOption_AudioTimerResolution:
        return Exact(4);
    case ZeqOption_VeloOption2:
        return kNonEmpty;
    case ZeqOption_UseSystemBufferPool:
    case ZeqOption_VeloOption11:
    case ZeqOption_EnableDefaultServer4PrimaryIp:
        return Exact(1);
    case ZeqOption_VeloOption8:
    case ZeqOption_VeloOption12:
        return Exact(8);
    case ZeqOption_VeloOption13:
        return Exact(16);
    case ZeqOption_VeloOption14:
        return Exact(2);
    case ZeqOption_ActivateContentSharingPicker:
        // Taken from the struct, so the rule follows a change of its layout, and callers must be
        // built with the same one.
        return Exact(sizeof(ZeqContentSharingPickerActivation));
    case ZeqOption_ConfigureContentSharingPicker:
        return Exact(sizeof(ZeqContentSharingPickerOption));
    // Covers the options without a rule and unknown numbers too; SetChecked refuses the latter.
    default:
        return kNone;
    }
}

// The RTP stack's number of a pass-through option; -1 for the others.
int32_t VeloOptionOf(int32_t option)
{
    switch (option) {
    case ZeqOption_VeloOption0:
        return 0;
    case ZeqOption_VeloOption1:
        return 1;
    case ZeqOption_VeloOption2:
        return 2;
    case ZeqOption_VeloOption3:
        return 3;
    case ZeqOption_VeloOption4:
        return 4;
    case ZeqOption_VeloOption7:
        return 7;
    case ZeqOption_VeloOption8:
        return 8;
    case ZeqOption_VeloOption9:
        return 9;
    case ZeqOption_VeloOption11:
        return 11;
    case ZeqOption_VeloOption12:
        return 12;
    case ZeqOption_VeloOption13:
        return 13;
    case ZeqOption_VeloOption14:
        return 14;
    default:
        // 0 cannot mean "none" here, since it is a valid number of the stack.
        return -1;
    }
}

// Expects a value that already passed Accepts with the rule from SetCheckOf.
ZEQRESULT SetChecked(int32_t option, void* value, uint32_t size)
{
    // Pass-through options leave here, so the switch below needs no cases for them.
    if (const int32_t veloOption = VeloOptionOf(option); veloOption >= 0)
        return SetVeloOption(veloOption, SetCheckOf(option), value, size);
    switch (option) {
    // The value is itself the sink pointer, not the address of one.
    case ZeqOption_TraceSink:
        return ZeqSetTraceSink(static_cast<IZeqTraceSink*>(value));
    case ZeqOption_TraceMaxLevel: {
        const int32_t level = Read<int32_t>(value);
        ZEQ_TRACE_INFO_LINE(kSetLine << "set max level to " << level);
        corekit::set_external_trace_mask(level);
        return ZEQ_S_OK;
    }
    case 2:
        return ZEQ_E_NOTIMPL;
    case ZeqOption_DataDumpFlag:
        return SetDataDumpFlag(value);
    case ZeqOption_DataDumpPath:
        return SetKodoPath("set data dump path to ", &IZeqKodoHookInterface::KodoVyrSetDataDumpPath, value, size);
    case ZeqOption_ClientLogPath:
        return SetKodoPath("set client log path to ", &IZeqKodoHookInterface::KodoVyrSetClientLogPath, value, size);
    case ZeqOption_FerunLibPath:
        return SetKodoPath("set ferun lib path to ", &IZeqKodoHookInterface::KodoVyrSetFerunLibPath, value, size);
    case ZeqOption_BundleIdentifier:
        ZEQ_TRACE_INFO_LINE(kSetLine << "set bundle identifier to " << static_cast<const void*>(value)
                                     << ", size = " << size);
        return ZEQ_S_OK;
    case ZeqOption_IOSCaptureVPIO:
        return SetAudioFlag("set iOS capture VPIO to ", g_uOptionIOSCaptureVPIO, value);
    case ZeqOption_IOSSessionControlDisable:
        return SetAudioFlag("set iOS audiosession-control-disable to ", g_uOptionIOSSessionControlDisable, value);
    case ZeqOption_DRAVAECMode:
        return SetAudioFlag("set DRAV AEC mode to ", g_uOptionDRAVAECMode, value);
    case ZeqOption_UseSystemBufferPool: {
        const uint8_t use = Read<uint8_t>(value);
        // Without a hook the setting is dropped and the option still answers ZEQ_S_OK.
        if (std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
            (void)hook->KodoVyrSetSystemBufferPool(use != 0);
        ZEQ_TRACE_INFO_LINE(kSetLine << "ZeqOption_UseSystemBufferPool " << use);
        return ZEQ_S_OK;
    }
    case ZeqOption_AudioTimerResolution:
        return SetAudioTimerResolution(value);
    case ZeqOption_ORVIKDirPath:
        return SetKodoPath("set ORVIK Directory path to ", &IZeqKodoHookInterface::KodoVyrSetORVIKDirPath, value, size);
    case ZeqOption_ActivateContentSharingPicker: {
        const auto activation = Read<ZeqContentSharingPickerActivation>(value);
        return ActivatePicker((activation.bActivate & 1) != 0, activation.eMode);
    }
    case ZeqOption_ConfigureContentSharingPicker:
        return ConfigurePicker(value);
    case ZeqOption_EnableDefaultServer4PrimaryIp:
        corekit::EnableDefaultServer4PrimaryIp(Read<uint8_t>(value) != 0);
        return ZEQ_S_OK;
    default:
        ZEQ_TRACE_ERROR_LINE(kSetLine << "unknown option" << kv("option", option));
        return ZEQ_E_INVALIDARG;
    }
}

// The getter has its own rules, as an option may differ by direction: the ORVIK path has no rule
// when set but needs a non-empty buffer when read.
SizeCheck GetCheckOf(int32_t option)
{
    switch (option) {
    case ZeqOption_VeloOption0:
    case ZeqOption_VeloOption1:
    case ZeqOption_VeloOption4:
    case ZeqOption_AudioTimerResolution:
        return Exact(4);
    case ZeqOption_VeloOption2:
    case ZeqOption_ORVIKDirPath:
        return kNonEmpty;
    // Callers ask Readable first, so this meets just the one-byte flags. A new readable option of
    // another size needs its own case.
    default:
        return Exact(1);
    }
}

// Options 505, 512, 514 and 525: a capability of the video engine as one
// byte; without a hook the caller's byte stays as it was.
ZEQRESULT GetKodoFlag(bool (IZeqKodoHookInterface::*query)(), void* value)
{
    if (std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook())
        Write<uint8_t>(value, ((*hook).*query)() ? 1 : 0);
    return ZEQ_S_OK;
}

// Answers 1 when there is no current config or the key cannot be read from it.
ZEQRESULT GetAudioTimerResolution(void* value)
{
    uint32_t resolution = 1;
    corekit::ConfigData stored;
    std::shared_ptr<zeqStore::ZeqConfigHelper> config = CurrentCallConfig();
    if (config && config->GetZeqConfigValue(0, kAudioTimerResolutionKey, stored, 0) == 0)
        resolution = stored.ToUint32();
    Write<uint32_t>(value, resolution);
    return ZEQ_S_OK;
}

ZEQRESULT GetChecked(int32_t option, void* value, uint32_t* size)
{
    constexpr const char* kGetLine = "ZeqGetMediaEngineOption, ";
    switch (option) {
    case ZeqOption_IOSCaptureVPIO:
        Write<uint8_t>(value, g_uOptionIOSCaptureVPIO);
        ZEQ_TRACE_INFO_LINE(kGetLine << "get iOS capture VPIO " << g_uOptionIOSCaptureVPIO);
        return ZEQ_S_OK;
    case ZeqOption_VeloOption0:
    case ZeqOption_VeloOption1:
    case ZeqOption_VeloOption2:
    case ZeqOption_VeloOption4:
        // The stack receives the caller's size pointer itself; the other options leave *size
        // untouched.
        return VeloRule(velo::VELOGetOption(VeloOptionOf(option), value, size));
    case ZeqOption_UseSystemBufferPool:
        return GetKodoFlag(&IZeqKodoHookInterface::KodoVyrGetSystemBufferPool, value);
    case ZeqOption_SupportGestureFilter:
        return GetKodoFlag(&IZeqKodoHookInterface::KodoVyrSupportGestureFilter, value);
    // Unlike the GetKodoFlag options, this one writes 0 when there is no hook.
    case ZeqOption_SupportRetouchFilter: {
        std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
        Write<uint8_t>(value, hook && hook->KodoIsSupportRetouchFilter() ? 1 : 0);
        return ZEQ_S_OK;
    }
    case ZeqOption_SupportMP4VBG:
        return GetKodoFlag(&IZeqKodoHookInterface::KodoVyrSupportMP4VBG, value);
    case ZeqOption_AudioTimerResolution:
        return GetAudioTimerResolution(value);
    case ZeqOption_ORVIKDirPath: {
        std::shared_ptr<IZeqKodoHookInterface> hook = getKodoHook();
        // Here *size is the capacity of the caller's buffer.
        if (!hook || hook->KodoVyrGetORVIKDirPath(static_cast<char*>(value), *size) != 0)
            return ZEQ_E_FAIL;
        return ZEQ_S_OK;
    }
    case ZeqOption_SupportHardwareDecodeAV1: {
        const ZEQRESULT result = GetKodoFlag(&IZeqKodoHookInterface::KodoVyrCheckHardwareAcceleratorSupportAV1, value);
        // Reads the byte back from the caller's buffer, so the trace shows what the caller will
        // see.
        ZEQ_TRACE_INFO_LINE(kGetLine << "ZeqOption_SupportHardwareDecodeAV1:" << Read<uint8_t>(value));
        return result;
    }
    default:
        ZEQ_TRACE_ERROR_LINE(kGetLine << "unknown option" << kv("option", option));
        return ZEQ_E_INVALIDARG;
    }
}

// The options the getter serves.
bool Readable(int32_t option)
{
    // Keep in step with the cases of GetChecked: an option handled there but not listed here is
    // refused before it gets that far.
    switch (option) {
    case ZeqOption_IOSCaptureVPIO:
    case ZeqOption_VeloOption0:
    case ZeqOption_VeloOption1:
    case ZeqOption_VeloOption2:
    case ZeqOption_VeloOption4:
    case ZeqOption_UseSystemBufferPool:
    case ZeqOption_SupportGestureFilter:
    case ZeqOption_SupportRetouchFilter:
    case ZeqOption_SupportMP4VBG:
    case ZeqOption_AudioTimerResolution:
    case ZeqOption_ORVIKDirPath:
    case ZeqOption_SupportHardwareDecodeAV1:
        return true;
    default:
        return false;
    }
}

} // namespace

ZEQRESULT _ZeqSetMediaEngineOption(ZeqMediaEngineOption option, void* value, uint32_t size)
{
    // Must come before SetChecked, whose handlers rely on it.
    if (!Accepts(SetCheckOf(option), value, size)) {
        ZEQ_TRACE_ERROR_LINE(kSetLine << "invalid argument" << kv("option", option) << kv("size", size));
        return ZEQ_E_INVALIDARG;
    }
    return SetChecked(option, value, size);
}

ZEQRESULT _ZeqGetMediaEngineOption(ZeqMediaEngineOption option, void* value, uint32_t* size)
{
    // The order matters: options that can only be set, such as the dump flag, are refused first,
    // and size is tested for null before it is dereferenced.
    if (!Readable(option) || !size || !Accepts(GetCheckOf(option), value, *size)) {
        // This line also runs for a null size, which is traced as 0.
        ZEQ_TRACE_ERROR_LINE("ZeqGetMediaEngineOption, invalid argument" << kv("option", option)
                                                                         << kv("size", size ? *size : 0u));
        return ZEQ_E_INVALIDARG;
    }
    return GetChecked(option, value, size);
}

} // namespace zeq
