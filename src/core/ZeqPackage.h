#pragma once
#include <cstdint>

#include "ZeqHeapMem.h"
#include "ZeqUnknown.h"
#include "zeq/IZeqMediaPackage.h"

namespace zeq {

// A media package over two heap blocks. When its last reference is dropped
// it goes back to the allocator of its alignment, if one exists, instead of
// being deleted.
class CZeqPackage final : public IZeqMediaPackage, public CZeqUnknown {
public:
    // Takes a reference on each non-null block.
    CZeqPackage(CZeqHeapMem* data, CZeqHeapMem* format, uint32_t alignment);
    ~CZeqPackage() override;

    uint32_t AddRef() override { return ::zeq::CZeqUnknown::InternalAddRef(); }
    // The drop of the last reference hands the package over at once, as
    // OnReferenceDestory would, without the calls in between: every media
    // packet takes this path.
    uint32_t Release() override;
    uint32_t GetRefCount() override { return ::zeq::CZeqUnknown::InternalGetRefCount(); }
    // Answers only IID_IZeqUnknown.
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetTimestamp(int64_t& timestamp) override;
    // Keeps the low 32 bits.
    ZEQRESULT SetTimestamp(int64_t timestamp) override;
    ZEQRESULT GetFormatType(ZeqMediaFormatType& type) override;
    ZEQRESULT GetFormatSize(uint32_t& size) override;
    ZEQRESULT GetPackageConstant(uint32_t& value) override;
    ZEQRESULT GetFormatPointer(uint8_t** ppFormat) override;
    ZEQRESULT GetDataSize(uint32_t& size) override;
    ZEQRESULT GetDataPointer(uint8_t** ppData) override;
    ZEQRESULT GetDataOffset(uint32_t& offset) override;
    ZEQRESULT GetDataLength(uint32_t& length) override;
    ZEQRESULT SetDataOffset(uint32_t offset) override;
    ZEQRESULT SetDataLength(uint32_t length) override;

    // Take a reference on the new block, drop the one on the old block.
    void SetDataMem(CZeqHeapMem* data);
    void SetFormatMem(CZeqHeapMem* format);
    // Hand-over without reference traffic, for the allocator's free lists:
    // Adopt takes over the caller's references on both blocks, Take hands
    // the package's reference on a block to the caller and leaves it empty.
    void AdoptMems(CZeqHeapMem* data, CZeqHeapMem* format)
    {
        CZeqHeapMem* oldData = m_pDataMem;
        CZeqHeapMem* oldFormat = m_pFormatMem;
        m_pDataMem = data;
        m_pFormatMem = format;
        if (oldData)
            oldData->Release();
        if (oldFormat)
            oldFormat->Release();
        ClearRangeBeyondData();
    }
    [[nodiscard]] CZeqHeapMem* TakeDataMem()
    {
        CZeqHeapMem* data = m_pDataMem;
        m_pDataMem = nullptr;
        m_uDataOffset = 0;
        m_uDataLength = 0;
        return data;
    }
    [[nodiscard]] CZeqHeapMem* TakeFormatMem()
    {
        CZeqHeapMem* format = m_pFormatMem;
        m_pFormatMem = nullptr;
        return format;
    }
    [[nodiscard]] CZeqHeapMem* GetDataMem() const { return m_pDataMem; }
    [[nodiscard]] CZeqHeapMem* GetFormatMem() const { return m_pFormatMem; }
    [[nodiscard]] uint32_t GetAlignment() const { return m_uAlignment; }
    // A request's hand-over of a package with no blocks (new, or from the
    // free list, whose blocks went to the block lists): takes over the
    // caller's references on both blocks and starts the new use, so the
    // range needs no check against the data block.
    void StartUse(ZeqMediaFormatType type, CZeqHeapMem* data, CZeqHeapMem* format)
    {
        if (m_pDataMem || m_pFormatMem) {
            AdoptMems(data, format);
        } else {
            m_pDataMem = data;
            m_pFormatMem = format;
        }
        Reset(type);
    }
    // The start of a new use: format type set, timestamp and range cleared.
    void Reset(ZeqMediaFormatType type)
    {
        m_eFormatType = type;
        m_uTimestamp = 0;
        m_uDataOffset = 0;
        m_uDataLength = 0;
    }

    void OnReferenceDestory() override;

private:
    // Summed in 64 bits, so that a large offset or length cannot wrap
    // around into a range that seems to fit.
    [[nodiscard]] bool RangeFits(uint64_t offset, uint64_t length) const
    {
        return offset + length <= (m_pDataMem ? m_pDataMem->GetSize() : 0);
    }
    // A range that the data block cannot hold is cleared.
    void ClearRangeBeyondData()
    {
        if (!RangeFits(m_uDataOffset, m_uDataLength)) {
            m_uDataOffset = 0;
            m_uDataLength = 0;
        }
    }

    const uint32_t m_uAlignment;
    CZeqHeapMem* m_pDataMem = nullptr;
    CZeqHeapMem* m_pFormatMem = nullptr;
    uint32_t m_uTimestamp = 0;
    uint32_t m_uDataOffset = 0;
    uint32_t m_uDataLength = 0;
    ZeqMediaFormatType m_eFormatType = ZeqMediaFormatAudioRaw;
};

} // namespace zeq
