/*
 * Sets two options on the session in a fixed order: first the retransmission payload type for both
 * stream directions, then the switch that enables it, which is left untouched when the first is
 * refused.
 */
#include "Retransmission.h"

#include "zeq/ZeqSessionOption.h"

namespace zeqcall {

ZEQRESULT TurnOnRetransmission(zeq::IZeqMediaSession& session, uint8_t payloadType)
{
    constexpr uint32_t kBothDirections = 3;
    zeq::ZeqPeloRtxInfo info{};
    info.payloadType = payloadType;
    info.eStreamDirection = kBothDirections;
    const ZEQRESULT configured = session.SetOption(zeq::ZeqSessionOption_PeloRtxInfo, &info, sizeof info);
    if (configured != ZEQ_S_OK)
        return configured;
    uint8_t on = 1;
    return session.SetOption(zeq::ZeqSessionOption_Enable_RTX, &on, sizeof on);
}

} // namespace zeqcall
