#include "fakes/FakeSyncTrack.h"

#include "corekit/trace.h"

namespace zeqtest {

FakeSyncTrack::FakeSyncTrack(std::string name, int32_t priority, Identity identity)
    : m_name(std::move(name)), m_priority(priority), m_identity(identity)
{}

FakeSyncTrack::~FakeSyncTrack()
{
    if (m_pController)
        m_pController->Release();
}

ZEQRESULT FakeSyncTrack::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    if (m_syncCapable) {
        ZEQ_QI_OWN(zeq::IID_IZeqMediaSyncObject, zeq::IZeqMediaSyncObject)
    }
    return QueryUnknown(static_cast<zeq::IZeqMediaTrack*>(this), iid, ppInterface);
}

void FakeSyncTrack::Log(const std::string& text) const
{
    corekit::rido_trace_write(2, "FAKE", (m_name + " " + text).c_str());
}

ZEQRESULT FakeSyncTrack::GetSyncPriority(int32_t& priority)
{
    if (m_writesPriority)
        priority = m_priority;
    return ZEQ_S_OK;
}

ZEQRESULT FakeSyncTrack::SetSyncSource(bool bSyncSource)
{
    m_source = bSyncSource;
    Log(std::string("SetSyncSource(") + (bSyncSource ? "1" : "0") + ")");
    return ZEQ_S_OK;
}

ZEQRESULT FakeSyncTrack::SetSyncController(zeq::IZeqMediaSyncController* pController)
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        if (pController != m_pController) {
            if (pController)
                pController->AddRef();
            if (m_pController)
                m_pController->Release();
            m_pController = pController;
        }
    }
    Log(std::string("SetSyncController(") + (pController ? "controller" : "null") + ")");
    return ZEQ_S_OK;
}

zeq::IZeqMediaSyncController* FakeSyncTrack::Controller() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_pController;
}

bool FakeSyncTrack::WithController(const std::function<void(zeq::IZeqMediaSyncController*)>& use)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (!m_pController)
        return false;
    use(m_pController);
    return true;
}

ZEQRESULT FakeSyncTrack::GetMediaType(zeq::ZeqTrackType& type)
{
    type = m_identity.type;
    return ZEQ_S_OK;
}

ZEQRESULT FakeSyncTrack::GetTrackRole(zeq::ZeqTrackRole& role)
{
    role = m_identity.role;
    return ZEQ_S_OK;
}

ZEQRESULT FakeSyncTrack::GetTrackLabel(uint32_t& label)
{
    label = m_identity.label;
    return ZEQ_S_OK;
}

ZEQRESULT FakeSyncTrack::SetTrackLabel(uint32_t) { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::SetTrackEnabled(bool) { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::GetTrackEnabled(bool&) { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::GetTrackState(zeq::ZeqTrackState&) { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::SetCodec(zeq::IZeqMediaCodec*) { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::GetCodec(zeq::IZeqMediaCodec**) { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::SwitchCodec(zeq::IZeqMediaCodec*) { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::AttachRTPChannel(velo::IRTPChannel*) { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::SendEvent(zeq::ZeqTrackEvent, void*, uint32_t) { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::SetOption(zeq::ZeqTrackOption, void*, uint32_t) { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::GetOption(zeq::ZeqTrackOption, void*, uint32_t) { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::Start(bool) { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::StartCaptureEngine() { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::StopCaptureEngine() { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::StartPlaybackEngine() { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::StopPlaybackEngine() { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::DisposeAudioUnit4IOS() { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::MandatoryStartOrStopAudioUnit(bool) { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::Stop() { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::CheckRTPChannel() { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::UnInit() { return ZEQ_E_NOTIMPL; }
ZEQRESULT FakeSyncTrack::InitZeqConfig(uint32_t, zeq::ZeqSessionType, zeq::ZeqDirection) { return ZEQ_E_NOTIMPL; }

} // namespace zeqtest
