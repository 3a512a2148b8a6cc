/*
 * Drives CCaptureProcessing directly, without a device: Played feeds the far-end queue that
 * Process then takes its echo reference from, so a played block has to go in before the captured
 * block it is to be cancelled from.
 */
#include "capture_processing.h"
#include "far_end_queue.h"
#include "tavaudioengine/testing.h"

namespace tavaudioengine {
namespace testing {

struct CaptureProcessingProbe::Parts {
    explicit Parts(uint32_t rate)
        : farEnd(std::make_shared<detail::CFarEndQueue>(rate)), processing(rate, farEnd), rate(rate)
    {}
    // Declared before processing, because members are initialised in this order and processing is
    // built from it.
    std::shared_ptr<detail::CFarEndQueue> farEnd;
    detail::CCaptureProcessing processing;
    uint32_t rate;
};

CaptureProcessingProbe::CaptureProcessingProbe(uint32_t rate) : m_parts(std::make_unique<Parts>(rate)) {}
CaptureProcessingProbe::~CaptureProcessingProbe() = default;

void CaptureProcessingProbe::Switch(bool echoCancelling, bool noiseSuppression, bool gainControl)
{
    m_parts->processing.SetEchoCancelling(echoCancelling);
    m_parts->processing.SetNoiseSuppression(noiseSuppression);
    m_parts->processing.SetGainControl(gainControl);
}

void CaptureProcessingProbe::Played(const int16_t* block, size_t count)
{
    m_parts->farEnd->OnPlayed(block, count, m_parts->rate, 0);
}

bool CaptureProcessingProbe::Process(int16_t* block, size_t count) { return m_parts->processing.Run(block, count); }

} // namespace testing
} // namespace tavaudioengine
