/*
 * Turns the RTP stack's network grade for a direction into a small level: the direction is mapped
 * to the stack's own enum, the stack is asked, and its grade is looked up in a table.
 */
#include "ZeqNetworkIndicatorImp.h"

#include "velo/VELONetworkMetrics.h"

namespace zeq {

namespace {

using velo::CNetworkIndicator;

// An unknown direction is treated as both.
CNetworkIndicator::NetworkDirection ToStack(_tagNetworkDirection direction)
{
    switch (direction) {
    case NetworkDirection_Send:
        return CNetworkIndicator::NetworkDirection_Send;
    case NetworkDirection_Receive:
        return CNetworkIndicator::NetworkDirection_Receive;
    default:
        return CNetworkIndicator::NetworkDirection_Both;
    }
}

// The stack's grades, worst first; the level is the position plus one.
constexpr int32_t kStackGrades[] = {10, 20, 30, 35, 40, 45, 50};

// Only exact grades match: 35 sits at position 3 and gives level 4, while 25 is not listed and
// gives 0.
int32_t LevelOf(int32_t grade)
{
    for (int32_t i = 0; i < static_cast<int32_t>(sizeof(kStackGrades) / sizeof(kStackGrades[0])); ++i) {
        if (kStackGrades[i] == grade)
            return i + 1;
    }
    return 0;
}

} // namespace

ZEQRESULT CZeqNetworkIndicatorImp::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqNetworkIndicator, IZeqNetworkIndicator)
    return QueryUnknown(static_cast<IZeqNetworkIndicator*>(this), iid, ppInterface);
}

int32_t CZeqNetworkIndicatorImp::GetNetworkIndex(_tagNetworkDirection direction)
{
    return LevelOf(CNetworkIndicator::GetNetworkIndex(ToStack(direction)));
}

} // namespace zeq
