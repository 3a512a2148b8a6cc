#pragma once
#include "tavaudioengine/AudioConcealmentInfo.h"
#include "tavaudioengine/TavAEMetrics.h"
#include "zeq/ZeqAudioEngineInfo.h"
#include "zeq/ZeqResult.h"

// The conversions of the audio engine's information records into the
// library's records. Each copies the fields the library's record carries, in
// one pass; every other byte of the destination keeps what it held.
namespace zeq {

// ZEQ_E_POINTER for a null destination, else 0.
[[nodiscard]] ZEQRESULT ConvertAudioDataMetrics(const tagTAVAEAudioDataMetics& src, tagZeqAEAudioDataMetics* dst);
// The texts are assigned only when the engine's text length is 1 to 32.
[[nodiscard]] ZEQRESULT ConvertAudioTXMetrics(const _tagTAVAEAudioTXMQEDataMetrics& src,
                                              _ZEQAudioTXMQEDataMetricsInfo* dst);
[[nodiscard]] ZEQRESULT ConvertAudioRXMetrics(const _tagTAVAEAudioRXMQEDataMetrics& src,
                                              _ZEQAudioRXMQEDataMetricsInfo* dst);

// The summary, the entry count cut to ten, that many entries and the tail.
void ConvertAudioStreamInfo(const TavAEAudioStreamInfo& src, tagZeqAEAudioStreamInfo& dst);
// The report text is cut to the destination's 512 bytes and terminated
// when shorter.
void ConvertAudioReportInfo(const TavAEAudioReportInfo& src, tagZeqAEAudioReportInfo& dst);
// A text of length 0 leaves the destination's text and length alone.
void ConvertAudioIdentifiers(const TavAEAudioIdentifiers& src, tagZeqAEAudioIdentifiers& dst);
// The bucket counts replace the destination's as a whole.
void ConvertConcealmentInfo(const audio_jitter_buffer::AudioConcealmentInfo& src, tagZeqAudioConcealmentInfo& dst);

} // namespace zeq
