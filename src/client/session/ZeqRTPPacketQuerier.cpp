/*
 * Forwards packet queries to the RTP stack through two private templates, one for calls that
 * answer a status and one for calls that answer a number. Both look the stack's querier up again
 * on each call, so a Bind and the reads after it meet in the same querier only while the client
 * keeps returning the same one. A null client is accepted at construction and shows up later as
 * ZEQ_E_POINTER or 0.
 */
#include "ZeqRTPPacketQuerier.h"

#include "ZeqTrace.h"

namespace zeq {

CZeqRTPPacketQuerier::CZeqRTPPacketQuerier(eStreamDirection direction, velo::IRTPSessionClient* client)
    : m_eStreamDirection(direction), m_pRTPSessionClient(client)
{
    // A bad direction is only traced: the object is still built, and StackQuerier passes the value
    // on unchanged.
    if (direction != eStreamDirection_Send && direction != eStreamDirection_Receive)
        ZEQ_TRACE_WARNING_LINE("CZeqRTPPacketQuerier::CZeqRTPPacketQuerier, stream direction is invalid, "
                               "m_eStreamDirection = "
                               << static_cast<int32_t>(direction) << self(this));
    if (client)
        client->AddRef();
    else
        ZEQ_TRACE_WARNING_LINE("CZeqRTPPacketQuerier::CZeqRTPPacketQuerier, RTP Session is NULL!!!" << self(this));
}

CZeqRTPPacketQuerier::~CZeqRTPPacketQuerier()
{
    // The pointer is const, so this test matches the constructor's and the AddRef there is paired
    // exactly once.
    if (m_pRTPSessionClient)
        m_pRTPSessionClient->Release();
}

velo::IRTPPacketQuerier* CZeqRTPPacketQuerier::StackQuerier() const
{
    if (!m_pRTPSessionClient)
        return nullptr;
    return m_pRTPSessionClient->GetPacketQuerier(static_cast<uint32_t>(m_eStreamDirection));
}

template <class F>
ZEQRESULT CZeqRTPPacketQuerier::Status(F&& call) const
{
    velo::IRTPPacketQuerier* querier = StackQuerier();
    if (!querier)
        return ZEQ_E_POINTER;
    // Any non-zero answer, positive ones included, becomes ZEQ_E_FAIL; a stack answer of 5 is not
    // passed on.
    return call(*querier) == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

template <class R, class F>
R CZeqRTPPacketQuerier::Value(F&& call) const
{
    velo::IRTPPacketQuerier* querier = StackQuerier();
    // Callers cannot tell a missing querier from a real answer of 0.
    return querier ? call(*querier) : R{0};
}

ZEQRESULT CZeqRTPPacketQuerier::Bind(const uint8_t* packet, uint16_t length)
{
    return Status([&](velo::IRTPPacketQuerier& q) { return q.Bind(packet, length); });
}

uint16_t CZeqRTPPacketQuerier::GetVIDCount()
{
    return Value<uint16_t>([](velo::IRTPPacketQuerier& q) { return q.GetVIDCount(); });
}

ZEQRESULT CZeqRTPPacketQuerier::GetVIDAt(uint16_t index, uint8_t& vid)
{
    return Status([&](velo::IRTPPacketQuerier& q) { return q.GetVIDAt(index, vid); });
}

// On ZEQ_E_POINTER the lambda never runs, so vids and count keep the caller's values.
ZEQRESULT CZeqRTPPacketQuerier::GetMultiVID(uint8_t* vids, uint16_t& count)
{
    return Status([&](velo::IRTPPacketQuerier& q) { return q.GetMultiVID(vids, count); });
}

uint16_t CZeqRTPPacketQuerier::GetCSICount()
{
    return Value<uint16_t>([](velo::IRTPPacketQuerier& q) { return q.GetCSICount(); });
}

ZEQRESULT CZeqRTPPacketQuerier::GetCSIAt(uint16_t index, uint32_t& csi)
{
    return Status([&](velo::IRTPPacketQuerier& q) { return q.GetCSIAt(index, csi); });
}

ZEQRESULT CZeqRTPPacketQuerier::GetMultiCSI(uint32_t* csis, uint16_t& count)
{
    return Status([&](velo::IRTPPacketQuerier& q) { return q.GetMultiCSI(csis, count); });
}

uint32_t CZeqRTPPacketQuerier::GetSSRC()
{
    return Value<uint32_t>([](velo::IRTPPacketQuerier& q) { return q.GetSSRC(); });
}

} // namespace zeq
