/*
 * Exercises the static CZeqDkModule calls, which forward to entry points taken either from a
 * framework library on disk or from a function table installed through ZeqSetDkModuleHook. With
 * the real framework, the first forwarding call loads the library, looks up its entry points and
 * initialises it, and Fini undoes this. That state is shared by the whole process, so the fixtures
 * call Fini after each test and reset the module controls. Outcomes are judged from return values,
 * captured trace lines, the count of freed libraries, and counters kept by the framework or the
 * recording functions.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "VideoSampleBufferFactory.h"
#include "ZeqDkModule.h"
#include "corekit/module.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/RecordingHooks.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeq::CZeqDkModule;

using zeqtest::CountLines;

// Reads the framework stand-in's own counters, without loading it: a null
// answer means the framework is not loaded.
class LoadedFramework {
public:
    // RTLD_NOLOAD yields a handle only when the library is already resident, but a successful call
    // still adds a reference. Until the destructor gives it back, the framework stays mapped even
    // after CZeqDkModule::Fini, so a probe that lives too long would spoil a later check that it
    // is gone.
    LoadedFramework() : m_handle(dlopen(CZeqDkModule::GetModuleFileName().c_str(), RTLD_NOW | RTLD_NOLOAD)) {}
    ~LoadedFramework()
    {
        if (m_handle)
            dlclose(m_handle);
    }
    bool Loaded() const { return m_handle != nullptr; }
    int InitCount() const { return Entry<int (*)()>("DeskcastTesting_ShareEngineInitCount")(); }
    int UninitCount() const { return Entry<int (*)()>("DeskcastTesting_ShareEngineUninitCount")(); }
    zeq::ShareFrameBufferFactory* Factory() const
    {
        return Entry<zeq::ShareFrameBufferFactory* (*)()>("DeskcastTesting_Factory")();
    }

private:
    // The framework must be loaded before this is used: the address from dlsym is called by the
    // accessors above with no null check. Fn has to match the exported function's real signature,
    // because the cast hides a mismatch.
    template <class Fn>
    Fn Entry(const char* name) const
    {
        return reinterpret_cast<Fn>(dlsym(m_handle, name));
    }
    void* m_handle;
};

class DkModuleTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(2);
        corekit::testing::ClearModuleControls();
    }
    // Fini goes first, so whatever a test loaded or installed is dropped before the overrides it
    // ran under are lifted. Without it, the next test's first call would find the module already
    // in place.
    void TearDown() override
    {
        CZeqDkModule::Fini();
        corekit::testing::ClearModuleControls();
    }
    corekit::testing::TraceCapture capture;
};

TEST_F(DkModuleTest, FrameworkIsLookedForBesideTheLibrary)
{
    Dl_info info{};
    // dladdr reports which loaded object holds ZeqInit, and unlike most calls of its kind it
    // returns 0 on failure. If that object were /opt/app/libx.so, the expected framework path
    // would be /opt/app/deskcast.framework.
    ASSERT_NE(dladdr(reinterpret_cast<void*>(&ZeqInit), &info), 0);
    std::string library = info.dli_fname;
    const std::string directory = library.substr(0, library.rfind('/'));
    EXPECT_EQ(CZeqDkModule::GetModuleFileName(), directory + "/deskcast.framework");

    // An empty module path must give an empty file name, not a bare "/deskcast.framework" at the
    // root.
    corekit::testing::OverrideModulePath("");
    EXPECT_EQ(CZeqDkModule::GetModuleFileName(), "");
}

TEST_F(DkModuleTest, FirstCallLoadsTheRealFrameworkOnce)
{
    EXPECT_TRUE(CZeqDkModule::Init());
    EXPECT_FALSE(LoadedFramework().Loaded()) << "Init loads nothing";

    EXPECT_EQ(CZeqDkModule::EnableScreenShareHWEncode(true), 0);
    {
        // The probe lives in its own scope so that its reference is gone before Fini runs below;
        // otherwise the last check would still find the framework loaded.
        LoadedFramework framework;
        ASSERT_TRUE(framework.Loaded());
        EXPECT_EQ(framework.InitCount(), 1);
        // Loading also hands the library's own buffer factory to the framework; the pointers must
        // be identical, not just both set.
        EXPECT_EQ(framework.Factory(), zeq::GetVideoSampleBufferFactory());
    }
    EXPECT_EQ(CountLines(capture, "CZeqDkModule::init load library"), 1);

    // Later calls only forward; the idle framework has nothing to hand out.
    EXPECT_EQ(CZeqDkModule::ShareConfig(static_cast<zeq::ZeqShareConfigOption>(1), nullptr, 0), 0);
    EXPECT_EQ(CZeqDkModule::CreateShareCaptureEngine(static_cast<zeq::ZeqShareType>(0)), nullptr);
    EXPECT_EQ(CountLines(capture, "CZeqDkModule::init load library"), 1);
    EXPECT_EQ(LoadedFramework().InitCount(), 1);

    // Taken as a baseline because the counter runs on for the process; only the difference made by
    // Fini matters.
    const int freed = corekit::testing::FreedLibraryCount();
    CZeqDkModule::Fini();
    EXPECT_TRUE(capture.Has("CZeqDkModule::Fini"));
    EXPECT_EQ(corekit::testing::FreedLibraryCount(), freed + 1);
    EXPECT_FALSE(LoadedFramework().Loaded());
}

TEST_F(DkModuleTest, DisplayAffinityNeverLoads)
{
    // These two calls are the exception to loading on first use: with nothing loaded they answer
    // at once. The getter reports 0, which looks like an ordinary window, while the setter must
    // report that it had no effect.
    EXPECT_EQ(CZeqDkModule::GetWindowDisplayAffinity(nullptr), 0);
    // Nothing is excluded without the framework, and the caller learns it.
    EXPECT_EQ(CZeqDkModule::SetWindowDisplayAffinity(nullptr, true), ZEQ_E_NOTINIT);
    EXPECT_FALSE(LoadedFramework().Loaded());
    EXPECT_FALSE(capture.Has("CZeqDkModule::init load library"));
}

TEST_F(DkModuleTest, MissingEntryPointUnloadsAndEveryCallTriesAgain)
{
    // Has to come before the first forwarding call, since the entry points are looked up while the
    // framework loads.
    corekit::testing::HideProcAddress("TavEnumWindows");
    const int freed = corekit::testing::FreedLibraryCount();
    EXPECT_EQ(CZeqDkModule::EnumWindows(nullptr, static_cast<zeq::EnumWindowsOption>(0)), ZEQ_E_NOTINIT);
    EXPECT_EQ(CountLines(capture, "CZeqDkModule::Init fail get proc address of TavEnumWindows"), 1);
    // One missing entry point rejects the whole library: it was opened, so it must also be freed
    // once.
    EXPECT_EQ(corekit::testing::FreedLibraryCount(), freed + 1);
    EXPECT_FALSE(LoadedFramework().Loaded());

    // Entry points found before the missing one are not used either.
    EXPECT_EQ(CZeqDkModule::CreateShareCaptureEngine(static_cast<zeq::ZeqShareType>(0)), nullptr);
    EXPECT_EQ(CZeqDkModule::EnableScreenShareDump(true), ZEQ_E_NOTINIT);
    // A failed load is not remembered, so each of the three forwarding calls so far has tried
    // again and logged its own line: EnumWindows, CreateShareCaptureEngine and
    // EnableScreenShareDump.
    EXPECT_EQ(CountLines(capture, "CZeqDkModule::Init fail get proc address of TavEnumWindows"), 3);
    EXPECT_EQ(CZeqDkModule::GetWindowDisplayAffinity(nullptr), 0);
}

TEST_F(DkModuleTest, UnloadableFrameworkGivesTheMissingResults)
{
    corekit::testing::OverrideModulePath("/nonexistent/zeq");
    EXPECT_EQ(CZeqDkModule::LaunchPLXHost(), ZEQ_E_NOTINIT);
    EXPECT_TRUE(capture.Has("CZeqDkModule::Init load deskcast module fail"));

    // The failure value depends on the return type: pointers come back null, result codes as
    // ZEQ_E_NOTINIT, and the picker filter type, which has no error value, as share type 0.
    const auto share = static_cast<zeq::ZeqShareType>(0);
    EXPECT_EQ(CZeqDkModule::CreateShareCaptureEngine(share), nullptr);
    EXPECT_EQ(CZeqDkModule::CreateShareSourceEnumerator(static_cast<zeq::ShareSourceType>(0), true), nullptr);
    EXPECT_EQ(CZeqDkModule::GetContentSharingPickerFilterType(5), share);
    EXPECT_EQ(CZeqDkModule::StopWaylandSharingSession(1), ZEQ_E_NOTINIT);
    EXPECT_EQ(CZeqDkModule::ConfigureContentSharingPicker(true, nullptr), ZEQ_E_NOTINIT);
    EXPECT_EQ(CZeqDkModule::GetGPUDetectorResult(), ZEQ_E_NOTINIT);

    // No path at all: nothing to load and nothing logged about a load.
    corekit::testing::OverrideModulePath("");
    // The failed loads above left the very line that is checked for below, so the capture has to
    // be emptied first.
    capture.Clear();
    EXPECT_EQ(CZeqDkModule::StopPLXHost(), ZEQ_E_NOTINIT);
    EXPECT_FALSE(capture.Has("CZeqDkModule::Init load deskcast module fail"));
}

TEST_F(DkModuleTest, ConcurrentFirstCallsLoadOnce)
{
    // Eight threads race to make the first call. If the check for a loaded framework and the load
    // itself were not one guarded step, the framework could be initialised more than once.
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([] { (void)CZeqDkModule::EnableChangeAeroMode(true); });
    for (auto& t : threads)
        t.join();
    LoadedFramework framework;
    ASSERT_TRUE(framework.Loaded());
    EXPECT_EQ(framework.InitCount(), 1);
}

// Adds a table of recording functions that stands in for the framework. The module keeps the
// table's address, so the table is a fixture member: it is still alive when TearDown calls Fini.
class DkTableTest : public DkModuleTest {
protected:
    void SetUp() override
    {
        DkModuleTest::SetUp();
        zeqtest::ResetRecordingDk();
        table = zeqtest::MakeRecordingDkTable();
    }
    ZeqDkMockFuncStru table{};
    corekit::testing::CallJournal journal;
};

TEST_F(DkTableTest, InstalledTableIsUsedInsteadOfTheFile)
{
    // Installing a table initialises it right away, unlike the framework, which waits for a
    // forwarding call; the count is already 1 before anything is forwarded.
    EXPECT_EQ(ZeqSetDkModuleHook(&table), 0);
    EXPECT_EQ(zeqtest::RecordingDkInitCount(), 1);
    EXPECT_EQ(zeqtest::RecordingDkFactory(), zeq::GetVideoSampleBufferFactory());
    EXPECT_EQ(CZeqDkModule::m_pMockFuncStru, &table);

    struct Row {
        const char* entry;
        int32_t result;
        int32_t expected;
    };
    // Each recording function returns its own number, so a call wired to the wrong entry shows up.
    // If the display affinity getter and setter were swapped, for example, their rows would read
    // 1014 and 1013. The calls are made while this array is being initialised, before the loop
    // compares anything.
    const Row rows[] = {
        {"DestroyShareCaptureEngine", CZeqDkModule::DestroyShareCaptureEngine(nullptr), 1001},
        {"EnableScreenShareHWEncode", CZeqDkModule::EnableScreenShareHWEncode(true), 1002},
        {"EnableScreenShareDump", CZeqDkModule::EnableScreenShareDump(true), 1003},
        {"DestroyShareSourceEnumerator", CZeqDkModule::DestroyShareSourceEnumerator(nullptr), 1005},
        {"TavEnumWindows", CZeqDkModule::EnumWindows(nullptr, static_cast<zeq::EnumWindowsOption>(0)), 1008},
        {"EnableChangeAeroMode", CZeqDkModule::EnableChangeAeroMode(false), 1009},
        {"ShareConfig", CZeqDkModule::ShareConfig(static_cast<zeq::ZeqShareConfigOption>(2), nullptr, 0), 1010},
        {"LaunchPLXHost", CZeqDkModule::LaunchPLXHost(), 1011},
        {"StopPLXHost", CZeqDkModule::StopPLXHost(), 1012},
        {"DkGetWindowDisplayAffinity", CZeqDkModule::GetWindowDisplayAffinity(nullptr), 1013},
        {"DkSetWindowDisplayAffinity", CZeqDkModule::SetWindowDisplayAffinity(nullptr, true), 1014},
        {"GetGPUDetectorResult", CZeqDkModule::GetGPUDetectorResult(), 1015},
        {"SetContentSharingPickerSink", CZeqDkModule::SetContentSharingPickerSink(nullptr), 1016},
        {"ActivateContentSharingPicker",
         CZeqDkModule::ActivateContentSharingPicker(true, static_cast<zeq::ShareContentPickingMode>(1)), 1017},
        {"HandleShareCaptureEvent",
         CZeqDkModule::HandleShareCaptureEvent(static_cast<zeq::ZeqShareCaptureEvent>(1), 2, nullptr), 1018},
        {"UpdateContentSharingPickerExcludedWindow", CZeqDkModule::UpdateContentSharingPickerExcludedWindow(1, 2),
         1019},
        {"UpdateContentSharingPickerExcludedApplication",
         CZeqDkModule::UpdateContentSharingPickerExcludedApplication(1, 2), 1020},
        {"GetContentSharingPickerFilterType", static_cast<int32_t>(CZeqDkModule::GetContentSharingPickerFilterType(9)),
         1021},
        {"StartWaylandSharingSession",
         CZeqDkModule::StartWaylandSharingSession(*reinterpret_cast<const _tagZeqWaylandSharingSessionInfo*>(&table)),
         1022},
        {"StopWaylandSharingSession", CZeqDkModule::StopWaylandSharingSession(3), 1023},
        {"ConfigureContentSharingPicker", CZeqDkModule::ConfigureContentSharingPicker(false, nullptr), 1024},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.result, row.expected) << row.entry;
    // These two return pointers, so they have no number to compare and are checked for non-null
    // only.
    EXPECT_NE(CZeqDkModule::CreateShareCaptureEngine(static_cast<zeq::ZeqShareType>(0)), nullptr);
    EXPECT_NE(CZeqDkModule::CreateShareSourceEnumerator(static_cast<zeq::ShareSourceType>(0), false), nullptr);

    EXPECT_FALSE(LoadedFramework().Loaded());
    EXPECT_FALSE(capture.Has("CZeqDkModule::init load library"));
}

TEST_F(DkTableTest, RememberedTableComesBackAfterFini)
{
    ZeqSetDkModuleHook(&table);
    // Fini lets go of the table in use but not of the remembered one. The next forwarding call
    // installs that again, which makes two initialisations in all and still no load from disk.
    CZeqDkModule::Fini();
    EXPECT_EQ(zeqtest::RecordingDkUninitCount(), 1);
    EXPECT_EQ(CZeqDkModule::LaunchPLXHost(), 1011);
    EXPECT_EQ(zeqtest::RecordingDkInitCount(), 2);
    EXPECT_TRUE(capture.Has("CZeqDkModule::Init_For_Mock "));
    EXPECT_FALSE(LoadedFramework().Loaded());

    // Installing it again while it is in place changes nothing.
    EXPECT_TRUE(CZeqDkModule::Init_For_Mock(&table));
    EXPECT_TRUE(capture.Has("CZeqDkModule::Init_For_Mock already inited"));
    EXPECT_EQ(zeqtest::RecordingDkInitCount(), 2);
    EXPECT_FALSE(CZeqDkModule::Init_For_Mock(nullptr));
}

TEST_F(DkTableTest, SecondTableIsInstalledButNotRemembered)
{
    ZeqSetDkModuleHook(&table);
    // A copy with one entry changed, so the value 77 tells which table is in use. It must stay in
    // scope until Fini below, after which the remembered first table answers with 1011 again.
    ZeqDkMockFuncStru second = table;
    second.pfnLaunchPLXHost = []() { return int32_t{77}; };
    ZeqSetDkModuleHook(&second);
    EXPECT_EQ(CZeqDkModule::LaunchPLXHost(), 77);
    EXPECT_EQ(CZeqDkModule::m_pMockFuncStru, &table);
    CZeqDkModule::Fini();
    EXPECT_EQ(CZeqDkModule::LaunchPLXHost(), 1011);
}

TEST_F(DkTableTest, NullEntryCountsAsMissing)
{
    table.pfnStopPLXHost = nullptr;
    table.pfnGetContentSharingPickerFilterType = nullptr;
    table.pfnDkGetWindowDisplayAffinity = nullptr;
    table.pfnShareEngineUninit = nullptr;
    // A table is taken with gaps, while a framework with a missing entry point is refused whole.
    // Only the calls whose entry is null give their failure value; LaunchPLXHost still answers
    // 1011.
    ZeqSetDkModuleHook(&table);
    EXPECT_EQ(CZeqDkModule::StopPLXHost(), ZEQ_E_NOTINIT);
    EXPECT_EQ(static_cast<int32_t>(CZeqDkModule::GetContentSharingPickerFilterType(1)), 0);
    EXPECT_EQ(CZeqDkModule::GetWindowDisplayAffinity(nullptr), 0);
    EXPECT_EQ(CZeqDkModule::LaunchPLXHost(), 1011);
    CZeqDkModule::Fini(); // no ShareEngineUninit to call
    EXPECT_EQ(zeqtest::RecordingDkUninitCount(), 0);

    table.pfnShareEngineInit = nullptr;
    // Only the first table is remembered, so forgetting it by hand lets the next install count as
    // a first one.
    CZeqDkModule::m_pMockFuncStru = nullptr;
    zeqtest::ResetRecordingDk();
    ZeqSetDkModuleHook(&table);
    // A null ShareEngineInit is skipped and does not stop the table from being used.
    EXPECT_EQ(zeqtest::RecordingDkInitCount(), 0);
    EXPECT_EQ(CZeqDkModule::LaunchPLXHost(), 1011);
}

TEST(DkResultMap, FrameworkResultsBecomeLibraryResults)
{
    struct Row {
        int in;
        ZEQRESULT out;
    };
    // Known codes are matched one by one, not as a range: 0x46004001, 3, 4 and 8 pass through
    // unchanged, while their neighbours 2, 5, 6, 7 and 9 become ZEQ_E_FAIL. Positive values are
    // not taken as success either; 1 fails. The last two rows are the largest and smallest int.
    const Row rows[] = {
        {0, 0},
        {-305, ZEQ_S_FALSE},
        {-1, ZEQ_E_FAIL},
        {-306, ZEQ_E_FAIL},
        {1, ZEQ_E_FAIL},
        {0x46000001, ZEQ_E_FAIL},
        {0x46004000, ZEQ_E_FAIL},
        {0x46004001, 0x46004001},
        {0x46004002, ZEQ_E_FAIL},
        {0x46004003, 0x46004003},
        {0x46004004, 0x46004004},
        {0x46004005, ZEQ_E_FAIL},
        {0x46004006, ZEQ_E_FAIL},
        {0x46004007, ZEQ_E_FAIL},
        {0x46004008, 0x46004008},
        {0x46004009, ZEQ_E_FAIL},
        {0x46004129, ZEQ_E_NOTIMPL},
        {0x46034105, 0x46034105},
        {0x46034106, ZEQ_E_FAIL},
        {0x7fffffff, ZEQ_E_FAIL},
        {static_cast<int>(0x80000000u), ZEQ_E_FAIL},
    };
    for (const Row& row : rows)
        EXPECT_EQ(zeq::ZEQRESULT2ZEQRESULT(row.in), row.out) << std::hex << row.in;
}

} // namespace
