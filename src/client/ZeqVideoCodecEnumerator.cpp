#include "ZeqVideoCodecEnumerator.h"

#include <new>

#include "ZeqSafeString.h"
#include "ZeqTrace.h"
#include "ZeqVideoCodec.h"
#include "zeq/ZeqVideoDevices.h"

namespace zeq {

namespace {
// The longest name the table's lengths are counted up to.
constexpr size_t kCodecNameBound = 16;

ZeqVideoCodecStruct TableRow(ZeqCodecType type, const char* name, uint32_t payload)
{
    return ZeqVideoCodecStruct{type, name, static_cast<int32_t>(strnlen_s(name, kCodecNameBound)), payload, 90000};
}
} // namespace

const ZeqVideoCodecStruct g_ZeqVideoCodecTable[kZeqVideoCodecCount] = {
    TableRow(ZeqCodecType_H264, "H264", 97),
    TableRow(ZeqCodecType_AV1, "AV1", 96),
};

CZeqVideoCodecEnumerator::CZeqVideoCodecEnumerator()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodecEnumerator::CZeqVideoCodecEnumerator, begin" << self(this));
    m_listCodecs.reserve(kZeqVideoCodecCount);
    for (const ZeqVideoCodecStruct& row : g_ZeqVideoCodecTable) {
        auto* codec = new (std::nothrow) CZeqVideoCodec(row);
        if (!codec) {
            ZEQ_TRACE_ERROR_LINE("CZeqVideoCodecEnumerator::CZeqVideoCodecEnumerator, out of memory" << self(this));
            break;
        }
        codec->AddRef();
        m_listCodecs.push_back(codec);
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodecEnumerator::CZeqVideoCodecEnumerator, end" << self(this));
}

CZeqVideoCodecEnumerator::~CZeqVideoCodecEnumerator()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodecEnumerator::~CZeqVideoCodecEnumerator, begin" << self(this));
    for (IZeqMediaCodec* codec : m_listCodecs)
        codec->Release();
    m_listCodecs.clear();
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodecEnumerator::~CZeqVideoCodecEnumerator, end" << self(this));
}

ZEQRESULT CZeqVideoCodecEnumerator::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaCodecEnumerator, IZeqMediaCodecEnumerator)
    return QueryUnknown(static_cast<IZeqMediaCodecEnumerator*>(this), iid, ppInterface);
}

ZEQRESULT CZeqVideoCodecEnumerator::GetNumber(int& count)
{
    count = static_cast<int>(m_listCodecs.size());
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoCodecEnumerator::GetCodec(int index, IZeqMediaCodec** ppCodec)
{
    if (!ppCodec || index < 0 || static_cast<size_t>(index) >= m_listCodecs.size())
        return ZEQ_E_INVALIDARG;
    IZeqMediaCodec* codec = m_listCodecs[static_cast<size_t>(index)];
    codec->AddRef();
    *ppCodec = codec;
    return ZEQ_S_OK;
}

IZeqMediaCodecEnumerator* CreateVideoCodecEnumerator()
{
    auto* list = new (std::nothrow) CZeqVideoCodecEnumerator();
    if (!list) {
        ZEQ_TRACE_ERROR_LINE("CreateVideoCodecEnumerator, out of memory");
        return nullptr;
    }
    list->AddRef();
    return list;
}

} // namespace zeq
