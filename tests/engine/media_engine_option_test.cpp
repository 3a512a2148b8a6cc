#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqEngineSettingHook.h"
#include "ZeqLibraryState.h"
#include "corekit/primary_ip.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/OptionRecordingKodoHook.h"
#include "fakes/RecordingHooks.h"
#include "trackvault/ZeqConfigHelper.h"
#include "trackvault/testing.h"
#include "velo/network_testing.h"
#include "zeq/ZeqClientApi.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Calls = std::vector<std::string>;
using zeq::ZeqMediaEngineOption;

Bytes U32(uint32_t v) { return Bytes{uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }

Bytes Activation(uint8_t activate, int32_t mode)
{
    zeq::ZeqContentSharingPickerActivation a{};
    a.bActivate = activate;
    a.eMode = static_cast<zeq::ShareContentPickingMode>(mode);
    const auto* p = reinterpret_cast<const uint8_t*>(&a);
    return Bytes(p, p + sizeof(a));
}

Bytes PickerOption(int32_t configure, int32_t range, uint8_t activate, int32_t mode)
{
    zeq::ZeqContentSharingPickerOption o{};
    o.iConfigure = configure;
    o.bConfig = 1;
    o.iRange = range;
    o.aFirstBlock[0] = 0x11;
    o.aFirstBlock[199] = 0x12;
    o.aSecondBlock[0] = 0x21;
    o.aSecondBlock[159] = 0x22;
    o.bActivate = activate;
    o.eMode = static_cast<zeq::ShareContentPickingMode>(mode);
    const auto* p = reinterpret_cast<const uint8_t*>(&o);
    return Bytes(p, p + sizeof(o));
}

// The recording table of the screen-capture framework, with the entries the
// options reach recording their arguments too.
ZeqDkMockFuncStru OptionDkTable()
{
    ZeqDkMockFuncStru t = zeqtest::MakeRecordingDkTable();
    t.pfnEnableScreenShareDump = [](bool enable) {
        corekit::testing::RecordCall(std::string("dk.EnableScreenShareDump(") + (enable ? "1" : "0") + ")");
        return 0;
    };
    t.pfnActivateContentSharingPicker = [](bool activate, zeq::ShareContentPickingMode mode) {
        corekit::testing::RecordCall("dk.ActivateContentSharingPicker(" + std::to_string(activate) + "," +
                                     std::to_string(static_cast<int>(mode)) + ")");
        return 1017;
    };
    t.pfnConfigureContentSharingPicker = [](bool enable, zeq::_ShareContentPickerConfigParam* c) {
        const bool blocks = c->aFirstBlock[0] == 0x11 && c->aFirstBlock[199] == 0x12 && c->aSecondBlock[0] == 0x21 &&
                            c->aSecondBlock[159] == 0x22;
        corekit::testing::RecordCall("dk.ConfigureContentSharingPicker(" + std::to_string(enable) +
                                     ",config=" + std::to_string(c->bConfig) + ",range=" + std::to_string(c->iRange) +
                                     (blocks ? ",blocks" : ",no blocks") + ")");
        return 1024;
    };
    return t;
}

// Every exported call runs on a fresh video-engine settings hook; the video
// engine, RTP stack, screen-capture framework and utility framework record
// what reaches them in the call journal.
class OptionTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(2);
        kodoHook = new zeqtest::OptionRecordingKodoHook();
        zeq::setKodoHook(kodoHook);
        dkTable = OptionDkTable();
        ZeqSetDkModuleHook(&dkTable);
        journal.Clear();
        capture.Clear();
    }

    ZEQRESULT Set(int32_t option, void* value, uint32_t size)
    {
        return ZeqSetMediaEngineOption(static_cast<ZeqMediaEngineOption>(option), value, size);
    }
    ZEQRESULT Get(int32_t option, void* value, uint32_t* size)
    {
        return ZeqGetMediaEngineOption(static_cast<ZeqMediaEngineOption>(option), value, size);
    }

    int HookLines(const char* prefix) const
    {
        int n = 0;
        for (const auto& line : capture.Lines())
            n += line.module == "COREKIT" && line.text.rfind(prefix, 0) == 0;
        return n;
    }

    zeqtest::OptionRecordingKodoHook* kodoHook = nullptr;
    ZeqDkMockFuncStru dkTable{};
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
};

enum class Side { Set, Get };

struct OptionCase {
    std::string name;
    Side side;
    int32_t option;
    Bytes value; // placed at the start of a zeroed buffer
    uint32_t size;
    bool nullValue;
    bool failingSiblings; // the video engine and the RTP stack refuse
    ZEQRESULT result;
    Calls calls; // what reached the sibling frameworks, in order
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.name; }

constexpr ZEQRESULT kInvalid = ZEQ_E_INVALIDARG;

OptionCase S(std::string name, int32_t option, Bytes value, uint32_t size, ZEQRESULT result, Calls calls = {})
{
    return OptionCase{
        std::move(name), Side::Set, option, std::move(value), size, false, false, result, std::move(calls)};
}
OptionCase G(std::string name, int32_t option, uint32_t size, ZEQRESULT result, Calls calls = {})
{
    return OptionCase{std::move(name), Side::Get, option, {}, size, false, false, result, std::move(calls)};
}
OptionCase Null(OptionCase c)
{
    c.nullValue = true;
    c.name += "_NullValue";
    return c;
}
OptionCase Failing(OptionCase c)
{
    c.failingSiblings = true;
    c.name += "_SiblingFails";
    return c;
}

const std::vector<OptionCase>& OptionRows()
{
    static const std::vector<OptionCase> table = {
        // Library options.
        Null(S("Set0_TraceSink", 0, {}, 0, ZEQ_S_OK)),
        S("Set1_TraceMaxLevel", 1, U32(3), 4, ZEQ_S_OK),
        S("Set1_TraceMaxLevel_WrongSize", 1, U32(3), 2, kInvalid),
        Null(S("Set1_TraceMaxLevel", 1, {}, 4, kInvalid)),
        S("Set2_NotImplemented", 2, U32(0), 4, ZEQ_E_NOTIMPL),
        S("Set3_DataDumpFlag_BothBits", 3, U32(0x10000001), 4, ZEQ_S_OK,
          {"kodo.SetDataDumpFlag(268435457)", "dk.EnableScreenShareDump(1)"}),
        S("Set3_DataDumpFlag_OneBit", 3, U32(0x10000000), 4, ZEQ_S_OK,
          {"kodo.SetDataDumpFlag(268435456)", "dk.EnableScreenShareDump(0)"}),
        Failing(S(
            "Set3_DataDumpFlag", 3, U32(1), 4, ZEQ_E_FAIL, {"kodo.SetDataDumpFlag(1)", "dk.EnableScreenShareDump(0)"})),
        S("Set3_DataDumpFlag_WrongSize", 3, U32(1), 8, kInvalid),
        S("Set4_DataDumpPath", 4, Text("abc"), 3, ZEQ_S_OK, {"kodo.SetDataDumpPath(abc)"}),
        Failing(S("Set4_DataDumpPath", 4, Text("abc"), 3, ZEQ_E_FAIL, {"kodo.SetDataDumpPath(abc)"})),
        S("Set5_ClientLogPath", 5, Text("log"), 3, ZEQ_S_OK, {"kodo.SetClientLogPath(log)"}),
        S("Set6_FerunLibPath", 6, Text("lib"), 3, ZEQ_S_OK, {"kodo.SetFerunLibPath(lib)"}),
        S("Set7_Unknown", 7, U32(0), 4, kInvalid),
        S("Set8_Unknown", 8, U32(0), 4, kInvalid),
        S("Set9_Unknown", 9, U32(0), 4, kInvalid),
        S("Set10_BundleIdentifier", 10, Text("id"), 2, ZEQ_S_OK),
        S("Set11_IOSCaptureVPIO", 11, {0}, 1, ZEQ_S_OK),
        Null(S("Set11_IOSCaptureVPIO", 11, {}, 1, kInvalid)),
        Null(S("Set12_IOSSessionControlDisable", 12, {}, 1, kInvalid)),
        Null(S("Set13_DRAVAECMode", 13, {}, 1, kInvalid)),
        // RTP stack pass-through.
        S("Set500_Velo0", 500, U32(5), 4, ZEQ_S_OK, {"velo::VELOSetOption(0,4)"}),
        S("Set500_Velo0_WrongSize", 500, U32(5), 2, kInvalid),
        Null(S("Set500_Velo0", 500, {}, 4, kInvalid)),
        Failing(S("Set500_Velo0", 500, U32(5), 4, ZEQ_E_FAIL, {"velo::VELOSetOption(0,4)"})),
        S("Set501_Velo1", 501, U32(1), 4, ZEQ_S_OK, {"velo::VELOSetOption(1,4)"}),
        S("Set502_Velo2", 502, Text("hello"), 5, ZEQ_S_OK, {"velo::VELOSetOption(2,5)"}),
        S("Set502_Velo2_Empty", 502, {}, 0, kInvalid),
        S("Set503_Velo3", 503, U32(1), 4, ZEQ_S_OK, {"velo::VELOSetOption(3,4)"}),
        S("Set504_Velo4", 504, U32(1), 4, ZEQ_S_OK, {"velo::VELOSetOption(4,4)"}),
        S("Set504_Velo4_WrongSize", 504, U32(1), 8, kInvalid),
        S("Set509_Velo7", 509, U32(1), 4, ZEQ_S_OK, {"velo::VELOSetOption(7,4)"}),
        S("Set510_Velo9", 510, U32(1), 4, ZEQ_S_OK, {"velo::VELOSetOption(9,4)"}),
        S("Set510_Velo9_WrongSize", 510, U32(1), 8, kInvalid),
        S("Set511_Velo8", 511, U32(1), 8, ZEQ_S_OK, {"velo::VELOSetOption(8,8)"}),
        S("Set511_Velo8_WrongSize", 511, U32(1), 4, kInvalid),
        S("Set517_Velo11", 517, {1}, 1, ZEQ_S_OK, {"velo::VELOSetOption(11,1)"}),
        S("Set517_Velo11_WrongSize", 517, U32(1), 4, kInvalid),
        S("Set518_Velo12", 518, U32(1), 8, ZEQ_S_OK, {"velo::VELOSetOption(12,8)"}),
        S("Set518_Velo12_WrongSize", 518, U32(1), 4, kInvalid),
        S("Set519_Velo13", 519, U32(1), 16, ZEQ_S_OK, {"velo::VELOSetOption(13,16)"}),
        S("Set519_Velo13_WrongSize", 519, U32(1), 8, kInvalid),
        S("Set523_Velo14", 523, {1, 0}, 2, ZEQ_S_OK, {"velo::VELOSetOption(14,2)"}),
        S("Set523_Velo14_WrongSize", 523, U32(1), 4, kInvalid),
        // Video engine, configuration store, framework and utility options.
        S("Set505_UseSystemBufferPool", 505, {2}, 1, ZEQ_S_OK, {"kodo.SetSystemBufferPool(1)"}),
        S("Set505_UseSystemBufferPool_Off", 505, {0}, 1, ZEQ_S_OK, {"kodo.SetSystemBufferPool(0)"}),
        S("Set505_UseSystemBufferPool_WrongSize", 505, {1}, 4, kInvalid),
        S("Set506_Unknown", 506, U32(0), 4, kInvalid),
        S("Set507_Unknown", 507, U32(0), 4, kInvalid),
        S("Set508_Unknown", 508, U32(0), 4, kInvalid),
        S("Set512_ReadOnly", 512, {0}, 1, kInvalid),
        S("Set513_ReadOnly", 513, {0}, 1, kInvalid),
        S("Set514_ReadOnly", 514, {0}, 1, kInvalid),
        S("Set515_Unknown", 515, U32(0), 4, kInvalid),
        S("Set516_AudioTimerResolution", 516, U32(4), 4, ZEQ_S_OK),
        S("Set516_AudioTimerResolution_Zero", 516, U32(0), 4, kInvalid),
        S("Set516_AudioTimerResolution_Eight", 516, U32(8), 4, kInvalid),
        S("Set516_AudioTimerResolution_WrongSize", 516, U32(4), 8, kInvalid),
        S("Set520_ORVIKDirPath", 520, Text("dir"), 3, ZEQ_S_OK, {"kodo.SetORVIKDirPath(dir)"}),
        Failing(S("Set520_ORVIKDirPath", 520, Text("dir"), 3, ZEQ_E_FAIL, {"kodo.SetORVIKDirPath(dir)"})),
        S("Set521_ActivatePicker", 521, Activation(1, 2), 8, 1017, {"dk.ActivateContentSharingPicker(1,2)"}),
        S("Set521_ActivatePicker_OnlyBit0", 521, Activation(2, 2), 8, 1017, {"dk.ActivateContentSharingPicker(0,2)"}),
        S("Set521_ActivatePicker_WrongSize", 521, Activation(1, 2), 4, kInvalid),
        S("Set522_ConfigurePicker_ActivationOnly", 522, PickerOption(0, 9, 1, 3), 384, 1017,
          {"dk.ActivateContentSharingPicker(1,3)"}),
        S("Set522_ConfigurePicker_Enable", 522, PickerOption(5, 9, 0, 1), 384, 1017,
          {"dk.ConfigureContentSharingPicker(1,config=1,range=9,blocks)", "dk.ActivateContentSharingPicker(0,1)"}),
        S("Set522_ConfigurePicker_Disable", 522, PickerOption(-1, 4, 1, 0), 384, 1017,
          {"dk.ConfigureContentSharingPicker(0,config=1,range=4,blocks)", "dk.ActivateContentSharingPicker(1,0)"}),
        S("Set522_ConfigurePicker_WrongSize", 522, PickerOption(1, 9, 1, 3), 383, kInvalid),
        S("Set524_DefaultServer4PrimaryIp", 524, {1}, 1, ZEQ_S_OK, {"corekit::EnableDefaultServer4PrimaryIp(1)"}),
        S("Set524_DefaultServer4PrimaryIp_WrongSize", 524, {1}, 4, kInvalid),
        S("Set525_ReadOnly", 525, {0}, 1, kInvalid),
        S("Set9999_Unknown", 9999, U32(0), 4, kInvalid),
        // The getter.
        G("Get0_WriteOnly", 0, 4, kInvalid),
        G("Get1_WriteOnly", 1, 4, kInvalid),
        G("Get3_WriteOnly", 3, 4, kInvalid),
        G("Get10_WriteOnly", 10, 4, kInvalid),
        G("Get11_IOSCaptureVPIO", 11, 1, ZEQ_S_OK),
        G("Get11_IOSCaptureVPIO_WrongSize", 11, 4, kInvalid),
        Null(G("Get11_IOSCaptureVPIO", 11, 1, kInvalid)),
        G("Get12_WriteOnly", 12, 1, kInvalid),
        G("Get13_WriteOnly", 13, 1, kInvalid),
        G("Get500_Velo0", 500, 4, ZEQ_S_OK, {"velo::VELOGetOption(0,4)"}),
        G("Get500_Velo0_WrongSize", 500, 8, kInvalid),
        Failing(G("Get500_Velo0", 500, 4, ZEQ_E_FAIL, {"velo::VELOGetOption(0,4)"})),
        G("Get501_Velo1", 501, 4, ZEQ_S_OK, {"velo::VELOGetOption(1,4)"}),
        G("Get502_Velo2", 502, 8, ZEQ_S_OK, {"velo::VELOGetOption(2,8)"}),
        G("Get502_Velo2_Empty", 502, 0, kInvalid),
        G("Get503_WriteOnly", 503, 4, kInvalid),
        G("Get504_Velo4", 504, 4, ZEQ_S_OK, {"velo::VELOGetOption(4,4)"}),
        G("Get505_UseSystemBufferPool", 505, 1, ZEQ_S_OK, {"kodo.GetSystemBufferPool"}),
        G("Get505_UseSystemBufferPool_WrongSize", 505, 4, kInvalid),
        G("Get509_WriteOnly", 509, 4, kInvalid),
        G("Get512_SupportGestureFilter", 512, 1, ZEQ_S_OK, {"kodo.SupportGestureFilter"}),
        G("Get513_SupportRetouchFilter", 513, 1, ZEQ_S_OK, {"kodo.IsSupportRetouchFilter"}),
        G("Get514_SupportMP4VBG", 514, 1, ZEQ_S_OK, {"kodo.SupportMP4VBG"}),
        G("Get514_SupportMP4VBG_WrongSize", 514, 2, kInvalid),
        G("Get516_AudioTimerResolution", 516, 4, ZEQ_S_OK),
        G("Get516_AudioTimerResolution_WrongSize", 516, 1, kInvalid),
        G("Get520_ORVIKDirPath", 520, 16, ZEQ_S_OK, {"kodo.GetORVIKDirPath(16)"}),
        G("Get520_ORVIKDirPath_Empty", 520, 0, kInvalid),
        Failing(G("Get520_ORVIKDirPath", 520, 16, ZEQ_E_FAIL, {"kodo.GetORVIKDirPath(16)"})),
        G("Get521_WriteOnly", 521, 8, kInvalid),
        G("Get525_SupportHardwareDecodeAV1", 525, 1, ZEQ_S_OK, {"kodo.CheckHardwareAcceleratorSupportAV1"}),
        G("Get525_SupportHardwareDecodeAV1_WrongSize", 525, 4, kInvalid),
        G("Get9999_Unknown", 9999, 4, kInvalid),
    };
    return table;
}

class OptionTable : public OptionTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionTable, Row)
{
    const OptionCase& row = GetParam();
    if (row.failingSiblings) {
        kodoHook->result = -1;
        velo::testing::FailNextOption(-7);
    }
    uint8_t buffer[512] = {};
    if (!row.value.empty())
        std::memcpy(buffer, row.value.data(), row.value.size());
    void* value = row.nullValue ? nullptr : buffer;
    uint32_t size = row.size;
    const ZEQRESULT result = row.side == Side::Set ? Set(row.option, value, size) : Get(row.option, value, &size);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(journal.Calls(), row.calls);
    // One hook object made and dropped for the call.
    EXPECT_EQ(HookLines("zeq::ZeqEngineSettingHook::ZeqEngineSettingHook [this=0x"), 1);
    EXPECT_EQ(HookLines("zeq::ZeqEngineSettingHook::~ZeqEngineSettingHook [this=0x"), 1);
}

INSTANTIATE_TEST_SUITE_P(ProcessWide, OptionTable, ::testing::ValuesIn(OptionRows()), CaseName<OptionCase>);

TEST_F(OptionTest, TraceLevelAndSinkOptionsReachTheUtilityFramework)
{
    int32_t level = 3;
    ASSERT_EQ(Set(zeq::ZeqOption_TraceMaxLevel, &level, 4), ZEQ_S_OK);
    EXPECT_EQ(corekit::get_external_trace_mask(), 3);
    EXPECT_TRUE(capture.Has("ZeqSetMediaEngineOption, set max level to 3"));

    struct Sink : zeq::IZeqTraceSink {
        void OnTraceMessage(unsigned long, const char*) override { ++lines; }
        int lines = 0;
    } sink;
    ASSERT_EQ(Set(zeq::ZeqOption_TraceSink, &sink, 0), ZEQ_S_OK);
    EXPECT_EQ(zeq::g_externalTraceSink, &sink);
    EXPECT_EQ(corekit::get_rido_external_trace_sink(), &zeq::ZeqTraceCallback);
    EXPECT_GT(sink.lines, 0); // the hook's own destructor line
    ASSERT_EQ(Set(zeq::ZeqOption_TraceSink, nullptr, 0), ZEQ_S_OK);
    EXPECT_EQ(zeq::g_externalTraceSink, nullptr);
    EXPECT_EQ(corekit::get_rido_external_trace_sink(), nullptr);
}

TEST_F(OptionTest, DumpAndPickerLinesNameWhatHappened)
{
    uint32_t flag = 0x10000001;
    ASSERT_EQ(Set(zeq::ZeqOption_DataDumpFlag, &flag, 4), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has("ZeqSetMediaEngineOption, set data dump flag to 268435457, res=0"));
    Bytes picker = PickerOption(2, 9, 1, 3);
    ASSERT_EQ(Set(zeq::ZeqOption_ConfigureContentSharingPicker, picker.data(), 384), 1017);
    EXPECT_TRUE(capture.Has("ZeqSetMediaEngineOption, ContentSharingPicker config = 1, range = 9, res = 1024"));
    EXPECT_TRUE(capture.Has("ZeqSetMediaEngineOption, ContentSharingPicker activated = 1, mode = 3, res = 1017"));
    char path[] = "x";
    ASSERT_EQ(Set(zeq::ZeqOption_DataDumpPath, path, 1), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has("ZeqSetMediaEngineOption, set data dump path to " + zeqtest::Hex(path) + ", size = 1"));
}

TEST_F(OptionTest, AudioFlagsLiveInTheLibraryAndReachNewEngines)
{
    uint8_t vpio = 0xFF;
    uint32_t size = 1;
    ASSERT_EQ(Get(zeq::ZeqOption_IOSCaptureVPIO, &vpio, &size), ZEQ_S_OK);
    EXPECT_EQ(vpio, 1); // before any set
    uint8_t off = 0, on = 1;
    ASSERT_EQ(Set(zeq::ZeqOption_IOSCaptureVPIO, &off, 0), ZEQ_S_OK);
    ASSERT_EQ(Set(zeq::ZeqOption_IOSSessionControlDisable, &on, 7), ZEQ_S_OK);
    ASSERT_EQ(Set(zeq::ZeqOption_DRAVAECMode, &on, 1), ZEQ_S_OK);
    ASSERT_EQ(Get(zeq::ZeqOption_IOSCaptureVPIO, &vpio, &size), ZEQ_S_OK);
    EXPECT_EQ(vpio, 0);
    EXPECT_EQ(zeq::g_uOptionIOSSessionControlDisable, 1);
    EXPECT_EQ(zeq::g_uOptionDRAVAECMode, 1);
    EXPECT_TRUE(capture.Has("ZeqSetMediaEngineOption, set iOS capture VPIO to 0"));
    EXPECT_TRUE(capture.Has("ZeqSetMediaEngineOption, set iOS audiosession-control-disable to 1"));
    EXPECT_TRUE(capture.Has("ZeqSetMediaEngineOption, set DRAV AEC mode to 1"));
    // A null value leaves the flag alone.
    ASSERT_EQ(Set(zeq::ZeqOption_DRAVAECMode, nullptr, 1), ZEQ_E_INVALIDARG);
    EXPECT_EQ(zeq::g_uOptionDRAVAECMode, 1);
}

TEST_F(OptionTest, AudioTimerResolutionIsKeptOnlyWhileTheLibraryRuns)
{
    uint32_t value = 4, read = 0, size = 4;
    ASSERT_EQ(Set(zeq::ZeqOption_AudioTimerResolution, &value, 4), ZEQ_S_OK);
    ASSERT_EQ(Get(zeq::ZeqOption_AudioTimerResolution, &read, &size), ZEQ_S_OK);
    EXPECT_EQ(read, 1u); // nothing stored before ZeqInit

    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    ASSERT_EQ(Get(zeq::ZeqOption_AudioTimerResolution, &read, &size), ZEQ_S_OK);
    EXPECT_EQ(read, 1u);
    ASSERT_EQ(Set(zeq::ZeqOption_AudioTimerResolution, &value, 4), ZEQ_S_OK);
    corekit::ConfigData stored;
    ASSERT_EQ(zeq::gZEQCallConfig->GetZeqConfigValue(0, "audio_timer_resolution", stored, 0), 0);
    EXPECT_EQ(stored.ToUint32(), 4u);
    ASSERT_EQ(Get(zeq::ZeqOption_AudioTimerResolution, &read, &size), ZEQ_S_OK);
    EXPECT_EQ(read, 4u);
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

TEST_F(OptionTest, RtpStackOptionsRoundTripThroughTheStack)
{
    velo::testing::ResetOptions();
    uint32_t in = 0x01020304, out = 0, size = 4;
    ASSERT_EQ(Set(zeq::ZeqOption_VeloOption0, &in, 4), ZEQ_S_OK);
    ASSERT_EQ(Get(zeq::ZeqOption_VeloOption0, &out, &size), ZEQ_S_OK);
    EXPECT_EQ(out, in);
    char text[] = "abcdef", back[16] = {};
    uint32_t room = sizeof(back);
    ASSERT_EQ(Set(zeq::ZeqOption_VeloOption2, text, 6), ZEQ_S_OK);
    ASSERT_EQ(Get(zeq::ZeqOption_VeloOption2, back, &room), ZEQ_S_OK);
    EXPECT_EQ(room, 6u);
    EXPECT_STREQ(back, "abcdef");
}

TEST_F(OptionTest, CapabilityQueriesWriteTheVideoEnginesAnswerAsOneByte)
{
    uint8_t flag = 0x55;
    uint32_t size = 1;
    ASSERT_EQ(Get(zeq::ZeqOption_SupportGestureFilter, &flag, &size), ZEQ_S_OK);
    EXPECT_EQ(flag, 1);
    kodoHook->flag = false;
    for (int32_t option : {505, 512, 513, 514, 525}) {
        flag = 0x55;
        ASSERT_EQ(Get(option, &flag, &size), ZEQ_S_OK) << option;
        EXPECT_EQ(flag, 0) << option;
    }
    EXPECT_TRUE(capture.Has("ZeqGetMediaEngineOption, ZeqOption_SupportHardwareDecodeAV1:0"));
    char path[8] = {};
    size = sizeof(path);
    ASSERT_EQ(Get(zeq::ZeqOption_ORVIKDirPath, path, &size), ZEQ_S_OK);
    EXPECT_EQ(path[0], 'd');
}

TEST_F(OptionTest, WithoutAHookObjectNothingIsSetOrRead)
{
    auto previous =
        zeq::setInjectHook(std::function<int32_t(zeq::IZeqEngineSettingHook*&)>([](zeq::IZeqEngineSettingHook*& out) {
            out = nullptr;
            return -1;
        }));
    uint32_t flag = 1, size = 4;
    EXPECT_EQ(Set(zeq::ZeqOption_DataDumpFlag, &flag, 4), ZEQ_S_FALSE);
    EXPECT_EQ(Get(zeq::ZeqOption_VeloOption0, &flag, &size), ZEQ_S_FALSE);
    EXPECT_TRUE(journal.Calls().empty());
    EXPECT_TRUE(capture.Has("InterfaceHookFactory<zeq::IZeqEngineSettingHook>::Create Failed!"));
    zeq::setInjectHook(previous);
}

TEST_F(OptionTest, AnInjectedHookReceivesTheCallersArguments)
{
    struct RecordingSettingHook : zeq::IZeqEngineSettingHook {
        int32_t init() override { return 0; }
        ZEQRESULT SetMediaEngineOption(ZeqMediaEngineOption option, void* value, uint32_t size) override
        {
            corekit::testing::RecordCall("set(" + std::to_string(option) + "," + std::to_string(size) + ")" +
                                         (value ? "" : " null"));
            return 77;
        }
        ZEQRESULT GetMediaEngineOption(ZeqMediaEngineOption option, void*, uint32_t* size) override
        {
            corekit::testing::RecordCall("get(" + std::to_string(option) + "," + std::to_string(*size) + ")");
            return 78;
        }
        ~RecordingSettingHook() override { corekit::testing::RecordCall("dropped"); }
    };
    auto previous =
        zeq::setInjectHook(std::function<int32_t(zeq::IZeqEngineSettingHook*&)>([](zeq::IZeqEngineSettingHook*& out) {
            out = new RecordingSettingHook();
            return 0;
        }));
    uint32_t size = 9;
    EXPECT_EQ(Set(600, nullptr, 3), 77);
    EXPECT_EQ(Get(601, &size, &size), 78);
    EXPECT_EQ(journal.Calls(), (Calls{"set(600,3) null", "dropped", "get(601,9)", "dropped"}));
    zeq::setInjectHook(previous);
}

} // namespace
