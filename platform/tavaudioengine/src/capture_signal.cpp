// The signals the capture devices of the process record: the microphone's
// and the computer's own audio that the shared-audio capture takes.
#include "capture_signal.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>
#include <vector>

#include "tavaudioengine/AudioSampleHelpers.h"
#include "tavaudioengine/device_io.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr double kTwoPi = 6.283185307179586;
// Bounds for the rates of WAV audio and pushed samples; the lower one also keeps a zero rate out
// of the divisions in ReadConverted.
constexpr uint32_t kMinRate = 1000;
constexpr uint32_t kMaxRate = 384000;
constexpr size_t kMaxPushedSeconds = 60;

// One signal per source, shared by its readers under the mutex. Phase, file position and resampler
// belong to each reader, but the pushed queue is common: a sample one reader takes is gone for the
// others.
struct SignalState {
    explicit SignalState(double defaultHz) : defaultToneHz(defaultHz), toneHz(defaultHz) {}
    std::mutex mutex;
    CaptureSignalKind kind = CaptureSignalKind::Tone;
    // Raised by each Switch; a reader holding another number starts its stream anew.
    uint64_t generation = 1;
    const double defaultToneHz;
    double toneHz;
    double toneAmplitude = kDefaultCaptureToneAmplitude;
    std::vector<int16_t> file; // mono
    uint32_t fileRate = 0;
    std::deque<int16_t> pushed;
    uint32_t pushedRate = 0;
};

// Never destroyed, so that devices running at process exit still find them.
SignalState& Signal(SignalSource source)
{
    static SignalState* microphone = new SignalState(kDefaultCaptureToneHz);
    static SignalState* systemAudio = new SignalState(kDefaultSystemAudioToneHz);
    return source == SignalSource::SystemAudio ? *systemAudio : *microphone;
}

// The phase stays in the reader, so consecutive blocks join without a jump, and it is wrapped at a
// full turn to keep its precision over long runs. A 1000 Hz tone at 48000 Hz repeats after 48
// samples.
void ReadTone(const SignalState& s, CSignalReader& reader, int16_t* out, size_t count, uint32_t rate)
{
    const double step = kTwoPi * s.toneHz / rate;
    // The setter keeps the amplitude within 0 to 1, so the rounded sample fits int16_t.
    const double scale = s.toneAmplitude * 32767.0;
    for (size_t i = 0; i < count; ++i) {
        out[i] = static_cast<int16_t>(std::lround(scale * std::sin(reader.dPhase)));
        reader.dPhase = std::fmod(reader.dPhase + step, kTwoPi);
    }
}

// Fills `count` samples at `rate` from a source at `fromRate`; `pull(dst, n)`
// hands out up to n source samples and answers how many. What the source
// cannot give is silence.
template <class Pull>
void ReadConverted(CSignalReader& reader, uint32_t fromRate, int16_t* out, size_t count, uint32_t rate, Pull&& pull)
{
    // Samples left from another pair of rates do not fit the new conversion, so both buffers are
    // emptied before the resampler is set up again.
    if (reader.uFromRate != fromRate || reader.uToRate != rate) {
        reader.uFromRate = fromRate;
        reader.uToRate = rate;
        reader.in.clear();
        reader.out.clear();
        (void)reader.resampler.init(static_cast<int>(fromRate), static_cast<int>(rate));
    }
    while (reader.out.size() < count) {
        const size_t kept = reader.in.size();
        // The source samples the missing output needs, rounded up: 480 samples at 48000 Hz from
        // 44100 Hz ask for 441 + 1 = 442. The extra one keeps the request above zero when the
        // division rounds down to nothing.
        const size_t want = (count - reader.out.size()) * fromRate / rate + 1;
        reader.in.resize(kept + want);
        const size_t got = pull(reader.in.data() + kept, want);
        reader.in.resize(kept + got);
        const size_t capacity = reader.in.size() * rate / fromRate + 2;
        const size_t before = reader.out.size();
        reader.out.resize(before + capacity);
        auto left = static_cast<unsigned>(reader.in.size());
        const int produced = reader.resampler.resample2(
            reader.in.data(), &left, reader.out.data() + before, static_cast<unsigned>(capacity), 0);
        reader.out.resize(before + (produced > 0 ? static_cast<size_t>(produced) : 0));
        // Keeps the `left` samples the resampler did not consume, for the next round or the next
        // call.
        reader.in.erase(reader.in.begin(), reader.in.end() - left);
        // An empty pull alone does not end the loop, since kept input may still give output;
        // without this exit a drained queue would loop forever.
        if (got == 0 && produced <= 0)
            break; // the source ran dry
    }
    const size_t taken = std::min(count, reader.out.size());
    FloatToShort(reader.out.data(), out, static_cast<unsigned>(taken));
    std::fill(out + taken, out + count, int16_t{0});
    // Output beyond count stays in the reader and opens the next block.
    reader.out.erase(reader.out.begin(), reader.out.begin() + static_cast<std::ptrdiff_t>(taken));
}

// Loops the file.
void ReadFile(const SignalState& s, CSignalReader& reader, int16_t* out, size_t count, uint32_t rate)
{
    ReadConverted(reader, s.fileRate, out, count, rate, [&](float* dst, size_t n) {
        for (size_t i = 0; i < n; ++i) {
            dst[i] = static_cast<float>(s.file[reader.uPosition]) / 32768.0f;
            // Wraps at the end: a file of 3 samples is read 0, 1, 2, 0. SetCaptureWav refuses
            // empty audio, so the divisor is not zero here.
            reader.uPosition = (reader.uPosition + 1) % s.file.size();
        }
        return n;
    });
}

// Takes the queue from its front.
void ReadPushed(SignalState& s, CSignalReader& reader, int16_t* out, size_t count, uint32_t rate)
{
    // Before the first push there is no rate yet; the reader's own stands in, which avoids a
    // division by zero.
    const uint32_t fromRate = s.pushedRate ? s.pushedRate : rate;
    ReadConverted(reader, fromRate, out, count, rate, [&](float* dst, size_t n) {
        const size_t take = std::min(n, s.pushed.size());
        const auto end = s.pushed.begin() + static_cast<std::ptrdiff_t>(take);
        std::transform(s.pushed.begin(), end, dst, [](int16_t v) { return static_cast<float>(v) / 32768.0f; });
        s.pushed.erase(s.pushed.begin(), end);
        return take;
    });
}
} // namespace

void ReadCaptureSignal(CSignalReader& reader, int16_t* out, size_t count, uint32_t rate, SignalSource source)
{
    if (!out || rate == 0)
        return;
    SignalState& s = Signal(source);
    std::lock_guard<std::mutex> lock(s.mutex);
    // The signal was switched since this reader's last block. Without the reset, a position from a
    // longer file could lie beyond the end of a shorter new one.
    if (reader.uGeneration != s.generation) {
        reader.uGeneration = s.generation;
        reader.dPhase = 0.0;
        reader.uPosition = 0;
        // Zero matches no source rate, so the next ReadConverted sets the resampler up again.
        reader.uFromRate = reader.uToRate = 0; // a new stream
    }
    switch (s.kind) {
    case CaptureSignalKind::Tone:
        ReadTone(s, reader, out, count, rate);
        return;
    case CaptureSignalKind::WavFile:
        ReadFile(s, reader, out, count, rate);
        return;
    case CaptureSignalKind::Pushed:
        ReadPushed(s, reader, out, count, rate);
        return;
    case CaptureSignalKind::Silence:
        break;
    }
    for (size_t i = 0; i < count; ++i)
        out[i] = 0;
}

namespace {
// Changes the signal under the lock and starts every reader afresh.
template <class Change>
void Switch(SignalSource source, Change&& change)
{
    SignalState& s = Signal(source);
    std::lock_guard<std::mutex> lock(s.mutex);
    change(s);
    // Raised under the same lock as the change, so no reader meets the new signal with the old
    // number.
    ++s.generation;
}
} // namespace

} // namespace detail

using detail::SignalState;

int32_t SetCaptureTone(SignalSource source, double frequencyHz, double amplitude)
{
    // Written as negated ranges so that NaN, for which every comparison is false, is refused as
    // well.
    if (!(frequencyHz > 0.0 && frequencyHz < 4000.0) || !(amplitude >= 0.0 && amplitude <= 1.0))
        return -1;
    detail::Switch(source, [&](SignalState& s) {
        s.kind = CaptureSignalKind::Tone;
        s.toneHz = frequencyHz;
        s.toneAmplitude = amplitude;
    });
    return 0;
}

int32_t SetCaptureWav(SignalSource source, const WavAudio& audio)
{
    const size_t frames = audio.Frames();
    if (frames == 0 || audio.sampleRate < detail::kMinRate || audio.sampleRate > detail::kMaxRate)
        return -1;
    // Mixed before the lock is taken, so a long file does not hold up the devices that are
    // reading.
    std::vector<int16_t> mono(frames);
    for (size_t f = 0; f < frames; ++f) {
        int32_t sum = 0;
        for (uint16_t c = 0; c < audio.channels; ++c)
            sum += audio.samples[f * audio.channels + c];
        // Integer division drops the fraction towards zero: 3 and -6 give -1.
        mono[f] = static_cast<int16_t>(sum / audio.channels);
    }
    detail::Switch(source, [&](SignalState& s) {
        s.kind = CaptureSignalKind::WavFile;
        s.file = std::move(mono);
        s.fileRate = audio.sampleRate;
    });
    return 0;
}

int32_t SetCaptureWavFile(SignalSource source, const std::string& path)
{
    WavAudio audio;
    if (ReadWavFile(path, audio) != 0)
        return -1;
    return SetCaptureWav(source, audio);
}

void SetCapturePushed(SignalSource source)
{
    // The queue is left as it is, so samples pushed before the switch are played first.
    detail::Switch(source, [](SignalState& s) { s.kind = CaptureSignalKind::Pushed; });
}

void SetCaptureSilence(SignalSource source)
{
    detail::Switch(source, [](SignalState& s) { s.kind = CaptureSignalKind::Silence; });
}

void ResetCaptureSignal(SignalSource source)
{
    detail::Switch(source, [](SignalState& s) {
        s.kind = CaptureSignalKind::Tone;
        s.toneHz = s.defaultToneHz;
        s.toneAmplitude = kDefaultCaptureToneAmplitude;
        s.file.clear();
        s.fileRate = 0;
        s.pushed.clear();
        s.pushedRate = 0;
    });
}

CaptureSignalKind CaptureSignal(SignalSource source)
{
    SignalState& s = detail::Signal(source);
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.kind;
}

int32_t PushCapturePcm(SignalSource source, const int16_t* samples, size_t count, uint32_t sampleRate)
{
    if (!samples || sampleRate < detail::kMinRate || sampleRate > detail::kMaxRate)
        return -1;
    SignalState& s = detail::Signal(source);
    std::lock_guard<std::mutex> lock(s.mutex);
    // The queue has a single rate, so samples of the former one are dropped. The generation need
    // not rise: ReadConverted notices the new rate itself.
    if (sampleRate != s.pushedRate) {
        s.pushed.clear();
        s.pushedRate = sampleRate;
    }
    // A push that would exceed 60 seconds is refused whole, not cut; at 48000 Hz the queue holds
    // up to 2880000 samples.
    if (s.pushed.size() + count > size_t{sampleRate} * detail::kMaxPushedSeconds)
        return -1;
    s.pushed.insert(s.pushed.end(), samples, samples + count);
    return 0;
}

// Counts samples at the pushed rate that no reader has taken; those already in a reader's buffers
// are not included.
size_t PushedCapturePending(SignalSource source)
{
    SignalState& s = detail::Signal(source);
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.pushed.size();
}

// The microphone signal's calls.
constexpr SignalSource kMicrophone = SignalSource::Microphone;
int32_t SetCaptureTone(double frequencyHz, double amplitude)
{
    return SetCaptureTone(kMicrophone, frequencyHz, amplitude);
}
int32_t SetCaptureWav(const WavAudio& audio) { return SetCaptureWav(kMicrophone, audio); }
int32_t SetCaptureWavFile(const std::string& path) { return SetCaptureWavFile(kMicrophone, path); }
void SetCapturePushed() { SetCapturePushed(kMicrophone); }
void SetCaptureSilence() { SetCaptureSilence(kMicrophone); }
CaptureSignalKind CaptureSignal() { return CaptureSignal(kMicrophone); }
int32_t PushCapturePcm(const int16_t* samples, size_t count, uint32_t sampleRate)
{
    return PushCapturePcm(kMicrophone, samples, count, sampleRate);
}
size_t PushedCapturePending() { return PushedCapturePending(kMicrophone); }

// Unlike the other calls without a source, this one covers both signals.
void ResetCaptureSignal()
{
    ResetCaptureSignal(SignalSource::Microphone);
    ResetCaptureSignal(SignalSource::SystemAudio);
}

} // namespace tavaudioengine
