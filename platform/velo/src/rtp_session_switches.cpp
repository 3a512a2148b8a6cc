// The switches of a session client: those that choose how a lost picture
// is asked for, retransmission, padding probes, muting and a transport
// updated act; every other one names something this stack does not do and
// is refused, with a warning line, when asked for. A switch set per number
// (stream options, session parameters) or per direction (muting) has a row
// per value the media session can give, named "<operation>.<value>". The
// table below is the one list of them (tests walk it).
#include <cstring>
#include <string>

#include "corekit/trace.h"
#include "rtp_session_client.h"
#include "velo/VeloResult.h"
#include "velo/testing.h"

namespace velo {

namespace {

constexpr unsigned long kWarningLevel = 1;

struct SwitchRow {
    const char* operation;
    // What the stack lacks, for the warning line; null: the switch acts.
    const char* missing;
};

constexpr SwitchRow kSwitches[] = {
    {"EnablePLI", nullptr},
    {"EnableFIR", nullptr},
    {"EnableMultiSSRCforSRTP", nullptr},
    {"EnableRTX", nullptr},
    {"EnableRtpPaddingToProbe", nullptr},
    {"SetInitialBandwidth", "bandwidth estimation: no start value to begin from"},
    {"SetMaxBandwidth", "bandwidth estimation: no encoder rate to cap"},
    {"SetMaxSendingDelay", "send pacing queue"},
    {"EnableBandwidthRollback", "bandwidth estimation: nothing to roll back"},
    {"EnableSCR", "scalable content resilience"},
    {"SetSCRVersion", "scalable content resilience"},
    {"EnableAsmRsm", "assembly and reassembly of split media"},
    {"SetMaxFecOverhead", "forward error correction"},
    {"SetDynamicFecLevelScheme", "forward error correction"},
    {"EnableFecProbing", "forward error correction"},
    {"EnableFEC", "forward error correction"},
    {"EnableFECForRTX", "forward error correction"},
    {"EnableRTXForFEC", "forward error correction"},
    {"EnableHybridResilience", "forward error correction"},
    {"EnableAudioDynamicFec", "forward error correction"},
    {"EnableTMMBR", "temporary maximum bit rate requests"},
    {"EnableRTCPXR", "extended reports"},
    {"EnableMSync", "multi-stream sync"},
    {"DisableResponseMSync", "multi-stream sync: no request to answer"},
    {"EnableSendingCSRC", "contributing sources: no mixer feeds the stack"},
    {"UseOneSendingSSRC", "one sending SSRC: every channel has its own"},
    {"CleanOverlappedStreams", "overlapped stream cleaning"},
    {"EnablePeloFreshAPI", "the fresh stream interface"},
    {"SetRTPSessionFlag", "session flags"},
    {"SetRTPShareType", "share types"},
    {"SetRecordLossData", "loss data recording"},
    {"SetUsingHexel", "the hexel transport"},
    {"EnableTWCCSeqExtToggle", "the transport-wide sequence element"},
    {"EnableWebRTCAbsCapTimeExtToggle", "the absolute capture time element"},
    {"EnableSframe", "SFrame end-to-end encryption"},
    {"SetMutedStatus.1", nullptr},
    {"SetMutedStatus.2", nullptr},
    {"SetStreamOption.5", "sharing over the video pipeline (stream option 5)"},
    {"SetStreamOption.6", nullptr},
    {"SetStreamOption.10", "long-delay tolerant retransmission (stream option 10)"},
    {"SetRTPSessionParameter.0", "session parameter 0"},
    {"SetRTPSessionParameter.2", "session parameter 2"},
    {"SetFeatureToggles", "feature toggles: no toggle names a feature of this stack"},
    {"SetStreamBandwidth", "stream bandwidths: no encoder rate to cap"},
    {"EnablePeloDREDRecommendation", "deep redundancy recommendations: the Opus encoder has no DRED"},
};

// The stream option of a transport updated, as the media session numbers it.
constexpr uint32_t kStreamOptionTransportUpdated = 6;
// The directions of muting.
constexpr uint32_t kSendDirection = 1;
constexpr uint32_t kReceiveDirection = 2;

// Retransmission is for video only; the warning of an audio session's.
constexpr const char* kAudioRetransmission =
    "retransmission of audio: a packet asked for again comes after its playout";

const SwitchRow* FindSwitch(const char* operation)
{
    for (const SwitchRow& row : kSwitches)
        if (std::strcmp(row.operation, operation) == 0)
            return &row;
    return nullptr;
}

} // namespace

int32_t CRTPSessionClient::Unsupported(const char* operation, bool enable)
{
    if (!enable)
        return Keep(operation, 0);
    const SwitchRow* row = FindSwitch(operation);
    return Refuse(operation, row && row->missing ? row->missing : "switch");
}

int32_t CRTPSessionClient::Refuse(const char* operation, const char* missing)
{
    if (corekit::external_trace_mask_relaxed() >= static_cast<int>(kWarningLevel)) {
        // A row of one value ("SetStreamOption.5") warns under its operation.
        const char* dot = std::strchr(operation, '.');
        const std::string name = dot ? std::string(operation, dot) : std::string(operation);
        const std::string line = "CRTPSessionClient::" + name + ", unsupported " + missing;
        corekit::rido_trace_write(kWarningLevel, "velo", line.c_str());
    }
    return VELO_ERR_UNSUPPORTED;
}

int32_t CRTPSessionClient::RefuseAudioRetransmission(const char* operation)
{
    return Refuse(operation, kAudioRetransmission);
}

// ---- switches that act ----

int32_t CRTPSessionClient::EnablePLI(bool enable)
{
    m_bPictureLossOn.store(enable);
    return Keep("EnablePLI", enable);
}

int32_t CRTPSessionClient::EnableFIR(bool enable)
{
    m_bFullIntraOn.store(enable);
    return Keep("EnableFIR", enable);
}

// Every SSRC of a protected session is protected, whichever way this is set.
int32_t CRTPSessionClient::EnableMultiSSRCforSRTP(bool enable) { return Keep("EnableMultiSSRCforSRTP", enable); }

// Any mute status other than 0 mutes the direction.
int32_t CRTPSessionClient::SetMutedStatus(uint8_t muteStatus, uint32_t direction)
{
    const bool muted = muteStatus != 0;
    if (direction == kSendDirection)
        m_core->SetSendMuted(muted);
    else if (direction == kReceiveDirection)
        m_core->SetReceiveMuted(muted);
    else
        return VELO_ERR_INVALID_ARG;
    return Keep(("SetMutedStatus." + std::to_string(direction)).c_str(), muted);
}

// A transport updated is a new path: while padding probes are on, each
// channel probes it after its next media, as after a reconnection. A path
// serves every stream, so the selector does not narrow it; 0 (nothing
// changed) is taken. The other options the session hands on are refused
// when asked for, and a number no row names is refused whatever its value.
int32_t CRTPSessionClient::SetStreamOption(uint32_t selector, uint32_t option, const void* value, uint32_t size)
{
    (void)selector;
    if (!value || size == 0 || size > sizeof(uint64_t))
        return VELO_ERR_INVALID_ARG;
    uint64_t number = 0;
    std::memcpy(&number, value, size);
    const std::string operation = "SetStreamOption." + std::to_string(option);
    if (option == kStreamOptionTransportUpdated) {
        if (number != 0)
            m_core->RequestPaddingProbe();
        return Keep(operation.c_str(), number);
    }
    if (!FindSwitch(operation.c_str()))
        return Refuse("SetStreamOption", ("stream option " + std::to_string(option)).c_str());
    return Unsupported(operation.c_str(), number != 0);
}

// ---- switches of what the stack does not do ----

int32_t CRTPSessionClient::SetInitialBandwidth(uint32_t v) { return Unsupported("SetInitialBandwidth", v != 0); }
int32_t CRTPSessionClient::SetMaxBandwidth(uint32_t v) { return Unsupported("SetMaxBandwidth", v != 0); }
int32_t CRTPSessionClient::SetMaxSendingDelay(uint32_t v) { return Unsupported("SetMaxSendingDelay", v != 0); }
int32_t CRTPSessionClient::EnableBandwidthRollback(bool v) { return Unsupported("EnableBandwidthRollback", v); }
int32_t CRTPSessionClient::EnableSCR(uint8_t v) { return Unsupported("EnableSCR", v != 0); }
int32_t CRTPSessionClient::SetSCRVersion(uint8_t v) { return Unsupported("SetSCRVersion", v != 0); }
int32_t CRTPSessionClient::EnableAsmRsm(uint8_t v) { return Unsupported("EnableAsmRsm", v != 0); }
int32_t CRTPSessionClient::SetMaxFecOverhead(uint32_t v) { return Unsupported("SetMaxFecOverhead", v != 0); }
int32_t CRTPSessionClient::SetDynamicFecLevelScheme(uint32_t v)
{
    return Unsupported("SetDynamicFecLevelScheme", v != 0);
}
int32_t CRTPSessionClient::EnableFecProbing(bool v) { return Unsupported("EnableFecProbing", v); }
int32_t CRTPSessionClient::EnableFEC(bool v) { return Unsupported("EnableFEC", v); }
int32_t CRTPSessionClient::EnableFECForRTX(bool v) { return Unsupported("EnableFECForRTX", v); }
int32_t CRTPSessionClient::EnableRTXForFEC(bool v) { return Unsupported("EnableRTXForFEC", v); }
int32_t CRTPSessionClient::EnableHybridResilience(bool v) { return Unsupported("EnableHybridResilience", v); }
int32_t CRTPSessionClient::EnableAudioDynamicFec(uint8_t v) { return Unsupported("EnableAudioDynamicFec", v != 0); }
int32_t CRTPSessionClient::EnableTMMBR(bool v) { return Unsupported("EnableTMMBR", v); }
int32_t CRTPSessionClient::EnableMSync(bool v) { return Unsupported("EnableMSync", v); }
// Not answering the far end's sync requests is what a stack without them
// does; answering them is refused.
int32_t CRTPSessionClient::DisableResponseMSync(bool disable) { return Unsupported("DisableResponseMSync", !disable); }
int32_t CRTPSessionClient::EnableSendingCSRC(bool v) { return Unsupported("EnableSendingCSRC", v); }
int32_t CRTPSessionClient::UseOneSendingSSRC(bool v) { return Unsupported("UseOneSendingSSRC", v); }
int32_t CRTPSessionClient::CleanOverlappedStreams(bool v) { return Unsupported("CleanOverlappedStreams", v); }
int32_t CRTPSessionClient::EnablePeloFreshAPI(uint8_t v) { return Unsupported("EnablePeloFreshAPI", v != 0); }
int32_t CRTPSessionClient::SetRTPSessionFlag(uint8_t v) { return Unsupported("SetRTPSessionFlag", v != 0); }
int32_t CRTPSessionClient::SetRTPShareType(uint8_t type, uint8_t annotation)
{
    return Unsupported("SetRTPShareType", type != 0 || annotation != 0);
}
int32_t CRTPSessionClient::SetRecordLossData(uint8_t v) { return Unsupported("SetRecordLossData", v != 0); }
int32_t CRTPSessionClient::SetUsingHexel(bool v) { return Unsupported("SetUsingHexel", v); }
int32_t CRTPSessionClient::EnableTWCCSeqExtToggle(bool v) { return Unsupported("EnableTWCCSeqExtToggle", v); }
int32_t CRTPSessionClient::EnableWebRTCAbsCapTimeExtToggle(bool v)
{
    return Unsupported("EnableWebRTCAbsCapTimeExtToggle", v);
}
int32_t CRTPSessionClient::SetRTPSessionParameter(uint32_t selector, uint64_t value, uint32_t value16)
{
    if (selector != 0 && selector != 2)
        return VELO_ERR_INVALID_ARG;
    return Unsupported(("SetRTPSessionParameter." + std::to_string(selector)).c_str(), value != 0 || value16 != 0);
}

int32_t CRTPSessionClient::SetFeatureToggles(const void* toggles)
{
    if (!toggles)
        return VELO_ERR_INVALID_ARG;
    VELOFeatureToggles copy;
    std::memcpy(&copy, toggles, sizeof(copy));
    return Unsupported("SetFeatureToggles", copy.uMask != 0);
}

// A record of no stream asks for nothing.
int32_t CRTPSessionClient::SetStreamBandwidth(const void* record)
{
    if (!record)
        return VELO_ERR_INVALID_ARG;
    VELOStreamBandwidth copy;
    std::memcpy(&copy, record, sizeof(copy));
    if (copy.uStreamCount > sizeof(copy.entries) / sizeof(copy.entries[0]))
        return VELO_ERR_INVALID_ARG;
    return Unsupported("SetStreamBandwidth", copy.uStreamCount != 0);
}

// Bit 0 of the record's first byte asks for the recommendations.
int32_t CRTPSessionClient::EnablePeloDREDRecommendation(VELOPeloDREDRecommendation recommendation)
{
    return Unsupported("EnablePeloDREDRecommendation", (recommendation.uFirst & 1) != 0);
}

std::vector<testing::SessionSwitch> testing::SessionSwitches()
{
    std::vector<SessionSwitch> switches;
    for (const SwitchRow& row : kSwitches)
        switches.push_back({row.operation, row.missing == nullptr});
    return switches;
}

} // namespace velo
