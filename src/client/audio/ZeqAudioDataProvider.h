#pragma once
#include <cstdint>
#include <memory>

#include "AudioSampleRingBuffer.h"
#include "IZeqAudioDataProvider.h"
#include "ZeqPlayStatusNotice.h"
#include "corekit/mutex.h"
#include "tavaudioengine/CtavResample.h"
#include "zeq/IZeqLocalPlayStatusSink.h"

namespace zeq {

// Holds the samples of one tone or clip that the tone player stores and
// hands them out as floats at the rate the playback side asks for,
// resampling in 10 ms input blocks when the rates differ, replaying the clip
// in loop mode, and telling the play-status sink once when a run of data is
// used up. One recursive mutex guards everything; the playback engine calls
// FetchMediaData with its own lock held (playback engine, then provider).
// The drained-data notice reaches the sink after both locks are released
// (see CZeqPlayStatusNotice).
class CZeqAudioDataProvider : public IZeqAudioDataProvider {
public:
    explicit CZeqAudioDataProvider(uint32_t capacity);
    ~CZeqAudioDataProvider() override;

    CZeqAudioDataProvider(const CZeqAudioDataProvider&) = delete;
    CZeqAudioDataProvider& operator=(const CZeqAudioDataProvider&) = delete;

    int32_t GetHandlerType() override { return 1; }
    int32_t FetchMediaData(float* data, unsigned samples, TavWaveFormat* format) override;
    uint32_t GetProviderCapacity() override;
    ZEQRESULT StoreData(TavWaveFormat const* format, unsigned char* data, unsigned length) override;
    void CleanData() override;
    int32_t FetchDataInMode(float* data, unsigned samples) override;

    // Loops > 0 replay the stored clip that many times; 0 or less switch
    // loop mode off. Always 0.
    int32_t SetLoopNum(int loops);
    bool GetLoopMode();
    // Whether stored samples are still to be played.
    [[nodiscard]] bool HasData();
    // The sink (not owned, may be null) told when the data run out. Always 0.
    int32_t SetAudioPlayStatusSink(IZeqLocalPlayStatusSink* sink);

    // Sets the resampler up for the store and fetch rates; false when either
    // is below 8000 Hz.
    [[nodiscard]] bool ResetResamplePolicy();
    // Fills n samples at the fetch rate from resampled stored data.
    [[nodiscard]] int DoResample(float* data, unsigned n);

    static constexpr int kInvalid = -1;
    static constexpr int kInvalidRate = -2;
    static constexpr int kNoData = AudioSampleRingBuffer::kNoData;

private:
    // Tops the resampler's input block up from the ring (silence where the
    // ring runs short); false, with the block emptied, when it gave nothing.
    [[nodiscard]] bool FillInputBlock();
    // Writes 16-bit samples into the ring as floats.
    [[nodiscard]] int WriteShorts(const unsigned char* data, unsigned count);
    void NotifyDrained();
    // The fetch at the store rate, under the lock: samples, or the failure.
    [[nodiscard]] int32_t FetchDirect(float* data, unsigned samples);

    const int16_t m_sInputBlockSpanMs = 10;
    const int16_t m_sOutputBufferSpanMs = 100;
    std::unique_ptr<AudioSampleRingBuffer> m_pRing;
    std::unique_ptr<CtavResample> m_pResampler;
    uint32_t m_uOutputCount = 0;
    uint32_t m_uInputCount = 0;
    std::unique_ptr<float[]> m_pInputBlock;
    uint32_t m_uInputBlockSize = 0;
    std::unique_ptr<float[]> m_pOutputBuffer;
    uint32_t m_uOutputBufferSize = 0;
    IZeqLocalPlayStatusSink* m_pDataStatusSink = nullptr;
    bool m_bDrainNoticeArmed = true;
    corekit::CRkMutexThreadRecursive m_mutex;
    TavWaveFormat m_storeFormat;
    TavWaveFormat m_fetchFormat;
    // One reference; null when it could not be made (no notices then).
    CZeqPlayStatusNotice* m_pNotice;
};

} // namespace zeq
