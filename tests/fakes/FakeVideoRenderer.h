#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kodo/IVyrVideoRenderer.h"

namespace zeqtest {

// The renderer operations of a fake engine renderer: each call is recorded
// ("Name(args)") and answered with `answer` (GetAspectRatioMode reports
// `aspectMode`). Fakes live on the test's stack: the reference count is
// only counted.
template <class Interface>
class BasicFakeRenderer : public Interface {
public:
    int32_t DeliverImage(kodo::IVyrVideoSample*) override { return Note("DeliverImage"); }
    int32_t DeliverEnd() override { return Note("DeliverEnd"); }
    int32_t AddRenderPicture(uint32_t id, const kodo::VyrRenderPicInfo& info) override
    {
        lastInfo = info;
        return Note("AddRenderPicture(" + std::to_string(id) + ")");
    }
    int32_t RemoveRenderPicture(uint32_t id) override
    {
        return Note("RemoveRenderPicture(" + std::to_string(id) + ")");
    }
    int32_t GetRenderPictureDesc(uint32_t id, kodo::VyrRenderPicInfo* info) override
    {
        *info = descInfo;
        return Note("GetRenderPictureDesc(" + std::to_string(id) + ")");
    }
    int32_t SetBKColor(void* colour) override
    {
        lastColour = colour;
        return Note("SetBKColor");
    }
    int32_t ClearStream() override { return Note("ClearStream"); }
    int32_t LockDraw() override { return Note("LockDraw"); }
    int32_t UnlockDraw() override { return Note("UnlockDraw"); }
    int32_t ReDraw() override { return Note("ReDraw"); }
    int32_t SetAspectRatioMode(int32_t mode) override
    {
        return Note("SetAspectRatioMode(" + std::to_string(mode) + ")", aspectAnswer ? aspectAnswer : answer);
    }
    int32_t GetAspectRatioMode(int32_t* mode) override
    {
        *mode = aspectMode;
        return Note("GetAspectRatioMode");
    }
    int32_t SetMirror(bool) override { return Note("SetMirror"); }
    int32_t SetRectForUserScalingMode(const kodo::VyrRenderRect& a, const kodo::VyrRenderRect& b) override
    {
        return Note("SetRectForUserScalingMode(" + std::to_string(a.x) + "," + std::to_string(a.width) + ";" +
                    std::to_string(b.x) + "," + std::to_string(b.width) + ")");
    }
    int32_t GetRenderCount(uint32_t* count) override
    {
        if (count)
            *count = renderCount;
        return Note("GetRenderCount");
    }

    uint32_t refs = 0;
    int32_t answer = 0;
    int32_t aspectAnswer = 0; // 0: `answer`
    int32_t aspectMode = 2;
    uint32_t renderCount = 0;
    kodo::VyrRenderPicInfo lastInfo{};
    kodo::VyrRenderPicInfo descInfo{7, 1, 0.f, 0.f, 0.5f, 0.5f, 3, 0};
    void* lastColour = nullptr;
    std::vector<std::string> calls;

protected:
    int32_t Note(const std::string& call) { return Note(call, answer); }
    int32_t Note(const std::string& call, int32_t result)
    {
        calls.push_back(call);
        return result;
    }
};

// A window renderer; with `winProfile` it also answers the window-profile
// view, whose notifications answer `profileAnswer`.
class FakeVideoRenderer : public BasicFakeRenderer<kodo::IVyrVideoRenderer>, public kodo::IVyrVideoRendererWinProfile {
public:
    ~FakeVideoRenderer() override = default;

    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    int32_t QueryInterface(const kodo::VyrInterfaceId& iid, void** out) override
    {
        if (winProfile && iid == kodo::VYRIID_IVyrVideoRendererWinProfile) {
            ++refs;
            *out = static_cast<kodo::IVyrVideoRendererWinProfile*>(this);
            return kodo::VYR_OK;
        }
        *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    int32_t OnDisplayChanged() override { return Note("OnDisplayChanged", profileAnswer); }
    int32_t OnPositionChanged() override { return Note("OnPositionChanged", profileAnswer); }

    bool winProfile = true;
    int32_t profileAnswer = 0;
};

// A window-less renderer; with `takesSink` it answers the view at which
// its sink is registered.
class FakeWindowLessRenderer : public BasicFakeRenderer<kodo::IVyrVideoRenderWindowLess>,
                               public kodo::IVyrWindowLessVideoRenderer {
public:
    ~FakeWindowLessRenderer() override = default;

    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    int32_t QueryInterface(const kodo::VyrInterfaceId& iid, void** out) override
    {
        if (takesSink && iid == kodo::VYRIID_IVyrWindowLessVideoRenderer) {
            ++refs;
            *out = static_cast<kodo::IVyrWindowLessVideoRenderer*>(this);
            return kodo::VYR_OK;
        }
        *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    int32_t SetWindowLessRenderSink(kodo::IVyrWindowLessVideoRenderSink* in) override
    {
        sink = in;
        return Note(in ? "SetWindowLessRenderSink(sink)" : "SetWindowLessRenderSink(null)");
    }
    int32_t RenderWithDC(void* dc, const kodo::VyrRect* rect, bool flag) override
    {
        lastDC = dc;
        lastRect = *rect;
        lastFlag = flag;
        return Note("RenderWithDC", dcAnswer);
    }

    bool takesSink = true;
    int32_t dcAnswer = 0;
    kodo::IVyrWindowLessVideoRenderSink* sink = nullptr;
    void* lastDC = nullptr;
    kodo::VyrRect lastRect{};
    bool lastFlag = false;
};

} // namespace zeqtest
