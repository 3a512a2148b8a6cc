#pragma once
#include <atomic>
#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "MediaDataStreamInfo.h"
#include "corekit/mutex.h"
#include "tavaudioengine/AudioMixerImpl.h"
#include "zeq/IZeqMediaExternalProcessing.h"

namespace zeq {

// The clip mixer of one audio track: keeps the PCM clips the application
// pushes into the track and mixes those of its processing location into
// every block the audio engine processes there, adding them to the block or
// replacing it while a Replace clip plays. Not reference counted: the track
// owns it alone.
//
// AddMediaDataStream runs on the application's thread, OnMediaProcessing on
// the engine's processing thread. The stream lock guards the clips and the
// per-clip mix buffers, the mixer lock the mixer and its output; the order
// is always stream lock, then mixer lock. Every buffer the processing call
// mixes into is made at admission, so that the call finds one per playing
// clip.
class CZeqMediaDataPlaybackManager : public IZeqMediaExternalProcessing {
public:
    using StreamPtr = std::shared_ptr<MediaDataStreamInfo>;

    explicit CZeqMediaDataPlaybackManager(ZeqMediaExternalProcessingLocation location);
    CZeqMediaDataPlaybackManager();
    ~CZeqMediaDataPlaybackManager() override;

    CZeqMediaDataPlaybackManager(const CZeqMediaDataPlaybackManager&) = delete;
    CZeqMediaDataPlaybackManager& operator=(const CZeqMediaDataPlaybackManager&) = delete;

    ZEQRESULT OnMediaProcessing(ZeqMediaFormatType type, _tagAudioRawFormat* format, uint8_t* data, uint32_t length,
                                const void* context, uint32_t contextValue) override;
    ZeqMediaExternalProcessingLocation GetProcessingLocation() override;
    void SetProcessingLocation(ZeqMediaExternalProcessingLocation location) override;

    // Admits one clip; `format` is a _tagAudioRawFormat, `config` may be
    // null. 0 when the clip was stored (its handle is not handed out).
    ZEQRESULT AddMediaDataStream(ZeqMediaFormatType type, const void* format, const unsigned char* data,
                                 unsigned int length, const _tagInputMediaDataConfig* config);
    uint32_t GenerateHandle();
    // True when a clip other than `excluded` of this destination and
    // location, not in Mix mode, is playing. The caller holds the stream lock.
    [[nodiscard]] bool HasActiveNonMixStream(InputMediaDataDestinationType destination,
                                             ZeqMediaExternalProcessingLocation location, const StreamPtr& excluded);

    // Mixes the clips of this mixer's location into one block.
    [[nodiscard]] ZEQRESULT MixAudioStreams(uint8_t* data, uint32_t length, const _tagAudioRawFormat* format);
    // Grows the per-clip mix buffers to at least `count` (in steps of four)
    // and drops the mixer so that the next block remakes it. The caller
    // holds the stream lock.
    void EnsureMixBufferCapacity(uint32_t count);
    // At the end of a clip's data: rewinds for another play or marks the
    // clip completed. True while the clip has data to read.
    [[nodiscard]] bool HandleStreamLoop(const StreamPtr& stream);

    // The clip of a handle, or an empty pointer.
    [[nodiscard]] StreamPtr FindStream(uint32_t handle);
    [[nodiscard]] size_t GetStreamCount();
    [[nodiscard]] uint32_t GetMaxMixStreams();

    // Set by the owning track around its one registration with the engine.
    std::atomic<bool>& RegisteredFlag() { return m_bRegistered; }

    // sample × 1/32768; sample × 32768 limited to the 16-bit range and
    // truncated toward zero. Nothing for a null pointer or a count of 0.
    static void ConvertShortToFloat(const int16_t* input, float* output, uint32_t count);
    static void ConvertFloatToShort(const float* input, int16_t* output, uint32_t count);

    // The largest block the mixer takes, in sample frames.
    static constexpr uint32_t kMaxFrames = 4800;

private:
    [[nodiscard]] ZEQRESULT CheckClipFormat(ZeqMediaFormatType type, const void* format, const unsigned char* data,
                                            unsigned int length);
    [[nodiscard]] ZEQRESULT ResolveConfig(const _tagInputMediaDataConfig* config, MediaDataStreamInfo& stream);
    // Status of a new clip by its mode; a Replace clip removes the playing
    // Waiting-mode clips of its destination and location.
    void AdmitStatus(MediaDataStreamInfo& stream);
    void TraceAdded(const MediaDataStreamInfo& stream, unsigned int length);
    // The refusal of a clip that memory could not be had for: traced, and
    // ZEQ_E_OUTOFMEMORY.
    [[nodiscard]] ZEQRESULT OutOfMemory(const std::exception& e);
    [[nodiscard]] bool IsWaitingReady(const StreamPtr& stream);
    [[nodiscard]] bool HasPlayingReplace(ZeqMediaExternalProcessingLocation location);
    // Starts Waiting clips that may play now; counts the Playing ones.
    [[nodiscard]] uint32_t StartWaitingStreams(ZeqMediaExternalProcessingLocation location);
    // Reads every Playing clip into its buffer from `index` on; collects the
    // clips that gave nothing. Answers the next free buffer index.
    [[nodiscard]] uint32_t ReadPlayingStreams(ZeqMediaExternalProcessingLocation location, bool replace,
                                              uint32_t frames, uint32_t rate, uint32_t channels);
    [[nodiscard]] uint32_t ActivateAfterCompletion(ZeqMediaExternalProcessingLocation location, uint32_t index,
                                                   uint32_t frames, uint32_t rate, uint32_t channels);
    [[nodiscard]] ZEQRESULT MixInputs(uint32_t count, uint32_t samples);

    [[nodiscard]] uint32_t ReadFromStream(const StreamPtr& stream, float* out, uint32_t frames, uint32_t rate,
                                          uint32_t outChannels);
    // Reads whole frames at the clip's own rate, converted to outChannels.
    [[nodiscard]] uint32_t ReadFrames(const StreamPtr& stream, float* out, uint32_t frames, uint32_t outChannels);
    void ConvertPCMToFloat(const StreamPtr& stream, const uint8_t* src, float* dst, uint32_t frames,
                           uint32_t outChannels);
    [[nodiscard]] uint32_t DoResample(const StreamPtr& stream, float* out, uint32_t frames, uint32_t rate);
    // Makes a clip's converter and staging room at admission (may throw).
    static void PrepareResampling(MediaDataStreamInfo& stream);
    [[nodiscard]] bool SetupResampler(const StreamPtr& stream, uint32_t rate);
    [[nodiscard]] uint32_t FetchFromPCMData(const StreamPtr& stream, float* out, uint32_t count);
    void OutputMixedAudio(uint8_t* data, uint32_t frames, uint32_t channels, bool float32, bool replace,
                          const float* mix);
    void ReconfigureMixerIfNeeded(uint32_t rate, uint32_t frames, uint32_t channels);

    std::map<uint32_t, StreamPtr> m_mapStreams;
    corekit::CRkMutexThreadRecursive m_mutexStreams;
    corekit::CRkMutexThreadRecursive m_mutexMixer;
    std::atomic<uint32_t> m_nextHandle{1};
    std::atomic<bool> m_bRegistered{false};
    std::atomic<int32_t> m_eMixLocation;
    std::vector<std::unique_ptr<float[]>> m_mixBuffers;
    std::unique_ptr<float[]> m_pMixerOutput;
    std::optional<AudioMixerImpl> m_mixer;
    uint32_t m_uMixerSampleRate = 0;
    uint32_t m_uMixerSampleCount = 0;
    uint32_t m_uMixerChannels = 0;
    uint32_t m_maxMixStreams = 0;
    std::vector<uint32_t> m_completedHandles;
    std::vector<float*> m_mixerInputs;
    std::unique_ptr<float[]> m_pMixedOutputCopy;
};

} // namespace zeq
