#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqVideoTrack.h"

namespace zeqcall {

// Engine A's answer to a picture-loss indication from the far end: the
// sending track (a camera, or a share) is asked for a key frame on the
// layer of the stream the indication names (the RTP stack numbers a
// sender's streams as the video engine sends its layers, smallest first).
// Called on the thread that handed A's session the RTCP packet.
class KeyFrameAnswerer : public zeq::IZeqMediaMessageTransmitterObserver {
public:
    struct LayerSize {
        uint32_t width;
        uint32_t height;
    };
    // `layers`: the sizes of the track's streams, smallest first; a track of
    // one stream (a share) needs none.
    explicit KeyFrameAnswerer(std::vector<LayerSize> layers) : m_layers(std::move(layers)) {}

    // Asks `track` for the key frames `session`'s indications name, from
    // now on; observing the session's result.
    [[nodiscard]] ZEQRESULT Answer(zeq::IZeqMediaSession& session, zeq::IZeqVideoTrack& track);
    // Off `session` again (its result); the track is asked nothing more.
    ZEQRESULT StopAnswering(zeq::IZeqMediaSession& session);

    ZEQRESULT OnPictureLossIndication(zeq::IZeqMediaSession* session, uint32_t sourceId, uint32_t streamId,
                                      zeq::ZeqPictureLossInfo* info) override;
    ZEQRESULT OnActiveSpeakerIndication(const std::vector<uint32_t>&) override { return ZEQ_S_OK; }
    ZEQRESULT OnReceiverBandwidthUpdate(uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnPeloDredRecommended(uint32_t) override { return ZEQ_S_OK; }

    // Indications received, and the key frames the track took.
    uint32_t Indications() const { return m_uIndications.load(); }
    uint32_t Answered() const { return m_uAnswered.load(); }

private:
    // The track asked; null before it is there and before it goes (an
    // answer under way holds a reference of its own).
    void SetCamera(zeq::IZeqVideoTrack* camera);

    const std::vector<LayerSize> m_layers;
    std::mutex m_mutex;
    zeq::IZeqVideoTrack* m_pCamera = nullptr; // under m_mutex
    std::atomic<uint32_t> m_uIndications{0};
    std::atomic<uint32_t> m_uAnswered{0};
};

} // namespace zeqcall
