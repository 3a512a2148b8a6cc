#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

class ISVCEncoder;

namespace kodo {

struct EncoderSettings;
struct I420Planes;

// The bit rate, frame rate and layer (its index in the configuration, -1
// for none) a picture is encoded at.
struct EncodeRate {
    uint32_t bitrate = 0;
    float frameRate = 0;
    int layer = -1;
};

// What one layer's encoder did with one picture.
struct LayerEvents {
    uint8_t stream = 0; // the RTP stream the layer goes out as
    // The frame reached the RTP channel.
    bool encoded = false;
    bool key = false;
    size_t bytes = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    // The layer's size is not the one it reported last.
    bool sizeChanged = false;
    // About once per second of media: the layer's measured rates.
    bool secondPassed = false;
    uint32_t frameRate = 0;
    uint32_t instantBitrate = 0;
    uint32_t averageBitrate = 0;
    // The encoder was told to make this frame a key frame.
    bool keyForced = false;
    // The encoded frame's timestamp and how long the encoder took for it
    // (steady clock).
    uint64_t timestampMs = 0;
    uint64_t encodeMicros = 0;
};

// One OpenH264 encoder of a source channel: the pictures of one layer, at
// that layer's size, bit rate and frame rate, sent as one RTP stream. It
// opens on the first picture and again when the size or the rate changes;
// a new start of sending, a new configuration or a key frame asked for
// makes the next frame an IDR.
class CLayerEncoder {
public:
    CLayerEncoder() = default;
    ~CLayerEncoder();
    CLayerEncoder(const CLayerEncoder&) = delete;
    CLayerEncoder& operator=(const CLayerEncoder&) = delete;

    // The next frame of this layer is to be a key frame.
    void OweKeyFrame() { m_keyFrameOwed = true; }
    // A key frame asked for and not yet coded: the layer's next picture
    // answers it whatever the layer's rate would skip.
    [[nodiscard]] bool KeyFrameOwed() const { return m_keyFrameOwed; }

    // Encodes `picture` (I420 of `width` x `height`, the layer's size) of
    // capture time `ms`; false when no frame came of it. The frame is in
    // Frame() until the next call.
    [[nodiscard]] bool Encode(const I420Planes& picture, uint32_t width, uint32_t height, uint64_t ms,
                              const EncoderSettings& settings, const EncodeRate& rate, LayerEvents& events);
    [[nodiscard]] const std::vector<uint8_t>& Frame() const { return m_frame; }
    // The layer's mode the encoder is in: screen-content coding or camera
    // video.
    [[nodiscard]] bool ScreenContentCoding() const { return m_screen && !m_screenAsVideo; }

private:
    [[nodiscard]] bool Open(uint32_t width, uint32_t height, const EncoderSettings& settings, const EncodeRate& rate);
    void Close();
    void ForceKeyFrameIfDue(const EncoderSettings& settings, LayerEvents& events);
    void MeasureFrame(uint64_t ms, size_t bytes, LayerEvents& events);

    ISVCEncoder* m_encoder = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_bitrate = 0;
    float m_frameRate = 0;
    int64_t m_idrPeriod = -1;
    int64_t m_maxPayload = -1;
    bool m_cabac = false;
    uint32_t m_temporalLayers = 1;
    // Screen sources: the coding mode the encoder was opened in.
    bool m_screen = false;
    bool m_screenAsVideo = false;
    uint64_t m_configGeneration = 0;
    uint64_t m_generation = 0;
    bool m_keyFrameOwed = false;
    std::vector<uint8_t> m_frame;
    uint32_t m_reportedWidth = 0;
    uint32_t m_reportedHeight = 0;
    // The media second being measured, and everything since the first frame.
    bool m_measuring = false;
    uint64_t m_firstMs = 0;
    uint64_t m_windowMs = 0;
    uint64_t m_windowFrames = 0;
    uint64_t m_windowBytes = 0;
    uint64_t m_totalBytes = 0;
};

} // namespace kodo
