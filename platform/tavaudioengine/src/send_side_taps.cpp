// The send side's data taps and processing locations: what the
// application's transports and processing objects see of a captured block.
#include "record_channel.h"
#include "send_side.h"
#include "tavaudioengine/AudioSampleHelpers.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kCapturedTap = 1;
constexpr int32_t kSentTap = 2;
constexpr int32_t kEncoderInputTap = 4;
constexpr int32_t kFirstSendProcessing = 1;
constexpr int32_t kSendMixProcessing = 2;

uint32_t Millis(uint64_t us) { return static_cast<uint32_t>(us / 1000u); }

// The processed copy of the block this thread runs.
thread_local std::vector<int16_t> t_processed;
} // namespace

const int16_t* CSendSide::RunCaptureTaps(const int16_t* block, size_t count, uint64_t captureUs)
{
    if (!m_pTaps)
        return block;
    const TavWaveFormat format = CAudioTaps::MonoFormat(m_uDeviceRate);
    m_pTaps->Deliver(kCapturedTap, block, count, format, Millis(captureUs));
    if (!m_pTaps->HasProcessing(kFirstSendProcessing) && !m_pTaps->HasProcessing(kSendMixProcessing))
        return block;
    t_processed.assign(block, block + count);
    m_pTaps->Process(kFirstSendProcessing, t_processed.data(), count, format);
    m_pTaps->Process(kSendMixProcessing, t_processed.data(), count, format);
    return t_processed.data();
}

void CSendSide::DeliverSendTap(const int16_t* block, size_t count, uint64_t captureUs)
{
    if (m_pTaps)
        m_pTaps->Deliver(kSentTap, block, count, CAudioTaps::MonoFormat(m_uDeviceRate), Millis(captureUs));
}

// The caller holds the channel's mutex; the resampled block is in
// m_resampleOut.
void CRecordChannel::DeliverEncoderInput(uint64_t captureUs)
{
    if (!m_pTaps || !m_pTaps->HasTransports(kEncoderInputTap) || m_resampleOut.empty())
        return;
    m_encoderInput.resize(m_resampleOut.size());
    FloatToShort(m_resampleOut.data(), m_encoderInput.data(), static_cast<unsigned>(m_resampleOut.size()));
    m_pTaps->Deliver(kEncoderInputTap, m_encoderInput.data(), m_encoderInput.size(),
                     CAudioTaps::MonoFormat(m_codec.uRate), Millis(captureUs));
}

} // namespace detail
} // namespace tavaudioengine
