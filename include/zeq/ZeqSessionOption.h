#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zeq {

// Options of a media session (IZeqMediaSession::SetOption / GetOption).
enum ZeqSessionOption : int32_t {
    ZeqSessionOption_EnableRTCP = 0,
    ZeqSessionOption_EnableQOS = 1,
    ZeqSessionOption_PauseQOS = 2,
    ZeqSessionOption_RTPFecInfo = 3,
    ZeqSessionOption_RTPExtension = 4,
    ZeqSessionOption_CodecPayloadTypeMap = 5,
    ZeqSessionOption_SecurityConfiguration = 6,
    ZeqSessionOption_InitialBandwidth = 7,
    ZeqSessionOption_MaxPacketSize = 8,
    ZeqSessionOption_PacketizationMode = 9,
    ZeqSessionOption_MaxBandwidth = 10,
    ZeqSessionOption_EnableSendingFilterFeedback = 11,
    ZeqSessionOption_RTPExtensionEx = 12,
    ZeqSessionOption_EnableHaldeSCR = 13,
    ZeqSessionOption_SetQosLabel = 14,
    ZeqSessionOption_MaxRTPPayloadSize = 15,
    ZeqSessionOption_MaxFecOverhead = 16,
    ZeqSessionOption_FecProbing = 17,
    ZeqSessionOption_DynamicFecLevelScheme = 18,
    ZeqSessionOption_SetQosPriority = 19,
    ZeqSessionOption_StreamBandwidth = 20,
    ZeqSessionOption_MaxSendingDelay = 21,
    ZeqSessionOption_FeatureToggles = 22,
    ZeqSessionOption_RecordLossData = 23,
    ZeqSessionOption_RTPSessionFlag = 24,
    ZeqSessionOption_MutedStatus = 25,
    ZeqSessionOption_HaldeSCRVersion = 26,
    ZeqSessionOption_SharingOverVideoPipeline = 27,
    ZeqSessionOption_TransportUpdated = 28,
    ZeqSessionOption_EnableMSync = 29,
    ZeqSessionOption_DisableResponseMSync = 30,
    ZeqSessionOption_EnableFIR = 31,
    ZeqSessionOption_EnablePLI = 32,
    ZeqSessionOption_CodecPayloadTypeMap_Ext = 2000,
    ZeqSessionOption_CodecPayloadTypeMap_Vid = 2001,
    ZeqSessionOption_PeloRtxInfo = 2002,
    ZeqSessionOption_EnableRTCPXR = 2003,
    ZeqSessionOption_Enable_TMMBR = 2004,
    ZeqSessionOption_Enable_Sending_CSRC = 2005,
    ZeqSessionOption_Enable_FEC = 2006,
    ZeqSessionOption_EnableRTXLongDelayTolerantOptmization = 2007,
    ZeqSessionOption_UseOneSendingSSRC = 2008,
    ZeqSessionOption_EnableBandwidthRollback = 2009,
    ZeqSessionOption_SetUseEpoch = 2010,
    ZeqSessionOption_UpdateEpochKey = 2011,
    ZeqSessionOption_InitSframe = 2012,
    ZeqSessionOption_PurgeKeyBefore = 2013,
    ZeqSessionOption_Enable_FECForRTX = 2014,
    ZeqSessionOption_Enable_RTXForFEC = 2015,
    ZeqSessionOption_Transport_Reconnected = 2016,
    ZeqSessionOption_Enable_HybridResilience = 2017,
    ZeqSessionOption_EnableMultiSSRCforSRTP = 2018,
    ZeqSessionOption_EnableAsmRsm = 2019,
    ZeqSessionOption_EnableRtpPaddingToProbe = 2020,
    ZeqSessionOption_RTP_ShareType = 2021,
    ZeqSessionOption_EnableAudioDynamicFec = 2022,
    ZeqSessionOption_EnablePeloFreshAPI = 2023,
    ZeqSessionOption_RTPSessionParameter = 2024,
    ZeqSessionOption_CleanOverlappedStreams = 2025,
    ZeqSessionOption_UsingHexel = 2026,
    ZeqSessionOption_EnablePeloDREDRecommendation = 2027,
    ZeqSessionOption_Enable_RTX = 2028,
    ZeqSessionOption_EnableSframe = 2029,
    ZeqSessionOption_MediaFlowRtcpEvidence = 2030,
};

// Values of the record options. All little-endian, laid out as the
// application fills them.

// ZeqSessionOption_EnableQOS. Modes other than 1 and 2 are taken as 3.
struct ZeqQosConfig {
    uint32_t uQosMode;
    uint8_t bQosEnabled;
    uint8_t uParamA;
    uint8_t uParamB;
    uint8_t uParamC;
};
static_assert(sizeof(ZeqQosConfig) == 8, "QoS config is 8 bytes");

// ZeqSessionOption_PauseQOS. Mode 2 is receiver based.
struct ZeqQosPauseConfig {
    uint32_t uQosMode;
    uint8_t bPauseQoS;
};
static_assert(sizeof(ZeqQosPauseConfig) == 8, "QoS pause config is 8 bytes");

// One direction of ZeqSessionOption_RTPFecInfo.
struct ZeqFecParam {
    uint8_t uFirst;               // 0 passed on
    uint8_t uPayloadType;         // 1
    uint8_t uUnread[10];          // 2
    uint32_t uFecType;            // 12
    uint8_t uByte16;              // 16 passed on
    uint8_t uByte17;              // 17 passed on
    uint32_t uValue20;            // 20 passed on
    uint8_t uByte24;              // 24 passed on
    uint32_t uValue28;            // 28 passed on
    std::vector<uint32_t> values; // 32 copied and passed on
};

struct ZeqRTPFecInfo {
    ZeqFecParam local;
    ZeqFecParam remote;
};

// ZeqSessionOption_RTPExtension; sExtURI is zero-terminated.
struct ZeqRTPExtension {
    const char* sExtURI;
    uint8_t uExtID;
};
static_assert(sizeof(ZeqRTPExtension) == 16, "RTP extension is 16 bytes");

// ZeqSessionOption_RTPExtensionEx; uDir bit 0 sending, bit 1 receiving.
struct ZeqRTPExtensionEx {
    const char* sExtURI;
    uint8_t uExtID;
    uint32_t uDir;
};
static_assert(sizeof(ZeqRTPExtensionEx) == 16, "RTP extension ex is 16 bytes");
static_assert(offsetof(ZeqRTPExtensionEx, uDir) == 12, "uDir at 12");

// ZeqSessionOption_CodecPayloadTypeMap.
struct ZeqCodecPayloadTypeMap {
    uint32_t eCodecType;
    uint8_t uPayloadType;
    uint32_t uClockRate;
};
static_assert(sizeof(ZeqCodecPayloadTypeMap) == 12, "codec payload type map is 12 bytes");
static_assert(offsetof(ZeqCodecPayloadTypeMap, uClockRate) == 8, "uClockRate at 8");

// ZeqSessionOption_CodecPayloadTypeMap_Ext, and one entry of the list of
// ZeqSessionOption_CodecPayloadTypeMap_Vid. dir 1 sending, 2 receiving, 3 both.
struct ZeqCodecPayloadTypeMapEx {
    uint32_t eCodecType;
    uint8_t uPayloadType;
    uint32_t uClockRate;
    uint32_t dir;
};
static_assert(sizeof(ZeqCodecPayloadTypeMapEx) == 16, "codec payload type map ex is 16 bytes");
static_assert(offsetof(ZeqCodecPayloadTypeMapEx, dir) == 12, "dir at 12");

// The value of ZeqSessionOption_CodecPayloadTypeMap_Vid.
using ZeqCodecPayloadTypeList = std::vector<ZeqCodecPayloadTypeMapEx>;

struct ZeqEKTConfiguration {
    uint32_t uValue0;
    uint64_t uValue8;
    uint32_t uValue16;
    uint16_t uValue20;
};
static_assert(sizeof(ZeqEKTConfiguration) == 24, "EKT configuration is 24 bytes");

// ZeqSessionOption_SecurityConfiguration. The key and salt bytes stay the
// application's and must outlive the session.
struct ZeqSecurityConfiguration {
    uint32_t eSecurityDirection;
    uint32_t eCryptoSuiteType;
    const uint8_t* pPrimaryKeySalt;
    uint32_t uPrimaryKeySaltLength;
    uint32_t eRTPSecurityService;
    uint32_t eRTCPSecurityService;
    uint32_t eFECOrder;
    const ZeqEKTConfiguration* pEKTConfiguration;
    uint8_t bOnlyCryptRTP;
    uint32_t uValue44;
};
static_assert(sizeof(ZeqSecurityConfiguration) == 48, "security configuration is 48 bytes");
static_assert(offsetof(ZeqSecurityConfiguration, pPrimaryKeySalt) == 8, "key at 8");
static_assert(offsetof(ZeqSecurityConfiguration, pEKTConfiguration) == 32, "EKT at 32");
static_assert(offsetof(ZeqSecurityConfiguration, bOnlyCryptRTP) == 40, "bOnlyCryptRTP at 40");
static_assert(offsetof(ZeqSecurityConfiguration, uValue44) == 44, "passed value at 44");

struct ZeqPeloRtxInfo {
    uint8_t version;
    uint8_t payloadType;
    uint8_t srtpRTXOrder;
    uint32_t maxBufTimeInMs;
    uint32_t uUnread8;
    uint32_t eStreamDirection;
};
static_assert(sizeof(ZeqPeloRtxInfo) == 16, "RTX info is 16 bytes");
static_assert(offsetof(ZeqPeloRtxInfo, eStreamDirection) == 12, "eStreamDirection at 12");

// Only bit 0 of each byte is used.
struct ZeqRTCPXRConfig {
    uint8_t rcvr_rtt;
    uint8_t voip_metrics;
};
static_assert(sizeof(ZeqRTCPXRConfig) == 2, "RTCP XR config is 2 bytes");

struct ZeqMutedStatus {
    uint8_t muteStatus;
    uint32_t direction;
};
static_assert(sizeof(ZeqMutedStatus) == 8, "muted status is 8 bytes");

// 30 bytes are read. The key bytes stay the application's.
struct ZeqEpochKey {
    uint64_t epochId;
    const uint8_t* pKey;
    uint32_t uKeyLength;
    uint8_t uFlag; // bit 0
    uint32_t uValue24;
    uint16_t uValue28;
};
static_assert(sizeof(ZeqEpochKey) == 32, "epoch key is 32 bytes");
static_assert(offsetof(ZeqEpochKey, uFlag) == 20, "flag at 20");
static_assert(offsetof(ZeqEpochKey, uValue28) == 28, "16-bit value at 28");
constexpr uint32_t kZeqEpochKeyBytesRead = 30;

struct ZeqSframeConfig {
    uint16_t cipherSuite;
    uint16_t uValue2;
    uint32_t version;
};
static_assert(sizeof(ZeqSframeConfig) == 8, "SFrame config is 8 bytes");

struct ZeqRTPShareType {
    uint8_t type;
    uint8_t annotation;
};
static_assert(sizeof(ZeqRTPShareType) == 2, "share type is 2 bytes");

// 20 bytes are read. Selector 1 picks the stack's parameter 2, any other 0.
struct ZeqRTPSessionParameter {
    uint32_t uSelector;
    uint64_t uValue;
    uint32_t uValue16;
};
static_assert(sizeof(ZeqRTPSessionParameter) == 24, "session parameter is 24 bytes");
static_assert(offsetof(ZeqRTPSessionParameter, uValue16) == 16, "value at 16");
constexpr uint32_t kZeqRTPSessionParameterBytesRead = 20;

// Byte 0 bit 0 switches the recommendation on; all 16 bytes go to the stack.
struct ZeqPeloDREDRecommendation {
    uint8_t bytes[16];
};
static_assert(sizeof(ZeqPeloDREDRecommendation) == 16, "DRED recommendation is 16 bytes");

} // namespace zeq
