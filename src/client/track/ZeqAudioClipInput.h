#pragma once
#include <cstdint>
#include <memory>

#include "ZeqMediaDataPlaybackManager.h"
#include "ZeqMediaExternalProcessing.h"
#include "ZeqTrace.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "zeq/IZeqExternalInputter.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// Where an audio track's clips go: the name its lines carry, the lead of its
// input line, the one mix type it takes and the processing location its
// clip mixer is registered at.
struct ZeqClipInputPlace {
    const char* track;
    const char* lead;
    int32_t mixType;
    int32_t location;
};

// One clip pushed into an audio track (InputMediaDataEx of the microphone
// and remote tracks). The first accepted clip registers the track's clip
// mixer with the engine, once: the registered flag goes from 0 to 1 by one
// caller only, and back to 0 when the registration fails, so that a later
// clip tries again. The clip goes to the mixer whatever the registration
// did. `wrapperOf` finds or makes the mixer's processing wrapper in the
// track's list.
template <class WrapperOf>
[[nodiscard]] ZEQRESULT ZeqInputClip(const ZeqClipInputPlace& place, const void* owner,
                                     const std::weak_ptr<ITavAudioEngine>& weakEngine,
                                     CZeqMediaDataPlaybackManager* manager, WrapperOf&& wrapperOf, int64_t timestamp,
                                     ZeqMediaFormatType formatType, void* format, uint8_t* data, uint32_t length,
                                     const _tagInputMediaDataConfig* config)
{
    if (config) {
        ZEQ_TRACE_INFO_LINE(place.lead << " uTimestamp=" << timestamp << " eType=" << static_cast<int32_t>(formatType)
                                       << " uLength=" << length << " pConfig=(" << config->loopCount << ","
                                       << config->mixType << "," << config->inputDataMode << ")" << self(owner));
    } else {
        ZEQ_TRACE_INFO_LINE(place.lead << " uTimestamp=" << timestamp << " eType=" << static_cast<int32_t>(formatType)
                                       << " uLength=" << length << " pConfig=(null,null,null)" << self(owner));
    }
    if (!format || !data || length == 0) {
        ZEQ_TRACE_ERROR_LINE(place.track << "::InputMediaDataEx - Invalid parameters" << self(owner));
        return ZEQ_E_INVALIDARG;
    }
    if (config && config->mixType != place.mixType) {
        ZEQ_TRACE_ERROR_LINE(place.track << "::InputMediaDataEx - Invalid mixType: " << config->mixType << self(owner));
        return ZEQ_E_INVALIDARG;
    }
    if (!manager) {
        ZEQ_TRACE_ERROR_LINE(place.track << "::InputMediaDataEx - Media data manager is not initialized"
                                         << self(owner));
        return ZEQ_E_FAIL;
    }
    bool expected = false;
    if (manager->RegisteredFlag().compare_exchange_strong(expected, true)) {
        const auto engine = weakEngine.lock();
        CZeqMediaExternalProcessing* wrapper = engine ? wrapperOf() : nullptr;
        if (!wrapper) {
            manager->RegisteredFlag().store(false);
        } else {
            const int32_t result = engine->AddAudioDataExternalProcessing(wrapper, place.location);
            if (result != 0) {
                ZEQ_TRACE_WARNING_LINE(place.track
                                       << "::InputMediaDataEx - Failed to register manager to audio engine: " << result
                                       << self(owner));
                manager->RegisteredFlag().store(false);
            } else {
                wrapper->MarkRegistered(place.location);
            }
        }
    }
    return manager->AddMediaDataStream(formatType, format, data, length, config);
}

// Hands out a track's inputter face with one reference for the caller.
[[nodiscard]] inline ZEQRESULT ZeqHandOutInputter(const char* track, const void* owner, IZeqExternalInputter* face,
                                                  IZeqExternalInputter** ppInputter)
{
    ZEQ_TRACE_DETAIL_LINE(track << "::GetExternalInputter" << self(owner));
    if (!ppInputter) {
        ZEQ_TRACE_ERROR_LINE(track << "::GetExternalInputter, ppInputter is null" << self(owner));
        return ZEQ_E_POINTER;
    }
    *ppInputter = face;
    face->AddRef();
    return ZEQ_S_OK;
}

} // namespace zeq
