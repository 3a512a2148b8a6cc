// The window renderer of the video engine stand-in. It has no real window
// to paint: it keeps what a window renderer keeps (its pictures, colour,
// scaling, draw lock) and counts the pictures it is given.
#include <cstring>
#include <map>
#include <mutex>

#include "corekit/ref_counted.h"
#include "kodo/IVyrVideoRenderer.h"
#include "kodo/vyrclient.h"

namespace kodo {

namespace {

class CWindowRenderer : public corekit::CRefCounted<IVyrVideoRenderer> {
public:
    CWindowRenderer() = default;

    int32_t DeliverImage(IVyrVideoSample* sample) override
    {
        if (!sample)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_uFrames;
        return VYR_OK;
    }
    int32_t AddRenderPicture(uint32_t id, const VyrRenderPicInfo& info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pictures[id] = info;
        return VYR_OK;
    }
    int32_t RemoveRenderPicture(uint32_t id) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures.erase(id) ? VYR_OK : VYR_E_INVALIDARG;
    }
    int32_t GetRenderPictureDesc(uint32_t id, VyrRenderPicInfo* info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_pictures.find(id);
        if (!info || it == m_pictures.end())
            return VYR_E_INVALIDARG;
        *info = it->second;
        return VYR_OK;
    }
    int32_t SetBKColor(void* colour) override
    {
        if (!colour)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        std::memcpy(&m_uBackground, colour, sizeof(m_uBackground));
        return VYR_OK;
    }
    int32_t ClearStream() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_uFrames = 0;
        return VYR_OK;
    }
    int32_t LockDraw() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_iDrawLocks;
        return VYR_OK;
    }
    int32_t UnlockDraw() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_iDrawLocks == 0)
            return VYR_E_FAIL;
        --m_iDrawLocks;
        return VYR_OK;
    }
    int32_t ReDraw() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_iDrawLocks == 0 ? VYR_OK : VYR_E_FAIL;
    }
    int32_t SetAspectRatioMode(int32_t mode) override
    {
        if (mode < 0 || mode >= kVyrAspectRatioModes)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_iAspectMode = mode;
        return VYR_OK;
    }
    int32_t GetAspectRatioMode(int32_t* mode) override
    {
        if (!mode)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        *mode = m_iAspectMode;
        return VYR_OK;
    }
    int32_t SetMirror(bool mirror) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bMirror = mirror;
        return VYR_OK;
    }
    int32_t SetRectForUserScalingMode(const VyrRenderRect& source, const VyrRenderRect& target) override
    {
        if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_source = source;
        m_target = target;
        return VYR_OK;
    }

private:
    ~CWindowRenderer() override = default;

    std::mutex m_mutex;
    std::map<uint32_t, VyrRenderPicInfo> m_pictures;
    uint32_t m_uBackground = 0;
    uint64_t m_uFrames = 0;
    int m_iDrawLocks = 0;
    int32_t m_iAspectMode = 0;
    bool m_bMirror = false;
    VyrRenderRect m_source{};
    VyrRenderRect m_target{};
};

} // namespace
} // namespace kodo

extern "C" int32_t KodoVyrCreateVideoRenderer(void* window, kodo::IVyrVideoRenderer** renderer)
{
    if (!renderer)
        return kodo::VYR_E_INVALIDARG;
    *renderer = nullptr;
    if (!window)
        return kodo::VYR_E_INVALIDARG;
    auto* made = new kodo::CWindowRenderer();
    made->AddRef();
    *renderer = made;
    return kodo::VYR_OK;
}
