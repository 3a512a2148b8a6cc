#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "LocalVideoTrackSupport.h"
#include "VideoEffectSupport.h"
#include "ZeqCameraAssistant.h"
#include "ZeqCaptureInstance.h"
#include "ZeqVideoPortraitEffect.h"
#include "fakes/CameraOwnerFakes.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/filter_events_testing.h"
#include "kodo/filter_testing.h"
#include "zeq/IZeqVideoEffect.h"

namespace zeqtest {

// The camera track with its state and processor within the tests' reach:
// the camera's start is another part of the track, so the tests stand its
// outcome up by hand.
class TestCameraTrack : public zeq::CZeqLocalVideoTrack {
public:
    void SetState(zeq::ZeqTrackState state) { m_eState = state; }
    kodo::IVyrVideoProcessing* Processor() const { return m_pVideoProcessor; }
};

// A video effect of a chosen type that is none of the library's classes.
class ForeignEffect : public zeq::IZeqVideoEffect {
public:
    explicit ForeignEffect(int32_t type) : m_type(type) {}
    uint32_t AddRef() override { return 2; }
    uint32_t Release() override { return 1; }
    ZEQRESULT QueryInterface(const _tagUUID&, void** ppInterface) override
    {
        if (ppInterface)
            *ppInterface = nullptr;
        return ZEQ_E_NOINTERFACE;
    }
    uint32_t GetRefCount() override { return 1; }
    ZEQRESULT GetEffectType(zeq::ZeqVideoEffectType& type) override
    {
        type = static_cast<zeq::ZeqVideoEffectType>(m_type);
        return ZEQ_S_OK;
    }
    ZEQRESULT SetEffectParam(zeq::ZeqVideoEffectType, void*, int*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetEffectParam(zeq::ZeqVideoEffectType, void*, int*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT AddObserver(zeq::IZeqVideoEffectObserver*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT RemoveObserver(zeq::IZeqVideoEffectObserver*) override { return ZEQ_E_NOTIMPL; }

private:
    const int32_t m_type;
};

// Camera tracks whose camera the test attaches and starts as the track's
// start does: the capture instance with the processor as its deliverer, and
// a recording deliverer behind the processor in the encoder's place.
// Pictures are stepped by hand.
class CameraTrackEffectsTest : public LocalVideoTrackTest {
protected:
    void SetUp() override
    {
        LocalVideoTrackTest::SetUp();
        kodo::testing::SetManualPacing(nullptr, true);
        device = CameraDevice(0);
        ASSERT_NE(device, nullptr);
    }
    void TearDown() override
    {
        // The tracks go first: they take their filters and camera apart.
        LocalVideoTrackTest::TearDown();
        effects.clear();
        if (device)
            device->Release();
    }

    TestCameraTrack* MakeCamera()
    {
        auto* t = new TestCameraTrack();
        t->AddRef();
        tracks.push_back(t);
        EXPECT_EQ(t->Init(kCallId), ZEQ_S_OK);
        return t;
    }

    // A new effect of `type` held by the fixture; null when none is made.
    zeq::IZeqVideoEffect* MakeEffect(int32_t type)
    {
        effects.push_back(std::make_unique<EffectRef>());
        EXPECT_EQ(ZeqCreateVideoEffect(static_cast<zeq::ZeqVideoEffectType>(type), effects.back()->Out()), ZEQ_S_OK);
        // A portrait filter's first model announcement holds the effect while
        // it runs; let it end so that reference counts are the test's own.
        kodo::testing::WaitForMLEngineCallbacks();
        return effects.back()->get();
    }
    // A portrait effect whose filter is the kind the processor hosts.
    zeq::IZeqVideoEffect* MakeHostedPortrait()
    {
        zeq::IZeqVideoEffect* effect = MakeEffect(3);
        if (!effect)
            return nullptr;
        zeq::ZeqPortraitEffectParam param{};
        param.iMode = zeq::ZeqPortraitMode_Blur;
        param.stFilterConfig.uFilterSelector = 1;
        int size = static_cast<int>(sizeof param);
        EXPECT_EQ(effect->SetEffectParam(static_cast<zeq::ZeqVideoEffectType>(3), &param, &size), ZEQ_S_OK);
        return effect;
    }

    static kodo::IVyrVideoDeliverer* DelivererOf(kodo::IVyrVideoProcessing* processing)
    {
        void* view = nullptr;
        if (!processing || processing->QueryInterface(kodo::VYRIID_IVyrVideoDeliverer, &view) != 0)
            return nullptr;
        return static_cast<kodo::IVyrVideoDeliverer*>(view);
    }

    // The capture instance of `t`, attached (and started unless `start` is
    // false) with the processor at the camera and `encoder` behind it.
    zeq::CCaptureInstance* AttachCamera(TestCameraTrack* t, bool start = true)
    {
        zeq::CCaptureInstance* instance = zeq::CZeqCameraAssistant::Instance()->AttachCaptureInstance(
            static_cast<kodo::IVyrVideoCapEngineSink*>(t), device);
        EXPECT_NE(instance, nullptr);
        if (!instance)
            return nullptr;
        if (kodo::IVyrVideoDeliverer* processor = DelivererOf(t->Processor())) {
            EXPECT_EQ(instance->AppendVideoDeliverer(processor), ZEQ_S_OK);
            processor->Release();
        }
        void* view = nullptr;
        if (t->Processor() && t->Processor()->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view) == 0) {
            auto* provider = static_cast<kodo::IVyrVideoProvider*>(view);
            EXPECT_EQ(provider->AppendDeliverer(&encoder), 0);
            provider->Release();
        }
        if (start) {
            EXPECT_EQ(instance->Start(true), ZEQ_S_OK);
        }
        return instance;
    }

    static kodo::testing::CaptureEngineReport Engine()
    {
        const auto engines = kodo::testing::CaptureEngines();
        return engines.empty() ? kodo::testing::CaptureEngineReport{} : engines.front();
    }
    static kodo::testing::VideoProcessingReport Processing()
    {
        const auto all = kodo::testing::VideoProcessings();
        return all.empty() ? kodo::testing::VideoProcessingReport{} : all.back();
    }
    static kodo::testing::PortraitFilterReport PortraitOf(const void* filter)
    {
        for (const auto& report : kodo::testing::PortraitFilters()) {
            if (report.filter == filter)
                return report;
        }
        return kodo::testing::PortraitFilterReport{};
    }
    static const void* FilterOf(zeq::IZeqVideoEffect* effect)
    {
        auto* portrait = dynamic_cast<zeq::CZeqVideoPortraitEffect*>(effect);
        return portrait ? static_cast<const void*>(portrait->m_pFilter) : nullptr;
    }
    // The deliverer view of a filter, as the camera lists it.
    template <class Filter>
    static const void* DelivererViewOf(const void* filter)
    {
        void* view = nullptr;
        auto* f = static_cast<Filter*>(const_cast<void*>(filter));
        if (!f || f->QueryInterface(kodo::VYRIID_IVyrVideoDeliverer, &view) != 0)
            return nullptr;
        static_cast<kodo::IVyrVideoDeliverer*>(view)->Release();
        return view;
    }
    static const void* ProcessorView(TestCameraTrack* t)
    {
        kodo::IVyrVideoDeliverer* view = DelivererOf(t->Processor());
        if (view)
            view->Release();
        return view;
    }
    // A processing option's bytes; empty when it was never set.
    static std::vector<uint8_t> ProcessingOption(int32_t id)
    {
        const auto report = Processing();
        auto it = report.options.find(id);
        return it == report.options.end() ? std::vector<uint8_t>{} : it->second;
    }
    static std::vector<uint8_t> CameraOption(int32_t id)
    {
        const auto report = Engine();
        auto it = report.options.find(id);
        return it == report.options.end() ? std::vector<uint8_t>{} : it->second;
    }

    zeq::IZeqMediaDevice* device = nullptr;
    RecordingDeliverer encoder;
    std::vector<std::unique_ptr<EffectRef>> effects;
};

} // namespace zeqtest
