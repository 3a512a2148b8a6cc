#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ITavAudioEngine;

// The audio devices of the stand-in engine as a program sees them: what the
// capture device of every engine in the process records, what the playback
// device of an engine played, and a small reader and writer of 16-bit PCM
// WAV files. Usable by programs and tests alike.
namespace tavaudioengine {

// 16-bit PCM, channels interleaved.
struct WavAudio {
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;

    size_t Frames() const { return channels ? samples.size() / channels : 0; }
};

// Reads a RIFF/WAVE image holding 16-bit linear PCM (format 1, or
// extensible with the PCM subformat), 1 to 8 channels, 1000 to 384000 Hz.
// Chunks it does not know are skipped; a data chunk that runs past the end
// of the image is cut to what is there (whole frames). 0, or -1 for any
// other or malformed input (out is then left empty).
int32_t ParseWav(const uint8_t* data, size_t size, WavAudio& out);
int32_t ReadWavFile(const std::string& path, WavAudio& out);
// The 44-byte canonical header and the samples. -1 (and nothing written)
// for no channels, a rate of 0 or samples that are not whole frames.
int32_t MakeWav(const WavAudio& audio, std::vector<uint8_t>& out);
int32_t WriteWavFile(const std::string& path, const WavAudio& audio);

// The signal every capture device records, process-wide. Devices deliver it
// mono at their engine's sample rate.
enum class CaptureSignalKind {
    Tone,    // a sine (the default: 440 Hz, amplitude 0.25 of full scale)
    WavFile, // a WAV file, mixed to mono, resampled and looped
    Pushed,  // PCM the program pushes; silence while none is queued
    Silence,
};
constexpr double kDefaultCaptureToneHz = 440.0;
constexpr double kDefaultCaptureToneAmplitude = 0.25;
// The level (RMS, of 32767) the capture path's gain control brings a
// signal to: 12 dB below full scale.
constexpr float kCaptureGainTarget = 8192.0f;

// Frequency above 0 and below half of 8000 Hz; amplitude 0 to 1 of full
// scale. 0, or -1 (nothing changed) outside those.
int32_t SetCaptureTone(double frequencyHz, double amplitude);
// Reads the file now. 0, or -1 (nothing changed) when it cannot be read,
// is no 16-bit PCM WAV file or holds no samples.
int32_t SetCaptureWavFile(const std::string& path);
int32_t SetCaptureWav(const WavAudio& audio);
void SetCapturePushed();
void SetCaptureSilence();
// Back to the default tone; pushed PCM still queued is dropped. Resets the
// system-audio source below as well.
void ResetCaptureSignal();
CaptureSignalKind CaptureSignal();

// Mono 16-bit PCM at `sampleRate`, queued for the devices, which take it
// in order as they record (with several engines capturing at once, each
// takes the next samples). Samples of another rate than those queued drop
// the queue first. 0, or -1 for a null pointer, a rate outside 1000 to
// 384000 Hz or more than 60 s queued.
int32_t PushCapturePcm(const int16_t* samples, size_t count, uint32_t sampleRate);
// Samples pushed and not yet recorded by any device, at their rate.
size_t PushedCapturePending();

// The computer's own audio ("what the computer plays"), which the engine's
// shared-audio capture records as the capture devices record the signal
// above: a source of its own, a tone of kDefaultSystemAudioToneHz (amplitude
// kDefaultCaptureToneAmplitude) by default. The calls with a source act on
// that source alone, with the rules of the calls above; those without one
// act on the microphone signal, but ResetCaptureSignal() resets both.
enum class SignalSource { Microphone, SystemAudio };
constexpr double kDefaultSystemAudioToneHz = 1000.0;
int32_t SetCaptureTone(SignalSource source, double frequencyHz, double amplitude);
int32_t SetCaptureWavFile(SignalSource source, const std::string& path);
int32_t SetCaptureWav(SignalSource source, const WavAudio& audio);
void SetCapturePushed(SignalSource source);
void SetCaptureSilence(SignalSource source);
void ResetCaptureSignal(SignalSource source);
CaptureSignalKind CaptureSignal(SignalSource source);
int32_t PushCapturePcm(SignalSource source, const int16_t* samples, size_t count, uint32_t sampleRate);
size_t PushedCapturePending(SignalSource source);

// What the playback device of an engine played: every 10 ms block (silence
// included) while the engine's playback path ran, mono at the engine's
// rate, the last kPlayedAudioKeepSeconds of it at most. A program reaches
// the engine of its call through CTavAudioEngineWrapperManager.
constexpr uint32_t kPlayedAudioKeepSeconds = 30;
// Moves what was played since the last take into `out` (rate and channel
// count set, samples oldest first). 0, or -1 for an engine of another
// framework (out is then left empty).
int32_t TakePlayedAudio(ITavAudioEngine& engine, WavAudio& out);
// Samples played and not yet taken.
size_t PlayedAudioPending(ITavAudioEngine& engine);
// Takes what was played into a WAV file; -1 also when it cannot be written.
int32_t TakePlayedAudioToWavFile(ITavAudioEngine& engine, const std::string& path);

} // namespace tavaudioengine
