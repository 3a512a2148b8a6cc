#pragma once
#include <atomic>
#include <cstdint>
#include <vector>

#include "zeq/ZeqShareFramework.h"

namespace deskcast {

// A desktop (identifier = display id) or an application (identifier =
// process id) of the synthetic screen. Its answers are read from the scene
// on every call; the shared flag is set while a capturer holds it.
class ShareSource : public zeq::IShareSource {
public:
    ShareSource(zeq::ShareSourceType type, uint64_t id) : m_eType(type), m_uId(id) {}

    uint64_t GetSourceId() override { return m_uId; }
    zeq::ShareSourceType GetSourceType() override { return m_eType; }
    bool IsShared() override;
    int32_t GetRect(zeq::TAVRect* rect, int32_t flags) override;
    int32_t GetFriendlyName(char* buffer, int32_t length) override;
    int32_t GetDeviceId(char* buffer, int32_t length) override;
    uint64_t GetNativeHandle() override { return 0; }
    uint32_t AddRef() override { return ++m_uRefs; }
    uint32_t Release() override;

private:
    ~ShareSource() override = default;

    const zeq::ShareSourceType m_eType;
    const uint64_t m_uId;
    std::atomic<uint32_t> m_uRefs{1};
};

// The sources of one type, listed afresh by each Update.
class ShareSourceEnumerator : public zeq::IShareSourceEnumerator {
public:
    ShareSourceEnumerator(zeq::ShareSourceType type, bool autoUpdate) : m_eType(type), m_bAutoUpdate(autoUpdate) {}
    ~ShareSourceEnumerator() override;

    int32_t SetSink(zeq::IShareSourceEnumSink* sink) override;
    int32_t Update() override;
    int32_t GetCount(int32_t* count) override;
    int32_t GetSource(int32_t index, zeq::IShareSource** source) override;
    zeq::ShareSourceType GetSourceType() override { return m_eType; }

    bool AutoUpdate() const { return m_bAutoUpdate; }

private:
    void Clear();

    const zeq::ShareSourceType m_eType;
    const bool m_bAutoUpdate;
    zeq::IShareSourceEnumSink* m_pSink = nullptr;
    std::vector<ShareSource*> m_vecSources;  // one reference each
};

} // namespace deskcast
