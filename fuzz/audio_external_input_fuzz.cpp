// Pushes PCM into the external-input audio track as an application might:
// any format record (channels, rate, width, CSI), any length up to the
// buffer handed with it, any bytes. The track converts, restarts recording
// on format changes and writes into the stand-in engine's sink; it must
// read only within the buffer; ASan and UBSan catch the rest.
//
// One engine and track serve every input (a track per input would cost a
// record channel each: the engine keeps them after the track goes). The
// devices are paced by hand and the track's statistics thread runs in
// Manual mode: its queue runs at the end of each input (Quiesce.h), so no
// thread works on after the input. The framework's clock is the test clock:
// at the end of each input a second passes, so that the statistics timer of
// a started track fires once, on the fuzzer's thread, as it would have on
// its own thread during a call. Each input then ends with the track as the
// first input finds it: stopped, with no format (a start from stopped
// clears it) and no CSI, and the engine's metrics sink empty; only the
// track's timestamp base stays, which nothing outside the track resets.
// The engine resamples whatever rate is pushed to its own 48 kHz, so a
// push of a few bytes at 1 Hz makes seconds of audio; an input makes at
// most two seconds at the engine's rate, and a push beyond that is cut to
// the frames that fit (it still reaches the track, with fewer bytes).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "Quiesce.h"
#include "ZeqLocalAudioExternalTrack.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/testing.h"

using zeqfuzz::Reader;
using zeqfuzz::Require;

namespace {

struct Harness {
    Harness()
    {
        corekit::set_external_trace_mask(-1);
        corekit::testing::SetSingletonThreadMode(kStatThread, corekit::testing::Thread0Mode::Manual);
        corekit::testing::SetMockTime(nowUs);
        zeqfuzz::QuietFixture();
        wrapper = CTavAudioEngineWrapperManager::CreateInstance(kCallId);
        int32_t rate = 48000;
        int32_t status = -1;
        Require(wrapper->Init(&rate, 0, false, false, &status) == 0);
        track = new zeq::CZeqLocalAudioExternalTrack(wrapper->GetAudioEngine());
        track->AddRef();
        Require(track->Init(true) == ZEQ_S_OK);
    }
    // A second passes: the statistics timer of a started track fires.
    void Tick()
    {
        nowUs += kTickUs;
        corekit::testing::SetMockTime(nowUs);
        (void)corekit::testing::RunSingletonThreadQueue(kStatThread);
    }
    // Back to the track the first input finds.
    void Reset()
    {
        (void)track->Stop();
        (void)track->Start(false);
        (void)track->Stop();
        if (const auto transport = track->GetAudioDataTransport())
            transport->m_iAudioCsi.store(-1);
        // What the statistics timer pushed to the engine's metrics sink.
        if (const auto engine = wrapper->GetAudioEngine().lock())
            tavaudioengine::testing::ClearPushedMetrics(engine.get());
    }
    static constexpr uint32_t kCallId = 9191;
    static constexpr const char* kStatThread = "low-pri-stat";
    static constexpr uint64_t kEngineRate = 48000;
    static constexpr unsigned long long kTickUs = 1001000; // past the timer's second
    unsigned long long nowUs = 1000000000ULL;
    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    zeq::CZeqLocalAudioExternalTrack* track = nullptr;
};

// Audio an input may make at the engine's rate: two seconds.
constexpr uint64_t kEngineSamples = 2 * Harness::kEngineRate;

// The bytes of a push that fit in what is left of the input's audio, in
// whole frames; what the push makes is taken from `left`. Formats the
// track refuses make nothing and are not cut.
uint32_t Fit(const zeq::_tagAudioRawFormat& format, uint32_t length, uint64_t& left)
{
    const int32_t bits = format.iBitsPerSample;
    if (format.iChannels <= 0 || format.iSampleRate <= 0 || (bits != 8 && bits != 16 && bits != 32))
        return length;
    const uint64_t frameBytes = static_cast<uint64_t>(format.iChannels) * static_cast<uint64_t>(bits / 8);
    const auto rate = static_cast<uint64_t>(format.iSampleRate);
    const uint64_t fits = left * rate / Harness::kEngineRate;
    const uint64_t frames = std::min<uint64_t>(length / frameBytes, fits);
    const uint64_t made = frames * Harness::kEngineRate / rate;
    left -= std::min(left, made);
    return frames < length / frameBytes ? static_cast<uint32_t>(frames * frameBytes) : length;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& harness = zeqfuzz::TheHarness<Harness>();
    Reader in{data, size};
    std::vector<uint8_t> buffer;
    uint8_t spare = 0; // the data of an empty buffer
    uint64_t left = kEngineSamples;
    while (in.More()) {
        const uint8_t op = in.Take8();
        if ((op & 0x0F) == 0) {
            (void)harness.track->Stop();
            (void)harness.track->Start(false);
            continue;
        }
        zeq::_tagAudioRawFormat format{};
        format.eRawType = 1;
        format.iChannels = static_cast<int32_t>(in.Take8() % 9);
        format.iSampleRate = static_cast<int32_t>(in.Take32() % 200001);
        format.iBitsPerSample = static_cast<int32_t>(in.Take8() % 40);
        format.iAudioCsi = in.Take32();
        const uint32_t capacity = static_cast<uint32_t>(in.Take8()) * 8u;
        const uint32_t length = Fit(format, capacity ? in.Take32() % (capacity + 1) : 0, left);
        buffer.resize(capacity);
        for (auto& byte : buffer)
            byte = in.Take8();
        const ZEQRESULT result =
            harness.track->InputMediaData(static_cast<int64_t>(in.Take32()), zeq::ZeqMediaFormatAudioRaw, &format,
                                          buffer.empty() ? &spare : buffer.data(), length);
        Require(result == ZEQ_S_OK || result == ZEQ_E_FAIL || result == ZEQ_E_INVALIDARG);
    }
    harness.Tick();
    harness.Reset();
    zeqfuzz::Quiesce({false, {Harness::kStatThread}});
    return 0;
}
