/*
 * Keeps a set of raw PCM clips and mixes them into the audio blocks handed to OnMediaProcessing.
 * Admission checks a clip, copies its bytes, reserves its staging, grows the mix buffers and gives
 * it a playing or waiting status, which spares the block callback most allocations. A block starts
 * the waiting clips that are due, reads the playing ones into one float buffer apiece, runs the
 * mixer over those buffers and adds the result to the block or overwrites it. Clips that yield
 * nothing more are then erased, and a waiting one may take over at once. m_mutexStreams guards the
 * clips and m_mutexMixer the mixer; where both are held, the stream mutex is taken first.
 */
#include "ZeqMediaDataPlaybackManager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <new>

#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {
// One mix buffer holds the largest block: 4800 frames of two channels.
constexpr uint32_t kMixBufferSamples = CZeqMediaDataPlaybackManager::kMaxFrames * 2;
// The rates the mixer resamples between, as the audio engine runs them;
// each clip's staging is sized by its rate.
constexpr uint32_t kMinResampleRate = 8000;
constexpr uint32_t kMaxResampleRate = 384000;
// The highest block rate whose staging room is made at admission; a block at
// a higher rate grows it inside the callback.
constexpr uint32_t kMaxPreparedBlockRate = 96000;
// Passed through to the engine's resampler.
constexpr int kResampleQuality = 128;
// Full scale of a 16-bit sample: -32768 becomes exactly -1.0, while 1.0 would become 32768, one
// past the largest int16_t, so the way back needs a clamp.
constexpr float kShortScale = 32768.0f;

// The processing location a destination mixes at; -1 for no destination.
int32_t LocationOfDestination(int32_t mixType)
{
    // ResolveConfig uses the -1 to refuse an unknown mixType, and DestinationAtLocation searches
    // this same table, so a new destination needs a case here and a wider loop there.
    switch (mixType) {
    case 0:
        return 2;
    case 1:
        return 5;
    case 2:
        return 3;
    default:
        return -1;
    }
}

// The destination mixed at a processing location: the default of a clip
// pushed without a configuration, so that it plays where this mixer mixes.
// The playback (1) for a location that none mixes.
int32_t DestinationAtLocation(int32_t location)
{
    // Inverts LocationOfDestination by trial so that the two cannot disagree: location 3 gives 2.
    // Location 0 matches nothing and gives 1, whose own location is 5, so ResolveConfig then
    // refuses the clip.
    for (int32_t mixType = 0; mixType <= 2; ++mixType) {
        if (LocationOfDestination(mixType) == location)
            return mixType;
    }
    return 1;
}

// 16-bit stereo gives 16 / 8 * 2 = 4 bytes. Read positions and clip ends are kept in bytes and
// move by multiples of this.
uint32_t BytesPerFrame(const MediaDataStreamInfo& stream)
{
    return static_cast<uint32_t>(stream.bitsPerSample / 8 * stream.channels);
}

// The end of the last whole frame: a trailing partial frame is never read,
// so that it does not stop a clip from looping.
uint32_t WholeFrameEnd(const MediaDataStreamInfo& stream)
{
    // The narrowing loses nothing for an admitted clip, whose length came in as an unsigned int.
    const uint32_t size = static_cast<uint32_t>(stream.data.size());
    const uint32_t frame = BytesPerFrame(stream);
    // Ten bytes of 16-bit stereo end at 10 - 10 % 4 = 8. The test for 0 keeps the remainder from
    // dividing by zero.
    return frame == 0 ? 0 : size - size % frame;
}

// The index counts single samples, not frames: the right sample of stereo frame f is 2 * f + 1.
float SampleAt(const uint8_t* src, uint32_t index, bool bFloat)
{
    // The samples are copied out with memcpy because a byte buffer promises no alignment for float
    // or int16_t.
    if (bFloat) {
        float v;
        std::memcpy(&v, src + index * sizeof(float), sizeof v);
        return v;
    }
    int16_t v;
    std::memcpy(&v, src + index * sizeof(int16_t), sizeof v);
    // 16384 becomes 0.5 and -32768 becomes -1.0, so integer clips need no clamp here.
    return static_cast<float>(v) / kShortScale;
}

// A NaN from a float clip becomes silence.
float Limited(float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -1.0f, 1.0f); }
} // namespace

CZeqMediaDataPlaybackManager::CZeqMediaDataPlaybackManager(ZeqMediaExternalProcessingLocation location)
    : m_eMixLocation(location)
{
    m_eLocation = location;
    ZEQ_TRACE_INFO_LINE(
        "CZeqMediaDataPlaybackManager::CZeqMediaDataPlaybackManager created with location: " << location << self(this));
}

// Location 0 belongs to no destination, so ResolveConfig refuses every clip until
// SetProcessingLocation has set 2, 3 or 5.
CZeqMediaDataPlaybackManager::CZeqMediaDataPlaybackManager() : m_eMixLocation(0)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaDataPlaybackManager::CZeqMediaDataPlaybackManager created" << self(this));
}

CZeqMediaDataPlaybackManager::~CZeqMediaDataPlaybackManager()
{
    {
        // Clearing drops the map's references only; a clip that someone still holds through
        // FindStream lives until that pointer goes.
        CRkMutexGuard guard(m_mutexStreams);
        m_mapStreams.clear();
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaDataPlaybackManager::~CZeqMediaDataPlaybackManager destroyed" << self(this));
}

ZeqMediaExternalProcessingLocation CZeqMediaDataPlaybackManager::GetProcessingLocation()
{
    return static_cast<ZeqMediaExternalProcessingLocation>(m_eMixLocation.load());
}

void CZeqMediaDataPlaybackManager::SetProcessingLocation(ZeqMediaExternalProcessingLocation location)
{
    // Clips already admitted keep the location they were resolved for. A block reads only clips of
    // the current location, so the others stay in the map with their position unchanged.
    m_eMixLocation.store(location);
}

// Answers the value before the increment. A handle is used up even when the admission that took it
// fails later, so handles may have gaps.
uint32_t CZeqMediaDataPlaybackManager::GenerateHandle() { return m_nextHandle.fetch_add(1); }

CZeqMediaDataPlaybackManager::StreamPtr CZeqMediaDataPlaybackManager::FindStream(uint32_t handle)
{
    // The lock covers the lookup only. The returned pointer keeps the clip alive after it is
    // erased from the map, but blocks go on changing its position and status under this mutex.
    CRkMutexGuard guard(m_mutexStreams);
    auto it = m_mapStreams.find(handle);
    return it == m_mapStreams.end() ? StreamPtr() : it->second;
}

size_t CZeqMediaDataPlaybackManager::GetStreamCount()
{
    // Counts waiting clips and clips of other locations too, not just those heard at the moment.
    CRkMutexGuard guard(m_mutexStreams);
    return m_mapStreams.size();
}

uint32_t CZeqMediaDataPlaybackManager::GetMaxMixStreams()
{
    // EnsureMixBufferCapacity changes the value while both mutexes are held, so holding either one
    // is enough to read it.
    CRkMutexGuard guard(m_mutexStreams);
    return m_maxMixStreams;
}

// ---- admission -----------------------------------------------------------

ZEQRESULT CZeqMediaDataPlaybackManager::CheckClipFormat(ZeqMediaFormatType type, const void* format,
                                                        const unsigned char* data, unsigned int length)
{
    if (!format || !data || length == 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream: Invalid parameters" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // This has to come before the cast below, since only this type says that the format points to
    // an _tagAudioRawFormat.
    if (type != ZeqMediaFormatAudioRaw) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream: Unsupported format type: "
                             << type << " (only ZeqMediaFormatAudioRaw is supported)" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const auto* raw = static_cast<const _tagAudioRawFormat*>(format);
    // A rate the mixer cannot resample would never play, and an absurd one
    // would size the clip's staging on the engine's processing thread.
    const bool bRateResampled = raw->iSampleRate >= static_cast<int32_t>(kMinResampleRate) &&
                                raw->iSampleRate <= static_cast<int32_t>(kMaxResampleRate);
    // The rate was compared as a signed value, so a negative one fails as well. 16 bits are later
    // read as integers and 32 bits as floats.
    if (!bRateResampled || (raw->iChannels != 1 && raw->iChannels != 2) ||
        (raw->iBitsPerSample != 16 && raw->iBitsPerSample != 32)) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream:Invalid audio format - sampleRate:"
                               << raw->iSampleRate << " channels:" << raw->iChannels << " bitsPerSample:"
                               << raw->iBitsPerSample << " (supported: " << kMinResampleRate << "-"
                               << kMaxResampleRate << " Hz, 1-2 channels, 16/32 bits)" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const unsigned bytesPerFrame = static_cast<unsigned>(raw->iBitsPerSample / 8 * raw->iChannels);
    // A clip shorter than one frame would have a WholeFrameEnd of 0 and never yield a sample.
    // 16-bit stereo needs at least 4 bytes.
    if (length < bytesPerFrame) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream: PCM data too small - size:"
                             << length << " < bytesPerFrame:" << bytesPerFrame << self(this));
        return ZEQ_E_INVALIDARG;
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaDataPlaybackManager::ResolveConfig(const _tagInputMediaDataConfig* config,
                                                      MediaDataStreamInfo& stream)
{
    // Without a configuration the clip plays once, in Mix mode, at this mixer's own destination.
    _tagInputMediaDataConfig resolved{1, DestinationAtLocation(m_eMixLocation.load()), InputMediaDataMode_Mix};
    if (!config) {
        ZEQ_TRACE_INFO_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream with default configuration!"
                            << self(this));
    } else {
        // Zero passes: HandleStreamLoop takes it as playing without end. Only negative counts are
        // refused.
        if (config->loopCount < 0) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream:Invalid loopCount" << self(this));
            return ZEQ_E_INVALIDARG;
        }
        // The mode is range-checked while it is still a plain number, because it is cast to the
        // enumeration below and AdmitStatus branches on it.
        if (config->inputDataMode < InputMediaDataMode_Replace || config->inputDataMode > InputMediaDataMode_Mix) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream:Invalid inputDataMode"
                                 << self(this));
            return ZEQ_E_INVALIDARG;
        }
        if (LocationOfDestination(config->mixType) < 0) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream:Invalid mixType" << self(this));
            return ZEQ_E_INVALIDARG;
        }
        resolved = *config;
    }
    // A mixer at location 2 takes only mixType 0: mixType 1 resolves to 5 and is refused below.
    const int32_t location = LocationOfDestination(resolved.mixType);
    // A clip of another location would be stored and never played.
    if (location != m_eMixLocation.load()) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream: Destination never mixed here - mixType:"
                             << resolved.mixType << " mixLocation:" << location << " location:" << m_eMixLocation.load()
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // This copy is counted down at each end of the clip, while loopCount keeps the value that was
    // asked for.
    stream.remainingPlays = resolved.loopCount;
    stream.loopCount = resolved.loopCount;
    stream.mixType = static_cast<InputMediaDataDestinationType>(resolved.mixType);
    stream.location = static_cast<ZeqMediaExternalProcessingLocation>(location);
    stream.inputDataMode = static_cast<InputMediaDataMode>(resolved.inputDataMode);
    return ZEQ_S_OK;
}

void CZeqMediaDataPlaybackManager::AdmitStatus(MediaDataStreamInfo& stream)
{
    // Runs with m_mutexStreams held and before the clip is in the map, so neither the search below
    // nor HasActiveNonMixStream can meet the clip itself.
    switch (stream.inputDataMode) {
    case InputMediaDataMode_Replace: {
        stream.status = MediaDataPlayingStatus_Playing;
        int preempted = 0;
        for (auto it = m_mapStreams.begin(); it != m_mapStreams.end();) {
            const MediaDataStreamInfo& other = *it->second;
            // Only a Waiting-mode clip that is already playing at the same destination gives way.
            // Mix clips, other Replace clips and clips still waiting their turn stay in the map.
            if (other.mixType == stream.mixType && other.location == stream.location &&
                other.inputDataMode == InputMediaDataMode_Waiting && other.status == MediaDataPlayingStatus_Playing) {
                ZEQ_TRACE_INFO_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream: Replace preempts active "
                                    "Waiting stream - handle:"
                                    << other.handle << self(this));
                // The trace has to come before this line, because `other` refers into the clip
                // that the erase may free. The erase answers the next position, so the loop does
                // not advance by itself here.
                it = m_mapStreams.erase(it);
                ++preempted;
            } else {
                ++it;
            }
        }
        ZEQ_TRACE_INFO_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream: Replace mode - Playing immediately "
                            "(preempted "
                            << preempted << " Waiting streams)" << self(this));
        break;
    }
    case InputMediaDataMode_Waiting: {
        // The empty pointer excludes nobody. A playing Replace clip or Waiting-mode clip at the
        // same destination makes this one wait; Mix clips do not.
        const bool bWait = HasActiveNonMixStream(stream.mixType, stream.location, StreamPtr());
        stream.status = bWait ? MediaDataPlayingStatus_Waiting : MediaDataPlayingStatus_Playing;
        ZEQ_TRACE_INFO_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream: Waiting mode - status:"
                            << (bWait ? "Waiting" : "Playing") << " (mixType:" << stream.mixType << ")" << self(this));
        break;
    }
    default:
        // A Mix clip starts at once whatever else is playing. If a Replace clip plays at its
        // location, ReadPlayingStreams passes over it and its position does not move.
        stream.status = MediaDataPlayingStatus_Playing;
        ZEQ_TRACE_INFO_LINE(
            "CZeqMediaDataPlaybackManager::AddMediaDataStream change status to MediaDataPlayingStatus_Playing"
            << self(this));
        break;
    }
}

void CZeqMediaDataPlaybackManager::TraceAdded(const MediaDataStreamInfo& stream, unsigned int length)
{
    // The size traced is the length as pushed, including a trailing partial frame that is never
    // played.
    ZEQ_TRACE_INFO_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream: Added - handle:"
                        << stream.handle << " sampleRate:" << stream.sampleRate << " channels:" << stream.channels
                        << " bitsPerSample:" << stream.bitsPerSample << " dataSize:" << length << " loopCount:"
                        << stream.loopCount << " mixType:" << stream.mixType << " mixLocation:" << stream.location
                        << " playbackMode:" << stream.inputDataMode << " status:" << stream.status << self(this));
}

ZEQRESULT CZeqMediaDataPlaybackManager::OutOfMemory(const std::exception& e)
{
    // Turns an allocation failure into an error code, so that the exception does not leave
    // AddMediaDataStream.
    ZEQ_TRACE_ERROR_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream: Failed to allocate memory - "
                         << e.what() << self(this));
    return ZEQ_E_OUTOFMEMORY;
}

ZEQRESULT CZeqMediaDataPlaybackManager::AddMediaDataStream(ZeqMediaFormatType type, const void* format,
                                                           const unsigned char* data, unsigned int length,
                                                           const _tagInputMediaDataConfig* config)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaDataPlaybackManager::AddMediaDataStream" << self(this));
    // Checked first, so that a bad call allocates nothing and uses up no handle.
    ZEQRESULT result = CheckClipFormat(type, format, data, length);
    if (result != ZEQ_S_OK)
        return result;
    StreamPtr stream;
    try {
        stream = std::make_shared<MediaDataStreamInfo>();
    } catch (const std::exception& e) {
        return OutOfMemory(e);
    }
    // The clip is still private to this call, so it is filled in without the lock, and a refusal
    // just lets it go.
    result = ResolveConfig(config, *stream);
    if (result != ZEQ_S_OK)
        return result;
    const auto* raw = static_cast<const _tagAudioRawFormat*>(format);
    stream->readPosition = 0;
    stream->sampleRate = raw->iSampleRate;
    stream->channels = raw->iChannels;
    stream->bitsPerSample = raw->iBitsPerSample;

    // Held from here to the end: the status chosen by AdmitStatus is right only if no clip starts,
    // ends or is added before this one is in the map.
    CRkMutexGuard guard(m_mutexStreams);
    stream->handle = GenerateHandle();
    AdmitStatus(*stream);
    try {
        // The clip gets its own copy, so the caller may free or reuse its buffer once the call
        // returns.
        stream->data.assign(data, data + length);
        PrepareResampling(*stream);
        // Inserted last, after the steps that may throw, so that a block cannot meet a clip
        // without data or staging.
        m_mapStreams[stream->handle] = stream;
    } catch (const std::exception& e) {
        return OutOfMemory(e);
    }
    // A failure here does not undo the admission: the clip stays, and blocks mix as many clips as
    // there are buffers.
    EnsureMixBufferCapacity(static_cast<uint32_t>(m_mapStreams.size()));
    TraceAdded(*stream, length);
    return ZEQ_S_OK;
}

bool CZeqMediaDataPlaybackManager::HasActiveNonMixStream(InputMediaDataDestinationType destination,
                                                         ZeqMediaExternalProcessingLocation location,
                                                         const StreamPtr& excluded)
{
    // Takes no lock itself; the callers hold m_mutexStreams. Passing a clip as `excluded` asks
    // whether anything other than that clip is in the way.
    for (const auto& entry : m_mapStreams) {
        const StreamPtr& other = entry.second;
        if (!other || other == excluded)
            continue;
        if (other->mixType == destination && other->location == location &&
            other->inputDataMode != InputMediaDataMode_Mix && other->status == MediaDataPlayingStatus_Playing)
            return true;
    }
    return false;
}

void CZeqMediaDataPlaybackManager::EnsureMixBufferCapacity(uint32_t count)
{
    // The capacity only grows, so buffers are kept for reuse after their clips have ended.
    if (m_maxMixStreams >= count)
        return;
    // Rounds up to a multiple of four so that not every new clip reallocates: 1 gives 4, 4 stays
    // 4, and 5 gives (5 + 3) / 4 * 4 = 8.
    const uint32_t capacity = (count + 3) / 4 * 4;
    ZEQ_TRACE_INFO_LINE("CZeqMediaDataPlaybackManager::EnsureMixBufferCapacity: Expanding from "
                        << m_maxMixStreams << " to " << capacity << " streams" << self(this));
    try {
        // The new set is built in a local vector and swapped in at the end, so an allocation that
        // throws halfway leaves the working buffers in place.
        std::vector<std::unique_ptr<float[]>> buffers;
        buffers.reserve(capacity);
        for (uint32_t i = 0; i < capacity; ++i)
            buffers.emplace_back(new float[kMixBufferSamples]());
        // Reserved now because these lists are filled inside the block callback, where push_back
        // should find room.
        m_completedHandles.reserve(capacity);
        m_mixerInputs.reserve(capacity);
        CRkMutexGuard mixerGuard(m_mutexMixer);
        // The mixer's output and the copy of it are made once, at the
        // largest block size, so that no block has to make them.
        if (!m_pMixerOutput)
            m_pMixerOutput.reset(new float[kMixBufferSamples]());
        if (!m_pMixedOutputCopy)
            m_pMixedOutputCopy.reset(new float[kMixBufferSamples]());
        // The pointers in m_mixerInputs go stale with this swap. That is harmless because
        // MixInputs rebuilds the list for each mix, under the stream mutex that is also held here.
        m_mixBuffers.swap(buffers);
        m_maxMixStreams = capacity;
        // The mixer was built for the old number of streams. Dropping it makes
        // ReconfigureMixerIfNeeded build one for the new capacity at the next block.
        m_mixer.reset();
        m_uMixerSampleRate = m_uMixerSampleCount = m_uMixerChannels = 0;
    } catch (const std::exception& e) {
        // The old buffers stay; a block mixes at most that many clips.
        ZEQ_TRACE_ERROR_LINE("CZeqMediaDataPlaybackManager::EnsureMixBufferCapacity: Failed to allocate memory - "
                             << e.what() << self(this));
    }
}

// ---- mixing --------------------------------------------------------------

ZEQRESULT CZeqMediaDataPlaybackManager::OnMediaProcessing(ZeqMediaFormatType /*type*/, _tagAudioRawFormat* format,
                                                          uint8_t* data, uint32_t length, const void* /*context*/,
                                                          uint32_t /*contextValue*/)
{
    if (!format || !data || length == 0) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaDataPlaybackManager::OnMediaProcessing: Invalid parameter" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // ZEQ_S_FALSE means that the block was left as it came: an unsupported sample size, too many
    // frames, no active clip or a mixer that failed. ZEQ_S_OK can also mean an unchanged block,
    // when the active clips yielded no samples.
    return MixAudioStreams(data, length, format);
}

bool CZeqMediaDataPlaybackManager::IsWaitingReady(const StreamPtr& stream)
{
    // Ready means a Waiting-mode clip still in line, with no Replace or Waiting-mode clip playing
    // at its destination.
    return stream->inputDataMode == InputMediaDataMode_Waiting && stream->status == MediaDataPlayingStatus_Waiting &&
           !HasActiveNonMixStream(stream->mixType, stream->location, stream);
}

bool CZeqMediaDataPlaybackManager::HasPlayingReplace(ZeqMediaExternalProcessingLocation location)
{
    // One playing Replace clip is enough to make the whole block a replacement, both for which
    // clips are read and for how the mix is written.
    return std::any_of(m_mapStreams.begin(), m_mapStreams.end(), [location](const auto& entry) {
        const MediaDataStreamInfo& s = *entry.second;
        return s.location == location && s.status == MediaDataPlayingStatus_Playing &&
               s.inputDataMode == InputMediaDataMode_Replace;
    });
}

uint32_t CZeqMediaDataPlaybackManager::StartWaitingStreams(ZeqMediaExternalProcessingLocation location)
{
    uint32_t active = 0;
    for (const auto& entry : m_mapStreams) {
        const StreamPtr& stream = entry.second;
        if (stream->location != location)
            continue;
        // The status changes inside the loop, so the next waiting clip of the same destination
        // already finds this one active. With two clips in line, only the first one met starts.
        if (IsWaitingReady(stream)) {
            stream->status = MediaDataPlayingStatus_Playing;
            ZEQ_TRACE_INFO_LINE("CZeqMediaDataPlaybackManager::MixAudioStreams: Starting waiting stream - handle:"
                                << stream->handle << " (mixType:" << stream->mixType << ")" << self(this));
        }
        // Counts the clips just started, and also Mix clips that a Replace clip will hold back, so
        // the number may exceed the buffers that get filled.
        if (stream->status == MediaDataPlayingStatus_Playing)
            ++active;
    }
    return active;
}

uint32_t CZeqMediaDataPlaybackManager::ReadPlayingStreams(ZeqMediaExternalProcessingLocation location, bool replace,
                                                          uint32_t frames, uint32_t rate, uint32_t channels)
{
    // Serves as both the next free buffer and the number of buffers filled. It moves on only after
    // a read that yielded something, so the filled buffers have no gaps.
    uint32_t index = 0;
    for (const auto& entry : m_mapStreams) {
        const StreamPtr& stream = entry.second;
        if (stream->location != location || stream->status != MediaDataPlayingStatus_Playing)
            continue;
        // Mix clips keep their place while a Replace clip plays.
        if (replace && stream->inputDataMode == InputMediaDataMode_Mix)
            continue;
        // Clips left without a buffer are not read, so they keep their position for a later block.
        if (index >= m_maxMixStreams)
            break;
        // A short read still counts as filled: if a clip ends after 100 of 480 frames, the other
        // 380 stay at the zeros set beforehand. The next block's read then gives 0, and that marks
        // the clip as finished.
        if (ReadFromStream(stream, m_mixBuffers[index].get(), frames, rate, channels) == 0) {
            // Only noted here, because erasing the clip would invalidate the iterator of the loop
            // that is walking the map.
            m_completedHandles.push_back(stream->handle);
            ZEQ_TRACE_INFO_LINE("CZeqMediaDataPlaybackManager::MixAudioStreams: Stream completed - handle:"
                                << stream->handle << self(this));
        } else {
            ++index;
        }
    }
    return index;
}

uint32_t CZeqMediaDataPlaybackManager::ActivateAfterCompletion(ZeqMediaExternalProcessingLocation location,
                                                               uint32_t index, uint32_t frames, uint32_t rate,
                                                               uint32_t channels)
{
    // The finished clips must go first: they still have the status Playing, and
    // HasActiveNonMixStream would let them hold back the clips waiting behind them.
    for (uint32_t handle : m_completedHandles)
        m_mapStreams.erase(handle);
    for (const auto& entry : m_mapStreams) {
        const StreamPtr& stream = entry.second;
        if (stream->location != location || !IsWaitingReady(stream))
            continue;
        stream->status = MediaDataPlayingStatus_Playing;
        ZEQ_TRACE_INFO_LINE("CZeqMediaDataPlaybackManager::MixAudioStreams: Immediate activation of waiting stream "
                            "- handle:"
                            << stream->handle << self(this));
        // Reads the new clip into the next free buffer of this same block, so the change of clips
        // costs no silent block. With no buffer left, it is marked as playing and is first read in
        // a later block.
        if (index < m_maxMixStreams && ReadFromStream(stream, m_mixBuffers[index].get(), frames, rate, channels) > 0)
            ++index;
    }
    return index;
}

ZEQRESULT CZeqMediaDataPlaybackManager::MixInputs(uint32_t count, uint32_t samples)
{
    m_mixerInputs.clear();
    // The buffers from 0 to count - 1 are the filled ones; the callers pack them without gaps.
    for (uint32_t i = 0; i < count; ++i)
        m_mixerInputs.push_back(m_mixBuffers[i].get());
    CRkMutexGuard mixerGuard(m_mutexMixer);
    // Empty when ReconfigureMixerIfNeeded could not set up a mixer for this block's format.
    if (!m_mixer) {
        ZEQ_TRACE_ERROR_LINE("MixAudioStreams: Mixer is null after reconfiguration" << self(this));
        return ZEQ_S_FALSE;
    }
    if (m_mixer->Process(m_mixerInputs.data(), count, m_pMixerOutput.get()) != 0)
        return ZEQ_S_FALSE;
    // OutputMixedAudio reads this copy after both mutexes are released. There is one copy for the
    // whole object, so blocks have to be processed one after another.
    std::copy_n(m_pMixerOutput.get(), samples, m_pMixedOutputCopy.get());
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaDataPlaybackManager::MixAudioStreams(uint8_t* data, uint32_t length,
                                                        const _tagAudioRawFormat* format)
{
    if (!data || length == 0 || !format) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaDataPlaybackManager::MixAudioStreams: Invalid parameter" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const int32_t bits = format->iBitsPerSample;
    if (bits != 16 && bits != 32) {
        ZEQ_TRACE_WARNING_LINE(
            "CZeqMediaDataPlaybackManager::MixAudioStreams: Only support 16-bit and 32-bit float output format, got "
            << bits << self(this));
        return ZEQ_S_FALSE;
    }
    const int32_t channelCount = format->iChannels;
    if (channelCount != 1 && channelCount != 2) {
        ZEQ_TRACE_WARNING_LINE(
            "CZeqMediaDataPlaybackManager::MixAudioStreams: Only support 1 or 2 output channels, got " << channelCount
                                                                                                       << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const uint32_t channels = static_cast<uint32_t>(channelCount);
    // 1920 bytes of 16-bit audio are 960 samples, which makes 480 stereo frames.
    const uint32_t samples = length / static_cast<uint32_t>(bits / 8);
    if (samples < channels) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaDataPlaybackManager::MixAudioStreams: Sample count is zero" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const uint32_t frames = samples / channels;
    // The mix buffers hold kMaxFrames frames of two channels, so a larger block would run past
    // their end.
    if (frames > kMaxFrames) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaDataPlaybackManager::MixAudioStreams: Sample count too large - "
                               << frames << " > " << kMaxFrames << self(this));
        return ZEQ_S_FALSE;
    }
    const uint32_t rate = format->iSampleRate > 0 ? static_cast<uint32_t>(format->iSampleRate) : 0;
    // Read once, so that the whole block is mixed for one location even if SetProcessingLocation
    // is called meanwhile.
    const auto location = static_cast<ZeqMediaExternalProcessingLocation>(m_eMixLocation.load());
    bool replace = false;
    {
        CRkMutexGuard guard(m_mutexStreams);
        if (m_mapStreams.empty())
            return ZEQ_S_FALSE;
        // Has to come before the Replace test and the reading, so that a clip whose turn has come
        // is heard in this block.
        const uint32_t active = StartWaitingStreams(location);
        if (active == 0)
            return ZEQ_S_FALSE;
        replace = HasPlayingReplace(location);
        if (active > m_maxMixStreams) {
            // Admission makes a buffer for every clip; the block does not
            // allocate, it mixes the clips it has buffers for.
            ZEQ_TRACE_WARNING_LINE("CZeqMediaDataPlaybackManager::MixAudioStreams: activeStreamCount("
                                   << active << ") > m_maxMixStreams(" << m_maxMixStreams << "), mixing the first "
                                   << m_maxMixStreams << " (should not happen)" << self(this));
        }
        // Done before any clip is read and with the stream mutex held, so the capacity the mixer
        // is built for cannot change before MixInputs uses it.
        ReconfigureMixerIfNeeded(rate, frames, channels);
        const uint32_t blockSamples = frames * channels;
        // Clips add nothing past the frames they yield, so without this a clip's last partial
        // block would be followed by leftovers of an earlier one.
        for (auto& buffer : m_mixBuffers)
            std::fill_n(buffer.get(), blockSamples, 0.0f);
        {
            CRkMutexGuard mixerGuard(m_mutexMixer);
            if (m_pMixerOutput)
                std::fill_n(m_pMixerOutput.get(), blockSamples, 0.0f);
        }
        m_completedHandles.clear();
        uint32_t filled = ReadPlayingStreams(location, replace, frames, rate, channels);
        if (!m_completedHandles.empty()) {
            filled = ActivateAfterCompletion(location, filled, frames, rate, channels);
            // Asked again because the finished clip may have been the Replace clip. Without one,
            // the mix is added to the block instead of overwriting it.
            replace = HasPlayingReplace(location);
        }
        if (filled == 0)
            return ZEQ_S_OK;
        const ZEQRESULT mixed = MixInputs(filled, blockSamples);
        if (mixed != ZEQ_S_OK)
            return mixed;
    }
    // Runs outside the stream mutex, so writing the block does not hold up an admission.
    OutputMixedAudio(data, frames, channels, bits == 32, replace, m_pMixedOutputCopy.get());
    return ZEQ_S_OK;
}

void CZeqMediaDataPlaybackManager::ReconfigureMixerIfNeeded(uint32_t rate, uint32_t frames, uint32_t channels)
{
    CRkMutexGuard mixerGuard(m_mutexMixer);
    // The number of streams is not compared, because EnsureMixBufferCapacity drops the mixer
    // whenever it changes.
    if (m_mixer && m_uMixerSampleRate == rate && m_uMixerSampleCount == frames && m_uMixerChannels == channels)
        return;
    ZEQ_TRACE_INFO_LINE("CZeqMediaDataPlaybackManager::ReconfigureMixerIfNeeded: Reconfiguring - sampleRate:"
                        << rate << " sampleCount:" << frames << " outputChannels:" << channels
                        << " maxStreams:" << m_maxMixStreams << self(this));
    // The mixer takes its block size in samples over all channels: 480 stereo frames are 960.
    m_mixer.emplace(static_cast<int>(rate), frames * channels, m_maxMixStreams);
    if (m_mixer->Init() != 0 || !m_pMixerOutput || !m_pMixedOutputCopy) {
        // Without a mixer, MixInputs answers ZEQ_S_FALSE for this block, and the next block tries
        // to set one up again.
        m_mixer.reset();
        m_uMixerSampleRate = m_uMixerSampleCount = m_uMixerChannels = 0;
        return;
    }
    m_uMixerSampleRate = rate;
    m_uMixerSampleCount = frames;
    m_uMixerChannels = channels;
}

void CZeqMediaDataPlaybackManager::OutputMixedAudio(uint8_t* data, uint32_t frames, uint32_t channels, bool float32,
                                                    bool replace, const float* mix)
{
    if (!data || !mix || frames == 0) {
        ZEQ_TRACE_WARNING_LINE("OutputMixedAudio: Invalid parameter" << self(this));
        return;
    }
    const uint32_t samples = frames * channels;
    for (uint32_t i = 0; i < samples; ++i) {
        // The mix is limited before it meets the block, so several loud clips together weigh no
        // more than one at full scale.
        const float m = Limited(mix[i]);
        if (float32) {
            float block;
            std::memcpy(&block, data + i * sizeof(float), sizeof block);
            // A replacing mix discards what the engine had in the block. Otherwise the sum is
            // limited again: 0.75 + 0.5 is written as 1.0.
            const float v = replace ? m : Limited(m + block);
            std::memcpy(data + i * sizeof(float), &v, sizeof v);
        } else {
            int16_t block;
            std::memcpy(&block, data + i * sizeof(int16_t), sizeof block);
            // Computed in 32 bits to leave room for the sum: a mix of 0.5 is 16384, plus a block
            // sample of 20000 is 36384, which the clamp below brings to 32767. Even a lone 1.0
            // gives 32768 and needs that clamp.
            int32_t v = static_cast<int32_t>(m * kShortScale);
            if (!replace)
                v += block;
            const auto out = static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
            std::memcpy(data + i * sizeof(int16_t), &out, sizeof out);
        }
    }
}

// ---- reading one clip ----------------------------------------------------

bool CZeqMediaDataPlaybackManager::HandleStreamLoop(const StreamPtr& stream)
{
    // A finished clip has remainingPlays at 0, just like an endless one. This test has to come
    // first, or the finished clip would start again.
    if (!stream || stream->completed)
        return false;
    if (stream->readPosition < WholeFrameEnd(*stream))
        return true;
    // Only a clip pushed with loopCount 0 gets here with 0, and it rewinds without end.
    if (stream->remainingPlays == 0) {
        stream->readPosition = 0;
        return true;
    }
    // loopCount is the total number of plays: with 2, the first end leaves 1 and rewinds, and the
    // second leaves 0 and completes the clip.
    --stream->remainingPlays;
    if (stream->remainingPlays >= 1) {
        stream->readPosition = 0;
        return true;
    }
    stream->completed = true;
    return false;
}

uint32_t CZeqMediaDataPlaybackManager::ReadFromStream(const StreamPtr& stream, float* out, uint32_t frames,
                                                      uint32_t rate, uint32_t outChannels)
{
    if (!stream || !out || frames == 0) {
        ZEQ_TRACE_WARNING_LINE("ReadFromStream: Invalid parameter" << self(this));
        return 0;
    }
    if (stream->data.empty()) {
        ZEQ_TRACE_WARNING_LINE("ReadFromStream: Empty PCM data" << self(this));
        return 0;
    }
    // Without a rate change the frames go straight from the clip to the buffer, already in the
    // output's channel layout.
    if (static_cast<uint32_t>(stream->sampleRate) == rate)
        return ReadFrames(stream, out, frames, outChannels);
    // Resampling works on one channel, so a stereo clip at another rate is averaged to mono and
    // sounds the same on both sides.
    const uint32_t produced = DoResample(stream, out, frames, rate);
    if (outChannels == 2) {
        // Mono to both channels, from the back so that nothing is
        // overwritten before it is read.
        for (uint32_t i = produced; i-- > 0;) {
            // The second slot is written first: at i = 0 the source is out[0] itself, which must
            // still hold the sample when out[1] is set.
            out[2 * i + 1] = out[i];
            out[2 * i] = out[i];
        }
    }
    return produced;
}

uint32_t CZeqMediaDataPlaybackManager::ReadFrames(const StreamPtr& stream, float* out, uint32_t frames,
                                                  uint32_t outChannels)
{
    const uint32_t bytesPerFrame = BytesPerFrame(*stream);
    uint32_t written = 0;
    // Goes round more than once when the clip ends inside the block: an endless clip of 100 frames
    // fills 480 frames with four passes and 80 frames of a fifth.
    while (written < frames) {
        if (!HandleStreamLoop(stream))
            break;
        // Cannot go below zero: when HandleStreamLoop answers true, the position is either before
        // the end or back at 0.
        const uint32_t left = WholeFrameEnd(*stream) - stream->readPosition;
        const uint32_t n = std::min(left, (frames - written) * bytesPerFrame);
        // Ends the loop when no whole frame can be taken; without it a clip with no whole frame
        // would be tried again for ever.
        if (n < bytesPerFrame)
            break;
        const uint32_t count = n / bytesPerFrame;
        // `written` counts frames, so it is multiplied by the output channels to find the place in
        // `out`.
        ConvertPCMToFloat(
            stream, stream->data.data() + stream->readPosition, out + written * outChannels, count, outChannels);
        stream->readPosition += count * bytesPerFrame;
        written += count;
    }
    return written;
}

void CZeqMediaDataPlaybackManager::ConvertPCMToFloat(const StreamPtr& stream, const uint8_t* src, float* dst,
                                                     uint32_t frames, uint32_t outChannels)
{
    const bool bFloat = stream->bitsPerSample == 32;
    // Writes nothing for a layout it cannot convert, so the buffer keeps what it held.
    if ((!bFloat && stream->bitsPerSample != 16) || (outChannels != 1 && outChannels != 2))
        return;
    const uint32_t inChannels = static_cast<uint32_t>(stream->channels);
    for (uint32_t f = 0; f < frames; ++f) {
        if (inChannels == outChannels) {
            for (uint32_t c = 0; c < outChannels; ++c)
                dst[f * outChannels + c] = SampleAt(src, f * inChannels + c, bFloat);
        } else if (inChannels == 1) {
            // A mono sample goes to both output channels at full level.
            const float v = SampleAt(src, f, bFloat);
            dst[2 * f] = v;
            dst[2 * f + 1] = v;
        } else {
            // Halving the sum keeps the average of two in-range samples in range: 1.0 and 0.5 give
            // 0.75.
            dst[f] = (SampleAt(src, 2 * f, bFloat) + SampleAt(src, 2 * f + 1, bFloat)) * 0.5f;
        }
    }
}

void CZeqMediaDataPlaybackManager::PrepareResampling(MediaDataStreamInfo& stream)
{
    // Made for every clip, since the rate of the blocks is not known at admission. A failure
    // throws and AddMediaDataStream reports it.
    stream.resampler = std::make_unique<CtavResample>();
    const uint32_t clipRate = stream.sampleRate > 0 ? static_cast<uint32_t>(stream.sampleRate) : 0;
    // Room for 10 ms of the clip, 441 samples at 44100 Hz. It is only reserved: the size stays 0
    // until SetupResampler fills the vector.
    stream.inputStaging.reserve(std::max<uint32_t>(1, clipRate / 100));
    // Room for 100 ms of output at the highest prepared rate: 96000 * 100 / 1000 = 9600 samples.
    stream.outputStaging.reserve(kMaxPreparedBlockRate * 100 / 1000);
}

bool CZeqMediaDataPlaybackManager::SetupResampler(const StreamPtr& stream, uint32_t rate)
{
    // The block's rate comes from the engine and has passed no check before this one. It also
    // sizes the output staging below.
    if (!stream || rate < kMinResampleRate || rate > kMaxResampleRate ||
        stream->sampleRate < static_cast<int32_t>(kMinResampleRate))
        return false;
    const uint32_t clipRate = static_cast<uint32_t>(stream->sampleRate);
    if (clipRate == rate)
        return true;
    // Made without throwing, because this runs in the block callback; a null result is handled
    // with the failed init below.
    if (!stream->resampler)
        stream->resampler.reset(new (std::nothrow) CtavResample());
    if (!stream->resampler || stream->resampler->init(static_cast<int>(clipRate), static_cast<int>(rate)) != 0) {
        stream->resampler.reset();
        return false;
    }
    try {
        // From 44100 to 48000 Hz this gives 441 input and 4800 output samples. Up to the prepared
        // block rate, the room reserved at admission is enough and nothing is allocated.
        stream->inputStaging.assign(clipRate / 100, 0.0f);
        stream->outputStaging.assign(rate * 100 / 1000, 0.0f);
    } catch (const std::exception&) {
        // Empty staging is how the failure reaches DoResample, which tests for it and yields
        // nothing.
        stream->inputStaging.clear();
        stream->outputStaging.clear();
    }
    stream->outputCount = 0;
    stream->inputCount = 0;
    // From now on DoResample skips the set-up, so the samples staged in one block carry over to
    // the next.
    stream->resamplerReady = true;
    return true;
}

uint32_t CZeqMediaDataPlaybackManager::FetchFromPCMData(const StreamPtr& stream, float* out, uint32_t count)
{
    if (!out || count == 0 || !stream || stream->completed)
        return 0;
    // One output channel, so the count of frames read is also the count of samples staged.
    return ReadFrames(stream, out, count, 1);
}

uint32_t CZeqMediaDataPlaybackManager::DoResample(const StreamPtr& stream, float* out, uint32_t frames, uint32_t rate)
{
    if (!stream || !out || frames == 0) {
        ZEQ_TRACE_WARNING_LINE("DoResample: Invalid parameter" << self(this));
        return 0;
    }
    std::fill_n(out, frames, 0.0f);
    if (!stream->resamplerReady && !SetupResampler(stream, rate)) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaDataPlaybackManager::DoResample: Failed to setup resampler - sampleRate:"
                             << stream->sampleRate << " -> " << rate << self(this));
        return 0;
    }
    std::vector<float>& in = stream->inputStaging;
    std::vector<float>& staged = stream->outputStaging;
    if (in.empty() || staged.empty()) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaDataPlaybackManager::DoResample: Buffer not allocated" << self(this));
        return 0;
    }
    const uint32_t inSize = static_cast<uint32_t>(in.size());
    uint32_t remaining = frames;
    while (remaining != 0) {
        // `remaining` counts down, so this is the first sample of the block not yet written.
        float* dst = out + (frames - remaining);
        if (stream->outputCount >= remaining) {
            std::copy_n(staged.begin(), remaining, dst);
            // Moves the surplus to the front for the next block: with 480 staged and 160 wanted,
            // 320 are kept. The ranges may overlap, which std::copy allows when moving toward the
            // front.
            std::copy(staged.begin() + remaining, staged.begin() + stream->outputCount, staged.begin());
            stream->outputCount -= remaining;
            return frames;
        }
        // Too few are staged, so all of them are used, and the loop goes on to resample more.
        std::copy_n(staged.begin(), stream->outputCount, dst);
        remaining -= stream->outputCount;
        stream->outputCount = 0;
        std::fill(staged.begin(), staged.end(), 0.0f);
        // Tops the input up to a full 10 ms behind the samples that the resampler left over last
        // time.
        if (stream->inputCount < inSize) {
            const uint32_t fetched =
                FetchFromPCMData(stream, in.data() + stream->inputCount, inSize - stream->inputCount);
            // The clip has ended. Input too short to be resampled is dropped, and the frames made
            // so far are returned; 0 tells ReadPlayingStreams that the clip is finished.
            if (fetched == 0) {
                stream->inputCount = 0;
                std::fill(in.begin(), in.end(), 0.0f);
                return frames - remaining;
            }
            stream->inputCount += fetched;
        }
        // Goes in as the number of samples on offer and is read afterwards as the number not
        // consumed.
        unsigned left = stream->inputCount;
        const int produced = stream->resampler->resample2(
            in.data(), &left, staged.data(), static_cast<unsigned>(staged.size()), kResampleQuality);
        stream->outputCount = produced > 0 ? static_cast<uint32_t>(produced) : 0;
        // Moves the unused tail to the front: if 200 of 441 samples are left, those from 241 on
        // move to 0, and the next fetch continues at 200.
        if (left > 0 && left < stream->inputCount)
            std::copy(in.begin() + (stream->inputCount - left), in.begin() + stream->inputCount, in.begin());
        const bool bNoneConsumed = left == stream->inputCount && left == inSize;
        stream->inputCount = left;
        // With full input, nothing consumed and nothing produced, another round would be the same
        // again, so the loop would never end.
        if (bNoneConsumed && stream->outputCount == 0)
            return frames - remaining;
    }
    return frames;
}

void CZeqMediaDataPlaybackManager::ConvertShortToFloat(const int16_t* input, float* output, uint32_t count)
{
    if (!input || !output)
        return;
    // Gives the same values as SampleAt: the scale is a power of two, so multiplying by its
    // reciprocal is exact.
    for (uint32_t i = 0; i < count; ++i)
        output[i] = static_cast<float>(input[i]) * (1.0f / kShortScale);
}

void CZeqMediaDataPlaybackManager::ConvertFloatToShort(const float* input, int16_t* output, uint32_t count)
{
    if (!input || !output)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        // Limited before the cast, because converting a float outside the int16_t range is
        // undefined. NaN needs its own test, as a clamp lets it through. 1.0 becomes 32767, and
        // fractions are cut toward zero.
        const float scaled = std::isnan(input[i]) ? 0.0f : std::clamp(input[i] * kShortScale, -32768.0f, 32767.0f);
        output[i] = static_cast<int16_t>(scaled);
    }
}

} // namespace zeq
