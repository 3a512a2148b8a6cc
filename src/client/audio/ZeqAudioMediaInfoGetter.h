#pragma once
#include <memory>
#include <vector>

#include "ZeqUnknown.h"
#include "zeq/IZeqMediaInfoGetter.h"

class ITavAudioEngine;
struct TavAECodecInst;

namespace zeq {

class CZeqAudioMediaInfo;

// Lists the audio codecs of the call's engine as media information objects,
// one per codec the library knows; each GetInfoNumber rebuilds the list.
class CZeqAudioMediaInfoGetter : public IZeqMediaInfoGetter, public CZeqUnknown {
public:
    explicit CZeqAudioMediaInfoGetter(std::weak_ptr<ITavAudioEngine> engine);
    ~CZeqAudioMediaInfoGetter() override;
    CZeqAudioMediaInfoGetter(const CZeqAudioMediaInfoGetter&) = delete;
    CZeqAudioMediaInfoGetter& operator=(const CZeqAudioMediaInfoGetter&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT SetConfig(ZeqMediaInfoConfiguration eConfig, void* pValue, int iSize) override;
    ZEQRESULT GetInfoNumber(int& iNumber) override;
    ZEQRESULT GetMediaInfo(int iIndex, IZeqMediaInfo** ppMediaInfo) override;

private:
    void ReleaseInfos();
    // One object for an engine record of a known codec; false otherwise.
    [[nodiscard]] bool AppendInfo(const TavAECodecInst& record);

    std::vector<CZeqAudioMediaInfo*> m_infos;
    std::weak_ptr<ITavAudioEngine> m_pAudioEngine;
};

// A new getter with one reference for the caller; null only when memory ran out.
[[nodiscard]] IZeqMediaInfoGetter* CreateAudioMediaInfoGetter_(std::weak_ptr<ITavAudioEngine> engine);

} // namespace zeq
