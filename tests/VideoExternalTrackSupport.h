#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqKodoHook.h"
#include "ZeqLocalVideoExternalTrack.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/ExternalTrackKodoHook.h"
#include "kodo/source_param_testing.h"
#include "kodo/testing.h"
#include "trackvault/testing.h"

namespace zeqtest {

// External-input video tracks over the video engine stand-in, reached
// through a hook whose factories the test can make fail; the trace is
// captured at every level. At the end every track is gone and so is every
// engine-side object it made.
class VideoExternalTrackTest : public ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        hook = new ExternalTrackKodoHook();
        zeq::setKodoHook(hook);
    }
    void TearDown() override
    {
        for (zeq::CZeqLocalVideoExternalTrack* t : tracks)
            EXPECT_EQ(t->Release(), 0u);
        tracks.clear();
        EXPECT_EQ(kodo::testing::LiveEngines(), 0);
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
        EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);
        EXPECT_TRUE(zeqStore::testing::LiveEntities().empty());
    }

    // A new track with one reference held by the fixture; initialised with
    // `type` unless `init` is false.
    zeq::CZeqLocalVideoExternalTrack* Make(int32_t type = zeq::Zeq_SourceType_Meeting_Camera, bool init = true)
    {
        auto* t = new zeq::CZeqLocalVideoExternalTrack();
        t->AddRef();
        tracks.push_back(t);
        if (init) {
            EXPECT_EQ(t->Init(static_cast<zeq::ZeqSourceType>(type)), ZEQ_S_OK);
        }
        return t;
    }
    // Gives the fixture's reference of `t` up now.
    void Drop(zeq::CZeqLocalVideoExternalTrack* t)
    {
        for (auto it = tracks.begin(); it != tracks.end(); ++it) {
            if (*it == t) {
                tracks.erase(it);
                EXPECT_EQ(t->Release(), 0u);
                return;
            }
        }
    }
    static zeq::ZeqTrackState State(zeq::CZeqLocalVideoExternalTrack* t)
    {
        zeq::ZeqTrackState state{};
        EXPECT_EQ(t->GetTrackState(state), ZEQ_S_OK);
        return state;
    }
    // The last channel the stand-in made.
    static kodo::testing::SourceChannelReport Channel()
    {
        const auto all = kodo::testing::SourceChannels();
        return all.empty() ? kodo::testing::SourceChannelReport{} : all.back();
    }
    static kodo::testing::VideoProcessingReport Processing()
    {
        const auto all = kodo::testing::VideoProcessings();
        return all.empty() ? kodo::testing::VideoProcessingReport{} : all.back();
    }
    // A line of `t` with the call-id mark.
    static std::string CidLine(const std::string& text, const void* t, uint32_t cid = 0)
    {
        return ThisLine(text + " [cid=" + std::to_string(cid) + "]", t);
    }

    ExternalTrackKodoHook* hook = nullptr;
    std::vector<zeq::CZeqLocalVideoExternalTrack*> tracks;
    corekit::testing::TraceCapture capture;
};

template <class V>
V ReadAt(const void* bytes, size_t offset)
{
    V value{};
    std::memcpy(&value, static_cast<const uint8_t*>(bytes) + offset, sizeof value);
    return value;
}
template <class V>
void WriteAt(void* bytes, size_t offset, V value)
{
    std::memcpy(static_cast<uint8_t*>(bytes) + offset, &value, sizeof value);
}

// One encoder layer as the track should write it.
struct ExpectedLayer {
    uint64_t width;
    uint64_t height;
    float frameRate;
    uint64_t bitrate;
};

// The 1872-byte record `base` (what a new channel reports when empty) with
// `layers` and `codec` written over it: the layer count and the layers'
// fields, nothing else.
inline std::vector<uint8_t> ConfigWith(const std::vector<ExpectedLayer>& layers, uint32_t codec,
                                       std::vector<uint8_t> base = {})
{
    if (base.empty()) {
        const kodo::st_VyrSourceConfigParams fresh = kodo::testing::NewSourceChannelConfig();
        const auto* p = reinterpret_cast<const uint8_t*>(&fresh);
        base.assign(p, p + sizeof fresh);
    }
    std::vector<uint8_t> bytes = std::move(base);
    WriteAt<uint64_t>(bytes.data(), 48, layers.size());
    for (size_t k = 0; k < layers.size(); ++k) {
        const size_t entry = 64 + 224 * k;
        WriteAt<uint32_t>(bytes.data(), entry + 4, codec);
        WriteAt<uint64_t>(bytes.data(), entry + 8, layers[k].width);
        WriteAt<uint64_t>(bytes.data(), entry + 16, layers[k].height);
        WriteAt<float>(bytes.data(), entry + 24, layers[k].frameRate);
        WriteAt<uint64_t>(bytes.data(), entry + 72, layers[k].bitrate);
    }
    return bytes;
}

inline std::vector<uint8_t> ConfigBytes(const kodo::testing::SourceChannelReport& report)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&report.config);
    return std::vector<uint8_t>(p, p + sizeof report.config);
}

} // namespace zeqtest
