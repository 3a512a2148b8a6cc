#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "kodo/IVyrVideoSample.h"
#include "kodo/testing.h"
#include "source_fps_table.h"
#include "source_frame_gate.h"
#include "source_layer_encoder.h"
#include "source_limits.h"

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
    // A configuration with enabled layers: the layers encoded, smallest
    // first (none when no layer is let through), each sent as the RTP
    // stream of its place in the list; and the configuration writes so far
    // (a new one restarts with a key frame).
    bool layered = false;
    struct SendLayer {
        int index = -1; // in the configuration
        uint32_t width = 0;
        uint32_t height = 0;
        float frameRate = 0;
        uint32_t bitrate = 0;
    };
    std::vector<SendLayer> sendLayers;
    // The configuration's index of the screen's highest layer; -1 for none.
    int sendLayer = -1;
    uint64_t configGeneration = 0;
    bool cabac = false; // parameter 16 is 1
    // The share's frame-rate table: the rate each picture size is held to.
    std::vector<FpsTableEntry> fpsTable;
    // Parameter 38: the temporal layers of each encoder, 1 to 4.
    uint32_t temporalLayers = 1;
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

// The key frames asked for since the last picture: of every layer, or of
// the layers of the sizes named (width in bits 16-31, height in bits 0-15).
struct KeyFrameAsk {
    static constexpr size_t kSizes = 8;
    bool all = false;
    size_t count = 0;
    std::array<uint32_t, kSizes> sizes{};

    [[nodiscard]] bool Any() const { return all || count != 0; }
    void Add(uint32_t size);
};

// What changes from one picture to the next, taken by the channel as each
// picture arrives.
struct PictureRequest {
    uint64_t targetBitrate = 0; // the uplink reports' ceiling; 0 for none
    KeyFrameAsk keyFrames;      // key-frame requests pending
};

// The settings from what the channel keeps; the rate is chosen per picture
// in CSourceEncoder.
[[nodiscard]] EncoderSettings EncoderSettingsOf(const testing::SourceChannelReport& report);

// What one picture told the channel to report: one entry per layer it
// was encoded for, smallest first.
struct EncoderEvents {
    std::array<LayerEvents, kVyrSourceConfigLayers> layers{};
    size_t count = 0;
    // A requested key frame went out: the requests and the key frames sent
    // for them so far.
    bool idrSent = false;
    uint32_t idrRequests = 0;
    uint32_t idrAnswered = 0;
    // The largest layer encoded and sent, if any.
    [[nodiscard]] const LayerEvents* Top() const;
};

// The H.264 encoding of one source channel: pictures are encoded on the
// delivering thread, one at a time, and each frame goes to the RTP channel
// before Deliver returns. A layered configuration with several layers to
// send is a simulcast: one encoder per layer (a single encoder's own
// simulcast wants rate ratios of powers of two, which layers need not
// have), the picture converted to I420 once and scaled once per layer of
// another size, each layer its own RTP stream. Each layer is held to its
// frame rate by the pictures' timestamps: a picture that comes too soon is
// left out for it (counted apart from failures), and a key frame asked of
// it waits for its next picture.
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
    // A layer the picture is encoded for: its size, its rate and its stream.
    struct Target {
        uint32_t width = 0;
        uint32_t height = 0;
        EncodeRate rate;
    };
    // The layers of the picture: a layered configuration's, else the one
    // the picture's own size gives; false when nothing is to be encoded.
    [[nodiscard]] bool TargetsOf(const EncoderSettings& settings, const PictureRequest& request, uint32_t width,
                                 uint32_t height, std::vector<Target>& targets) const;
    void AskKeyFrames(const KeyFrameAsk& ask, const std::vector<Target>& targets);
    // Encodes the picture for the layer of `stream` and hands the frame to
    // `rtp`; VYR_OK when it went or was left out for the rate.
    [[nodiscard]] int32_t EncodeLayer(const I420Planes& picture, const video_frame_struct_& format,
                                      const Target& target, uint8_t stream, const EncoderSettings& settings,
                                      velo::IRTPChannel* rtp, EncoderEvents& events);
    // The picture's I420 planes: the sample's own for I420, else converted
    // into m_i420; false for a raw type not taken.
    [[nodiscard]] bool ToI420(IVyrVideoSample* sample, uint32_t rawType, uint32_t width, uint32_t height,
                              I420Planes& planes);
    [[nodiscard]] CFrameIntervalGate& GateOf(int layer);
    // Whether the layer of `stream` codes a picture of `ms`: when its rate
    // lets it, or, for a camera, at once when it owes a key frame.
    [[nodiscard]] bool LayerDue(const Target& target, size_t stream, uint64_t ms, bool screen);

    std::mutex m_mutex;
    std::array<CLayerEncoder, kVyrSourceConfigLayers> m_layers;
    std::array<bool, kVyrSourceConfigLayers> m_idrPending{};
    std::vector<Target> m_targets;
    std::vector<uint8_t> m_scaled;
    // Key frames asked for (each start of sending asks for one) and the key
    // frames that answered them.
    uint32_t m_idrRequests = 0;
    uint32_t m_idrAnswered = 0;
    std::vector<uint8_t> m_i420;
    // One frame-interval gate per configured layer, and one for pictures
    // coded without a layer.
    std::array<CFrameIntervalGate, kVyrSourceConfigLayers + 1> m_gates;
};

} // namespace kodo
