#pragma once
// What the torture cases of the sharing and external-input audio tracks
// share: a renderer and a processing object that call back into their
// track from every delivery, and slots of tracks that a call may empty and
// refill while other threads still call the old track. Unlike the
// microphone's case, the application adds and removes the same renderer
// and processing object on several threads at once.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "LocalAudioTrackSupport.h"
#include "TortureSupport.h"
#include "fakes/FakeExternalRenderer.h"
#include "fakes/RecordingRTPChannel.h"
#include "zeq/IZeqLocalAudioTrack.h"

namespace zeqtest {

// Reads the bandwidth query and the statistics of the track.
inline void CallBackInto(zeq::IZeqLocalAudioTrack& track)
{
    uint32_t bandwidth[3] = {};
    (void)track.GetOption(zeq::ZeqTrackOption_Bandwidth, bandwidth, sizeof bandwidth);
    zeq::_tagAudioStatistics stats{};
    (void)track.GetStatistics(stats);
}

// Answers its type without the fake's (unguarded) query count: several
// threads add and remove it at once.
class CallingBackAudioRenderer : public FakeExternalRenderer {
public:
    CallingBackAudioRenderer(int32_t type, zeq::IZeqLocalAudioTrack* track)
        : FakeExternalRenderer(type), m_type(type), m_track(track)
    {}
    zeq::ZeqMediaExternalRenderTypeConfig GetExternalRenderType() override
    {
        return static_cast<zeq::ZeqMediaExternalRenderTypeConfig>(m_type);
    }
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        CallBackInto(*m_track);
        return ZEQ_S_OK;
    }

private:
    const int32_t m_type;
    zeq::IZeqLocalAudioTrack* const m_track;
};

class CallingBackAudioProcessing : public zeq::IZeqMediaExternalProcessing {
public:
    CallingBackAudioProcessing(int32_t location, zeq::IZeqLocalAudioTrack* track) : m_track(track)
    {
        SetProcessingLocation(static_cast<zeq::ZeqMediaExternalProcessingLocation>(location));
    }
    ZEQRESULT OnMediaProcessing(zeq::ZeqMediaFormatType, zeq::_tagAudioRawFormat*, uint8_t*, uint32_t, const void*,
                                uint32_t) override
    {
        CallBackInto(*m_track);
        return ZEQ_S_OK;
    }

private:
    zeq::IZeqLocalAudioTrack* const m_track;
};

// One initialised track of kind `Track` with its callbacks; the last
// holder releases the track.
template <class Track>
struct AudioTrackBox {
    AudioTrackBox(Track* made, int32_t renderType, int32_t location)
        : track(made), renderer(renderType, made), processing(location, made)
    {}
    ~AudioTrackBox() { track->Release(); }
    AudioTrackBox(const AudioTrackBox&) = delete;
    AudioTrackBox& operator=(const AudioTrackBox&) = delete;

    Track* const track;
    CallingBackAudioRenderer renderer;
    CallingBackAudioProcessing processing;
};

template <class Track>
class AudioSendTorture : public StandInSendTest {
protected:
    static constexpr size_t kTracks = 3;
    using Box = std::shared_ptr<AudioTrackBox<Track>>;

    // A new track, initialised and given what it sends with.
    virtual Box MakeBox() = 0;

    void FillSlots()
    {
        for (auto& slot : slots)
            std::atomic_store(&slot, MakeBox());
    }
    void TearDown() override
    {
        Torture({}).Watched("release of the tracks", [this] {
            for (auto& slot : slots)
                std::atomic_store(&slot, Box());
        });
        StandInSendTest::TearDown();
    }
    Box Pick(uint32_t round) const { return std::atomic_load(&slots[round % kTracks]); }

    void SetCodec(Track& track, uint32_t round)
    {
        auto* codec = new TypedCodec(round % 2 ? zeq::ZeqCodecType_PCMU : zeq::ZeqCodecType_OPUS);
        codec->AddRef();
        (void)track.SetCodec(codec);
        codec->Release();
    }
    // Empties a slot for a new track and uninitialises the old one while
    // other threads may still be calling it; the last of them releases it.
    void Recycle(uint32_t round)
    {
        const Box old = std::atomic_exchange(&slots[round % kTracks], MakeBox());
        (void)old->track->UnInit();
    }

    // The calls both tracks take, on a track picked by the round.
    std::vector<TortureCall> CommonCalls()
    {
        using Call = void (*)(AudioSendTorture&, AudioTrackBox<Track>&, uint32_t);
        auto on = [this](Call call) { return [this, call](uint32_t round) { call(*this, *Pick(round), round); }; };
        using T = AudioSendTorture;
        using B = AudioTrackBox<Track>;
        return {
            {"Start", on([](T&, B& b, uint32_t) { (void)b.track->Start(true); })},
            {"Stop", on([](T&, B& b, uint32_t) { (void)b.track->Stop(); })},
            {"SetCodec", on([](T& t, B& b, uint32_t round) { t.SetCodec(*b.track, round); })},
            {"SetOption/GetOption", on([](T&, B& b, uint32_t round) {
                 uint8_t on = static_cast<uint8_t>(round & 1);
                 (void)b.track->SetOption(zeq::ZeqTrackOption_SendingData, &on, 1);
                 CallBackInto(*b.track);
             })},
            {"AddExternalRenderer",
             on([](T&, B& b, uint32_t) { (void)b.track->AddExternalRenderer(&b.renderer, nullptr); })},
            {"RemoveExternalRenderer",
             on([](T&, B& b, uint32_t) { (void)b.track->RemoveExternalRenderer(&b.renderer); })},
            {"AddMediaExternalProcessing",
             on([](T&, B& b, uint32_t) { (void)b.track->AddMediaExternalProcessing(&b.processing); })},
            {"RemoveMediaExternalProcessing",
             on([](T&, B& b, uint32_t) { (void)b.track->RemoveMediaExternalProcessing(&b.processing); })},
            {"SetRTPChannel", on([](T& t, B& b, uint32_t round) {
                 (void)b.track->SetRTPChannel(round % 3 == 2 ? nullptr : &t.channels[round % 2]);
             })},
            {"UnInit and Release", [this](uint32_t round) { Recycle(round); }},
        };
    }

    RecordingRTPChannel channels[2];
    Box slots[kTracks];
};

} // namespace zeqtest
