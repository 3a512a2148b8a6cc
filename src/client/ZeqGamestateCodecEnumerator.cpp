#include "ZeqGamestateCodecEnumerator.h"

#include <new>

#include "ZeqSafeString.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {
// The longest name the table's lengths are counted up to.
constexpr size_t kCodecNameBound = 16;
constexpr char kGamestateCodecName[] = "gamestate";
} // namespace

const ZeqGamestateCodecStruct g_gamestateCodecTable[kZeqGamestateCodecCount] = {
    {ZeqCodecType_Gamestate, kGamestateCodecName,
     static_cast<uint32_t>(strnlen_s(kGamestateCodecName, kCodecNameBound)), 100, 90000},
};

CZeqGamestateCodecEnumerator::CZeqGamestateCodecEnumerator()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqGamestateCodecEnumerator::CZeqGamestateCodecEnumerator, begin" << self(this));
    m_listCodecs.reserve(kZeqGamestateCodecCount);
    for (const ZeqGamestateCodecStruct& row : g_gamestateCodecTable) {
        auto* codec = new (std::nothrow) CZeqGamestateCodec(row);
        if (!codec) {
            ZEQ_TRACE_ERROR_LINE("CZeqGamestateCodecEnumerator::CZeqGamestateCodecEnumerator, out of memory"
                                 << self(this));
            break;
        }
        codec->AddRef();
        m_listCodecs.push_back(codec);
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqGamestateCodecEnumerator::CZeqGamestateCodecEnumerator, end" << self(this));
}

CZeqGamestateCodecEnumerator::~CZeqGamestateCodecEnumerator()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqGamestateCodecEnumerator::~CZeqGamestateCodecEnumerator, begin" << self(this));
    for (IZeqMediaCodec* codec : m_listCodecs)
        codec->Release();
    m_listCodecs.clear();
    ZEQ_TRACE_DETAIL_LINE("CZeqGamestateCodecEnumerator::~CZeqGamestateCodecEnumerator, end" << self(this));
}

ZEQRESULT CZeqGamestateCodecEnumerator::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaCodecEnumerator, IZeqMediaCodecEnumerator)
    return QueryUnknown(static_cast<IZeqMediaCodecEnumerator*>(this), iid, ppInterface);
}

ZEQRESULT CZeqGamestateCodecEnumerator::GetNumber(int& count)
{
    count = static_cast<int>(m_listCodecs.size());
    return ZEQ_S_OK;
}

ZEQRESULT CZeqGamestateCodecEnumerator::GetCodec(int index, IZeqMediaCodec** ppCodec)
{
    if (!ppCodec || index < 0 || static_cast<size_t>(index) >= m_listCodecs.size())
        return ZEQ_E_INVALIDARG;
    IZeqMediaCodec* codec = m_listCodecs[static_cast<size_t>(index)];
    codec->AddRef();
    *ppCodec = codec;
    return ZEQ_S_OK;
}

CZeqGamestateCodecEnumerator* CreateGamestateCodecEnumerator()
{
    auto* list = new (std::nothrow) CZeqGamestateCodecEnumerator();
    if (!list) {
        ZEQ_TRACE_ERROR_LINE("CreateGamestateCodecEnumerator, out of memory");
        return nullptr;
    }
    list->AddRef();
    return list;
}

} // namespace zeq
