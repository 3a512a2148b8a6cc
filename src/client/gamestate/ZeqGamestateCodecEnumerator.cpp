/*
 * Holds the one-row gamestate codec table and the list built from it. The constructor fills the
 * list from the table, the destructor releases the entries, and the factory hands out a list that
 * already carries its caller's reference.
 */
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

// strnlen_s counts 9 characters in "gamestate", below the bound of 16, so the row's name length is
// 9. A longer name would be counted as 16 at most.
const ZeqGamestateCodecStruct g_gamestateCodecTable[kZeqGamestateCodecCount] = {
    {ZeqCodecType_Gamestate, kGamestateCodecName,
     static_cast<uint32_t>(strnlen_s(kGamestateCodecName, kCodecNameBound)), 100, 90000},
};

CZeqGamestateCodecEnumerator::CZeqGamestateCodecEnumerator()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqGamestateCodecEnumerator::CZeqGamestateCodecEnumerator, begin" << self(this));
    Fill(g_gamestateCodecTable, "CZeqGamestateCodecEnumerator::CZeqGamestateCodecEnumerator, out of memory");
    ZEQ_TRACE_DETAIL_LINE("CZeqGamestateCodecEnumerator::CZeqGamestateCodecEnumerator, end" << self(this));
}

CZeqGamestateCodecEnumerator::~CZeqGamestateCodecEnumerator()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqGamestateCodecEnumerator::~CZeqGamestateCodecEnumerator, begin" << self(this));
    ReleaseAll();
    ZEQ_TRACE_DETAIL_LINE("CZeqGamestateCodecEnumerator::~CZeqGamestateCodecEnumerator, end" << self(this));
}

CZeqGamestateCodecEnumerator* CreateGamestateCodecEnumerator()
{
    auto* list = new (std::nothrow) CZeqGamestateCodecEnumerator();
    if (!list) {
        ZEQ_TRACE_ERROR_LINE("CreateGamestateCodecEnumerator, out of memory");
        return nullptr;
    }
    // This reference belongs to the caller, who ends the list by releasing it.
    list->AddRef();
    return list;
}

} // namespace zeq
