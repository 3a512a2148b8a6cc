/*
 * Keeps a map from audio device to playback engine and fills it on demand. Both requester calls go
 * through one wrapper that answers null providers, takes the lock and traces, then run their own
 * step under that lock: adding may create the engine, removing only looks it up. Engines leave the
 * map only when the manager is destroyed, which keeps the raw pointers handed out usable until
 * then.
 */
#include "ZeqAudioDataPlaybackEngMgr.h"

#include <new>
#include <string>

#include "ZeqDeviceNameMask.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"

namespace zeq {

CZeqAudioDataPlaybackEngMgr::CZeqAudioDataPlaybackEngMgr()
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioDataPlaybackEngMgr::CZeqAudioDataPlaybackEngMgr() end" << self(this));
}

CZeqAudioDataPlaybackEngMgr::~CZeqAudioDataPlaybackEngMgr()
{
    {
        CRkMutexGuard guard(m_mutex);
        // Destroys the engines, so no pointer obtained from GetZeqAudioPlayEng may be used from
        // here on.
        m_mapPlayEng.clear();
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioDataPlaybackEngMgr::~CZeqAudioDataPlaybackEngMgr() end" << self(this));
}

// Static, so the caller passes the object to be named in the line. The friendly name is masked
// before it reaches the log.
void CZeqAudioDataPlaybackEngMgr::TraceDevice(const char* method, const TavAEdeviceID& device, const void* object)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioDataPlaybackEngMgr::"
                        << method << "() dwWaveID:" << device.dwWaveID << ",  flow:" << device.flow
                        << ", sCoreID:" << CZeqAudioDevice::RecordText(device.sCoreID) << ", sFriendlyName:"
                        << MaskDeviceNameForLog(std::string(CZeqAudioDevice::RecordText(device.sFriendlyName)))
                        << self(object));
}

CZeqAudioDataPlaybackEng* CZeqAudioDataPlaybackEngMgr::GetZeqAudioPlayEng(const TavAEdeviceID& device, bool create)
{
    // Taken a second time when the call comes from AddAudioLocalDataRequester, which works because
    // the mutex is recursive.
    CRkMutexGuard guard(m_mutex);
    if (!guard.IsLocked())
        return nullptr;
    TraceDevice("GetZeqAudioPlayEng", device, this);
    AudioDeviceKey key(device);
    if (CZeqAudioDataPlaybackEng* existing = FindZeqAudioPlayEng(key))
        return existing;
    if (!create)
        return nullptr;
    std::unique_ptr<CZeqAudioDataPlaybackEng> engine(new (std::nothrow) CZeqAudioDataPlaybackEng(device));
    if (!engine) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDataPlaybackEngMgr::GetZeqAudioPlayEng() out of memory" << self(this));
        return nullptr;
    }
    // Read before the move below, which leaves `engine` empty.
    CZeqAudioDataPlaybackEng* result = engine.get();
    // The key was looked up under this same lock, so it is still absent and the insertion takes
    // place; the map then owns the engine that `result` points to.
    m_mapPlayEng.emplace(std::move(key), std::move(engine));
    return result;
}

CZeqAudioDataPlaybackEng* CZeqAudioDataPlaybackEngMgr::FindZeqAudioPlayEng(const AudioDeviceKey& key)
{
    auto it = m_mapPlayEng.find(key);
    return it != m_mapPlayEng.end() ? it->second.get() : nullptr;
}

template <class Body>
ZEQRESULT CZeqAudioDataPlaybackEngMgr::Requester(const char* method, const TavAEdeviceID& device,
                                                 IZeqAudioDataProvider* provider, Body&& body)
{
    CRkMutexGuard guard(m_mutex);
    // Tested before the lock result, so a null provider gets ZEQ_S_OK without a trace line and
    // without creating an engine.
    if (!provider)
        return ZEQ_S_OK;
    if (!guard.IsLocked())
        return ZEQ_E_FAIL;
    TraceDevice(method, device, this);
    return body();
}

ZEQRESULT CZeqAudioDataPlaybackEngMgr::AddAudioLocalDataRequester(TavAEdeviceID& device,
                                                                  IZeqAudioDataProvider* provider)
{
    return Requester("AddAudioLocalDataRequester", device, provider, [&] {
        CZeqAudioDataPlaybackEng* engine = GetZeqAudioPlayEng(device, true);
        // A refused provider (the engine has four) is the caller's to know.
        return engine ? engine->AddDataSink(provider) : ZEQ_E_OUTOFMEMORY;
    });
}

ZEQRESULT CZeqAudioDataPlaybackEngMgr::RemoveAudioLocalDataRequester(TavAEdeviceID& device,
                                                                     IZeqAudioDataProvider* provider)
{
    return Requester("RemoveAudioLocalDataRequester", device, provider, [&] {
        // A plain lookup: the requester's own line already names the device.
        CZeqAudioDataPlaybackEng* engine = FindZeqAudioPlayEng(AudioDeviceKey(device));
        // An unknown device is only logged: with no engine there is no registration to undo.
        if (!engine)
            ZEQ_TRACE_INFO_LINE("CZeqAudioDataPlaybackEngMgr::RemoveAudioLocalDataRequester() DONT find device !"
                                << self(this));
        else
            static_cast<void>(engine->RemoveDataSink(provider));
        return ZEQ_S_OK;
    });
}

} // namespace zeq
