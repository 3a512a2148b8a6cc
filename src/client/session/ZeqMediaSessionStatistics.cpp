// Statistics, header extensions, CNAMEs and the auxiliary objects of a
// media session: thin, checked translations onto its session client.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "ZeqMediaSession.h"
#include "ZeqRTPPacketQuerier.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {

// These checks let the methods below copy whole records with memcpy. They compare sizes only, so
// two fields swapped in one of the structures would still compile; the field order has to be kept
// in step by hand.
static_assert(sizeof(_tagSessionStatistics) == sizeof(velo::VELOSessionFigures),
              "the session reports the stack's figures in their layout");
static_assert(sizeof(_LossBurstLen) == sizeof(velo::VELOLossBurstLen), "loss-burst records match");
static_assert(sizeof(_OutOfOrderGapLen) == sizeof(velo::VELOOutOfOrderGapLen), "out-of-order records match");
static_assert(sizeof(_CNameBlock) == sizeof(velo::VELOCNameBlock), "CNAME blocks match");

// The limits are derived from the application's structures, so resizing one of those arrays moves
// its limit along. Identifiers are counted in 32-bit elements, the byte string in bytes.
constexpr uint32_t kMaxIdentifiers = sizeof(_tagZeqTrackStatistics::uIdentifiers) / sizeof(uint32_t);
constexpr uint32_t kMaxByteString = sizeof(_tagZeqTrackStatistics::aByteString);
constexpr uint32_t kMaxNodes = sizeof(_tagEnd2EndDetailStatistics::nodes) / sizeof(_tagEnd2EndNodeDetail);
constexpr uint32_t kNodeNameRoom = sizeof(_tagEnd2EndNodeDetail::szNodeType);
// GetE2EDStatistics writes its detail line on the first call and on every
// 50th after it, over all sessions.
constexpr uint32_t kE2EDLogPeriod = 50;
// Shared by all sessions and threads. Relaxed ordering is enough because the number only paces a
// trace line and guards no other data.
std::atomic<uint32_t> g_e2edCalls{0};

template <class F>
const void* FunctionAddress(F* f)
{
    // A function pointer does not convert to const void* by itself, and a standard stream would
    // print it as a bool, hence the explicit cast for the trace lines.
    return reinterpret_cast<const void*>(f);
}

// A header-extension answer: 0 stays 0, anything else is ZEQ_E_FAIL after
// the level-0 line `fail` (level-2 line `success` on 0) of the session.
ZEQRESULT ExtensionResult(int32_t result, const char* success, const char* fail, ZeqSessionType type,
                          const void* session)
{
    // The session type is appended directly to either text, so both strings passed in have to end
    // with the label for it.
    if (result == 0) {
        ZEQ_TRACE_INFO_LINE(success << type << self(session));
        return ZEQ_S_OK;
    }
    ZEQ_TRACE_ERROR_LINE(fail << type << self(session));
    return ZEQ_E_FAIL;
}

// A header-element toggle's answer: the stack's refusal (an element it does
// not write) is ZEQ_E_FAIL after an error line of `method`.
ZEQRESULT ToggleResult(const char* method, int32_t result, const void* session)
{
    if (result == 0)
        return ZEQ_S_OK;
    // The stack's code appears only in this line; the caller gets ZEQ_E_FAIL whatever the number
    // was.
    ZEQ_TRACE_ERROR_LINE(method << ", RTP session call fail, result = " << result << self(session));
    return ZEQ_E_FAIL;
}

// The stack's figures of one stream that both directions report.
void FillStreamFigures(const velo::VELOStreamStatistics& in, _tagZeqTrackStatistics& out)
{
    // Writes only the fields that sent and received streams share. The remaining ones keep their
    // contents, so the caller clears the record first.
    out.uSSRC = in.uSSRC;
    out.uTrackLabel = in.uTrackLabel;
    out.uPayloadType = in.uPayloadType;
    out.uPackets = in.uPackets;
    out.uBytes = in.uBytes;
    out.uLostPackets = in.uLostPackets;
    out.uFailedPackets = in.uFailedPackets;
    out.fLossRatio = in.fLossRatio;
    out.uJitter = in.uJitter;
    out.uRoundTripTime = in.uRoundTripTime;
    out.uBitRate = in.uBitRate;
    // The smallest of three numbers: what the stack claims, what the output can hold and what the
    // stack's record can hold. The copy below can then neither read past the source nor write past
    // the destination, even if the claimed length is too large.
    out.uByteStringLength =
        std::min<uint32_t>({in.uByteStringLength, kMaxByteString, velo::VELOStreamStatistics::kMaxByteString});
    std::memcpy(out.aByteString, in.aByteString, out.uByteStringLength);
}

void FillIdentifiers(const velo::VELOStreamStatistics& in, _tagZeqTrackStatistics& out)
{
    // Bounded like the byte string, but in elements. The stored count is the reduced one, so it
    // matches the number of identifiers actually copied.
    const uint32_t count =
        std::min<uint32_t>({in.uIdentifierCount, kMaxIdentifiers, velo::VELOStreamStatistics::kMaxIdentifiers});
    out.uIdentifierCount = static_cast<uint8_t>(count);
    std::copy(in.uIdentifiers, in.uIdentifiers + count, out.uIdentifiers);
}

// A name of 1 to 31 characters goes into the node's field without its
// terminating zero; any other leaves the field as it was.
void CopyNodeName(const char* name, char (&field)[kNodeNameRoom])
{
    // The search stops at the size of the field, so a name without a terminator is not read beyond
    // that. A name of 31 characters gives 31 and is copied; one of 32 or more gives 32 and is left
    // out, not cut short.
    const size_t length = name ? ::strnlen(name, kNodeNameRoom) : 0;
    if (length == 0 || length >= kNodeNameRoom)
        return;
    // As no zero is written, the field reads as a string only if its remaining bytes were zero
    // before. CollectNetStatistics ensures that by clearing each record; other callers of
    // GetE2EDStatistics have to clear theirs.
    std::memcpy(field, name, length);
}

} // namespace

// After a reset the next GetE2EDStatistics call counts as the first again and writes its detail
// line.
void CZeqMediaSession::ResetTraceCounters() { g_e2edCalls.store(0, std::memory_order_relaxed); }

// ---- header extensions ----

ZEQRESULT CZeqMediaSession::TurnOnRTPHeaderExtensions(ZeqRTPHeaderExtType* types, uint8_t count)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::TurnOnRTPHeaderExtensions, m_eSessionType = "
                        << m_eSessionType << ", pExtTypes = " << static_cast<const void*>(types)
                        << ", uExtCount = " << count << self(this));
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    // Large enough for the highest count a uint8_t can hold, so the loop needs no further check.
    // Only the first `count` elements are set, and only those are announced to the stack.
    velo::RTPHeaderExtType stackTypes[UINT8_MAX];
    for (uint8_t i = 0; types && i < count; ++i)
        stackTypes[i] = static_cast<velo::RTPHeaderExtType>(types[i]);
    // A null list is passed on as null together with the unchanged count, so the stack decides
    // what that combination means.
    const int32_t result = m_pRTPSessionClient->TurnOnRTPHeaderExtensions(
        RTPSessionTypeOf(m_eSessionType), types ? stackTypes : nullptr, count);
    return ExtensionResult(result, "CZeqMediaSession::TurnOnRTPHeaderExtensions success, m_eSessionType = ",
                           "CZeqMediaSession::TurnOnRTPHeaderExtensions fail, m_eSessionType = ", m_eSessionType, this);
}

ZEQRESULT CZeqMediaSession::EnumBuiltinRTPHeaderExtensions(int (*iterate)(const char*))
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::EnumBuiltinRTPHeaderExtensions, m_eSessionType = "
                        << m_eSessionType << ", pIterFunc = " << FunctionAddress(iterate) << self(this));
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    const int32_t result =
        m_pRTPSessionClient->EnumBuiltinRTPHeaderExtensions(RTPSessionTypeOf(m_eSessionType), iterate);
    return ExtensionResult(
        result, "CZeqMediaSession::EnumBuiltinRTPHeaderExtensions, enum success, m_eSessionType = ",
        "CZeqMediaSession::EnumBuiltinRTPHeaderExtensions, enum fail, m_eSessionType = ", m_eSessionType, this);
}

ZEQRESULT CZeqMediaSession::EnableWebRTCAbsCapTimeExtToggle(bool enabled)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::EnableWebRTCAbsCapTimeExtToggle, enabled = " << enabled << self(this));
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    // ToggleResult writes a line only when the stack refuses; success leaves just the line above.
    return ToggleResult("CZeqMediaSession::EnableWebRTCAbsCapTimeExtToggle",
                        m_pRTPSessionClient->EnableWebRTCAbsCapTimeExtToggle(enabled), this);
}

ZEQRESULT CZeqMediaSession::EnableTWCCSeqExtToggle(bool enabled)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::EnableTWCCSeqExtToggle, enabled = " << enabled << self(this));
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    return ToggleResult(
        "CZeqMediaSession::EnableTWCCSeqExtToggle", m_pRTPSessionClient->EnableTWCCSeqExtToggle(enabled), this);
}

ZEQRESULT CZeqMediaSession::RegisterRTPExtensionProcessFunc(const char* uri, ZeqRTPExtensionBuilder builder,
                                                            ZeqRTPExtensionParser parser)
{
    // The empty text for a null URI is for the trace only; the stack is given the pointer as it
    // came.
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::RegisterRTPExtensionProcessFunc, m_eSessionType = "
                        << m_eSessionType << ", pRTPSessionClient = " << static_cast<const void*>(m_pRTPSessionClient)
                        << ", sExtURI = " << (uri ? uri : "") << ", pBuilder = " << FunctionAddress(builder)
                        << ", pParser = " << FunctionAddress(parser) << self(this));
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    const int32_t result = m_pRTPSessionClient->RegisterRTPExtensionProcessFunc(uri, builder, parser);
    return ExtensionResult(
        result, "CZeqMediaSession::RegisterRTPExtensionProcessFunc, register success, m_eSessionType = ",
        "CZeqMediaSession::RegisterRTPExtensionProcessFunc, register fail, m_eSessionType = ", m_eSessionType, this);
}

ZEQRESULT CZeqMediaSession::QueryRTPExtensionID(const char* uri, eStreamDirection direction, uint8_t& id)
{
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    // The id is written by the stack alone, and a failure leaves no trace line here. Callers
    // should use it only after ZEQ_S_OK.
    return m_pRTPSessionClient->QueryRTPExtensionID(uri, static_cast<uint32_t>(direction), id) == 0 ? ZEQ_S_OK
                                                                                                    : ZEQ_E_FAIL;
}

// ---- statistics ----

ZEQRESULT CZeqMediaSession::GetStatistics(_tagSessionStatistics& statistics)
{
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    // The stack's list goes with `stack` when this returns.
    velo::VELOSessionStatistics stack{};
    // The stack fills a local record, so on failure the caller's statistics stay as they were.
    const int32_t answer = m_pRTPSessionClient->GetSessionStatistics(stack);
    if (answer != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::GetStatistics, RTP session call fail, result = "
                             << answer << ", m_eSessionType = " << m_eSessionType << self(this));
        return ZEQ_E_FAIL;
    }
    std::memcpy(&statistics, &stack.figures, sizeof(statistics));

    _tagSessionStatistics& s = statistics;
    // These resets must follow the copy above, which overwrites the whole structure and would
    // bring the stack's values back.
    s.uRecvFailedIOPackets = 0;
    s.uRecvValue84 = 0;
    s.uRecvFECBW = 0;
    s.uRecvValue152 = 0;
    s.uSendProcessedPackets = 0;
    s.uSendOOOPackets = 0;
    s.uSendDupPackets = 0;
    s.uSendRRtimeWindowMs = 0;
    s.uSendFECRecoveredPackets = 0;
    s.fSendRTPDropRatio = 0;
    s.fSendResidualLoss = 0;
    s.uSendValue352 = 0;
    // With media adaptation on, its figures stand for the plain RTP ones.
    if (m_qosParams.uParamA != 0) {
        // The adaptation figures are copied over the plain ones and also remain in their own
        // fields. With a plain receive loss of 0.02 and an adaptation loss of 0.01, both fields
        // report 0.01 afterwards. The round-trip time is replaced for the send side only.
        s.fRecvLossRatio = s.fRecvPeloLossRatio;
        s.uRecvJitter = s.uRecvPeloQdelay;
        s.fSendLossRatio = s.fSendPeloLossRatio;
        s.uSendJitter = s.uSendPeloQdelay;
        s.uSendRoundTripTime = s.uSendPeloRtt;
    }
    // In packetization mode 0 the receive drop ratio is reported as 0, whatever the stack
    // delivered. The mode is atomic, so it is read once here without a lock.
    if (m_ePacketizationMode.load() == 0)
        s.fRecvRTPDropRatio = 0;
    // Figures the stack does not measure are 0, not a measured 0.
    return stack.uUnmeasured != 0 ? ZEQ_S_FALSE : ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSession::GetTrackNetStatistics(_tagZeqTrackStatistics* statistics, uint32_t& count,
                                                  eStreamDirection direction, bool flag)
{
    // The flag has a meaning for sent streams only and is ignored for received ones. An unknown
    // direction fails before the count is touched.
    switch (direction) {
    case eStreamDirection_Send:
        return GetLocalNetStatistics(statistics, count, flag);
    case eStreamDirection_Receive:
        return GetActiveNetStatistics(statistics, count);
    default:
        return ZEQ_E_FAIL;
    }
}

// Common path for both directions; the query supplies the stack call and `received` decides about
// the extra figures. On entry the count is the number of records the caller has room for, on
// success the number filled in. After a failed query it is 0, while the two early checks leave it
// unchanged.
template <class Q>
ZEQRESULT CZeqMediaSession::CollectNetStatistics(_tagZeqTrackStatistics* statistics, uint32_t& count, bool received,
                                                 Q&& query)
{
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    // A null array with a count of 0 is let through: the query then runs with no room and no
    // record is written.
    if (!statistics && count > 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::GetTrackNetStatistics, invalid parameter, m_eSessionType = "
                             << m_eSessionType << ", count = " << count << self(this));
        return ZEQ_E_INVALIDARG;
    }
    velo::VELOStreamStatistics records[kMaxNetStatisticsRecords]{};
    // Bounded by the local array as well as by the caller's. The result is stored in the count
    // before the query, because GetLocalNetStatistics passes no separate room and the stack sees
    // the limit only through that value.
    const uint32_t room = std::min(count, kMaxNetStatisticsRecords);
    count = room;
    if (query(records, count, room) != 0) {
        count = 0;
        return ZEQ_E_FAIL;
    }
    // A stack that claims more records than it was given room for is held
    // to that room.
    count = std::min(count, room);
    // With room for 3 and a claimed 5, three records are converted, so neither array is overrun.
    for (uint32_t i = 0; i < count; ++i) {
        _tagZeqTrackStatistics& out = statistics[i];
        // Needed because the fill functions set only some of the fields and CopyNodeName relies on
        // zeros behind the name.
        std::memset(&out, 0, sizeof(out));
        FillStreamFigures(records[i], out);
        // For sent streams the identifiers and the end-to-end detail stay zero.
        if (!received)
            continue;
        // The order of these two steps does not matter, but both need the cleared record. The
        // detail's result is dropped, so a failure there does not fail the whole list.
        FillIdentifiers(records[i], out);
        // Through the interface, so that a replaced entry is honoured.
        (void)static_cast<IZeqMediaSession*>(this)->GetE2EDStatistics(&records[i], &out.end2EndDetail);
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSession::GetLocalNetStatistics(_tagZeqTrackStatistics* statistics, uint32_t& count, bool flag)
{
    return CollectNetStatistics(
        statistics, count, false, [&](velo::VELOStreamStatistics* records, uint32_t& filled, uint32_t) {
            // The third parameter is unused because this stack call takes its room from `filled`,
            // which already holds it on entry.
            return m_pRTPSessionClient->GetLocalNetStatistics(records, filled, flag);
        });
}

ZEQRESULT CZeqMediaSession::GetActiveNetStatistics(_tagZeqTrackStatistics* statistics, uint32_t& count)
{
    return CollectNetStatistics(
        statistics, count, true, [&](velo::VELOStreamStatistics* records, uint32_t& filled, uint32_t room) {
            // Here the stack gets the room as an argument of its own, next to the count it writes.
            return m_pRTPSessionClient->GetActiveNetStatistics(records, filled, room);
        });
}

ZEQRESULT CZeqMediaSession::GetE2EDStatistics(void* streamRecord, _tagEnd2EndDetailStatistics* statistics)
{
    if (!streamRecord || !statistics)
        return ZEQ_E_FAIL;
    // Cleared before anything else, so the counter below starts from zero. Only the counted nodes
    // are written; later elements of the array keep their contents.
    statistics->uValue = 0;
    statistics->uNodeNum = 0;
    // The cast is unchecked: the untyped pointer has to refer to a stream record of the stack, as
    // the one from CollectNetStatistics does.
    const auto& record = *static_cast<const velo::VELOStreamStatistics*>(streamRecord);
    const uint32_t nodes = std::min<uint32_t>({record.uNodeCount, kMaxNodes, velo::VELOStreamStatistics::kMaxNodes});
    // fetch_add returns the value before the addition, so the first call sees 0 and logs, the next
    // 49 do not, and the 51st sees 50 and logs again. The decision is made once per call, so the
    // text is either built completely or not at all.
    const bool log = g_e2edCalls.fetch_add(1, std::memory_order_relaxed) % kE2EDLogPeriod == 0;
    std::string detail = log ? "[" : "";
    for (uint32_t i = 0; i < nodes; ++i) {
        const velo::VELOE2ENode& in = record.nodes[i];
        _tagEnd2EndNodeDetail& out = statistics->nodes[i];
        // Without a client the delays are still reported; only the node's name is missing.
        const char* name = m_pRTPSessionClient ? m_pRTPSessionClient->GetRTPNodeTypeName(in.uNodeType) : nullptr;
        out.uTraversalDelay = in.uTraversalDelay;
        // The stack's transmit delay is halved, rounding down: 25 becomes 12. The detail line
        // prints this halved value, while the traversal delay is passed on as it is.
        out.uTransmitDelay = in.uTransmitDelay >> 1;
        CopyNodeName(name, out.szNodeType);
        std::memcpy(out.aNodeData, in.aNodeData, sizeof(out.aNodeData));
        // Raised only after the node has been filled, so the number ends up equal to the bounded
        // node count.
        ++statistics->uNodeNum;
        if (log)
            detail += "{i:" + std::to_string(i) + ",transmitDelay:" + std::to_string(out.uTransmitDelay) +
                      ",traversalDelay:" + std::to_string(out.uTraversalDelay) + ",nodeType:" + (name ? name : "") +
                      "}";
    }
    statistics->uValue = record.uE2EValue;
    if (log)
        ZEQ_TRACE_INFO_LINE("CZeqMediaSession::GetE2EDStatistics, sEnd2EndDetail:"
                            << detail << "]"
                            << ",nodeNum:" << statistics->uNodeNum << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSession::GetLossBurstStatitics(_LossBurstLen& statistics)
{
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    // Filled locally first, so a refused call leaves the caller's record untouched.
    velo::VELOLossBurstLen stack{};
    if (m_pRTPSessionClient->GetLossBurstStatistics(stack) != 0)
        return ZEQ_E_FAIL;
    std::memcpy(&statistics, &stack, sizeof(statistics));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSession::GetOOOStatistics(_OutOfOrderGapLen& statistics)
{
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    velo::VELOOutOfOrderGapLen stack{};
    if (m_pRTPSessionClient->GetOOOStatistics(stack) != 0)
        return ZEQ_E_FAIL;
    // Copies the whole record at once, relying on the size check at the top.
    std::memcpy(&statistics, &stack, sizeof(statistics));
    return ZEQ_S_OK;
}

// ---- auxiliary objects ----

ZEQRESULT CZeqMediaSession::GetSimulcastRequester(IZeqSimulcastRequester** ppRequester)
{
    if (!ppRequester) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::GetSimulcastRequester, Invalid arguments, ppRequester = "
                             << static_cast<const void*>(ppRequester) << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The session itself is the requester, so no separate object is created. The conversion
    // selects the right interface pointer, and the reference added next belongs to the caller, who
    // has to release it.
    IZeqSimulcastRequester* requester = this;
    requester->AddRef();
    *ppRequester = requester;
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::GetSimulcastRequester, pRequester = " << static_cast<const void*>(requester)
                                                                                 << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSession::GetRTPPacketQuerier(eStreamDirection direction, IZeqRTPPacketQuerier** ppQuerier)
{
    if (!ppQuerier)
        return ZEQ_E_INVALIDARG;
    *ppQuerier = nullptr;
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    // Also protects the array access below, where the direction serves as a one-based index. The
    // two enumerators therefore have to keep values that fit m_pPacketQueriers.
    if (direction != eStreamDirection_Send && direction != eStreamDirection_Receive)
        return ZEQ_E_INVALIDARG;
    // Held from the check to the creation, so two first calls at the same time cannot both create
    // a querier for one direction.
    std::lock_guard<std::mutex> lock(m_mutexQueriers);
    std::unique_ptr<CZeqRTPPacketQuerier>& querier = m_pPacketQueriers[direction - 1];
    if (!querier)
        querier.reset(new CZeqRTPPacketQuerier(direction, m_pRTPSessionClient));
    *ppQuerier = querier.get();
    // The session keeps ownership and adds no reference, unlike GetSimulcastRequester: later calls
    // for the same direction return the same object, and the pointer is valid only as long as the
    // session holds it.
    return ZEQ_S_OK;
}

// ---- names, fail-over and send notice ----

bool CZeqMediaSession::HasClientOrLog(const char* missingLine) const
{
    // The callers below answer ZEQ_E_FAIL when this is false, not the ZEQ_E_POINTER that the
    // statistics methods return for a missing client.
    if (m_pRTPSessionClient)
        return true;
    ZEQ_TRACE_ERROR_LINE(missingLine << self(this));
    return false;
}

ZEQRESULT CZeqMediaSession::QueryRemoteCName(uint32_t ssrc, _CNameBlock& name)
{
    if (!m_pRTPSessionClient) {
        ZEQ_TRACE_ERROR_LINE(
            "CZeqMediaSession::QueryRemoteCName fail for m_pRTPSessionClient is NULL, ssrc = " << ssrc << self(this));
        return ZEQ_E_FAIL;
    }
    velo::VELOCNameBlock block{};
    const int32_t result = m_pRTPSessionClient->QueryRemoteCName(ssrc, block);
    if (result == 0)
        std::memcpy(&name, &block, sizeof(name));
    // The stack's own code is returned unchanged, not folded into ZEQ_E_FAIL. The caller's block
    // is written only when that code is 0.
    return result;
}

ZEQRESULT CZeqMediaSession::SetLocalCName(const char* name)
{
    if (!HasClientOrLog("CZeqMediaSession::SetLocalCName fail for m_pRTPSessionClient is NULL"))
        return ZEQ_E_FAIL;
    (void)m_pRTPSessionClient->SetLocalCName(name);
    // The stack's answer is deliberately dropped, so ZEQ_S_OK says only that there was a client to
    // pass the name to.
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSession::GetLocalCName(_CNameBlock& name)
{
    if (!HasClientOrLog("CZeqMediaSession::GetLocalCName fail for m_pRTPSessionClient is NULL"))
        return ZEQ_E_FAIL;
    velo::VELOCNameBlock block{};
    const int32_t result = m_pRTPSessionClient->GetLocalCName(block);
    if (result == 0)
        std::memcpy(&name, &block, sizeof(name));
    // As in QueryRemoteCName, a non-zero code of the stack goes to the caller as it is, and the
    // block then stays unwritten.
    return result;
}

ZEQRESULT CZeqMediaSession::Failover()
{
    if (!HasClientOrLog("CZeqMediaSession::Failover fail for m_pRTPSessionClient is NULL"))
        return ZEQ_E_FAIL;
    return m_pRTPSessionClient->Failover() == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

ZEQRESULT CZeqMediaSession::OnSend()
{
    if (!HasClientOrLog("CZeqMediaSession::OnSend failed for m_pRTPSessionClient is NULL"))
        return ZEQ_E_FAIL;
    return m_pRTPSessionClient->OnSend() == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

} // namespace zeq
