/*
 * Turns picture-loss indications from a media session into key-frame requests to a video track.
 * Answer sets the track and then observes the session; StopAnswering undoes both. The track
 * pointer is shared under m_mutex, the counters are atomic.
 */
#include "KeyFrameAnswerer.h"

#include "zeq/ZeqTrackEventRecords.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqcall {

void KeyFrameAnswerer::SetCamera(zeq::IZeqVideoTrack* camera)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // No reference is taken, so the track must live until the pointer is cleared.
    m_pCamera = camera;
}

ZEQRESULT KeyFrameAnswerer::Answer(zeq::IZeqMediaSession& session, zeq::IZeqVideoTrack& track)
{
    // Set before observing, so that the first indication already finds the track.
    SetCamera(&track);
    return session.AddObserver(static_cast<zeq::IZeqMediaMessageTransmitterObserver*>(this));
}

ZEQRESULT KeyFrameAnswerer::StopAnswering(zeq::IZeqMediaSession& session)
{
    const ZEQRESULT result = session.RemoveObserver(static_cast<zeq::IZeqMediaMessageTransmitterObserver*>(this));
    SetCamera(nullptr);
    return result;
}

ZEQRESULT KeyFrameAnswerer::OnPictureLossIndication(zeq::IZeqMediaSession*, uint32_t, uint32_t streamId,
                                                    zeq::ZeqPictureLossInfo* info)
{
    m_uIndications.fetch_add(1);
    zeq::IZeqVideoTrack* camera = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        camera = m_pCamera;
        // Referenced under the lock, so the track outlives the event even if StopAnswering clears
        // the pointer meanwhile.
        if (camera)
            camera->AddRef();
    }
    if (!camera)
        return ZEQ_S_OK;
    // For a known stream of 1280x720 the index becomes 1280 << 16 | 720 = 83886800.
    zeq::ZeqTrackForceKeyFrameInfo request{};
    request.bInstant = info ? info->instant != 0 : true;
    request.bFir = info && info->bFir;
    // A stream the example does not know asks every layer (size 0).
    if (streamId < m_layers.size())
        request.uResolutionIndex = m_layers[streamId].width << 16 | m_layers[streamId].height;
    if (camera->SendEvent(zeq::ZeqTrackEvent_ForceKeyFrame, &request, sizeof request) == ZEQ_S_OK)
        m_uAnswered.fetch_add(1);
    camera->Release();
    return ZEQ_S_OK;
}

} // namespace zeqcall
