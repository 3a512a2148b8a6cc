#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "ZeqKodoHook.h"
#include "kodo/IVyrColorspaceConverter.h"
#include "kodo/IVyrVideoProcessing.h"
#include "kodo/IVyrVideoRenderer.h"

// Video-engine objects whose answers the test sets, and a hook that hands
// them out. The objects live on the test's stack: reference counts are only
// counted.
namespace zeqtest {

class FakeColorspaceConverter : public kodo::IVyrColorspaceConverter {
public:
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** out) override
    {
        *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    int32_t Convert(kodo::IVyrVideoSample* source, kodo::IVyrVideoSample* target, int32_t flags) override
    {
        ++conversions;
        lastSource = source;
        lastTarget = target;
        lastFlags = flags;
        return answer;
    }

    uint32_t refs = 0;
    int32_t answer = kodo::VYR_OK;
    int conversions = 0;
    kodo::IVyrVideoSample* lastSource = nullptr;
    kodo::IVyrVideoSample* lastTarget = nullptr;
    int32_t lastFlags = -1;
};

class FakeVideoProcessing : public kodo::IVyrVideoProcessing {
public:
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** out) override
    {
        *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    int32_t SetOption(int32_t option, void* value, uint32_t size) override
    {
        calls.push_back("SetOption(" + std::to_string(option) + "," + std::to_string(size) + ")");
        if (answer == kodo::VYR_OK)
            flag = *static_cast<uint8_t*>(value);
        return answer;
    }
    int32_t GetOption(int32_t option, void* value, uint32_t size) override
    {
        calls.push_back("GetOption(" + std::to_string(option) + "," + std::to_string(size) + ")");
        if (answer == kodo::VYR_OK)
            *static_cast<uint8_t*>(value) = flag;
        return answer;
    }

    uint32_t refs = 0;
    int32_t answer = kodo::VYR_OK;
    uint8_t flag = 0;
    std::vector<std::string> calls;
};

// Hands out the test's renderers (window renderers in turn) and converter
// with the results the test sets; every other entry goes to the stand-in.
class VideoEngineHook : public zeq::CZeqKodoHook {
public:
    int32_t KodoVyrCreateVideoRenderer(void* window, kodo::IVyrVideoRenderer** out) override
    {
        windows.push_back(window);
        kodo::IVyrVideoRenderer* renderer = next < windowRenderers.size() ? windowRenderers[next++] : nullptr;
        return HandOut(renderer, out, windowResult);
    }
    int32_t KodoVyrCreateWindowLessVideoRenderer(kodo::IVyrVideoRenderer** out) override
    {
        ++windowLessCreations;
        return HandOut(windowLess, out, windowLessResult);
    }
    int32_t KodoVyrCreateColorspaceConverter(kodo::IVyrColorspaceConverter** out) override
    {
        ++converterCreations;
        return HandOut(converter, out, converterResult);
    }

    std::vector<kodo::IVyrVideoRenderer*> windowRenderers;
    size_t next = 0;
    int32_t windowResult = kodo::VYR_OK;
    std::vector<void*> windows;
    kodo::IVyrVideoRenderer* windowLess = nullptr;
    int32_t windowLessResult = kodo::VYR_OK;
    int windowLessCreations = 0;
    kodo::IVyrColorspaceConverter* converter = nullptr;
    int32_t converterResult = kodo::VYR_OK;
    int converterCreations = 0;

private:
    template <class I>
    static int32_t HandOut(I* object, I** out, int32_t result)
    {
        if (object)
            object->AddRef();
        *out = object;
        return result;
    }
};

} // namespace zeqtest
