// The switches of a session client: the two that choose how a lost picture
// is asked for act; every other one names something this stack does not do
// and is refused, with a warning line, when asked for. The table below is
// the one list of them (tests walk it).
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
};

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
        const std::string line = std::string("CRTPSessionClient::") + operation + ", unsupported " + missing;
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

std::vector<testing::SessionSwitch> testing::SessionSwitches()
{
    std::vector<SessionSwitch> switches;
    for (const SwitchRow& row : kSwitches)
        switches.push_back({row.operation, row.missing == nullptr});
    return switches;
}

} // namespace velo
