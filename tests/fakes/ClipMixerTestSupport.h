#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "ZeqMediaDataPlaybackManager.h"

namespace zeqtest {

inline zeq::_tagAudioRawFormat RawFormat(int32_t rate, int32_t channels, int32_t bits)
{
    zeq::_tagAudioRawFormat format{};
    format.eRawType = 1;
    format.iChannels = channels;
    format.iSampleRate = rate;
    format.iBitsPerSample = bits;
    return format;
}

template <class Sample>
std::vector<uint8_t> PcmBytes(const std::vector<Sample>& samples)
{
    std::vector<uint8_t> bytes(samples.size() * sizeof(Sample));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

template <class Sample>
std::vector<Sample> PcmSamples(const std::vector<uint8_t>& bytes)
{
    std::vector<Sample> samples(bytes.size() / sizeof(Sample));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(Sample));
    return samples;
}

// Hands one clip of samples to the mixer.
template <class Sample>
ZEQRESULT AddClip(zeq::CZeqMediaDataPlaybackManager& mixer, const std::vector<Sample>& samples, int32_t rate,
                  int32_t channels, const zeq::_tagInputMediaDataConfig* config)
{
    const zeq::_tagAudioRawFormat format = RawFormat(rate, channels, static_cast<int32_t>(sizeof(Sample) * 8));
    const std::vector<uint8_t> bytes = PcmBytes(samples);
    return mixer.AddMediaDataStream(
        zeq::ZeqMediaFormatAudioRaw, &format, bytes.data(), static_cast<unsigned>(bytes.size()), config);
}

} // namespace zeqtest
