#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

#include "audio_engine.h"
#include "tavaudioengine/TavAECodecInst.h"
#include "tavaudioengine/testing.h"

namespace tavaudioengine {
namespace detail {

namespace {

// The codecs this engine offers, in the order it numbers them.
std::vector<TavAECodecInst> BuiltInCodecs()
{
    struct Spec {
        int32_t payload;
        const char* name;
        const char* rtp;
        int32_t clock;
        int32_t frame;
        int32_t rate;
    };
    static const Spec specs[] = {
        {0, "TAVAE_G711_ULAW", "PCMU", 8000, 160, 64000},
        {8, "TAVAE_G711_ALAW", "PCMA", 8000, 160, 64000},
        {9, "TAVAE_G722", "ITU_G722", 8000, 160, 64000},
        {102, "TAVAE_iLBC", "iLBC", 8000, 240, 13300},
        {101, "TAVAE_OPUS", "OPUS", 48000, 960, 60000},
        {13, "WebRTC_CNG_RFC3389", "CN", 8000, 240, 32000},
        {113, "WebRTC_Redundancy", "red", 8000, 0, 2000},
        {18, "TAVAE_G729_AB", "ITU_G729", 8000, 160, 8000},
        {103, "TAVAE_G7221_24Kbps", "ITU_G722.1", 16000, 320, 24000},
        {104, "TAVAE_G7221_32Kbps", "ITU_G722.1", 16000, 320, 32000},
        {105, "TAVAE_HEXEL_HP", "HEXEL_HP", 48000, 960, 6000},
        {106, "TAVAE_HEXEL_ULP", "HEXEL_ULP", 48000, 960, 6000},
        {107, "TAVAE_G7222", "ITU_G722.2", 16000, 320, 6600},
    };
    std::vector<TavAECodecInst> codecs;
    for (const Spec& spec : specs) {
        TavAECodecInst codec{};
        codec.pltype = spec.payload;
        codec.plname.Assign(spec.name);
        codec.rtpName = spec.rtp;
        codec.rtpNameLen = static_cast<int32_t>(std::strlen(spec.rtp));
        codec.plfreq = spec.clock;
        codec.pacsize = spec.frame;
        codec.channels = 1;
        codec.rate = spec.rate;
        codec.index = static_cast<int32_t>(codecs.size());
        codecs.push_back(codec);
    }
    return codecs;
}

struct CodecList {
    std::mutex mutex;
    std::vector<TavAECodecInst> records = BuiltInCodecs();
    std::optional<int32_t> count;
};

// Never destroyed, so that engines can still answer at process exit.
CodecList& Codecs()
{
    static CodecList* list = new CodecList();
    return *list;
}

} // namespace

int32_t CTavAudioEngine::GetCodecCount()
{
    CodecList& list = Codecs();
    std::lock_guard<std::mutex> lock(list.mutex);
    return list.count ? *list.count : static_cast<int32_t>(list.records.size());
}

int32_t CTavAudioEngine::GetCodecByIndex(int32_t index, TavAECodecInst& codec)
{
    CodecList& list = Codecs();
    std::lock_guard<std::mutex> lock(list.mutex);
    if (index < 0 || static_cast<size_t>(index) >= list.records.size())
        return -1;
    codec = list.records[static_cast<size_t>(index)];
    return 0;
}

} // namespace detail

namespace testing {

void SetCodecRecords(const std::vector<TavAECodecInst>& records)
{
    auto& list = detail::Codecs();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.records = records;
}

void SetCodecCount(int32_t count)
{
    auto& list = detail::Codecs();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.count = count;
}

void ResetCodecRecords()
{
    auto& list = detail::Codecs();
    std::lock_guard<std::mutex> lock(list.mutex);
    list.records = detail::BuiltInCodecs();
    list.count.reset();
}

} // namespace testing
} // namespace tavaudioengine
