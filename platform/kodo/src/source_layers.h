#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "kodo/testing.h"

namespace kodo {

// Source-channel parameters whose values the encoder checks or applies.
constexpr int32_t kParamEntropyMode = 16;          // 0 CAVLC, 1 CABAC
constexpr int32_t kParamMaxEncoderCapability = 20; // the 80-byte capability record
constexpr int32_t kParamSubscribe = 22;            // the 488-byte subscription record
constexpr int32_t kParamDPCCapability = 41;        // the capability record; only MaxMBPS is read
constexpr int32_t kLayerParamDisable90P = 32;      // 1: no layer of 160x90 or less
constexpr int32_t kLayerParam1080P = 34;           // 1: a top layer up to 1920x1080
constexpr int32_t kLayerParam4K = 57;              // 1: a top layer up to 3840x2160

// The switches 32, 50, 53 and 71 come without a record whatever size is
// given with them.
[[nodiscard]] bool TakesNoSwitchRecord(int32_t param);

// One layer the encoder produces.
struct EncodedLayer {
    uint32_t index = 0; // in the configuration
    uint32_t width = 0;
    uint32_t height = 0;
    float frameRate = 0;
    uint64_t bitrate = 0; // 0: the encoder's default
};

// What a configuration whose layers are flagged enabled makes the encoder
// do: the enabled layers that the capability limit lets through, and the
// largest layer that is sent (the largest, or the largest a served
// subscribed stream takes, held to the dynamic-performance limit's
// macroblock rate) with the layers of the other served streams. A configuration without enabled layers is not
// layered: the encoder takes each picture at its own size.
struct LayerPlan {
    bool layered = false;
    std::vector<EncodedLayer> encoded;
    int sent = -1; // index into `encoded`; -1 when nothing is sent
    // The layers sent, as indexes into `encoded`, smallest first: the
    // layers of the served streams (a simulcast), none larger than `sent`;
    // without a subscription `sent` alone.
    std::vector<int> simulcast;
    bool cabac = false;
    // The encoded layers up to the sent one, their bit rates summed.
    uint64_t servedBitrate = 0;
    // The subscribed streams the engine serves, each with its layer.
    struct Stream {
        uint32_t did = 0; // the layer's index in the configuration
        std::vector<uint8_t> vids;
        uint32_t bandwidth = 0;
    };
    std::vector<Stream> served;
};
[[nodiscard]] LayerPlan LayerPlanOf(const testing::SourceChannelReport& report);

// Whether a subscribed stream (its 80-byte entry) is sent a layer: with a
// layered configuration, when an encoded layer fits its limits; else when
// its largest frame holds the smallest configured layer.
[[nodiscard]] bool SubscribedStreamServed(const testing::SourceChannelReport& report, const uint8_t* entry);

// The three planes of an I420 picture and their strides in bytes.
struct I420Planes {
    const uint8_t* data[3] = {};
    size_t stride[3] = {};
};

// Scales an I420 picture to tight I420 of `width` x `height` (nearest
// sample).
void ScaleI420(const I420Planes& from, uint32_t fromWidth, uint32_t fromHeight, std::vector<uint8_t>& to,
               uint32_t width, uint32_t height);

} // namespace kodo
