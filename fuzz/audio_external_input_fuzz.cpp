// Pushes PCM into the external-input audio track as an application might:
// any format record (channels, rate, width, CSI), any length up to the
// buffer handed with it, any bytes. The track converts, restarts recording
// on format changes and writes into the stand-in engine's sink; it must
// read only within the buffer; ASan and UBSan catch the rest.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "ZeqLocalAudioExternalTrack.h"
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
        tavaudioengine::testing::SetAudioPacing(tavaudioengine::testing::AudioPacing::Manual);
        wrapper = CTavAudioEngineWrapperManager::CreateInstance(kCallId);
        int32_t rate = 48000;
        int32_t status = -1;
        Require(wrapper->Init(&rate, 0, false, false, &status) == 0);
        track = new zeq::CZeqLocalAudioExternalTrack(wrapper->GetAudioEngine());
        track->AddRef();
        Require(track->Init(true) == ZEQ_S_OK);
    }
    static constexpr uint32_t kCallId = 9191;
    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    zeq::CZeqLocalAudioExternalTrack* track = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& harness = zeqfuzz::TheHarness<Harness>();
    Reader in{data, size};
    std::vector<uint8_t> buffer;
    uint8_t spare = 0;  // the data of an empty buffer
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
        const uint32_t length = capacity ? in.Take32() % (capacity + 1) : 0;
        buffer.resize(capacity);
        for (auto& byte : buffer)
            byte = in.Take8();
        const ZEQRESULT result = harness.track->InputMediaData(static_cast<int64_t>(in.Take32()),
                                                               zeq::ZeqMediaFormatAudioRaw, &format,
                                                               buffer.empty() ? &spare : buffer.data(), length);
        Require(result == ZEQ_S_OK || result == ZEQ_E_FAIL || result == ZEQ_E_INVALIDARG);
    }
    return 0;
}
