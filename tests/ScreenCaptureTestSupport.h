#pragma once
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "ProcessDefaults.h"
#include "ZeqDkModule.h"
#include "ZeqDkScreenCaptureEngine.h"
#include "corekit/testing.h"
#include "deskcast/testing.h"
#include "zeq/IZeqDkScreenCaptureEngineDeliverer.h"
#include "zeq/IZeqScreenCaptureEngine.h"
#include "zeq/IZeqScreenSource.h"

namespace zeqtest {

// A control of the loaded screen-capture framework stand-in; null while it
// is not loaded.
template <class Fn>
Fn DeskcastControl(const char* name)
{
    void* handle = dlopen(zeq::CZeqDkModule::GetModuleFileName().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return nullptr;
    auto fn = reinterpret_cast<Fn>(dlsym(handle, name));
    dlclose(handle);
    return fn;
}

inline zeq::IShareCaptureEngine* LiveCapturer(int index = 0)
{
    auto fn = DeskcastControl<deskcast::testing::CapturerFn>("DeskcastTesting_Capturer");
    return fn ? fn(index) : nullptr;
}

inline int LiveCapturers()
{
    auto fn = DeskcastControl<deskcast::testing::CountFn>("DeskcastTesting_LiveCapturers");
    return fn ? fn() : 0;
}

// Every call the capturer received, one line each.
inline std::string CapturerCalls(zeq::IShareCaptureEngine* capturer)
{
    auto fn = DeskcastControl<deskcast::testing::CapturerCallsFn>("DeskcastTesting_CapturerCalls");
    if (!fn || !capturer)
        return "(no capturer)";
    const int length = fn(capturer, nullptr, 0);
    if (length < 0)
        return "(not live)";
    std::string text(static_cast<size_t>(length) + 1, '\0');
    fn(capturer, &text[0], length + 1);
    text.resize(static_cast<size_t>(length));
    return text;
}

inline bool CapturerWasTold(zeq::IShareCaptureEngine* capturer, const std::string& call)
{
    return CapturerCalls(capturer).find(call + "\n") != std::string::npos;
}

// The capturer's kept value of `name`, or -999 when it was never given one.
inline int64_t CapturerSetting(zeq::IShareCaptureEngine* capturer, const char* name)
{
    auto fn = DeskcastControl<deskcast::testing::CapturerSettingFn>("DeskcastTesting_CapturerSetting");
    int64_t value = 0;
    return fn && fn(capturer, name, &value) ? value : -999;
}

inline void SetCapturerStatus(zeq::IShareCaptureEngine* capturer, int32_t status)
{
    auto fn = DeskcastControl<deskcast::testing::SetCapturerStatusFn>("DeskcastTesting_SetCapturerStatus");
    ASSERT_NE(fn, nullptr);
    ASSERT_EQ(fn(capturer, status), 0);
}

inline int PickerExcluded(const char* which, uint32_t* values = nullptr, int room = 0)
{
    auto fn = DeskcastControl<deskcast::testing::PickerExcludedFn>(which);
    return fn ? fn(values, room) : -1;
}

// The owner of an engine under test: takes pictures and counts them.
class CountingShareOwner : public zeq::IZeqDkScreenCaptureEngineDeliverer {
public:
    ZEQRESULT DeliverImage(kodo::IVyrVideoSample*) override
    {
        ++images;
        return ZEQ_S_OK;
    }
    int images = 0;
};

// A share source of the test's own: a type, a unique name (a framework
// source identifier, or any text) and a friendly name. Lives on the
// test's stack; references are only counted.
class TestScreenSource : public zeq::IZeqScreenSource {
public:
    TestScreenSource(zeq::ZeqScreenSourceType type, std::string uniqueName, std::string friendlyName = "source")
        : m_eType(type), m_strUnique(std::move(uniqueName)), m_strFriendly(std::move(friendlyName))
    {}
    uint32_t AddRef() override { return ++m_uRefs; }
    uint32_t Release() override { return --m_uRefs; }
    uint32_t GetRefCount() override { return m_uRefs; }
    ZEQRESULT QueryInterface(const _tagUUID&, void** out) override
    {
        if (out)
            *out = nullptr;
        return ZEQ_E_NOINTERFACE;
    }
    ZEQRESULT GetSourceType(zeq::ZeqScreenSourceType& type) override
    {
        type = m_eType;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetUniqueName(char* name, int& length) override { return Copy(m_strUnique, name, length); }
    ZEQRESULT GetFriendlyName(char* name, int& length) override { return Copy(m_strFriendly, name, length); }
    ZEQRESULT GetDeviceId(char*, int&) override { return ZEQ_E_FAIL; }
    ZEQRESULT GetRect(zeq::_tagRect&) override { return ZEQ_E_FAIL; }
    ZEQRESULT IsShared(bool&) override { return ZEQ_E_FAIL; }
    void* GetSourceHandle() override { return nullptr; }

private:
    static ZEQRESULT Copy(const std::string& text, char* out, int& length)
    {
        if (!out || length <= 0)
            return ZEQ_E_INVALIDARG;
        const int n = std::min<int>(static_cast<int>(text.size()), length - 1);
        std::memcpy(out, text.data(), static_cast<size_t>(n));
        out[n] = '\0';
        length = n;
        return ZEQ_S_OK;
    }

    zeq::ZeqScreenSourceType m_eType;
    std::string m_strUnique;
    std::string m_strFriendly;
    std::atomic<uint32_t> m_uRefs{0};
};

// An engine over the loaded framework stand-in. The framework is unloaded
// when the test ends, so each test starts on a fresh synthetic desktop.
class ScreenCaptureEngineTest : public ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        m_pEngine = zeq::ZeqCreateScreenCaptureEngine(&m_owner);
        ASSERT_NE(DeskcastControl<deskcast::testing::ResetSceneFn>("DeskcastTesting_ResetScene"), nullptr)
            << "making an engine loads the framework";
    }
    void TearDown() override
    {
        if (m_pEngine)
            ReleaseEngine();
        zeq::CZeqDkScreenCaptureEngine::SetPollingSleep(nullptr);
    }
    // A notification on the shared callback thread holds the engine while
    // it runs: the release waits for the thread to be idle, so that it is
    // the last and the engine is gone when it returns.
    void ReleaseEngine()
    {
        corekit::testing::WaitSingletonThreadIdle("zeq_share_capturer_cb");
        m_pEngine->Release();
        m_pEngine = nullptr;
    }

    zeq::CZeqDkScreenCaptureEngine* Impl() { return static_cast<zeq::CZeqDkScreenCaptureEngine*>(m_pEngine); }

    CountingShareOwner m_owner;
    zeq::IZeqScreenCaptureEngine* m_pEngine = nullptr;
};

} // namespace zeqtest
