#include "ZeqPackage.h"

#include "ZeqPackageAllocatorFactory.h"

namespace zeq {

namespace {

// Takes a reference on `next`, drops the one on `held`, stores `next`.
void ReplaceHeldMem(CZeqHeapMem*& held, CZeqHeapMem* next)
{
    if (next)
        next->AddRef();
    CZeqHeapMem* old = held;
    held = next;
    if (old)
        old->Release();
}

uint32_t WantedSizeOf(const CZeqHeapMem* mem) { return mem ? mem->GetSize() : 0; }

// The package constant has no meaning the library relies on.
constexpr uint32_t kPackageConstant = 2;

} // namespace

CZeqPackage::CZeqPackage(CZeqHeapMem* data, CZeqHeapMem* format, uint32_t alignment) : m_uAlignment(alignment)
{
    ReplaceHeldMem(m_pDataMem, data);
    ReplaceHeldMem(m_pFormatMem, format);
}

CZeqPackage::~CZeqPackage()
{
    ReplaceHeldMem(m_pDataMem, nullptr);
    ReplaceHeldMem(m_pFormatMem, nullptr);
}

ZEQRESULT CZeqPackage::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(static_cast<IZeqMediaPackage*>(this), iid, ppInterface);
}

ZEQRESULT CZeqPackage::GetTimestamp(int64_t& timestamp)
{
    timestamp = static_cast<int64_t>(m_uTimestamp);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqPackage::SetTimestamp(int64_t timestamp)
{
    m_uTimestamp = static_cast<uint32_t>(static_cast<uint64_t>(timestamp));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqPackage::GetFormatType(ZeqMediaFormatType& type)
{
    type = m_eFormatType;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqPackage::GetFormatSize(uint32_t& size)
{
    size = WantedSizeOf(m_pFormatMem);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqPackage::GetPackageConstant(uint32_t& value)
{
    value = kPackageConstant;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqPackage::GetFormatPointer(uint8_t** ppFormat)
{
    if (!ppFormat)
        return ZEQ_E_INVALIDARG;
    *ppFormat = m_pFormatMem ? m_pFormatMem->GetPointer() : nullptr;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqPackage::GetDataSize(uint32_t& size)
{
    size = WantedSizeOf(m_pDataMem);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqPackage::GetDataPointer(uint8_t** ppData)
{
    if (!ppData)
        return ZEQ_E_INVALIDARG;
    if (!m_pDataMem)
        return ZEQ_E_FAIL;
    *ppData = m_pDataMem->GetPointer();
    return ZEQ_S_OK;
}

ZEQRESULT CZeqPackage::GetDataOffset(uint32_t& offset)
{
    offset = m_uDataOffset;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqPackage::GetDataLength(uint32_t& length)
{
    length = m_uDataLength;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqPackage::SetDataOffset(uint32_t offset)
{
    if (!RangeFits(offset, m_uDataLength))
        return ZEQ_E_INVALIDARG;
    m_uDataOffset = offset;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqPackage::SetDataLength(uint32_t length)
{
    if (!RangeFits(m_uDataOffset, length))
        return ZEQ_E_INVALIDARG;
    m_uDataLength = length;
    return ZEQ_S_OK;
}

void CZeqPackage::SetDataMem(CZeqHeapMem* data)
{
    ReplaceHeldMem(m_pDataMem, data);
    ClearRangeBeyondData();
}

void CZeqPackage::SetFormatMem(CZeqHeapMem* format) { ReplaceHeldMem(m_pFormatMem, format); }

uint32_t CZeqPackage::Release()
{
    // The holder of the only reference needs no locked instruction to drop
    // it: nobody else holds the package, so nobody can raise the count
    // meanwhile, and the hand-over sets the count anew (the free list's
    // reference) or deletes the package. Most packets have one holder.
    if (RefCount() == 1) {
        CZeqPackageAllocatorFactory::HandOverDroppedPackage(this);
        return 0;
    }
    const uint32_t count = static_cast<uint32_t>(DecrementRef());
    if (count == 0)
        CZeqPackageAllocatorFactory::HandOverDroppedPackage(this);
    return count;
}

void CZeqPackage::OnReferenceDestory() { CZeqPackageAllocatorFactory::HandOverDroppedPackage(this); }

} // namespace zeq
