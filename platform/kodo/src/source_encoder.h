#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "kodo/IVyrVideoSample.h"
#include "kodo/testing.h"
#include "source_frame_gate.h"
#include "source_limits.h"

class ISVCEncoder;

namespace velo {
class IRTPChannel;
}

namespace kodo {

struct I420Planes;

// What the channel's parameters and configuration ask of the encoder; made
// again when they change, and shared by the pictures that follow.
struct EncoderSettings {
    bool sending = false;
    uint64_t sendGeneration = 0; // StartSend calls so far; a new one asks for an IDR
    uint32_t engineCodec = 0;    // parameter 27: 0 and 1 are H.264, 3 AV1
    int64_t idrPeriod = 0;       // parameter 6, frames; 0 leaves it to the encoder
    int64_t maxPayload = 0;      // parameter 19, bytes; 0 for the default
    uint32_t bitrate = 600000;   // of the highest layer that fits the picture
    float frameRate = 30.0f;
    // The layers of the configuration (width, height, frame rate, bit rate).
    struct Layer {
        uint64_t width;
        uint64_t height;
        float frameRate;
        uint64_t bitrate;
    };
    std::vector<Layer> layers;
    uint32_t externalCodec = 0; // parameter 15: 100 or 101 go into the records
    // Told of every frame that reached the RTP channel, on the delivering
    // thread; may be empty.
    std::function<void(const video_frame_struct_&, const uint8_t*, size_t, bool key)> onEncoded;
    // A configuration with enabled layers: the size of the layer sent, to
    // which every picture is scaled (0 x 0 when no layer is encoded), and
    // the configuration writes so far (a new one restarts with a key frame).
    bool layered = false;
    uint32_t sendWidth = 0;
    uint32_t sendHeight = 0;
    // The configuration's index of the layer sent (a layered configuration)
    // or of the screen's highest layer; -1 for none.
    int sendLayer = -1;
    uint64_t configGeneration = 0;
    bool cabac = false; // parameter 16 is 1
    // A screen source (types 3 and 6): screen-content coding of every
    // picture fitted into the highest layer (0 x 0: the picture's size),
    // at that layer's bit rate and frame rate.
    bool screen = false;
    uint32_t screenWidth = 0;
    uint32_t screenHeight = 0;
    // The quality level's and the capability's limits.
    SourceLimits limits;
    // A screen source whose source type (VYR_SOURCE_TYPE) is the video
    // pipeline's: coded as camera video, not as screen content.
    bool screenAsVideo = false;
    // Told of every screen picture given to the encoder, as its full-size
    // luma plane, with its timestamp, on the delivering thread; may be
    // empty.
    std::function<void(const uint8_t* luma, uint32_t width, uint32_t height, size_t stride, uint64_t ms)>
        onScreenPicture;
};

constexpr int32_t kEngineCodecAV1 = 3;
constexpr int32_t kParamIdrPeriod = 6;
constexpr int32_t kParamMaxPayloadSize = 19;

// What changes from one picture to the next, taken by the channel as each
// picture arrives.
struct PictureRequest {
    uint64_t targetBitrate = 0; // the uplink reports' ceiling; 0 for none
    bool forceIdr = false;      // a key-frame request is pending
};

// The settings from what the channel keeps; the rate is chosen per picture
// in CSourceEncoder.
[[nodiscard]] EncoderSettings EncoderSettingsOf(const testing::SourceChannelReport& report);

// What one encoded frame told the channel to report.
struct EncoderEvents {
    bool sizeChanged = false;
    uint32_t width = 0;
    uint32_t height = 0;
    // About once per second of media: the measured rates.
    bool secondPassed = false;
    uint32_t frameRate = 0;
    uint32_t instantBitrate = 0;
    uint32_t averageBitrate = 0;
    // A requested key frame went out: the requests and the key frames sent
    // for them so far.
    // The frame that reached the RTP channel, when one did.
    bool encoded = false;
    bool key = false;
    size_t bytes = 0;
    bool idrSent = false;
    uint32_t idrRequests = 0;
    uint32_t idrAnswered = 0;
    // The encoded frame's timestamp and how long the encoder took for it
    // (steady clock).
    uint64_t timestampMs = 0;
    uint64_t encodeMicros = 0;
};

// The bit rate, frame rate and layer (its index in the configuration, -1
// for none) a picture is encoded at.
struct EncodeRate {
    uint32_t bitrate = 0;
    float frameRate = 0;
    int layer = -1;
};

// The H.264 encoder of one source channel: pictures are encoded on the
// delivering thread, one at a time, and each frame goes to the RTP channel
// before Deliver returns. The encoder opens on the first picture and again
// when the picture's size or the rate changes. Each layer is held to its
// frame rate by the pictures' timestamps: a picture that comes too soon is
// left out (VYR_OK, counted apart from failures), and a key-frame request
// it carried waits for the next picture encoded.
class CSourceEncoder {
public:
    CSourceEncoder() = default;
    ~CSourceEncoder();
    CSourceEncoder(const CSourceEncoder&) = delete;
    CSourceEncoder& operator=(const CSourceEncoder&) = delete;

    // VYR_OK when the frame reached the RTP channel, was left out for its
    // layer's frame rate, or was counted in count-only mode; a failure when
    // it was dropped or refused.
    [[nodiscard]] int32_t Deliver(IVyrVideoSample* sample, velo::IRTPChannel* rtp, const EncoderSettings& settings,
                                  const PictureRequest& request, EncoderEvents& events);

private:
    [[nodiscard]] bool Open(uint32_t width, uint32_t height, const EncoderSettings& settings, const EncodeRate& rate);
    void Close();
    // The picture's I420 planes: the sample's own for I420, else converted
    // into m_i420; false for a raw type not taken.
    [[nodiscard]] bool ToI420(IVyrVideoSample* sample, uint32_t rawType, uint32_t width, uint32_t height,
                              I420Planes& planes);
    [[nodiscard]] CFrameIntervalGate& GateOf(int layer);

    std::mutex m_mutex;
    ISVCEncoder* m_encoder = nullptr;
    uint32_t m_width = 0;
    uint32_t m_height = 0;
    uint32_t m_bitrate = 0;
    float m_frameRate = 0;
    int64_t m_idrPeriod = -1;
    int64_t m_maxPayload = -1;
    bool m_cabac = false;
    uint64_t m_configGeneration = 0;
    std::vector<uint8_t> m_scaled;
    uint64_t m_generation = 0;
    // Key frames asked for (each start of sending asks for one), the key
    // frames that answered them, and whether one is still owed.
    uint32_t m_idrRequests = 0;
    uint32_t m_idrAnswered = 0;
    bool m_idrPending = false;
    bool m_keyFrameOwed = false; // asked for with a picture left out
    // The media second being measured, and everything since the first frame.
    void MeasureFrame(uint64_t ms, size_t bytes, EncoderEvents& events);
    bool m_measuring = false;
    uint64_t m_firstMs = 0;
    uint64_t m_windowMs = 0;
    uint64_t m_windowFrames = 0;
    uint64_t m_windowBytes = 0;
    uint64_t m_totalBytes = 0;
    uint32_t m_reportedWidth = 0;
    uint32_t m_reportedHeight = 0;
    std::vector<uint8_t> m_i420;
    std::vector<uint8_t> m_frame;
    // Screen sources: the coding mode the encoder was opened in.
    bool m_screen = false;
    bool m_screenAsVideo = false;
    // One frame-interval gate per configured layer, and one for pictures
    // coded without a layer.
    std::array<CFrameIntervalGate, kVyrSourceConfigLayers + 1> m_gates;
};

} // namespace kodo
