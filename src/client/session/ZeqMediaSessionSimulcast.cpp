// Simulcast signalling of a media session. The session keeps no simulcast
// state: it converts requests and announcements between the application's
// records and the RTP stack's and passes them on. Every count that names
// how much of a fixed array is used is held to that array before anything
// is copied or handed on.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "ZeqMediaSession.h"
#include "ZeqSafeMem.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {

// The limits are enforced in two ways. A list over its limit is emptied, so a count of 9 becomes
// 0, while the group counts are cut back, so 12 bytes of group A become 10 and 6 group values
// become 4.
constexpr uint8_t kMaxListBytes = 8;
constexpr uint8_t kMaxGroupABytes = 10;
constexpr uint8_t kMaxGroupValues = 4;
// The record has eight slots, but at most seven are taken over.
constexpr uint8_t kMaxAnnounceSlots = 7;

// ---- policy numbers ----

// The RTP stack's policy of a ZeqSCRRequestPolicyType; type 3 has none of
// its own and shares policy 0 with every unknown type.
uint32_t StackPolicyOf(uint32_t type)
{
    // Indexed by the application's type, with the stack's policy as the value. Types 7 and 8 cross
    // over: 7 stays 7, 8 becomes 6, and 9 becomes 8. The bounds check comes before the lookup, so
    // type 10 gives 0 without reading past the table.
    static constexpr uint32_t kPolicies[] = {0, 1, 2, 0, 3, 4, 5, 7, 6, 8};
    return type < sizeof(kPolicies) / sizeof(kPolicies[0]) ? kPolicies[type] : 0;
}

// The way back from StackPolicyOf, used for requests that arrive from the stack. The two tables
// must be changed together: type 8 goes out as policy 6 and returns as 8. Type 3 does not survive
// the trip, since it goes out as policy 0 and returns as type 0.
uint32_t PolicyTypeOf(uint32_t stackPolicy)
{
    // Indexed by the stack's policy. There is no entry with the value 3, and policy 9 or above
    // gives type 0.
    static constexpr uint32_t kTypes[] = {0, 1, 2, 4, 5, 6, 8, 7, 9};
    return stackPolicy < sizeof(kTypes) / sizeof(kTypes[0]) ? kTypes[stackPolicy] : 0;
}

// ---- information blocks (both directions: the labels are the same) ----

template <class D, class S>
void CopyCommon(D& d, const S& s)
{
    // Shared by all the information blocks. The length of the byte copy is taken from the
    // destination, so the source's aP3 has to be at least as long in both directions.
    d.uP0 = s.uP0;
    d.uP1 = s.uP1;
    d.uP2 = s.uP2;
    std::memcpy(d.aP3, s.aP3, sizeof(d.aP3));
}

// A list of more than eight bytes is passed on empty.
template <class D, class S>
void CopyList(D& d, const S& s)
{
    // The checked count is stored first and then drives the copy, so the two cannot disagree. A
    // count of 8 copies eight bytes; a count of 9 stores 0 and copies nothing, which leaves the
    // bytes of d.aList as they were.
    d.uListCount = s.uListCount <= kMaxListBytes ? s.uListCount : 0;
    std::memcpy(d.aList, s.aList, d.uListCount);
}

template <class D, class S>
void CopyInfo0(D& d, const S& s)
{
    CopyCommon(d, s);
}

template <class D, class S>
void CopyInfo1(D& d, const S& s)
{
    CopyCommon(d, s);
    d.uP4 = s.uP4;
    d.uP5 = s.uP5;
    CopyList(d, s);
}

// Unlike CopyInfo1, this one carries no uP4, but it adds uP6 to uP10.
template <class D, class S>
void CopyInfo2(D& d, const S& s)
{
    CopyCommon(d, s);
    d.uP5 = s.uP5;
    d.uP6 = s.uP6;
    d.uP7 = s.uP7;
    CopyList(d, s);
    d.uP8 = s.uP8;
    d.uP9 = s.uP9;
    d.uP10 = s.uP10;
}

// Types 4 and 6, stack policies 3 and 5.
template <class D, class S>
void CopyInfoP5(D& d, const S& s)
{
    CopyCommon(d, s);
    d.uP5 = s.uP5;
}

// Type 5, stack policy 4.
template <class D, class S>
void CopyInfoP6P5(D& d, const S& s)
{
    CopyCommon(d, s);
    d.uP6 = s.uP6;
    d.uP5 = s.uP5;
}

// ---- payload ----

template <class D, class S>
void CopyGroupB(D& d, const S& s)
{
    d.uValue0 = s.uValue0;
    d.uValue4 = s.uValue4;
    d.uValue8 = s.uValue8;
    // Cut back rather than dropped: a count of 7 becomes 4 and the first four values are taken.
    // std::min deduces a single type from both arguments, so the limit constant must keep the type
    // of the record's count.
    d.uCountB1 = std::min(s.uCountB1, kMaxGroupValues);
    std::copy(s.aB1, s.aB1 + d.uCountB1, d.aB1);
    std::memcpy(d.aB2, s.aB2, sizeof(d.aB2));
}

template <class D, class S>
void CopyGroupC(D& d, const S& s)
{
    d.uValue0 = s.uValue0;
    d.uValue4 = s.uValue4;
    d.uValue5 = s.uValue5;
    std::memcpy(d.aBytes6, s.aBytes6, sizeof(d.aBytes6));
    d.uValue10 = s.uValue10;
    d.uValue12 = s.uValue12;
    std::memcpy(d.aBytes16, s.aBytes16, sizeof(d.aBytes16));
    // The same cut to four values as in group B; values beyond the stored count are not written in
    // the destination.
    d.uCountC1 = std::min(s.uCountC1, kMaxGroupValues);
    std::copy(s.aC1, s.aC1 + d.uCountC1, d.aC1);
    std::memcpy(d.aC2, s.aC2, sizeof(d.aC2));
}

// A counted run of group A: at most ten bytes, by the bounded copy.
void CopyGroupABytes(uint8_t& dCount, uint8_t (&dBytes)[kMaxGroupABytes], uint8_t sCount,
                     const uint8_t (&sBytes)[kMaxGroupABytes])
{
    // The array references fix both sides at ten bytes at compile time, so one minimum guards the
    // read and the write. The reduced count is both stored and copied: 12 is reported as 10 with
    // ten bytes behind it. Because it cannot exceed the destination, the result of the bounded
    // copy can be ignored.
    dCount = std::min(sCount, kMaxGroupABytes);
    (void)memcpy_s(dBytes, sizeof(dBytes), sBytes, dCount);
}

// Starts from the stack's own default payload and fills in only the fields that belong to the
// request's kind. An unknown kind therefore yields that default unchanged, and its uKind is not
// overwritten.
velo::SubsessionPayload ToStackPayload(const ZeqSimulcastRequest& r)
{
    velo::SubsessionPayload p = velo::MakeSubsessionPayload();
    switch (r.uPayloadKind) {
    case 0:
    case 4:
        p.uKind = r.uPayloadKind;
        p.uValue = r.uPayloadValue;
        break;
    case 1:
        p.uKind = r.uPayloadKind;
        p.uValue = r.uPayloadValue;
        p.uAValue = r.groupA.uValue;
        CopyGroupABytes(p.uCountA1, p.aA1, r.groupA.uCountA1, r.groupA.aA1);
        std::memcpy(p.aABytes, r.groupA.aBytes, sizeof(p.aABytes));
        CopyGroupABytes(p.uCountA2, p.aA2, r.groupA.uCountA2, r.groupA.aA2);
        std::memcpy(p.aTail, r.aTail, sizeof(p.aTail));
        p.uLast = r.uLast;
        break;
    // Only group C is copied here. The kind and group B are left to the next case, so the
    // fallthrough must stay.
    case 3:
        CopyGroupC(p.groupC, r.groupC);
        [[fallthrough]]; // kind 3 carries group B as well
    case 2:
        // Taken from the record and not written as a constant 2, because kind 3 arrives here too
        // and has to keep its number.
        p.uKind = r.uPayloadKind;
        CopyGroupB(p.groupB, r.groupB);
        break;
    default:
        break;
    }
    return p;
}

// Mirror of ToStackPayload, but it writes into a record the caller supplies. Fields of other kinds
// are not reset, and an unknown kind writes nothing at all, so the caller has to pass a freshly
// initialised record, as OnSubscribe does.
void FromStackPayload(const velo::SubsessionPayload& p, ZeqSimulcastRequest& r)
{
    switch (p.uKind) {
    case 0:
    case 4:
        r.uPayloadKind = p.uKind;
        r.uPayloadValue = p.uValue;
        break;
    case 1:
        r.uPayloadKind = p.uKind;
        r.uPayloadValue = p.uValue;
        r.groupA.uValue = p.uAValue;
        CopyGroupABytes(r.groupA.uCountA1, r.groupA.aA1, p.uCountA1, p.aA1);
        std::memcpy(r.groupA.aBytes, p.aABytes, sizeof(r.groupA.aBytes));
        CopyGroupABytes(r.groupA.uCountA2, r.groupA.aA2, p.uCountA2, p.aA2);
        std::memcpy(r.aTail, p.aTail, sizeof(r.aTail));
        r.uLast = p.uLast;
        break;
    case 3:
        CopyGroupC(r.groupC, p.groupC);
        [[fallthrough]]; // kind 3 carries group B as well
    case 2:
        r.uPayloadKind = p.uKind;
        CopyGroupB(r.groupB, p.groupB);
        break;
    default:
        break;
    }
}

// ---- requests ----

velo::SubsessionChannelRequest ToStackRequest(const ZeqSimulcastRequest& r)
{
    // Blocks that do not belong to the request's policy keep what the stack's maker function gave
    // them.
    velo::SubsessionChannelRequest out = velo::MakeSubsessionChannelRequest();
    out.uPolicy = StackPolicyOf(r.ePolicyType);
    // The block numbers follow the stack's policies, not the application's types: type 4 fills
    // policy3, type 5 fills policy4 and type 6 fills policy5. Types 4 and 6 both read info4 on the
    // application's side, yet they end in separate blocks on the stack's side.
    switch (r.ePolicyType) {
    case ZeqSCRRequestPolicyType_1:
        CopyInfo1(out.policy1, r.policy.info1);
        break;
    case ZeqSCRRequestPolicyType_2:
        CopyInfo2(out.policy2, r.policy.info2);
        break;
    case ZeqSCRRequestPolicyType_4:
        CopyInfoP5(out.policy3, r.policy.info4);
        break;
    case ZeqSCRRequestPolicyType_5:
        CopyInfoP6P5(out.policy4, r.policy.info5);
        break;
    case ZeqSCRRequestPolicyType_6:
        CopyInfoP5(out.policy5, r.policy.info4);
        break;
    // These types are sent with their policy number and payload but no block. They are listed so
    // that they do not reach the default, which would copy info0 into policy0.
    case ZeqSCRRequestPolicyType_7:
    case ZeqSCRRequestPolicyType_8:
    case ZeqSCRRequestPolicyType_9:
        break;
    // Type 3 and unknown types land here, in agreement with StackPolicyOf, which gives them policy
    // 0. A type added to one of the two places needs its counterpart in the other.
    default:
        CopyInfo0(out.policy0, r.policy.info0);
        break;
    }
    out.payload = ToStackPayload(r);
    return out;
}

void FromStackRequest(const velo::SubsessionChannelRequest& in, ZeqSimulcastRequest& r)
{
    r.ePolicyType = PolicyTypeOf(in.uPolicy);
    // Selects on the stack's number, not on the type just stored. Policy 5, for example, sets type
    // 6 and fills info4, where ToStackRequest reads it for that type.
    switch (in.uPolicy) {
    case 1:
        CopyInfo1(r.policy.info1, in.policy1);
        break;
    case 2:
        CopyInfo2(r.policy.info2, in.policy2);
        break;
    case 3:
        CopyInfoP5(r.policy.info4, in.policy3);
        break;
    case 4:
        CopyInfoP6P5(r.policy.info5, in.policy4);
        break;
    case 5:
        CopyInfoP5(r.policy.info4, in.policy5);
        break;
    case 6:
    case 7:
    case 8:
        break;
    // Policy 0 and anything above 8 are read as info0, matching the type 0 that PolicyTypeOf
    // returns for them.
    default:
        CopyInfo0(r.policy.info0, in.policy0);
        break;
    }
    FromStackPayload(in.payload, r);
}

// ---- announcements (both directions: the layouts are the same) ----

template <class DAnnounce, class DEntry, class SAnnounce>
DAnnounce CopyAnnounce(const SAnnounce& s, std::vector<DEntry>& entries)
{
    // The result does not own its entries: pEntries points into the vector passed in. That vector
    // must outlive the record and must not be resized while the record is in use.
    DAnnounce d{};
    d.uValue0 = s.uValue0;
    d.uValue2 = s.uValue2;
    d.uValue16 = s.uValue16;
    // A count without an array, or an array without a count, leaves the zeroed record with no
    // entries, so the count and pointer handed on always agree.
    if (s.uEntryCount > 0 && s.pEntries) {
        // This is the step that can throw when memory runs out, which is why callers run the whole
        // function through Allocated.
        entries.assign(s.uEntryCount, DEntry{});
        for (size_t i = 0; i < entries.size(); ++i) {
            entries[i].uValue0 = s.pEntries[i].uValue0;
            entries[i].uValue1 = s.pEntries[i].uValue1;
            entries[i].uValue2 = s.pEntries[i].uValue2;
            entries[i].uValue4 = s.pEntries[i].uValue4;
        }
        d.uEntryCount = s.uEntryCount;
        d.pEntries = entries.data();
    }
    // A count above seven is treated as unusable and not shortened: 7 copies seven slots, while 8
    // copies none.
    d.uSlotCount = s.uSlotCount <= kMaxAnnounceSlots ? s.uSlotCount : 0;
    for (uint8_t i = 0; i < d.uSlotCount; ++i) {
        d.slots[i].uValue0 = s.slots[i].uValue0;
        d.slots[i].uValue2 = s.slots[i].uValue2;
    }
    return d;
}

// Folds every non-zero answer of the stack into one failure code, so the particular code is lost
// to the caller.
ZEQRESULT StackAnswer(int32_t result) { return result == 0 ? ZEQ_S_OK : ZEQ_E_FAIL; }

// Runs `allocate`, which sizes the arrays owned by the call. A failed
// allocation stays on this side of the interface: it is reported by the
// line "<where>, out of memory" and answered false.
template <class F>
[[nodiscard]] bool Allocated(const char* where, const void* session, F&& allocate)
{
    // Only std::bad_alloc is turned into an answer; any other exception passes through to the
    // caller.
    try {
        allocate();
        return true;
    } catch (const std::bad_alloc&) {
        ZEQ_TRACE_ERROR_LINE(where << ", out of memory" << self(session));
        return false;
    }
}

} // namespace

// Returns a plain pointer without adding a reference. The error line is already written when it
// returns null, so callers only have to answer ZEQ_E_POINTER.
velo::IRTPSimulcast* CZeqMediaSession::SimulcastOrLog(const char* operation) const
{
    if (m_pRTPSessionClient)
        return m_pRTPSessionClient;
    ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::" << operation << ", cannot find RTP session" << self(this));
    return nullptr;
}

ZEQRESULT CZeqMediaSession::RegisterPolicyId(uint8_t policyId, ZeqSCRRequestPolicyType type, uint16_t value,
                                             eStreamDirection direction)
{
    velo::IRTPSimulcast* simulcast = SimulcastOrLog("RegisterPolicyId");
    if (!simulcast)
        return ZEQ_E_POINTER;
    // The policy is registered under the stack's number, so type 8 is registered as 6, and type 3
    // as 0.
    return StackAnswer(simulcast->RegisterPolicyId(
        policyId, StackPolicyOf(static_cast<uint32_t>(type)), value, static_cast<uint32_t>(direction)));
}

ZEQRESULT CZeqMediaSession::SetMaxSubsessionChannels(uint8_t count, eStreamDirection direction)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetMaxSubsessionChannels, uCount = " << count << ", eDir = " << direction
                                                                                << self(this));
    velo::IRTPSimulcast* simulcast = SimulcastOrLog("SetMaxSubsessionChannels");
    if (!simulcast)
        return ZEQ_E_POINTER;
    return StackAnswer(simulcast->SetMaxSubsessionChannels(count, static_cast<uint32_t>(direction)));
}

ZEQRESULT CZeqMediaSession::Subscribe(const ZeqSimulcastRequest& request)
{
    velo::IRTPSimulcast* simulcast = SimulcastOrLog("Subscribe");
    if (!simulcast)
        return ZEQ_E_POINTER;
    // The block of the request's policy and the payload, as the array form
    // fills them.
    const velo::SubsessionChannelRequest blocks = ToStackRequest(request);
    const velo::SubsessionPayload& payload = blocks.payload;
    // Narrower than the array form: types 3, 7, 8, 9 and unknown ones end in ZEQ_E_FAIL without a
    // call to the stack, although ToStackRequest can convert them. In this form the stack receives
    // only the block and the payload, not the policy number in blocks.uPolicy.
    switch (request.ePolicyType) {
    case ZeqSCRRequestPolicyType_0:
        return StackAnswer(simulcast->SubscribeByPolicy(blocks.policy0, payload));
    case ZeqSCRRequestPolicyType_1:
        return StackAnswer(simulcast->SubscribeByPolicy(blocks.policy1, payload));
    case ZeqSCRRequestPolicyType_2:
        return StackAnswer(simulcast->SubscribeByPolicy(blocks.policy2, payload));
    case ZeqSCRRequestPolicyType_4:
        return StackAnswer(simulcast->SubscribeByPolicy(blocks.policy3, payload));
    case ZeqSCRRequestPolicyType_5:
        return StackAnswer(simulcast->SubscribeByPolicy(blocks.policy4, payload));
    case ZeqSCRRequestPolicyType_6:
        return StackAnswer(simulcast->SubscribeByPolicy(blocks.policy5, payload));
    default:
        return ZEQ_E_FAIL;
    }
}

ZEQRESULT CZeqMediaSession::Unsubscribe(uint8_t id)
{
    velo::IRTPSimulcast* simulcast = SimulcastOrLog("Unsubscribe");
    return simulcast ? StackAnswer(simulcast->Unsubscribe(id)) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaSession::UnsubscribeAll()
{
    velo::IRTPSimulcast* simulcast = SimulcastOrLog("UnsubscribeAll");
    return simulcast ? StackAnswer(simulcast->UnsubscribeAll()) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaSession::SendRequest()
{
    velo::IRTPSimulcast* simulcast = SimulcastOrLog("SendRequest");
    return simulcast ? StackAnswer(simulcast->SendRequest()) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaSession::Subscribe(const ZeqSimulcastRequest* requests, uint8_t count)
{
    // A null array is accepted when the count is 0; that empty request still goes to the stack.
    if (!requests && count > 0)
        return ZEQ_E_INVALIDARG;
    velo::IRTPSimulcast* simulcast = SimulcastOrLog("Subscribe");
    if (!simulcast)
        return ZEQ_E_POINTER;
    std::vector<velo::SubsessionChannelRequest> records;
    // Reserving the full count up front means that the loop below does not make the vector grow,
    // so its allocation cannot fail outside the guard.
    if (!Allocated("CZeqMediaSession::Subscribe", this, [&] { records.reserve(count); }))
        return ZEQ_E_OUTOFMEMORY;
    for (uint8_t i = 0; i < count; ++i)
        records.push_back(ToStackRequest(requests[i]));
    // data() of an empty vector may or may not be null, so an empty request is given an explicit
    // null.
    return StackAnswer(simulcast->SubscribeRequests(count ? records.data() : nullptr, count));
}

ZEQRESULT CZeqMediaSession::Announce(const ZeqSimulcastAnnounce& announce, bool flag)
{
    velo::IRTPSimulcast* simulcast = SimulcastOrLog("Announce");
    if (!simulcast)
        return ZEQ_E_POINTER;
    std::vector<velo::SubsessionAnnounceEntry> entries;
    // Declared outside the lambda, like the entries, because the record points into them and both
    // have to last until the stack's Announce has returned.
    velo::SubsessionChannelAnnounce record{};
    if (!Allocated("CZeqMediaSession::Announce", this,
                   [&] { record = CopyAnnounce<velo::SubsessionChannelAnnounce>(announce, entries); }))
        return ZEQ_E_OUTOFMEMORY;
    return StackAnswer(simulcast->Announce(&record, flag));
}

void CZeqMediaSession::OnAnnounce(const velo::SubsessionChannelAnnounce& announce)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSession::OnAnnounce, begin, m_eSessionType = " << m_eSessionType << self(this));
    // An observer may let the session go from its call.
    const CZeqObjectRef<CZeqMediaSession> held = HoldUnlessDestroying(this);
    if (!held || !m_pObserverManager)
        return;
    (void)NotifyObservers<IZeqSimulcastRequestObserver>(
        "CZeqMediaSession::OnAnnounce", [&](IZeqSimulcastRequestObserver* observer) {
            // A member whose record cannot be built is skipped.
            std::vector<ZeqSimulcastAnnounceEntry> entries;
            // Built afresh for each observer, so what one does to its record does not reach the
            // next. The record and its entries end with the call, and an observer that wants to
            // keep them has to copy them.
            ZeqSimulcastAnnounce record{};
            if (!Allocated("CZeqMediaSession::OnAnnounce", this,
                           [&] { record = CopyAnnounce<ZeqSimulcastAnnounce>(announce, entries); }))
                return;
            (void)observer->OnAnnounce(&record);
        });
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::OnAnnounce, end, m_eSessionType = " << m_eSessionType << self(this));
}

int32_t CZeqMediaSession::OnSubscribe(const velo::SubsessionChannelRequest* requests, uint8_t count)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::OnSubscribe, begin, m_eSessionType = " << m_eSessionType << self(this));
    // The reference is kept until the function returns, because the trace line after the
    // notification still reads the session's members.
    const CZeqObjectRef<CZeqMediaSession> held = HoldUnlessDestroying(this);
    if (!held)
        return ZEQ_E_FAIL;
    if (!m_pObserverManager)
        return ZEQ_E_POINTER;
    if (!requests && count > 0)
        return ZEQ_E_INVALIDARG;
    // A member whose records cannot be built is skipped, and the stack
    // is told so.
    ZEQRESULT built = ZEQ_S_OK;
    const ZEQRESULT result = NotifyObservers<IZeqSimulcastResponseObserver>(
        "CZeqMediaSession::OnSubscribe", [&](IZeqSimulcastResponseObserver* observer) {
            std::vector<ZeqSimulcastRequest> records;
            if (!Allocated(
                    "CZeqMediaSession::OnSubscribe", this, [&] { records.assign(count, ZeqSimulcastRequest{}); })) {
                // Set once and never cleared, so a failure for one observer is still reported when
                // later ones were served.
                built = ZEQ_E_OUTOFMEMORY;
                return;
            }
            // The records were value-initialised just before, which this loop relies on:
            // FromStackRequest writes only the fields of the policy and payload kind at hand.
            for (uint8_t i = 0; i < count; ++i)
                FromStackRequest(requests[i], records[i]);
            (void)observer->OnSubscribe(count ? records.data() : nullptr, count);
        });
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::OnSubscribe, end, m_eSessionType = " << m_eSessionType << self(this));
    // A failure from the notification itself takes precedence; an allocation failure shows only
    // when that result is ZEQ_S_OK. What the observers return is ignored.
    return result == ZEQ_S_OK ? built : result;
}

} // namespace zeq
