#include "ZeqMediaEngine.h"

#include <chrono>
#include <cstring>
#include <thread>
#include <string_view>

#include "ZeqAudioCodecEnumerator.h"
#include <new>

#include "ZeqAudioEngineMetrics.h"
#include "ZeqAudioDeviceController.h"
#include "ZeqAudioDeviceEnumerator.h"
#include "ZeqAudioDeviceManager.h"
#include "ZeqAudioDeviceNotifier.h"
#include "ZeqAudioEngineStatusNotifier.h"
#include "ZeqAudioSysDefaultDevice.h"
#include "ZeqNetworkIndicatorImp.h"
#include "ZeqFuncTracer.h"
#include "ZeqLocalAudioTrack.h"
#include "ZeqInterfaceHookFactory.h"
#include "ZeqMediaSession.h"
#include "ZeqMediaSyncBox.h"
#include "ZeqMediaVocabulary.h"
#include "ZeqMutexGuard.h"
#include "ZeqSafeString.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TavAudioEngineInst.h"

#include "ZeqMediaEngineShared.h"

namespace zeq {

using namespace engine_detail;
// ---- audio information, metrics and options ----

namespace {

// The buffer size of each readable information kind; 0 for the kinds that
// cannot be read.
constexpr int32_t kInfoKinds = 26;
int32_t InfoSize(int32_t kind)
{
    switch (kind) {
    case 0:
    case 2:
    case 12:
    case 17:
    case 18:
        return 4;
    case 1:
    case 3:
    case 6:
    case 10:
    case 13:
        return 1;
    case 4:
        return sizeof(tagZeqAEAudioStreamInfo);
    case 5:
        return sizeof(tagZeqAEAudioReportInfo);
    case 7:
    case 8:
        return sizeof(tagZeqAudioConcealmentInfo);
    case 9:
        return sizeof(tagZeqAEAudioDataMetics);
    case 14:
        return 8;
    case 15:
    case 19:
    case 20:
        return sizeof(_ZEQAudioTXMQEDataMetricsInfo);
    case 16:
        return sizeof(_ZEQAudioRXMQEDataMetricsInfo);
    case 23:
        return 2;
    case 24:
        return sizeof(tagZeqAEAudioIdentifiers);
    case 25:
        return 12;
    default:
        return 0;
    }
}

// A plain value of the audio engine's information: zero unless the audio
// engine writes it; its answer is not looked at.
template <class Value>
void ReadEngineValue(ITavAudioEngine& engine, void* out, int32_t number)
{
    Value value = 0;
    (void)engine.GetEngineInfo(&value, sizeof value, number);
    std::memcpy(out, &value, sizeof value);
}

// A value the audio engine answers through its own operation; copied only
// when the audio engine answers 0.
void ReadEngineUInt32(void* out, int32_t answer, uint32_t value)
{
    if (answer == 0)
        std::memcpy(out, &value, sizeof value);
}

// The audio engine's metric record of `number`, converted into the caller's
// record when the audio engine gives it; otherwise the audio engine's answer
// and the caller's record is left alone.
template <class EngineRecord, class Record>
ZEQRESULT ReadMetrics(ITavAudioEngine& engine, void* pInfo, int32_t number,
                      ZEQRESULT (*convert)(const EngineRecord&, Record*))
{
    EngineRecord record;
    const int32_t answer = engine.GetEngineInfo(&record, sizeof record, number);
    if (answer != 0)
        return answer;
    return convert(record, static_cast<Record*>(pInfo));
}

} // namespace

ZEQRESULT CZeqMediaEngine::ConverAEAudioDataMetics2ZeqAudioDataMetics(const tagTAVAEAudioDataMetics& src,
                                                                      tagZeqAEAudioDataMetics* dst)
{
    return ConvertAudioDataMetrics(src, dst);
}

ZEQRESULT CZeqMediaEngine::ConverAEAudioTXMQEMetics2ZeqAudioTXMetics(const _tagTAVAEAudioTXMQEDataMetrics& src,
                                                                     _ZEQAudioTXMQEDataMetricsInfo* dst)
{
    return ConvertAudioTXMetrics(src, dst);
}

ZEQRESULT CZeqMediaEngine::ConverAEAudioRXMQEMetics2ZeqAudioRXMetics(const _tagTAVAEAudioRXMQEDataMetrics& src,
                                                                     _ZEQAudioRXMQEDataMetricsInfo* dst)
{
    return ConvertAudioRXMetrics(src, dst);
}

ZEQRESULT CZeqMediaEngine::GetAudioEngineInfo(void* pInfo, int nInfoLen, ZeqMediaInfo_AudioEngine eType)
{
    if (!pInfo || !IsAudioEnvironmentInited())
        return ZEQ_E_POINTER;
    auto engine = LockAudioEngine();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::GetAudioEngineInfo, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    const auto kind = static_cast<int32_t>(eType);
    const int32_t size = kind >= 0 && kind < kInfoKinds ? InfoSize(kind) : 0;
    if (size == 0)
        return ZEQ_E_NOINTERFACE;
    if (nInfoLen != size)
        return ZEQ_E_INVALIDARG;
    return ReadAudioEngineInfo(*engine, pInfo, kind);
}

ZEQRESULT CZeqMediaEngine::ReadAudioEngineInfo(ITavAudioEngine& engine, void* pInfo, int32_t kind)
{
    auto* bytes = static_cast<uint8_t*>(pInfo);
    switch (kind) {
    case 0:
        ReadEngineValue<uint32_t>(engine, pInfo, 0);
        return ZEQ_S_OK;
    case 2:
        ReadEngineValue<uint32_t>(engine, pInfo, 3);
        return ZEQ_S_OK;
    case 3:
        ReadEngineValue<uint8_t>(engine, pInfo, 4);
        return ZEQ_S_OK;
    case 23:
        ReadEngineValue<uint16_t>(engine, pInfo, 12);
        return ZEQ_S_OK;
    case 14:
        ReadEngineValue<uint32_t>(engine, bytes, 6);
        ReadEngineValue<uint32_t>(engine, bytes + 4, 7);
        return ZEQ_S_OK;
    case 1:
        bytes[0] = m_bEngineStartupFlag ? 1 : 0;
        return ZEQ_S_OK;
    case 6:
    case 10:
    case 13: {
        uint8_t value = 0;
        if (kind == 6) {
            (void)engine.GetAudioEngineInfo6(&value);
        } else if (kind == 10) {
            (void)engine.GetAudioEngineInfo10(&value);
        } else {
            bool gain = false;
            (void)engine.GetAGCEnable(&gain, kGainSideInfo, 0);
            value = gain ? 1 : 0;
        }
        bytes[0] = value;
        return ZEQ_S_OK;
    }
    case 12:
    case 17:
    case 18: {
        uint32_t value = 0;
        const int32_t answer = kind == 12   ? engine.GetAudioEngineInfo12(&value)
                               : kind == 17 ? engine.GetAudioEngineInfo17(&value)
                                            : engine.GetAudioEngineInfo18(&value);
        ReadEngineUInt32(pInfo, answer, value);
        return ZEQ_S_OK;
    }
    case 25: {
        // The caller's buffer need not be aligned: the values go through
        // aligned copies, and what the audio engine leaves stays as it was.
        uint32_t values[3];
        std::memcpy(values, pInfo, sizeof values);
        const int32_t answer = engine.GetAudioEngineInfo25(&values[0], &values[1], &values[2]);
        std::memcpy(pInfo, values, sizeof values);
        return answer;
    }
    case 4: {
        TavAEAudioStreamInfo record;
        if (engine.GetEngineInfo(&record, sizeof record, 1) != 0)
            return ZEQ_S_FALSE;
        ConvertAudioStreamInfo(record, *static_cast<tagZeqAEAudioStreamInfo*>(pInfo));
        return ZEQ_S_OK;
    }
    case 5: {
        TavAEAudioReportInfo record;
        if (engine.GetEngineInfo(&record, sizeof record, 2) != 0)
            return ZEQ_S_FALSE;
        ConvertAudioReportInfo(record, *static_cast<tagZeqAEAudioReportInfo*>(pInfo));
        return ZEQ_S_OK;
    }
    case 7:
    case 8: {
        audio_jitter_buffer::AudioConcealmentInfo info;
        if (engine.GetConcealmentInfo(info, kind == 7 ? 0 : 1) == 0)
            ConvertConcealmentInfo(info, *static_cast<tagZeqAudioConcealmentInfo*>(pInfo));
        return ZEQ_S_OK;
    }
    case 9:
        return ReadMetrics(engine, pInfo, 5, &ConverAEAudioDataMetics2ZeqAudioDataMetics) == ZEQ_S_OK ? ZEQ_S_OK
                                                                                                      : ZEQ_S_FALSE;
    case 15:
    case 19:
    case 20:
        return ReadMetrics(engine, pInfo,
                           kind == 15   ? 8
                           : kind == 19 ? 10
                                        : 11,
                           &ConverAEAudioTXMQEMetics2ZeqAudioTXMetics);
    case 16:
        return ReadMetrics(engine, pInfo, 9, &ConverAEAudioRXMQEMetics2ZeqAudioRXMetics);
    case 24: {
        TavAEAudioIdentifiers record;
        const int32_t answer = engine.GetEngineInfo(&record, sizeof record, 13);
        if (answer != 0)
            return answer;
        ConvertAudioIdentifiers(record, *static_cast<tagZeqAEAudioIdentifiers*>(pInfo));
        return ZEQ_S_OK;
    }
    default:
        return ZEQ_E_NOINTERFACE;
    }
}

std::optional<int32_t> CZeqMediaEngine::LocalAudioTrackChannelId() const
{
    if (!m_pLocalAudioTrack)
        return std::nullopt;
    return m_pLocalAudioTrack->GetChannelId();
}

ZEQRESULT CZeqMediaEngine::SetAudioEngineInfo(void* pInfo, int nInfoLen, ZeqMediaInfo_AudioEngine eType)
{
    const ZEQRESULT made = CheckAudioEnvironment();
    if (made != ZEQ_S_OK)
        return made;
    if (!pInfo)
        return ZEQ_E_POINTER;
    auto engine = LockAudioEngine();
    if (!engine) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::SetAudioEngineInfo, audio engine is NULL" << self(this));
        return ZEQ_E_FAIL;
    }
    return WriteAudioEngineInfo(*engine, pInfo, nInfoLen, static_cast<int32_t>(eType));
}

ZEQRESULT CZeqMediaEngine::WriteAudioEngineInfo(ITavAudioEngine& engine, void* pInfo, int nInfoLen, int32_t kind)
{
    const auto* bytes = static_cast<const uint8_t*>(pInfo);
    uint32_t value = 0;
    if (nInfoLen == 4)
        std::memcpy(&value, pInfo, sizeof value);
    switch (kind) {
    case 1:
        return nInfoLen == 1 ? SetFixedAudioProcessingArch(bytes[0] != 0) : ZEQ_E_INVALIDARG;
    case 6:
        if (nInfoLen != 1)
            return ZEQ_E_INVALIDARG;
        (void)engine.SetAudioEngineInfo6(bytes[0]);
        return ZEQ_S_OK;
    case 11:
        (void)engine.SetAudioEngineInfo11();
        return ZEQ_S_OK;
    case 12:
        return nInfoLen == 4 ? engine.SetAudioEngineInfo12(value) : ZEQ_E_INVALIDARG;
    case 19:
        return nInfoLen == 4 ? engine.SetAudioEngineInfo19(value) : ZEQ_E_INVALIDARG;
    case 21: {
        if (nInfoLen != 1)
            return ZEQ_E_INVALIDARG;
        const std::optional<int32_t> channelId = LocalAudioTrackChannelId();
        if (!channelId) {
            ZEQ_TRACE_WARNING_LINE("CZeqMediaEngine::SetAudioEngineInfo, no local audio track" << self(this));
            return ZEQ_E_POINTER;
        }
        (void)engine.SetAudioEngineInfo21(*channelId, bytes[0], 0);
        return ZEQ_S_OK;
    }
    case 22:
        // The value is the buffer's first byte, so an empty buffer has none.
        if (nInfoLen <= 0)
            return ZEQ_E_INVALIDARG;
        (void)engine.SetAudioEngineInfo22(64, bytes[0]);
        return ZEQ_S_OK;
    default:
        return ZEQ_E_NOINTERFACE;
    }
}

bool CZeqMediaEngine::VoiceQualityIndicatorinZEQClient(ZeqVoiceQualityIndicator& indicator)
{
    auto engine = LockAudioEngine();
    if (!engine)
        return false;
    TavAEVoiceQualityIndicator record;
    (void)engine->GetVoiceQualityIndicator(&record);
    indicator.uQuality = record.uQuality;
    indicator.uFlag = record.uFlag;
    return true;
}

ZEQRESULT CZeqMediaEngine::ResetAudioReceiveMetrics()
{
    auto engine = LockAudioEngine();
    return engine ? engine->ResetAudioReceiveMetrics() : ZEQ_S_FALSE;
}

ZEQRESULT CZeqMediaEngine::SetOption(ZeqAudioOption eOption, void* pValue, unsigned int uSize)
{
    if (!pValue || uSize == 0)
        return ZEQ_E_INVALIDARG;
    ZEQRESULT result = ZEQ_E_INVALIDARG;
    if (static_cast<int32_t>(eOption) == kAudioOption1001 && uSize == 1) {
        m_bAudioOption1001 = *static_cast<const uint8_t*>(pValue) != 0;
        result = ZEQ_S_OK;
    }
    if (auto engine = LockAudioEngine())
        result = engine->SetOption(static_cast<int32_t>(eOption), pValue, uSize);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::SetOption, option = " << static_cast<int32_t>(eOption) << kv("res", result)
                                                                << self(this));
    return result;
}

ZEQRESULT CZeqMediaEngine::GetOption(ZeqAudioOption eOption, void* pValue, unsigned int uSize)
{
    if (!pValue || uSize == 0)
        return ZEQ_E_INVALIDARG;
    ZEQRESULT result = ZEQ_E_INVALIDARG;
    if (static_cast<int32_t>(eOption) == kAudioOption1001 && uSize == 1) {
        *static_cast<uint8_t*>(pValue) = m_bAudioOption1001 ? 1 : 0;
        result = ZEQ_S_OK;
    }
    if (auto engine = LockAudioEngine())
        result = engine->GetOption(static_cast<int32_t>(eOption), pValue, uSize);
    ZEQ_TRACE_INFO_LINE("CZeqMediaEngine::GetOption, option = " << static_cast<int32_t>(eOption) << kv("res", result)
                                                                << self(this));
    return result;
}

} // namespace zeq
