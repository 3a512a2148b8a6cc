#pragma once
// The audio layer of the tracks, built on the media layer of
// ZeqMediaTrackImp.h.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <new>
#include <vector>

#include "ZeqAudioDataExternalTransport.h"
#include "ZeqAudioEngineCodecIds.h"
#include "ZeqLeftBehind.h"
#include "ZeqMediaExternalProcessing.h"
#include "ZeqMediaTrackImp.h"
#include "ZeqMutexGuard.h"
#include "ZeqObjectRef.h"
#include "ZeqTrace.h"
#include "corekit/mutex.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/TavAECodecInst.h"
#include "zeq/IZeqExternalRenderer.h"
#include "zeq/IZeqMediaExternalProcessing.h"

namespace zeqStore {
class ITrackvaultEntity;
}

namespace zeq {

// The layer of the audio tracks. It keeps one transport per external audio
// renderer and one wrapper per processing object of the application, and
// hands them to the concrete track, which registers them with the audio
// engine and unregisters them before it asks the layer to delete them. The
// layer itself never talks to the audio engine.
//
// Lock order: the transport-list mutex, then a transport's own mutex (held
// only while its renderer is read). The audio engine's calls into a
// transport take only the transport's mutex.
//
// Threads: application threads add and remove renderers and processing
// objects at any time, and a renderer or a processing object may do so from
// the engine's delivery into it. The engine is therefore never called with a
// list mutex held (its removals wait for a delivery in progress). Instead an
// addition or removal claims its entry under the list mutex and works on it
// with the mutex released: a claimed entry stays listed (so that no second
// entry is made for the same object), is seen by no other removal (so that
// the engine lets go of it exactly once) and is freed only by its claimer,
// once the engine no longer holds it.
template <class T>
class CZeqAudioTrack : public CZeqMediaTrack<T> {
public:
    CZeqAudioTrack() { m_stCodecInst.pltype = -1; }

    // The concrete track has emptied both lists by now (once the engine can
    // no longer call the adapters); whatever is left is freed here, but for
    // what the engine still holds.
    ~CZeqAudioTrack() override
    {
        (void)RemoveAllExternalAudioDataRenders();
        (void)DeleteAllMediaExternalProcessing();
    }

    ZEQRESULT GetMediaType(ZeqTrackType& type) override { return WriteOutReference(type, ZeqTrackType_Audio); }

    // Clears the four per-second statistics counters; 0.
    ZEQRESULT ResetStatistic()
    {
        m_uBitRate.store(0);
        m_uRecvBytes.store(0);
        m_bStatFlag.store(false);
        m_uStatCount.store(0);
        return ZEQ_S_OK;
    }

protected:
    // A new transport for the renderer, appended to the list; null for a
    // null renderer or one that already has a transport. The list owns it.
    CZeqAudioDataExternalTransport* AddExternalAudioDataRender(IZeqExternalRenderer* renderer, uint32_t type,
                                                               bool claimed = false)
    {
        ZEQ_TRACE_INFO_LINE("CZeqAudioTrack<Interface>::AddExternalAudioDataRender begin,eType = " << type
                                                                                                   << self(this));
        if (!renderer) {
            ZEQ_TRACE_WARNING_LINE("CZeqAudioTrack<Interface>::AddExternalAudioDataRender Render=NULL" << self(this));
            return nullptr;
        }
        CRkMutexGuard guard(m_mutexExternalTransports);
        if (!guard.IsLocked())
            return LockFailed<CZeqAudioDataExternalTransport*>("AddExternalAudioDataRender", nullptr);
        if (FindTransport(renderer) != m_listExternalTransports.end()) {
            ZEQ_TRACE_INFO_LINE(
                "CZeqAudioTrack<Interface>::AddExternalAudioDataRender,already add external render, return NULL"
                << self(this));
            return nullptr;
        }
        auto* transport = new (std::nothrow) CZeqAudioDataExternalTransport();
        if (!transport)
            return nullptr;
        transport->SetExternalRenderer(renderer);
        transport->SetExternalRenderType(type);
        m_listExternalTransports.push_back({transport, claimed});
        ZEQ_TRACE_INFO_LINE("CZeqAudioTrack<Interface>::AddExternalAudioDataRender, new transport" << self(this));
        ZEQ_TRACE_INFO_LINE("CZeqAudioTrack<Interface>::AddExternalAudioDataRender end,transport=%p"
                            << static_cast<const void*>(transport) << "result = " << ZEQ_S_OK << self(this));
        return transport;
    }

    // The transport of the renderer, or null.
    CZeqAudioDataExternalTransport* GetAudioExternalAudioDataTransport(IZeqExternalRenderer* renderer)
    {
        ZEQ_TRACE_INFO_LINE("CZeqAudioTrack<Interface>::GetAudioExternalAudioDataTransport begin" << self(this));
        if (!renderer)
            return nullptr;
        CZeqAudioDataExternalTransport* found = nullptr;
        {
            CRkMutexGuard guard(m_mutexExternalTransports);
            if (!guard.IsLocked())
                return LockFailed<CZeqAudioDataExternalTransport*>("GetAudioExternalAudioDataTransport", nullptr);
            auto it = FindTransport(renderer);
            if (it != m_listExternalTransports.end()) {
                found = it->adapter;
                ZEQ_TRACE_INFO_LINE("CZeqAudioTrack<Interface>::GetAudioExternalAudioDataTransport trans="
                                    << static_cast<const void*>(found) << " end" << self(this));
            }
        }
        ZEQ_TRACE_INFO_LINE("CZeqAudioTrack<Interface>::GetAudioExternalAudioDataTransport End" << self(this));
        return found;
    }

    // Deletes the renderer's transport, which the audio engine no longer
    // calls. 0 whether or not the renderer had one.
    ZEQRESULT RemoveExternalAudioDataRender(IZeqExternalRenderer* renderer)
    {
        CRkMutexGuard guard(m_mutexExternalTransports);
        if (!guard.IsLocked())
            return LockFailed<ZEQRESULT>("RemoveExternalAudioDataRender", ZEQ_E_FAIL);
        auto it = FindTransport(renderer);
        if (it != m_listExternalTransports.end() && !it->claimed) {
            CZeqAudioDataExternalTransport* transport = it->adapter;
            ZEQ_TRACE_INFO_LINE("CZeqAudioTrack<Interface>::RemoveExternalAudioDataRender iter="
                                << static_cast<const void*>(transport)
                                << ",trans=" << static_cast<const void*>(transport) << self(this));
            m_listExternalTransports.erase(it);
            CZeqAudioDataExternalTransport::Delete(transport);
        }
        return ZEQ_S_OK;
    }

    // AddExternalRenderer of the send tracks: the renderer gets a transport
    // (made before the type is tested: a renderer of a type the track does
    // not serve keeps its transport, unregistered, and cannot be added
    // again), which is registered with the engine at `location`; 0 names no
    // location (ZEQ_E_FAIL). The engine's answer, or ZEQ_E_OUTOFMEMORY when
    // no transport was made (also for a renderer that has one already).
    ZEQRESULT AddRendererTransportAt(const char* track, ITavAudioEngine& engine, IZeqExternalRenderer* renderer,
                                     uint32_t type, int32_t location)
    {
        CZeqAudioDataExternalTransport* transport = AddExternalAudioDataRender(renderer, type, true);
        if (!transport) {
            ZEQ_TRACE_WARNING_LINE(track << "::AddExternalRenderer() tansport = NULL" << self(this));
            return ZEQ_E_OUTOFMEMORY;
        }
        ZEQRESULT result = ZEQ_E_FAIL;
        if (location == 0) {
            ZEQ_TRACE_INFO_LINE(track << "::AddExternalRenderer() not support type" << self(this));
        } else {
            result = static_cast<ZEQRESULT>(engine.AddAudioLocalDataTransport(transport, location));
            if (result == ZEQ_S_OK)
                transport->MarkRegistered(true);
            ZEQ_TRACE_INFO_LINE(track << "::AddExternalRenderer() pEngine->AddAudioLocalDataTransport = " << result
                                      << self(this));
        }
        if (result == ZEQ_S_OK) {
            Unclaim(m_mutexExternalTransports, m_listExternalTransports, transport);
            return result;
        }
        // The engine never took it: the renderer is not the track's, and a
        // later add makes it a new transport.
        Erase(m_mutexExternalTransports, m_listExternalTransports, transport);
        CZeqAudioDataExternalTransport::Delete(transport);
        return result;
    }

    // RemoveExternalRenderer of the send tracks: the renderer's transport is
    // taken out of the engine at `location` and deleted once the engine let
    // go of it (or never had it); one the engine keeps (and may still call)
    // stays listed, so that a later removal or the track's end tries again.
    // A transport that another thread is adding or removing meanwhile counts
    // as not there yet (or no more). 0, or ZEQ_E_FAIL when the engine keeps
    // the transport.
    ZEQRESULT RemoveRendererTransportAt(ITavAudioEngine& engine, IZeqExternalRenderer* renderer, int32_t location)
    {
        CZeqAudioDataExternalTransport* transport = Claim(
            m_mutexExternalTransports, m_listExternalTransports, [this, renderer] { return FindTransport(renderer); });
        if (!transport)
            return ZEQ_S_OK;
        if (engine.RemoveAudioLocalDataTransport(transport, location) == 0)
            transport->MarkRegistered(false);
        if (transport->IsRegistered()) {
            ZEQ_TRACE_WARNING_LINE("CZeqAudioTrack<Interface>::RemoveExternalAudioDataRender, the engine keeps the "
                                   "transport, it stays attached"
                                   << self(this));
            Unclaim(m_mutexExternalTransports, m_listExternalTransports, transport);
            return ZEQ_E_FAIL;
        }
        Erase(m_mutexExternalTransports, m_listExternalTransports, transport);
        // A renderer taking itself off from inside its call: the transport
        // goes once that delivery is over.
        CZeqAudioDataExternalTransport::Delete(transport);
        return ZEQ_S_OK;
    }

    // Frees every renderer transport the engine has let go of (see DeleteAll).
    ZEQRESULT RemoveAllExternalAudioDataRenders()
    {
        return DeleteAll(m_mutexExternalTransports, m_listExternalTransports, "RemoveAllExternalAudioDataRenders");
    }

    // Before the transports are freed: takes every one the engine holds out
    // of it at the tap of the type it was added with, so that the engine
    // calls none of them again; one the engine keeps stays marked (and is
    // left behind by RemoveAllExternalAudioDataRenders). `failureLine` is
    // traced with the tap for each refusal.
    template <class LocationOf>
    void UnregisterAllRendererTransports(ITavAudioEngine& engine, LocationOf&& locationOf, const char* failureLine)
    {
        ForEachExternalAudioDataTransport([&](CZeqAudioDataExternalTransport& transport) {
            const int32_t location = locationOf(transport.GetExternalRenderType());
            if (!transport.IsRegistered() || location == 0)
                return;
            if (engine.RemoveAudioLocalDataTransport(&transport, location) == 0)
                transport.MarkRegistered(false);
            else
                ZEQ_TRACE_WARNING_LINE(failureLine << location << self(this));
        });
    }

    // The wrapper of the processing object, made and appended when it has
    // none; null for a null object. The list owns it.
    CZeqMediaExternalProcessing* GetMediaExternalProcessing(IZeqMediaExternalProcessing* processing)
    {
        ZEQ_TRACE_INFO_LINE("CZeqAudioTrack<Interface>::GetMediaExternalProcessing(), processing = "
                            << static_cast<const void*>(processing) << self(this));
        if (!processing) {
            ZEQ_TRACE_WARNING_LINE("CZeqAudioTrack<Interface>::GetMediaExternalProcessing, processing is null"
                                   << self(this));
            return nullptr;
        }
        CRkMutexGuard guard(m_mutexExternalProcessing);
        if (!guard.IsLocked())
            return LockFailed<CZeqMediaExternalProcessing*>("GetMediaExternalProcessing", nullptr);
        auto it = FindProcessing(processing);
        if (it != m_listExternalProcessing.end()) {
            ZEQ_TRACE_INFO_LINE("CZeqAudioTrack<Interface>::GetMediaExternalProcessing, processing already exists"
                                << self(this));
            return it->adapter;
        }
        auto* wrapper = new (std::nothrow) CZeqMediaExternalProcessing();
        if (!wrapper)
            return nullptr;
        wrapper->SetMediaExternalProcessing(processing);
        m_listExternalProcessing.push_back({wrapper, false});
        ZEQ_TRACE_INFO_LINE("CZeqAudioTrack<Interface>::GetMediaExternalProcessing end, processing="
                            << static_cast<const void*>(wrapper) << ",result = " << ZEQ_S_OK << self(this));
        return wrapper;
    }

    // The wrapper of the processing object, or null.
    CZeqMediaExternalProcessing* FindMediaExternalProcessing(IZeqMediaExternalProcessing* processing)
    {
        if (!processing) {
            ZEQ_TRACE_WARNING_LINE(
                "CZeqAudioTrack<Interface>::FindMediaExternalProcessing(), the parameter point is null" << self(this));
            return nullptr;
        }
        CRkMutexGuard guard(m_mutexExternalProcessing);
        if (!guard.IsLocked())
            return LockFailed<CZeqMediaExternalProcessing*>("FindMediaExternalProcessing", nullptr);
        auto it = FindProcessing(processing);
        return it != m_listExternalProcessing.end() ? it->adapter : nullptr;
    }

    // Deletes the object's wrapper, which the audio engine no longer calls.
    // 0 whether or not the object had one.
    ZEQRESULT DeleteMediaExternalProcessing(IZeqMediaExternalProcessing* processing)
    {
        ZEQ_TRACE_INFO_LINE("CZeqAudioTrack<Interface>::DeleteMediaExternalProcessing, processing="
                            << static_cast<const void*>(processing) << self(this));
        CRkMutexGuard guard(m_mutexExternalProcessing);
        if (!guard.IsLocked())
            return LockFailed<ZEQRESULT>("DeleteMediaExternalProcessing", ZEQ_E_FAIL);
        auto it = FindProcessing(processing);
        if (it == m_listExternalProcessing.end() || it->claimed)
            return ZEQ_S_OK;
        CZeqMediaExternalProcessing* wrapper = it->adapter;
        ZEQ_TRACE_INFO_LINE("CZeqAudioTrack<Interface>::DeleteMediaExternalProcessing iter="
                            << static_cast<const void*>(wrapper) << ",processing=" << static_cast<const void*>(wrapper)
                            << self(this));
        m_listExternalProcessing.erase(it);
        delete wrapper;
        return ZEQ_S_OK;
    }

    // Runs `fn` on every renderer transport that no addition or removal is
    // working on, with the list mutex released (`fn` may call the engine);
    // the transports stay listed.
    template <class F>
    void ForEachExternalAudioDataTransport(F&& fn)
    {
        ForEachUnclaimed(m_mutexExternalTransports, m_listExternalTransports, fn);
    }

    // The same for the processing wrappers.
    template <class F>
    void ForEachMediaExternalProcessing(F&& fn)
    {
        ForEachUnclaimed(m_mutexExternalProcessing, m_listExternalProcessing, fn);
    }

    // The processing locations of a concrete track and the name its lines
    // carry.
    struct ProcessingPlace {
        const char* track;
        int32_t first;
        int32_t last;
        [[nodiscard]] bool Accepts(int32_t location) const { return location >= first && location <= last; }
    };

    // AddMediaExternalProcessing of the microphone and remote tracks: the
    // object's wrapper (made before the location is tested, and kept) is
    // registered with the engine at the object's location.
    ZEQRESULT AddProcessingAt(const ProcessingPlace& place, const std::weak_ptr<ITavAudioEngine>& weakEngine,
                              IZeqMediaExternalProcessing* processing)
    {
        ZEQ_TRACE_INFO_LINE(place.track << "::AddMediaExternalProcessing(),processing:"
                                        << static_cast<const void*>(processing) << self(this));
        if (!processing) {
            ZEQ_TRACE_WARNING_LINE(place.track << "::AddMediaExternalProcessing, input paramter point is null"
                                               << self(this));
            return ZEQ_E_INVALIDARG;
        }
        const auto engine = weakEngine.lock();
        if (!engine) {
            ZEQ_TRACE_WARNING_LINE(place.track << "::AddMediaExternalProcessing  m_pEngine expired!" << self(this));
            return ZEQ_E_FAIL;
        }
        const int32_t location = processing->GetProcessingLocation();
        ZEQRESULT result = ZEQ_E_FAIL;
        (void)WithClaimedProcessing(place.track, processing, result, [&](auto& wrapper) {
            if (!place.Accepts(location)) {
                ZEQ_TRACE_INFO_LINE(place.track << "::AddMediaExternalProcessing(), location is not support:"
                                                << location << self(this));
                return ZEQ_E_FAIL;
            }
            const ZEQRESULT answer = RegisterProcessing(*engine, wrapper, location);
            ZEQ_TRACE_INFO_LINE(place.track
                                << "::AddMediaExternalProcessing() end, pEngine->AddAudioDataExternalProcessing = "
                                << answer << self(this));
            return answer;
        });
        return result;
    }

    // RemoveMediaExternalProcessing of the microphone and remote tracks: the
    // engine's answer. The wrapper is taken out where it was registered and
    // deleted once the engine has let go of it; one the engine keeps stays
    // listed, so that a later removal (or the track's end) tries again.
    ZEQRESULT RemoveProcessingAt(const ProcessingPlace& place, const std::weak_ptr<ITavAudioEngine>& weakEngine,
                                 IZeqMediaExternalProcessing* processing)
    {
        if (!processing) {
            ZEQ_TRACE_WARNING_LINE(place.track << "::RemoveMediaExternalProcessing(), input processing = NULL"
                                               << self(this));
            return ZEQ_E_INVALIDARG;
        }
        const auto engine = weakEngine.lock();
        if (!engine) {
            ZEQ_TRACE_WARNING_LINE(place.track << "::RemoveMediaExternalProcessing() pEngine = NULL" << self(this));
            return ZEQ_E_FAIL;
        }
        const int32_t location = processing->GetProcessingLocation();
        if (!place.Accepts(location)) {
            ZEQ_TRACE_INFO_LINE(place.track << "::RemoveMediaExternalProcessing(), location is not support:" << location
                                            << self(this));
            return ZEQ_E_FAIL;
        }
        ZEQRESULT result = ZEQ_E_FAIL;
        // Claimed while the engine lets go of it, so that another thread's
        // removal or addition cannot reach a wrapper being freed.
        CZeqMediaExternalProcessing* wrapper = Claim(m_mutexExternalProcessing, m_listExternalProcessing,
                                                     [this, processing] { return FindProcessing(processing); });
        if (!wrapper) {
            ZEQ_TRACE_WARNING_LINE(
                place.track << "::RemoveMediaExternalProcessing(), can't find external data processing" << self(this));
        } else {
            result = UnregisterProcessing(*engine, *wrapper, location);
            if (wrapper->RegisteredLocations() == 0) {
                Erase(m_mutexExternalProcessing, m_listExternalProcessing, wrapper);
                delete wrapper;
            } else {
                ZEQ_TRACE_WARNING_LINE(place.track << "::RemoveMediaExternalProcessing(), the engine keeps the "
                                                      "processing, it stays attached"
                                                   << self(this));
                Unclaim(m_mutexExternalProcessing, m_listExternalProcessing, wrapper);
            }
        }
        ZEQ_TRACE_INFO_LINE(place.track << "::RemoveMediaExternalProcessing() end, and result = " << result
                                        << self(this));
        return result;
    }

    // AddMediaExternalProcessing's common part: the object's wrapper (made
    // when it has none, and kept) is claimed and handed to `work`, whose
    // answer lands in `result`. False, with `result` set, when no wrapper
    // could be claimed: none could be made, or another thread is adding or
    // removing the object meanwhile.
    template <class Work>
    [[nodiscard]] bool WithClaimedProcessing(const char* track, IZeqMediaExternalProcessing* processing,
                                             ZEQRESULT& result, Work&& work)
    {
        bool busy = false;
        CZeqMediaExternalProcessing* wrapper = ClaimOrMakeProcessing(processing, busy);
        if (!wrapper) {
            if (busy) {
                ZEQ_TRACE_WARNING_LINE(track << "::AddMediaExternalProcessing(), processing is being added or removed "
                                                "on another thread"
                                             << self(this));
                result = ZEQ_E_FAIL;
            } else {
                ZEQ_TRACE_WARNING_LINE(track << "::AddMediaExternalProcessing(), processing = NULL" << self(this));
                result = ZEQ_E_OUTOFMEMORY;
            }
            return false;
        }
        result = work(*wrapper);
        Unclaim(m_mutexExternalProcessing, m_listExternalProcessing, wrapper);
        return true;
    }

    // The engine's answer to registering the wrapper at the location, which
    // the wrapper records when the engine took it.
    [[nodiscard]] static ZEQRESULT RegisterProcessing(ITavAudioEngine& engine, CZeqMediaExternalProcessing& wrapper,
                                                      int32_t location)
    {
        const auto result = static_cast<ZEQRESULT>(engine.AddAudioDataExternalProcessing(&wrapper, location));
        if (result == ZEQ_S_OK)
            wrapper.MarkRegistered(location);
        return result;
    }

    // Takes the wrapper out at every location it was registered at, or, for
    // one never registered, at the object's location; the first refusal, or 0.
    [[nodiscard]] static ZEQRESULT UnregisterProcessing(ITavAudioEngine& engine, CZeqMediaExternalProcessing& wrapper,
                                                        int32_t location)
    {
        if (wrapper.RegisteredLocations() == 0)
            return static_cast<ZEQRESULT>(engine.RemoveAudioDataExternalProcessing(&wrapper, location));
        ZEQRESULT result = ZEQ_S_OK;
        for (int32_t at = kFirstProcessingLocation; at <= kLastProcessingLocation; ++at) {
            if (!wrapper.IsRegisteredAt(at))
                continue;
            const auto answer = static_cast<ZEQRESULT>(engine.RemoveAudioDataExternalProcessing(&wrapper, at));
            if (answer == ZEQ_S_OK)
                wrapper.MarkUnregistered(at);
            else if (result == ZEQ_S_OK)
                result = answer;
        }
        return result;
    }

    // Before the wrappers are freed: takes every one out of the engine at
    // every processing location, so that the engine calls none of them
    // again. The application's objects are not asked where they are: they
    // may be gone already, or have moved since they were added.
    void UnregisterAllMediaExternalProcessing(ITavAudioEngine& engine)
    {
        ForEachMediaExternalProcessing([&](CZeqMediaExternalProcessing& wrapper) {
            for (int32_t location = kFirstProcessingLocation; location <= kLastProcessingLocation; ++location) {
                if (engine.RemoveAudioDataExternalProcessing(&wrapper, location) == 0)
                    wrapper.MarkUnregistered(location);
            }
        });
    }
    static constexpr int32_t kFirstProcessingLocation = 1;
    static constexpr int32_t kLastProcessingLocation = 6;

    // Frees every processing wrapper the engine has let go of (see DeleteAll).
    ZEQRESULT DeleteAllMediaExternalProcessing()
    {
        return DeleteAll(m_mutexExternalProcessing, m_listExternalProcessing, "DeleteAllMediaExternalProcessing");
    }

    // A whole copy of the codec record: the session's bandwidth query reads
    // it on the RTP thread while the application's SetCodec writes it.
    [[nodiscard]] TavAECodecInst CodecRecord() const
    {
        std::lock_guard<std::mutex> guard(m_mutexCodecInst);
        return m_stCodecInst;
    }
    void StoreCodecRecord(const TavAECodecInst& record)
    {
        std::lock_guard<std::mutex> guard(m_mutexCodecInst);
        m_stCodecInst = record;
    }
    // The engine's codec id of a send track's codec: `fallback` without a
    // codec; a failure for a codec that is not audio or does not answer.
    [[nodiscard]] static ZEQRESULT EngineCodecIdOf(IZeqMediaCodec* codec, int32_t fallback, int32_t& id)
    {
        id = fallback;
        if (!codec)
            return ZEQ_S_OK;
        ZeqMediaType mediaType = ZeqMediaType_Audio;
        ZeqCodecType codecType = ZeqCodecType_OPUS;
        if (codec->GetMediaType(mediaType) != ZEQ_S_OK || mediaType != ZeqMediaType_Audio ||
            codec->GetCodecType(codecType) != ZEQ_S_OK)
            return ZEQ_E_FAIL;
        id = ZeqEngineCodecIdOf(codecType);
        return ZEQ_S_OK;
    }
    // The engine's record of the codec of `id`; the record held, with that
    // payload type, when the engine lists no such codec.
    [[nodiscard]] TavAECodecInst EngineCodecRecordOf(ITavAudioEngine& engine, int32_t id) const
    {
        TavAECodecInst record = CodecRecord();
        record.pltype = id;
        const int32_t count = engine.GetCodecCount();
        for (int32_t index = 0; index < count; ++index) {
            TavAECodecInst codec{};
            if (engine.GetCodecByIndex(index, codec) == 0 && codec.pltype == id)
                return codec;
        }
        return record;
    }
    // SetCodec of the send tracks: a non-null codec replaces the held one;
    // the codec now held, with a reference of the caller's, so that another
    // thread's SetCodec cannot free it under the caller.
    // The codec held before lands in `previous`, for RestoreCodec.
    [[nodiscard]] CZeqObjectRef<IZeqMediaCodec> ReplaceCodec(IZeqMediaCodec* codec,
                                                             CZeqObjectRef<IZeqMediaCodec>* previous = nullptr)
    {
        std::lock_guard<std::mutex> guard(m_mutexCodecInst);
        if (previous)
            *previous = this->HeldCodec();
        if (codec)
            (void)CZeqMediaTrack<T>::SetCodec(codec);
        return this->HeldCodec();
    }
    // After the engine refused `refused`: the track holds the codec it had
    // before again, so that GetCodec names the codec it sends with; unless
    // another SetCodec has replaced it meanwhile.
    void RestoreCodec(const CZeqObjectRef<IZeqMediaCodec>& previous, IZeqMediaCodec* refused)
    {
        std::lock_guard<std::mutex> guard(m_mutexCodecInst);
        if (this->HeldCodec().Get() == refused)
            this->PutCodec(previous.Get());
    }

    // For the concrete tracks; the remote audio track guards its sync
    // controller with it.
    corekit::CRkMutexThreadRecursive m_mutexAudioTrack;
    // The audio engine's description of the track's current codec: no
    // payload type (-1) and an empty engine name until the track sets one.
    // Read and written whole under m_mutexCodecInst by the tracks whose
    // record other threads read (CodecRecord, StoreCodecRecord).
    TavAECodecInst m_stCodecInst{};
    mutable std::mutex m_mutexCodecInst;
    // Set by a completed Init, cleared by UnInit; other calls read it on
    // their own threads meanwhile.
    std::atomic<bool> m_bInited{false};
    // True until the capture (or playback) of the track starts, and again
    // once it stops. Read by the statistics thread.
    std::atomic<bool> m_bStoped{true};
    // Per-second statistics: the bit rate over the last tick, the payload
    // bytes received since it (remote track), a flag and a count that the
    // tracks only clear. The statistics thread writes them while
    // application threads read them.
    std::atomic<uint32_t> m_uBitRate{0};
    std::atomic<uint32_t> m_uRecvBytes{0};
    std::atomic<bool> m_bStatFlag{false};
    std::atomic<uint32_t> m_uStatCount{0};
    // The configuration store's statistics entity of the track; null until
    // the concrete track creates one, and again after its UnInit releases it.
    zeqStore::ITrackvaultEntity* m_pTrackvaultEntity = nullptr;

private:
    // A listed adapter and whether an addition or removal (or an engine
    // sweep) works on it with the list mutex released; guarded by the
    // list's mutex.
    template <class A>
    struct Entry {
        A* adapter;
        bool claimed;
    };
    using TransportList = std::list<Entry<CZeqAudioDataExternalTransport>>;
    using ProcessingList = std::list<Entry<CZeqMediaExternalProcessing>>;

    // The first entry that wraps the object; the caller holds the list mutex.
    typename TransportList::iterator FindTransport(IZeqExternalRenderer* renderer)
    {
        return std::find_if(m_listExternalTransports.begin(), m_listExternalTransports.end(),
                            [renderer](const auto& e) { return e.adapter->GetExternalRenderer() == renderer; });
    }
    typename ProcessingList::iterator FindProcessing(IZeqMediaExternalProcessing* processing)
    {
        return std::find_if(
            m_listExternalProcessing.begin(), m_listExternalProcessing.end(),
            [processing](const auto& e) { return e.adapter->GetMediaExternalProcessing() == processing; });
    }

    // The object's wrapper, claimed, made when it has none; null when none
    // could be made, or (with `busy` set) when it is claimed already.
    CZeqMediaExternalProcessing* ClaimOrMakeProcessing(IZeqMediaExternalProcessing* processing, bool& busy)
    {
        CRkMutexGuard guard(m_mutexExternalProcessing);
        if (!guard.IsLocked())
            return nullptr;
        auto it = FindProcessing(processing);
        if (it != m_listExternalProcessing.end()) {
            busy = it->claimed;
            if (busy)
                return nullptr;
            it->claimed = true;
            return it->adapter;
        }
        CZeqMediaExternalProcessing* wrapper = GetMediaExternalProcessing(processing);
        if (wrapper)
            FindProcessing(processing)->claimed = true;
        return wrapper;
    }

    // Empties the list and frees its adapters, but for those the engine
    // still holds (a removal it refused): the engine may call one of them
    // again, so it is left behind, with nothing of the application's to
    // call, and one line tells how many. The adapters are freed outside the
    // list mutex: freeing one waits for a delivery into it, whose renderer
    // may call the track.
    template <class L>
    ZEQRESULT DeleteAll(corekit::CRkMutexThreadRecursive& mutex, L& list, const char* operation)
    {
        L taken;
        {
            CRkMutexGuard guard(mutex);
            if (!guard.IsLocked())
                return LockFailed<ZEQRESULT>(operation, ZEQ_E_FAIL);
            taken.swap(list);
        }
        size_t kept = 0;
        for (auto& entry : taken) {
            if (HeldByEngine(*entry.adapter)) {
                entry.adapter->Orphan();
                ZeqKeepLeftBehind(entry.adapter);
                ++kept;
            } else {
                Free(entry.adapter);
            }
        }
        if (kept)
            ZEQ_TRACE_WARNING_LINE("CZeqAudioTrack<Interface>::" << operation << ", the engine still holds " << kept
                                                                 << ", left behind" << self(this));
        return ZEQ_S_OK;
    }
    [[nodiscard]] static bool HeldByEngine(const CZeqAudioDataExternalTransport& transport)
    {
        return transport.IsRegistered();
    }
    [[nodiscard]] static bool HeldByEngine(const CZeqMediaExternalProcessing& wrapper)
    {
        return wrapper.RegisteredLocations() != 0;
    }
    // A track whose last reference goes from inside its renderer's call
    // deletes that renderer's transport while the transport is still in the
    // call: it goes once that delivery is over.
    static void Free(CZeqAudioDataExternalTransport* transport) { CZeqAudioDataExternalTransport::Delete(transport); }
    static void Free(CZeqMediaExternalProcessing* wrapper) { delete wrapper; }

    // The adapter of the entry `find` names, claimed; null for none or for
    // one claimed already. The list stays locked only for the search.
    template <class L, class Find>
    static auto Claim(corekit::CRkMutexThreadRecursive& mutex, L& list, Find&& find) -> decltype(find()->adapter)
    {
        CRkMutexGuard guard(mutex);
        if (!guard.IsLocked())
            return nullptr;
        const auto it = find();
        if (it == list.end() || it->claimed)
            return nullptr;
        it->claimed = true;
        return it->adapter;
    }
    template <class L, class A>
    static typename L::iterator EntryOf(L& list, A* adapter)
    {
        return std::find_if(list.begin(), list.end(), [adapter](const auto& e) { return e.adapter == adapter; });
    }
    template <class L, class A>
    static void Unclaim(corekit::CRkMutexThreadRecursive& mutex, L& list, A* adapter)
    {
        CRkMutexGuard guard(mutex);
        const auto it = EntryOf(list, adapter);
        if (it != list.end())
            it->claimed = false;
    }
    // Unlists a claimed adapter, which its claimer then frees.
    template <class L, class A>
    static void Erase(corekit::CRkMutexThreadRecursive& mutex, L& list, A* adapter)
    {
        CRkMutexGuard guard(mutex);
        const auto it = EntryOf(list, adapter);
        if (it != list.end())
            list.erase(it);
    }
    // Claims every unclaimed entry, runs `fn` on each with the mutex
    // released, and lets them go again.
    template <class L, class F>
    static void ForEachUnclaimed(corekit::CRkMutexThreadRecursive& mutex, L& list, F& fn)
    {
        std::vector<decltype(list.front().adapter)> claimed;
        {
            CRkMutexGuard guard(mutex);
            if (!guard.IsLocked())
                return;
            for (auto& entry : list) {
                if (entry.claimed)
                    continue;
                entry.claimed = true;
                claimed.push_back(entry.adapter);
            }
        }
        for (auto* adapter : claimed)
            fn(*adapter);
        for (auto* adapter : claimed)
            Unclaim(mutex, list, adapter);
    }

    template <class R>
    R LockFailed(const char* operation, R result)
    {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioTrack<Interface>::" << operation << ", lock fail" << self(this));
        return result;
    }

    TransportList m_listExternalTransports;
    corekit::CRkMutexThreadRecursive m_mutexExternalTransports;
    ProcessingList m_listExternalProcessing;
    corekit::CRkMutexThreadRecursive m_mutexExternalProcessing;
};

} // namespace zeq
