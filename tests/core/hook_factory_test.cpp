#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqAudioInterfaceHook.h"
#include "ZeqEngineSettingHook.h"
#include "ZeqInterfaceHookFactory.h"
#include "ZeqVeloHook.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/testing.h"
#include "velo/testing.h"
#include "velo/velo.h"

namespace {

using zeqtest::Hex;

// A hook object of interface T that counts its destruction and answers
// init with a settable result.
template <class Base>
class CountedHook : public Base {
public:
    CountedHook(std::atomic<int>* destroyed, int32_t initResult) : m_pDestroyed(destroyed), m_iInit(initResult) {}
    ~CountedHook() override { m_pDestroyed->fetch_add(1); }
    int32_t init() override { return m_iInit; }

private:
    std::atomic<int>* m_pDestroyed;
    int32_t m_iInit;
};

// What differs between the three hook interfaces.
template <class T, class D>
struct HookCase {
    using Interface = T;
    using Default = D;
};

using HookCases = ::testing::Types<HookCase<zeq::IZeqAudioInterfaceHook, zeq::CZeqAudioInterfaceHook>,
                                   HookCase<zeq::IVeloHook, zeq::VeloHook>,
                                   HookCase<zeq::IZeqEngineSettingHook, zeq::ZeqEngineSettingHook>>;

template <class C>
class InjectHookTest : public zeqtest::ProcessDefaultsTest {
protected:
    using T = typename C::Interface;
    using D = typename C::Default;
    using Factory = std::function<int32_t(T*&)>;
    using Traits = zeq::ZeqHookTraits<T>;

    void SetUp() override { corekit::set_external_trace_mask(2); }

    // Makes a counted object derived from the default class.
    static Factory Making(std::atomic<int>* destroyed, int32_t initResult, int32_t factoryResult)
    {
        return [=](T*& out) {
            out = new CountedHook<D>(destroyed, initResult);
            return factoryResult;
        };
    }

    std::string InstallLine(bool withFactory) const
    {
        return std::string(Traits::kSignature) + "<" + Traits::kInterfaceName + "," + Traits::kDefaultName + ">" +
               (withFactory ? " ptr" : " nullptr");
    }

    corekit::testing::TraceCapture capture;
};
TYPED_TEST_SUITE(InjectHookTest, HookCases);

TYPED_TEST(InjectHookTest, WithoutFactoryTheDefaultClassIsMade)
{
    using T = typename TestFixture::T;
    using D = typename TestFixture::D;
    std::shared_ptr<T> hook = zeq::InterfaceHookFactory<T>::Create();
    ASSERT_TRUE(hook);
    EXPECT_NE(dynamic_cast<D*>(hook.get()), nullptr);
    EXPECT_FALSE(this->capture.Contains("Failed!"));
}

TYPED_TEST(InjectHookTest, InstallReturnsThePreviousFactoryAndEmptyRestoresTheDefault)
{
    using T = typename TestFixture::T;
    using D = typename TestFixture::D;
    std::atomic<int> destroyedA{0}, destroyedB{0};
    auto first = zeq::setInjectHook(TestFixture::Making(&destroyedA, 0, 0));
    EXPECT_FALSE(first);
    EXPECT_TRUE(this->capture.Has(this->InstallLine(true)));

    auto previous = zeq::setInjectHook(TestFixture::Making(&destroyedB, 0, 0));
    ASSERT_TRUE(previous);
    T* made = nullptr;
    EXPECT_EQ(previous(made), 0); // the first factory: counts into A
    delete made;
    EXPECT_EQ(destroyedA.load(), 1);

    {
        auto hook = zeq::InterfaceHookFactory<T>::Create();
    }
    EXPECT_EQ(destroyedB.load(), 1);

    auto second = zeq::setInjectHook(typename TestFixture::Factory());
    EXPECT_TRUE(second);
    EXPECT_TRUE(this->capture.Has(this->InstallLine(false)));
    auto hook = zeq::InterfaceHookFactory<T>::Create();
    EXPECT_NE(dynamic_cast<D*>(hook.get()), nullptr);
    EXPECT_EQ(dynamic_cast<CountedHook<D>*>(hook.get()), nullptr);
}

TYPED_TEST(InjectHookTest, FailingFactoryOrInitGivesTheFailedLineAndNothing)
{
    using T = typename TestFixture::T;
    const std::string failed = std::string(TestFixture::Traits::kCreateName) + " Failed!";
    struct Row {
        int32_t initResult;
        int32_t factoryResult;
    };
    for (Row row : {Row{0, 7}, Row{3, 0}}) {
        std::atomic<int> destroyed{0};
        zeq::setInjectHook(TestFixture::Making(&destroyed, row.initResult, row.factoryResult));
        this->capture.Clear();
        EXPECT_FALSE(zeq::InterfaceHookFactory<T>::Create());
        EXPECT_EQ(destroyed.load(), 1) << "the refused object is destroyed before Create returns";
        auto lines = this->capture.Lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.back().text, failed);
        EXPECT_EQ(lines.back().module, "COREKIT");
        EXPECT_EQ(lines.back().level, 0u);
    }

    // A factory that reports success without an object is refused too.
    zeq::setInjectHook(typename TestFixture::Factory([](T*&) { return 0; }));
    this->capture.Clear();
    EXPECT_FALSE(zeq::InterfaceHookFactory<T>::Create());
    EXPECT_TRUE(this->capture.Has(failed));

    // Only a negative mask silences the error line.
    corekit::set_external_trace_mask(0);
    this->capture.Clear();
    EXPECT_FALSE(zeq::InterfaceHookFactory<T>::Create());
    EXPECT_TRUE(this->capture.Has(failed));
    corekit::set_external_trace_mask(-1);
    this->capture.Clear();
    EXPECT_FALSE(zeq::InterfaceHookFactory<T>::Create());
    EXPECT_TRUE(this->capture.Lines().empty());
}

TYPED_TEST(InjectHookTest, ObjectsAlreadyMadeOutliveAnewFactory)
{
    using T = typename TestFixture::T;
    std::atomic<int> destroyed{0};
    zeq::setInjectHook(TestFixture::Making(&destroyed, 0, 0));
    auto hook = zeq::InterfaceHookFactory<T>::Create();
    zeq::setInjectHook(typename TestFixture::Factory());
    EXPECT_EQ(destroyed.load(), 0);
    hook.reset();
    EXPECT_EQ(destroyed.load(), 1);
}

TEST(DefaultHooks, VeloAndSettingHooksTraceTheirLife)
{
    corekit::testing::TraceCapture capture;
    const void* velo = nullptr;
    const void* setting = nullptr;
    {
        auto veloHook = zeq::InterfaceHookFactory<zeq::IVeloHook>::Create();
        auto settingHook = zeq::InterfaceHookFactory<zeq::IZeqEngineSettingHook>::Create();
        velo = veloHook.get();
        setting = settingHook.get();
    }
    EXPECT_TRUE(capture.Has("zeq::VeloHook::VeloHook [this=" + Hex(velo) + "]"));
    EXPECT_TRUE(capture.Has("zeq::VeloHook::~VeloHook [this=" + Hex(velo) + "]"));
    EXPECT_TRUE(capture.Has("zeq::ZeqEngineSettingHook::ZeqEngineSettingHook [this=" + Hex(setting) + "]"));
    EXPECT_TRUE(capture.Has("zeq::ZeqEngineSettingHook::~ZeqEngineSettingHook [this=" + Hex(setting) + "]"));
    for (const auto& line : capture.Lines())
        EXPECT_EQ(line.module, "COREKIT") << line.text;
}

TEST(DefaultHooks, AudioHookReachesTheAudioEngine)
{
    auto hook = zeq::InterfaceHookFactory<zeq::IZeqAudioInterfaceHook>::Create();
    ASSERT_TRUE(hook);
    EXPECT_EQ(hook->InitAudioModule(0), 0);
    EXPECT_EQ(tavaudioengine::testing::ModuleInitDepth(), 1);
    EXPECT_EQ(hook->UninitAudioModule(), 0);
    EXPECT_EQ(tavaudioengine::testing::ModuleInitDepth(), 0);

    uint8_t in = 1, out = 0;
    EXPECT_EQ(hook->SetAudioEngineOption(1, &in, 1), 0);
    EXPECT_EQ(hook->GetAudioEngineOption(1, &out, 1), 0);
    EXPECT_EQ(out, 1);

    const uint32_t callId = 5;
    auto wrapper = hook->CreateInstance(callId);
    ASSERT_TRUE(wrapper);
    EXPECT_EQ(hook->CreateInstance(callId), wrapper);
    int32_t rate = 48000, status = -1;
    ASSERT_EQ(wrapper->Init(&rate, 0, false, true, &status), 0);
    EXPECT_EQ(status, 0);
    auto engine = wrapper->GetAudioEngine().lock();
    ASSERT_TRUE(engine);
    EXPECT_TRUE(hook->GetInterfaceV11(engine));
    EXPECT_TRUE(hook->GetChannelManagerInterfaceV11(engine));
    EXPECT_FALSE(hook->GetInterfaceV11(nullptr));
    EXPECT_EQ(hook->ReleaseInstance(callId), 0);
    EXPECT_EQ(hook->ReleaseInstance(callId), -1);
    EXPECT_EQ(tavaudioengine::testing::WrapperCount(), 0);
}

TEST(DefaultHooks, VeloHookMakesSessionClientsOnlyWhileTheStackRuns)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    auto hook = zeq::InterfaceHookFactory<zeq::IVeloHook>::Create();
    velo::VELOSessionParams params{1, 1, nullptr, 7};
    EXPECT_EQ(hook->CreateRTPSessionClient(params, false), nullptr);
    ASSERT_EQ(velo::VELOInit(), 0);
    velo::IRTPSessionClient* client = hook->CreateRTPSessionClient(params, true);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(velo::testing::LiveSessionClients(), 1);
    EXPECT_EQ(client->Release(), 0u);
    EXPECT_EQ(velo::testing::LiveSessionClients(), 0);
    EXPECT_EQ(velo::VELOUninit(), 0);
}

TEST(DefaultHooks, SettingHookServesTheProcessWideOptionTable)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    auto hook = zeq::InterfaceHookFactory<zeq::IZeqEngineSettingHook>::Create();
    uint32_t size = 1;
    uint8_t vpio = 0;
    uint8_t off = 0;
    EXPECT_EQ(hook->GetMediaEngineOption(static_cast<zeq::ZeqMediaEngineOption>(11), &vpio, &size), ZEQ_S_OK);
    EXPECT_EQ(vpio, 1);
    EXPECT_EQ(hook->SetMediaEngineOption(static_cast<zeq::ZeqMediaEngineOption>(11), &off, 1), ZEQ_S_OK);
    EXPECT_EQ(hook->GetMediaEngineOption(static_cast<zeq::ZeqMediaEngineOption>(11), &vpio, &size), ZEQ_S_OK);
    EXPECT_EQ(vpio, 0);
    EXPECT_EQ(hook->SetMediaEngineOption(static_cast<zeq::ZeqMediaEngineOption>(2), &off, 1), ZEQ_E_NOTIMPL);
}

} // namespace
