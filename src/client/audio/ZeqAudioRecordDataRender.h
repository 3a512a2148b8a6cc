#pragma once
#include <atomic>
#include <vector>

#include "corekit/mutex.h"
#include "zeq/IZeqAudioRecordDataSink.h"
#include "zeq/IZeqExternalRenderer.h"

namespace zeq {

// The renderer the recorder opens its capture device with: hands every
// captured block to the registered sinks, in the order they were added, and
// measures its power. Owned by the recorder; holds no references on the
// sinks. The lock is held while the sinks are called, so that adding or
// removing a sink waits for a running fan-out; a sink may add or remove
// sinks from inside its call.
class CZeqAudioRecordDataRender : public IZeqExternalRenderer {
public:
    static constexpr float kSilencePowerDb = -127.0f;

    CZeqAudioRecordDataRender();
    ~CZeqAudioRecordDataRender() override;

    CZeqAudioRecordDataRender(const CZeqAudioRecordDataRender&) = delete;
    CZeqAudioRecordDataRender& operator=(const CZeqAudioRecordDataRender&) = delete;

    // Null and sinks already there are ignored.
    void AddDataSink(IZeqAudioRecordDataSink* pSink);
    void RemoveDataSink(IZeqAudioRecordDataSink* pSink);
    void RemoveAllDataSinks();
    // The power in dB of the last 16- or 32-bit block.
    [[nodiscard]] float Power() const { return m_fPower.load(); }

    ZEQRESULT IsPushModeSupport(bool& supported) override;
    ZEQRESULT RenderMediaData(IZeqMediaPackage* package) override;
    // Called on the audio engine's capture thread.
    ZEQRESULT RenderMediaData(int64_t timestamp, ZeqMediaFormatType type, void* format, uint8_t* data,
                              uint32_t length) override;
    ZEQRESULT IsPullModeSupport(bool& supported) override;
    ZEQRESULT RegisterRequestAnswerer(IZeqExternalRenderAnswerer* answerer) override;
    ZEQRESULT UnregisterRequestAnswerer() override;

private:
    corekit::CRkMutexThreadRecursive m_mutex;
    std::vector<IZeqAudioRecordDataSink*> m_sinks;
    std::atomic<float> m_fPower{kSilencePowerDb};
};

} // namespace zeq
