// The colour-space converter and the processing object of the video engine
// stand-in. The converter converts for real what the samples can convert
// (pictures into four bytes per pixel); the processing object keeps its
// options.
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "corekit/ref_counted.h"
#include "kodo/IVyrColorspaceConverter.h"
#include "kodo/IVyrVideoProcessing.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"

namespace kodo {

namespace {

std::atomic<int> g_liveConverters{0};
std::atomic<int> g_liveProcessings{0};

// Objects of the stand-in answer no interface id beyond their own pointer,
// which callers already hold.
int32_t NoOtherView(void** ppInterface)
{
    if (ppInterface)
        *ppInterface = nullptr;
    return VYR_E_NOTIMPL;
}

class CColorspaceConverter : public corekit::CRefCounted<IVyrColorspaceConverter> {
public:
    CColorspaceConverter() { g_liveConverters.fetch_add(1); }

    int32_t QueryInterface(const VyrInterfaceId&, void** ppInterface) override { return NoOtherView(ppInterface); }

    // The target keeps its format; its memory receives the picture in the
    // target's raw type.
    int32_t Convert(IVyrVideoSample* source, IVyrVideoSample* target, int32_t /*flags*/) override
    {
        if (!source || !target || source == target)
            return VYR_E_INVALIDARG;
        video_frame_struct_ from{};
        video_frame_struct_ to{};
        uint8_t* data = nullptr;
        uint64_t room = 0;
        if (source->GetFormat(&from) != VYR_OK || target->GetFormat(&to) != VYR_OK ||
            target->GetDataPointer(&data) != VYR_OK || target->GetDataSize(&room) != VYR_OK || !data)
            return VYR_E_FAIL;
        if (from.iWidth != to.iWidth || from.iHeight != to.iHeight)
            return VYR_E_INVALIDARG;
        uint32_t size = room > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(room);
        const int32_t converted = source->ConvertTo(to.eRawType, data, &size);
        if (converted != VYR_OK)
            return converted;
        return target->SetDataLength(size);
    }

private:
    ~CColorspaceConverter() override { g_liveConverters.fetch_sub(1); }
};

class CVideoProcessing : public corekit::CRefCounted<IVyrVideoProcessing> {
public:
    CVideoProcessing() { g_liveProcessings.fetch_add(1); }

    int32_t QueryInterface(const VyrInterfaceId&, void** ppInterface) override { return NoOtherView(ppInterface); }

    int32_t SetOption(int32_t option, void* value, uint32_t size) override
    {
        if (option != kVyrProcessingOptionAdaptiveAspectRatio)
            return VYR_E_NOTIMPL;
        if (!value || size != 1)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bAdaptiveAspectRatio = *static_cast<const uint8_t*>(value) != 0;
        return VYR_OK;
    }
    int32_t GetOption(int32_t option, void* value, uint32_t size) override
    {
        if (option != kVyrProcessingOptionAdaptiveAspectRatio)
            return VYR_E_NOTIMPL;
        if (!value || size != 1)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        *static_cast<uint8_t*>(value) = m_bAdaptiveAspectRatio ? 1 : 0;
        return VYR_OK;
    }

private:
    ~CVideoProcessing() override { g_liveProcessings.fetch_sub(1); }

    std::mutex m_mutex;
    bool m_bAdaptiveAspectRatio = false;
};

template <class Made, class Out>
int32_t HandOut(Out** out)
{
    if (!out)
        return VYR_E_INVALIDARG;
    auto* made = new Made();
    made->AddRef();
    *out = made;
    return VYR_OK;
}

} // namespace

namespace testing {
int LiveColorspaceConverters() { return g_liveConverters.load(); }
int LiveVideoProcessings() { return g_liveProcessings.load(); }
} // namespace testing

} // namespace kodo

extern "C" int32_t KodoVyrCreateColorspaceConverter(kodo::IVyrColorspaceConverter** converter)
{
    return kodo::HandOut<kodo::CColorspaceConverter>(converter);
}

// Every kind of processing object is the same small object here.
extern "C" int32_t KodoVyrCreateVideoProcessing(int32_t, void*, kodo::IVyrVideoProcessing** processing, uint32_t)
{
    return kodo::HandOut<kodo::CVideoProcessing>(processing);
}
