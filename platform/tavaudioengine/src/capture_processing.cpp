#include "capture_processing.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <algorithm>

#include "tavaudioengine/device_io.h"

namespace tavaudioengine {
namespace detail {

namespace {
// The preprocessor aims at a loudness figure, not an RMS: measured through
// the engine, a voiced tone settles 6 dB below the level it is given, so
// the level it is given is the RMS target 6 dB up.
constexpr float kLevelToLoudness = 2.0f;
// Largest attenuations in dB: the library's own noise figure, a deeper one
// for the background noise, none where only the echo is to go.
constexpr int kNoiseSuppressDb = -15;
constexpr int kBackgroundNoiseSuppressDb = -30;
constexpr int kNoNoiseSuppressDb = 0;
// The residual echo: the library's figures alone and while the near end
// talks, and deeper ones for less echo.
constexpr int kEchoSuppressDb = -40;
constexpr int kEchoSuppressActiveDb = -15;
constexpr int kLessEchoSuppressDb = -60;
constexpr int kLessEchoSuppressActiveDb = -30;

void Control(SpeexPreprocessState_* state, int request, int value) { speex_preprocess_ctl(state, request, &value); }
} // namespace

void CCaptureProcessing::PreprocessDeleter::operator()(SpeexPreprocessState_* s) const
{
    speex_preprocess_state_destroy(s);
}
void CCaptureProcessing::EchoDeleter::operator()(SpeexEchoState_* s) const { speex_echo_state_destroy(s); }

CCaptureProcessing::CCaptureProcessing(uint32_t deviceRate, std::shared_ptr<CFarEndQueue> farEnd)
    : m_uDeviceRate(deviceRate),
      m_uFrame(deviceRate / 100),
      m_pFarEnd(std::move(farEnd)),
      m_farEnd(m_uFrame),
      m_cancelled(m_uFrame)
{}

CCaptureProcessing::~CCaptureProcessing() { Drop(); }

// The caller holds the lock (or is the destructor). The preprocessor
// refers to the echo state: it goes first.
void CCaptureProcessing::Drop()
{
    m_pPreprocess.reset();
    m_pEcho.reset();
    m_bApplied = false;
}

void CCaptureProcessing::Release()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pPreprocess || m_pEcho)
        Drop();
}

CCaptureProcessing::Switches CCaptureProcessing::Wanted() const
{
    Switches want;
    const bool music = m_bMusic.load();
    want.echo = m_bEchoCancelling.load();
    want.noise = !music && m_bNoiseSuppression.load();
    want.gain = !music && m_bGainControl.load();
    want.background = !music && m_bBackgroundNoise.load();
    if (want.echo) {
        want.lessEcho = m_bLessEcho.load();
        want.jointNlp = m_bJointNlp.load();
        want.longTail = m_bLongTail.load();
    }
    return want;
}

// Makes or drops the states the switches need: a canceller of another tail
// is made anew (and converges afresh) and takes no old reference.
bool CCaptureProcessing::MakeStates(const Switches& want)
{
    const bool newTail = m_bApplied && want.longTail != m_applied.longTail;
    if (m_pEcho && (!want.echo || newTail)) {
        if (m_pPreprocess)
            speex_preprocess_ctl(m_pPreprocess.get(), SPEEX_PREPROCESS_SET_ECHO_STATE, nullptr);
        m_pEcho.reset();
    }
    if (!want.Preprocess()) {
        Drop();
        return false;
    }
    const auto frame = static_cast<int>(m_uFrame);
    const auto rate = static_cast<int>(m_uDeviceRate);
    if (want.echo && !m_pEcho) {
        const uint32_t tailMs = want.longTail ? kLongTailMs : kTailMs;
        m_pEcho.reset(speex_echo_state_init(frame, static_cast<int>(m_uDeviceRate * tailMs / 1000)));
        if (!m_pEcho)
            return false;
        int r = rate;
        speex_echo_ctl(m_pEcho.get(), SPEEX_ECHO_SET_SAMPLING_RATE, &r);
        m_pFarEnd->Clear();
        m_bApplied = false;
    }
    if (!m_pPreprocess) {
        m_pPreprocess.reset(speex_preprocess_state_init(frame, rate));
        if (!m_pPreprocess)
            return false;
        m_bApplied = false;
    }
    return true;
}

void CCaptureProcessing::ApplyPreprocess(const Switches& want)
{
    SpeexPreprocessState_* p = m_pPreprocess.get();
    // The residual echo is suppressed by the denoiser's gain, so it runs
    // for the echo too, then leaving the noise as it is.
    Control(p, SPEEX_PREPROCESS_SET_DENOISE, want.noise || want.background || want.echo ? 1 : 0);
    Control(p, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS,
            want.background ? kBackgroundNoiseSuppressDb
            : want.noise    ? kNoiseSuppressDb
                            : kNoNoiseSuppressDb);
    Control(p, SPEEX_PREPROCESS_SET_AGC, want.gain ? 1 : 0);
    if (want.gain) {
        float level = kCaptureGainTarget * kLevelToLoudness;
        speex_preprocess_ctl(p, SPEEX_PREPROCESS_SET_AGC_LEVEL, &level);
    }
    speex_preprocess_ctl(p, SPEEX_PREPROCESS_SET_ECHO_STATE, m_pEcho.get());
    const int suppress = want.lessEcho ? kLessEchoSuppressDb : kEchoSuppressDb;
    const int active = want.jointNlp ? suppress : want.lessEcho ? kLessEchoSuppressActiveDb : kEchoSuppressActiveDb;
    Control(p, SPEEX_PREPROCESS_SET_ECHO_SUPPRESS, suppress);
    Control(p, SPEEX_PREPROCESS_SET_ECHO_SUPPRESS_ACTIVE, active);
    m_applied = want;
    m_bApplied = true;
}

bool CCaptureProcessing::Configure(const Switches& want)
{
    if (!MakeStates(want))
        return false;
    if (!m_bApplied || !(want == m_applied))
        ApplyPreprocess(want);
    return true;
}

// The block against the same length of what was played: the filter finds
// the echo path's delay and shape itself, within its tail.
void CCaptureProcessing::CancelEcho(int16_t* block, size_t count)
{
    (void)m_pFarEnd->Pop(m_farEnd.data(), count);
    speex_echo_cancellation(m_pEcho.get(), block, m_farEnd.data(), m_cancelled.data());
    std::copy_n(m_cancelled.data(), count, block);
}

bool CCaptureProcessing::Run(int16_t* block, size_t count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!Configure(Wanted()) || count != m_uFrame)
        return false;
    if (m_pEcho)
        CancelEcho(block, count);
    (void)speex_preprocess_run(m_pPreprocess.get(), block);
    return true;
}

} // namespace detail
} // namespace tavaudioengine
