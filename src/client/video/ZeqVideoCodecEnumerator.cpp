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
    Fill(g_ZeqVideoCodecTable, "CZeqVideoCodecEnumerator::CZeqVideoCodecEnumerator, out of memory");
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodecEnumerator::CZeqVideoCodecEnumerator, end" << self(this));
}

CZeqVideoCodecEnumerator::~CZeqVideoCodecEnumerator()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodecEnumerator::~CZeqVideoCodecEnumerator, begin" << self(this));
    ReleaseAll();
    ZEQ_TRACE_DETAIL_LINE("CZeqVideoCodecEnumerator::~CZeqVideoCodecEnumerator, end" << self(this));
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
