#include "capture_processing.h"

#include <speex/speex_preprocess.h>

#include "tavaudioengine/device_io.h"

namespace tavaudioengine {
namespace detail {

namespace {
// The preprocessor aims at a loudness figure, not an RMS: measured through
// the engine, a voiced tone settles 6 dB below the level it is given, so
// the level it is given is the RMS target 6 dB up.
constexpr float kLevelToLoudness = 2.0f;
} // namespace

void CCaptureProcessing::StateDeleter::operator()(SpeexPreprocessState_* s) const { speex_preprocess_state_destroy(s); }

CCaptureProcessing::CCaptureProcessing(uint32_t deviceRate) : m_uDeviceRate(deviceRate) {}

CCaptureProcessing::~CCaptureProcessing() = default;

// Makes the state on first need and sets its switches; a state with both
// off is dropped, so that turning processing on again starts afresh.
bool CCaptureProcessing::Configure(bool noiseSuppression, bool gainControl)
{
    if (!noiseSuppression && !gainControl) {
        m_pState.reset();
        return false;
    }
    if (!m_pState) {
        m_pState.reset(
            speex_preprocess_state_init(static_cast<int>(m_uDeviceRate / 100), static_cast<int>(m_uDeviceRate)));
        if (!m_pState)
            return false;
        m_bStateNoiseSuppression = !noiseSuppression; // set below
        m_bStateGainControl = !gainControl;
    }
    if (m_bStateNoiseSuppression != noiseSuppression) {
        int on = noiseSuppression ? 1 : 0;
        speex_preprocess_ctl(m_pState.get(), SPEEX_PREPROCESS_SET_DENOISE, &on);
        m_bStateNoiseSuppression = noiseSuppression;
    }
    if (m_bStateGainControl != gainControl) {
        int on = gainControl ? 1 : 0;
        speex_preprocess_ctl(m_pState.get(), SPEEX_PREPROCESS_SET_AGC, &on);
        float level = kCaptureGainTarget * kLevelToLoudness;
        speex_preprocess_ctl(m_pState.get(), SPEEX_PREPROCESS_SET_AGC_LEVEL, &level);
        m_bStateGainControl = gainControl;
    }
    return true;
}

bool CCaptureProcessing::Run(int16_t* block, size_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!Configure(m_bNoiseSuppression.load(), m_bGainControl.load()) || count != m_uDeviceRate / 100)
        return false;
    (void)speex_preprocess_run(m_pState.get(), block);
    return true;
}

} // namespace detail
} // namespace tavaudioengine
