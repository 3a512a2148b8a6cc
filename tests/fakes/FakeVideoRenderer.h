#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kodo/IVyrVideoRenderer.h"

namespace zeqtest {

// A window renderer that records each call ("Name(args)") and answers
// `answer` (or, for GetAspectRatioMode, reports `aspectMode`). It lives on
// the test's stack: the reference count is only counted.
class FakeVideoRenderer : public kodo::IVyrVideoRenderer {
public:
    ~FakeVideoRenderer() override = default;

    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    int32_t DeliverImage(kodo::IVyrVideoSample*) override { return Note("DeliverImage"); }
    int32_t AddRenderPicture(uint32_t id, const kodo::VyrRenderPicInfo& info) override
    {
        lastInfo = info;
        return Note("AddRenderPicture(" + std::to_string(id) + ")");
    }
    int32_t RemoveRenderPicture(uint32_t id) override { return Note("RemoveRenderPicture(" + std::to_string(id) + ")"); }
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
    int32_t SetAspectRatioMode(int32_t mode) override { return Note("SetAspectRatioMode(" + std::to_string(mode) + ")"); }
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

    uint32_t refs = 0;
    int32_t answer = 0;
    int32_t aspectMode = 2;
    kodo::VyrRenderPicInfo lastInfo{};
    kodo::VyrRenderPicInfo descInfo{7, 1, 0.f, 0.f, 0.5f, 0.5f, 3, 0};
    void* lastColour = nullptr;
    std::vector<std::string> calls;

private:
    int32_t Note(const std::string& call)
    {
        calls.push_back(call);
        return answer;
    }
};

} // namespace zeqtest
