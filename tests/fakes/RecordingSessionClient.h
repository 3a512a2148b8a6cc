/*
 * Replaces the RTP stack's session client in tests, so a test can check what a session asked for
 * and choose the replies it gets. The inline operations funnel into Rec, Get or
 * KeepPolicySubscription, and the operation's name ties everything together: it opens the logged
 * text and is the key for `results`, `queued` and `outValues`. The reply tables and the kept
 * records are public fields, while the call log is private and read through Calls and Count.
 * Replies have to be set before the call that should receive them, and RecordingVeloHookScope has
 * to be in place before the session asks for its client.
 */
#pragma once
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "velo/IRTPSessionClient.h"
#include "velo/velo.h"
#include "zeq/ZeqHookInterfaces.h"

// A session client that records every call as "Name(arg,...)" (numbers in
// decimal, pointers as "set" or "null"), answers each operation with a
// settable result (0 by default) and keeps copies of the records it is
// handed. Installed through the RTP-stack hook with InstallRecordingVeloHook.
namespace zeqtest {

// The inline setters store sinks, observers and callbacks as plain pointers without taking a
// reference, so a test that calls through one must know that its owner is still alive.
class RecordingSessionClient : public velo::IRTPSessionClient {
public:
    RecordingSessionClient() = default;
    ~RecordingSessionClient() override = default;

    // Returns the count after the increment: the first AddRef on a fresh client gives 1, because
    // m_refs starts at 0.
    uint32_t AddRef() override { return ++m_refs; }
    // Reaching zero does not delete the client, so whoever created it must keep it alive for as
    // long as the session may call it and destroy it afterwards. Each Release needs an earlier
    // AddRef, since the counter is unsigned and would go from 0 to 4294967295.
    uint32_t Release() override { return --m_refs; }
    // Lets a test check that the session gave back what it took: a balanced set of AddRef and
    // Release calls brings this back to its earlier value.
    uint32_t Refs() const { return m_refs.load(); }

    // A bare pointer argument converts to const void* and so selects the pointer overload of Rec.
    // The log then tells only null from non-null, which keeps the expected text the same from run
    // to run.
    int32_t SetPackageAllocator(zeq::IZeqMediaPackageAllocator* a) override { return Rec("SetPackageAllocator", a); }
    int32_t SetPayloadSpecificIndicationSink(velo::IRTPPayloadSpecificIndicationSink* s) override
    {
        // Stored whatever the answer is: even when `results` makes this operation fail, the field
        // holds the pointer just passed. Passing null clears it.
        indicationSink = s;
        return Rec("SetPayloadSpecificIndicationSink", s);
    }
    int32_t SetSendingFilterSink(velo::ISendingFilterSink* s) override
    {
        sendingFilterSink = s;
        return Rec("SetSendingFilterSink", s);
    }
    int32_t RegisterSessionConfigObserver(velo::IRTPSessionConfigObserver* o) override
    {
        configObserver = o;
        return Rec("RegisterSessionConfigObserver", o);
    }
    int32_t UnregisterSessionConfigObserver(velo::IRTPSessionConfigObserver* o) override
    {
        // Leaves configObserver as it was, so the field means the observer last registered and not
        // the one still active. The log is where a test sees that the unregistration took place.
        return Rec("UnregisterSessionConfigObserver", o);
    }
    int32_t SetSimulcastRequestCallback(velo::IRTPSimulcastRequestCallback* c) override
    {
        simulcastRequest = c;
        return Rec("SetSimulcastRequestCallback", c);
    }
    int32_t SetSimulcastResponseCallback(velo::IRTPSimulcastResponseCallback* c) override
    {
        simulcastResponse = c;
        return Rec("SetSimulcastResponseCallback", c);
    }
    velo::IRTPChannel* CreateRTPChannel(uint32_t label, uint32_t* reserved) override;
    int32_t SetTransport(zeq::IZeqMediaTransport* t) override { return Rec("SetTransport", t); }
    int32_t ReceiveRTCPPacket(zeq::IZeqMediaPackage* package) override;
    uint32_t GetRTCPPacketCnt(uint8_t type, bool sent) override
    {
        // The count handed back is the operation's result. Setting results["GetRTCPPacketCnt"] to
        // 5 reports five packets for every type and direction, unless a queued answer comes first,
        // and -1 would turn into 4294967295.
        return static_cast<uint32_t>(Rec("GetRTCPPacketCnt", {type, sent}));
    }
    int32_t StartQoS(velo::VELOQoSParams* params) override;
    // Empty braces could also initialise a null pointer, but overload resolution prefers the
    // initializer_list, so this is logged as a call without arguments and not as one with a null
    // pointer.
    int32_t StopQoS() override { return Rec("StopQoS", {}); }
    int32_t PauseQoS(bool r) override { return Rec("PauseQoS", {r}); }
    int32_t ResumeQoS(bool r) override { return Rec("ResumeQoS", {r}); }
    int32_t SetInitialBandwidth(uint32_t v) override { return Rec("SetInitialBandwidth", {v}); }
    // Getters that go through Get have two settings under one name: `results` for the return value
    // and `outValues` for what is written to the reference.
    int32_t GetInitialBandwidth(uint32_t& v) override { return Get("GetInitialBandwidth", v); }
    int32_t SetMaxPacketSize(uint16_t v) override { return Rec("SetMaxPacketSize", {v}); }
    // The stored 64-bit value is cut to 16 bits here: an outValues entry of 70000 arrives as 70000
    // - 65536 = 4464. Keep the entry at 65535 or below.
    int32_t GetMaxPacketSize(uint16_t& v) override { return Get("GetMaxPacketSize", v); }
    int32_t SetMaxBandwidth(uint32_t v) override { return Rec("SetMaxBandwidth", {v}); }
    int32_t SetPacketizationMode(uint32_t v) override { return Rec("SetPacketizationMode", {v}); }
    int32_t EnableSCR(uint8_t v) override { return Rec("EnableSCR", {v}); }
    int32_t SetSCRVersion(uint8_t v) override { return Rec("SetSCRVersion", {v}); }
    int32_t EnableAsmRsm(uint8_t v) override { return Rec("EnableAsmRsm", {v}); }
    int32_t SetMaxFecOverhead(uint32_t v) override { return Rec("SetMaxFecOverhead", {v}); }
    int32_t EnableFecProbing(bool v) override { return Rec("EnableFecProbing", {v}); }
    int32_t SetDynamicFecLevelScheme(uint32_t v) override { return Rec("SetDynamicFecLevelScheme", {v}); }
    int32_t GetDynamicFecLevelScheme(uint32_t& v) override { return Get("GetDynamicFecLevelScheme", v); }
    // Only the presence of the record is logged. Its contents are not copied, so a test cannot
    // check the values behind the pointer.
    int32_t SetStreamBandwidth(const void* r) override { return Rec("SetStreamBandwidth", r); }
    int32_t SetMaxSendingDelay(uint32_t v) override { return Rec("SetMaxSendingDelay", {v}); }
    int32_t SetFeatureToggles(const void* t) override { return Rec("SetFeatureToggles", t); }
    // The pointer goes to Rec as const, so the caller's buffer is not filled and keeps what it
    // held before the call, even when the answer is 0.
    int32_t GetFeatureToggles(void* t) override { return Rec("GetFeatureToggles", t); }
    int32_t SetRecordLossData(uint8_t v) override { return Rec("SetRecordLossData", {v}); }
    // Returns the low eight bits of the result: an answer of 1 comes back as 1, but 256 comes back
    // as 0.
    uint8_t GetRecordLossData() override { return static_cast<uint8_t>(Rec("GetRecordLossData", {})); }
    int32_t SetRTPSessionFlag(uint8_t v) override { return Rec("SetRTPSessionFlag", {v}); }
    int32_t SetStreamOption(uint32_t selector, uint32_t option, const void* value, uint32_t size) override;
    int32_t EnableMSync(bool v) override { return Rec("EnableMSync", {v}); }
    int32_t DisableResponseMSync(bool v) override { return Rec("DisableResponseMSync", {v}); }
    int32_t EnableFIR(bool v) override { return Rec("EnableFIR", {v}); }
    int32_t EnablePLI(bool v) override { return Rec("EnablePLI", {v}); }
    int32_t EnableTMMBR(bool v) override { return Rec("EnableTMMBR", {v}); }
    int32_t EnableSendingCSRC(bool v) override { return Rec("EnableSendingCSRC", {v}); }
    // This name also begins EnableFECForRTX, so Count("EnableFEC") takes in both operations.
    // Count("EnableFEC(") with the parenthesis counts this one alone. The same holds for EnableRTX
    // and EnableRTXForFEC, and for IndicatePictureLoss and its Timeout form.
    int32_t EnableFEC(bool v) override { return Rec("EnableFEC", {v}); }
    int32_t UseOneSendingSSRC(bool v) override { return Rec("UseOneSendingSSRC", {v}); }
    int32_t EnableBandwidthRollback(bool v) override { return Rec("EnableBandwidthRollback", {v}); }
    int32_t SetUseEpoch(uint64_t v) override { return Rec("SetUseEpoch", {v}); }
    int32_t PurgeKeyBefore(uint64_t v) override { return Rec("PurgeKeyBefore", {v}); }
    int32_t EnableFECForRTX(bool v) override { return Rec("EnableFECForRTX", {v}); }
    int32_t EnableRTXForFEC(bool v) override { return Rec("EnableRTXForFEC", {v}); }
    int32_t EnableHybridResilience(bool v) override { return Rec("EnableHybridResilience", {v}); }
    int32_t EnableMultiSSRCforSRTP(bool v) override { return Rec("EnableMultiSSRCforSRTP", {v}); }
    int32_t EnableRtpPaddingToProbe(bool v) override { return Rec("EnableRtpPaddingToProbe", {v}); }
    int32_t OnTransportReconnected() override { return Rec("OnTransportReconnected", {}); }
    int32_t EnableAudioDynamicFec(uint8_t v) override { return Rec("EnableAudioDynamicFec", {v}); }
    int32_t EnablePeloFreshAPI(uint8_t v) override { return Rec("EnablePeloFreshAPI", {v}); }
    int32_t CleanOverlappedStreams(bool v) override { return Rec("CleanOverlappedStreams", {v}); }
    int32_t SetUsingHexel(bool v) override { return Rec("SetUsingHexel", {v}); }
    int32_t EnableRTX(bool v) override { return Rec("EnableRTX", {v}); }
    int32_t EnableSframe(bool v) override { return Rec("EnableSframe", {v}); }
    int32_t GetMediaFlowRtcpEvidence(void* e) override { return Rec("GetMediaFlowRtcpEvidence", e); }
    int32_t SetFecInfo(const velo::VELOFecRecord* local, const velo::VELOFecRecord* remote,
                       uint32_t direction) override;
    int32_t AddRTPExtension(const char* uri, uint8_t id, uint32_t mask) override;
    int32_t SetCodecPayloadType(uint32_t codec, uint8_t pt, uint32_t clock, uint32_t mask) override
    {
        return Rec("SetCodecPayloadType", {codec, pt, clock, mask});
    }
    int32_t SetCodecPayloadTypeList(const velo::VELOCodecPayloadType* entries, uint8_t count) override;
    int32_t SetSecurityConfiguration(uint32_t direction, const velo::VELOSecurityRecord* record) override;
    int32_t SetPeloRtxInfo(const velo::VELORtxInfo* info, uint32_t direction) override;
    int32_t EnableRTCPXR(const velo::VELORTCPXRConfig* config) override;
    int32_t SetMutedStatus(uint8_t mute, uint32_t direction) override
    {
        return Rec("SetMutedStatus", {mute, direction});
    }
    int32_t UpdateEpochKey(uint64_t id, const uint8_t* key, uint32_t length, bool flag, uint32_t v24,
                           uint16_t v28) override;
    int32_t InitSframe(uint16_t suite, uint16_t v2, uint32_t version) override
    {
        return Rec("InitSframe", {suite, v2, version});
    }
    int32_t SetRTPShareType(uint8_t type, uint8_t annotation) override
    {
        return Rec("SetRTPShareType", {type, annotation});
    }
    int32_t SetRTPSessionParameter(uint32_t selector, uint64_t value, uint32_t v16) override
    {
        return Rec("SetRTPSessionParameter", {selector, value, v16});
    }
    int32_t EnablePeloDREDRecommendation(velo::VELOPeloDREDRecommendation r) override
    {
        // The record is flattened into its two fields, uFirst before uSecond, so the expected text
        // has two numbers and not "set".
        return Rec("EnablePeloDREDRecommendation", {r.uFirst, r.uSecond});
    }

    // Header extensions.
    int32_t TurnOnRTPHeaderExtensions(uint32_t type, const velo::RTPHeaderExtType* types, uint8_t count) override;
    int32_t EnumBuiltinRTPHeaderExtensions(uint32_t type, int (*iterate)(const char*)) override;
    int32_t EnableWebRTCAbsCapTimeExtToggle(bool v) override { return Rec("EnableWebRTCAbsCapTimeExtToggle", {v}); }
    int32_t EnableTWCCSeqExtToggle(bool v) override { return Rec("EnableTWCCSeqExtToggle", {v}); }
    int32_t RegisterRTPExtensionProcessFunc(const char* uri, velo::RTPExtensionBuilder builder,
                                            velo::RTPExtensionParser parser) override;
    int32_t QueryRTPExtensionID(const char* uri, uint32_t direction, uint8_t& id) override;

    // Statistics: answered from the records below.
    int32_t GetSessionStatistics(velo::VELOSessionStatistics& statistics) override;
    int32_t GetLocalNetStatistics(velo::VELOStreamStatistics* records, uint32_t& count, bool all) override;
    int32_t GetActiveNetStatistics(velo::VELOStreamStatistics* records, uint32_t& count, uint32_t capacity) override;
    const char* GetRTPNodeTypeName(uint32_t nodeType) override;
    int32_t GetLossBurstStatistics(velo::VELOLossBurstLen& statistics) override;
    int32_t GetOOOStatistics(velo::VELOOutOfOrderGapLen& statistics) override;

    int32_t QueryRemoteCName(uint32_t ssrc, velo::VELOCNameBlock& name) override;
    int32_t SetLocalCName(const char* name) override;
    int32_t GetLocalCName(velo::VELOCNameBlock& name) override;
    int32_t Failover() override { return Rec("Failover", {}); }
    int32_t OnSend() override { return Rec("OnSend", {}); }
    velo::IRTPPacketQuerier* GetPacketQuerier(uint32_t direction) override;
    int32_t UpdateCSI(uint32_t key, uint32_t csi) override { return Rec("UpdateCSI", {key, csi}); }
    // The key is logged, but the value is looked up by operation name alone, so every key gets the
    // same CSI until the outValues entry is changed.
    int32_t GetCSI(uint32_t key, uint32_t& csi) override { return Get("GetCSI", csi, {key}); }
    uint64_t GetLossRawDataRecordedBytes() override;
    int32_t ResetCodecInfo() override { return Rec("ResetCodecInfo", {}); }
    int32_t SendTelephoneEvent(uint8_t event, uint16_t duration, uint8_t volume) override
    {
        // Arguments of different widths all widen to uint64_t, so a uint8_t is written as a number
        // and not as a character: event 5, duration 160 and volume 10 give
        // "SendTelephoneEvent(5,160,10)".
        return Rec("SendTelephoneEvent", {event, duration, volume});
    }
    int32_t SendPexorinEyePosition(uint32_t vid, velo::PexorinEyePosition position) override;

    int32_t IndicatePictureLoss(uint32_t sourceId, uint32_t ssrc, uint32_t value, bool bFir, bool& sent) override;
    int32_t IndicatePictureLossTimeout(uint32_t sourceId) override
    {
        return Rec("IndicatePictureLossTimeout", {sourceId});
    }

    // Simulcast: calls recorded, records kept.
    int32_t RegisterPolicyId(uint8_t id, uint32_t policy, uint16_t value, uint32_t direction) override
    {
        return Rec("RegisterPolicyId", {id, policy, value, direction});
    }
    int32_t SetMaxSubsessionChannels(uint8_t count, uint32_t direction) override
    {
        return Rec("SetMaxSubsessionChannels", {count, direction});
    }
    // The six overloads differ only in the type of their policy block. Each passes its own number
    // along, because that type is lost once the block becomes a const void*.
    int32_t SubscribeByPolicy(const velo::SubsessionPolicy0Info& i, const velo::SubsessionPayload& p) override
    {
        // sizeof has to be taken here, where the block's type is still known. The number and the
        // type must stay paired: a wrong number would make a test read the bytes as another
        // policy's structure.
        return KeepPolicySubscription(0, &i, sizeof(i), p);
    }
    int32_t SubscribeByPolicy(const velo::SubsessionPolicy1Info& i, const velo::SubsessionPayload& p) override
    {
        return KeepPolicySubscription(1, &i, sizeof(i), p);
    }
    int32_t SubscribeByPolicy(const velo::SubsessionPolicy2Info& i, const velo::SubsessionPayload& p) override
    {
        return KeepPolicySubscription(2, &i, sizeof(i), p);
    }
    int32_t SubscribeByPolicy(const velo::SubsessionPolicy3Info& i, const velo::SubsessionPayload& p) override
    {
        return KeepPolicySubscription(3, &i, sizeof(i), p);
    }
    int32_t SubscribeByPolicy(const velo::SubsessionPolicy4Info& i, const velo::SubsessionPayload& p) override
    {
        return KeepPolicySubscription(4, &i, sizeof(i), p);
    }
    int32_t SubscribeByPolicy(const velo::SubsessionPolicy5Info& i, const velo::SubsessionPayload& p) override
    {
        return KeepPolicySubscription(5, &i, sizeof(i), p);
    }
    int32_t Unsubscribe(uint8_t id) override { return Rec("Unsubscribe", {id}); }
    int32_t UnsubscribeAll() override { return Rec("UnsubscribeAll", {}); }
    int32_t SendRequest() override { return Rec("SendRequest", {}); }
    int32_t SubscribeRequests(const velo::SubsessionChannelRequest* requests, uint8_t count) override;
    int32_t Announce(const velo::SubsessionChannelAnnounce* announce, bool flag) override;

    // Returned by value, so a test can walk through the list while the session goes on adding
    // calls. Later calls do not show up in a list already fetched.
    std::vector<std::string> Calls() const;
    void ClearCalls();
    // Calls whose text starts with `prefix`.
    int Count(const std::string& prefix) const;

    // The answer of one operation (by name) from now on; for the getters
    // also the value they write.
    std::map<std::string, int32_t> results;
    // One 64-bit map serves out-parameters of every width, as Get casts to the type at hand.
    // Without an entry the caller's variable is left unwritten, which is not the same as an entry
    // of 0.
    std::map<std::string, uint64_t> outValues;
    // Answers used once each, in order, before `results`.
    std::map<std::string, std::vector<int32_t>> queued;
    // What CreateRTPChannel hands out: the channel of the label, else
    // `channel`; null makes it fail.
    velo::IRTPChannel* channel = nullptr;
    std::map<uint32_t, velo::IRTPChannel*> channelsByLabel;

    // The sinks and callbacks the session registered.
    velo::IRTPPayloadSpecificIndicationSink* indicationSink = nullptr;
    // Null until the matching setter runs, so a test should check the pointer before calling
    // through it.
    velo::ISendingFilterSink* sendingFilterSink = nullptr;
    velo::IRTPSessionConfigObserver* configObserver = nullptr;
    velo::IRTPSimulcastRequestCallback* simulcastRequest = nullptr;
    velo::IRTPSimulcastResponseCallback* simulcastResponse = nullptr;

    // What the statistics operations answer. The stream lists fill as many
    // records as there is room for; `claimedStreamCount`, when set, is the
    // count reported instead.
    velo::VELOSessionFigures sessionFigures{};
    uint32_t unmeasuredFigures = 0; // VELOSessionFigure bits handed back
    std::vector<uint32_t> activeSsrcs;
    std::vector<velo::VELOStreamStatistics> localStreams;
    std::vector<velo::VELOStreamStatistics> activeStreams;
    // Signed and 64 bits wide so that it can hold every uint32_t count, 0 included, beside its
    // starting -1, which is no valid count.
    int64_t claimedStreamCount = -1;
    // Node type names; a type without an entry has none (null).
    std::map<uint32_t, std::string> nodeTypeNames;
    velo::VELOLossBurstLen lossBursts{};
    velo::VELOOutOfOrderGapLen outOfOrderGaps{};
    std::string remoteCName;
    std::string localCName;
    // GetPacketQuerier's answers by direction.
    std::map<uint32_t, velo::IRTPPacketQuerier*> queriers;
    // URIs EnumBuiltinRTPHeaderExtensions hands the iterator.
    std::vector<std::string> builtinUris;
    std::vector<int32_t> turnedOnTypes;
    velo::PexorinEyePosition eyePosition{};
    // The out-flag of IndicatePictureLoss.
    bool pictureLossSent = true;

    // SubscribeByPolicy: the policy, a copy of its block, the payload.
    struct PolicySubscription {
        // The number of the SubscribeByPolicy overload that was called, 0 to 5. It tells which
        // SubsessionPolicy structure the bytes in `block` belong to.
        uint32_t policy;
        // To read a field back, copy these bytes into a structure of the type that `policy` names.
        // A byte vector promises no type of its own, and one container type can hold blocks of
        // different sizes.
        std::vector<uint8_t> block;
        velo::SubsessionPayload payload;
    };
    std::vector<PolicySubscription> policySubscriptions;
    std::vector<velo::SubsessionChannelRequest> subscribedRequests;
    velo::SubsessionChannelAnnounce announced{};
    std::vector<velo::SubsessionAnnounceEntry> announcedEntries;
    velo::VELOQoSParams qos{};
    std::string qosLabel;
    std::vector<velo::VELOFecRecord> fecLocal;
    std::vector<velo::VELOFecRecord> fecRemote;
    velo::VELOSecurityRecord security{};
    bool securityHadEKT = false;
    velo::VELOEKTRecord ekt{};
    velo::VELORtxInfo rtx{};
    velo::VELORTCPXRConfig rtcpXR{};
    std::vector<velo::VELOCodecPayloadType> payloadTypes;
    std::vector<uint8_t> streamOptionValue;
    std::vector<uint8_t> rtcpBytes;
    uint32_t rtcpOffset = 0;
    int32_t rtcpFormat = -1;

private:
    // Chosen for braced arguments. Unsigned integers and bool widen to uint64_t without loss, so
    // true is logged as 1, while a signed variable inside the braces is a narrowing conversion
    // that does not compile without a cast.
    int32_t Rec(const std::string& name, std::initializer_list<uint64_t> args);
    // Chosen for a single unbraced pointer. A call that has to log a pointer together with numbers
    // fits neither overload and must build its own text for Answer.
    int32_t Rec(const std::string& name, const void* pointer);
    // Records `text` and answers the next result of `name`.
    int32_t Answer(const std::string& name, std::string text);
    // Takes the block as untyped bytes, so one function serves all six overloads. `size` must be
    // the size of the real structure, as nothing else says how far to read.
    int32_t KeepPolicySubscription(uint32_t policy, const void* block, size_t size,
                                   const velo::SubsessionPayload& payload);
    // Shared path of the simple getters. The written value and the returned result are
    // independent: with a result of -1 and an out-value of 1200, the caller receives both, which
    // lets a test check that a session ignores a value delivered with a failure.
    template <class T>
    int32_t Get(const std::string& name, T& out, std::initializer_list<uint64_t> args = {})
    {
        // Logged first, so the call shows up in the log whether or not a value was set for it.
        const int32_t result = Rec(name, args);
        // find leaves the map unchanged, whereas operator[] would insert a 0 and make each later
        // call overwrite the caller's variable with it.
        auto it = outValues.find(name);
        if (it != outValues.end())
            out = static_cast<T>(it->second);
        return result;
    }

    // Starts at 0 because the object's creator does not count as a holder. Atomic, so references
    // may be taken and dropped on different threads.
    std::atomic<uint32_t> m_refs{0};
    // Mutable so that const members such as Calls and Count are able to lock it.
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// What the recording hook saw when the session asked for its client.
struct RecordedClientRequest {
    // Tells a session that never asked for a client, 0, from one that asked with default
    // parameters, as both leave `params` and `flag` looking the same.
    int count = 0;
    // There is room for one request only, so once `count` is above 1 the parameters of every
    // request cannot all be found here.
    velo::VELOSessionParams params{};
    bool flag = false;
};

// Installs an RTP-stack hook whose CreateRTPSessionClient records the
// request and hands out `client` with one reference (or null); when
// `makeHook` is false the hook cannot be made at all. Restores the default
// hook on destruction.
class RecordingVeloHookScope {
public:
    // Both pointers are borrowed and are used when the session asks for its client, after this
    // constructor has returned, so the objects must outlive the scope.
    RecordingVeloHookScope(RecordingSessionClient* client, RecordedClientRequest* request, bool makeHook = true);
    // Brings back the default hook and not the one installed before it, so scopes should not be
    // nested: the end of an inner one would also end the recording of the outer one.
    ~RecordingVeloHookScope();
    // Not copyable, because the destructor of a copy would reset the hook while the first scope is
    // still in use.
    RecordingVeloHookScope(const RecordingVeloHookScope&) = delete;
    RecordingVeloHookScope& operator=(const RecordingVeloHookScope&) = delete;
};

} // namespace zeqtest
