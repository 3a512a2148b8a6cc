/*
 * Runs one RTP session client and binds media tracks to it. Init sets up the observer groups, the
 * package allocator and the client; Uninit takes them down, detaching the tracks' channels before
 * the client goes. AddTrack creates a channel for a track and lists it, with the binding list and
 * a counter of ended bindings keeping other threads from binding the same track twice. Incoming
 * RTP is routed to a listed track, incoming RTCP to the client. m_mutexTracks guards the track
 * lists, and calls that can wait for a delivery are made without it.
 */
#include "ZeqMediaSession.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "ZeqInterfaceHookFactory.h"
#include "ZeqMutexGuard.h"
#include "ZeqPackageAllocatorFactory.h"
#include "ZeqRTPPacketQuerier.h"
#include "ZeqTrace.h"
#include "velo/velo.h"
#include "zeq/IZeqRTPPackObject.h"

namespace zeq {

namespace {

// The label the QoS record carries until the application gives one; its
// length counts the terminating zero.
constexpr char kDefaultQosLabel[] = "ZeqSessionPeer";

// Gives the trace lines one pointer type, so that packet data held as uint8_t* is passed on as an
// address and not as characters.
const void* Ptr(const void* p) { return p; }

// Audio, AudioSlide and Application have no case of their own and get 0.
uint8_t QosPriorityOf(ZeqSessionType type)
{
    switch (type) {
    case ZeqSessionType_Video:
        return 20;
    case ZeqSessionType_ScreenShare:
        return 10;
    case ZeqSessionType_Gamestate:
        return 15;
    default:
        return 0;
    }
}

bool IsAudioKind(ZeqSessionType type) { return type == ZeqSessionType_Audio || type == ZeqSessionType_AudioSlide; }

// A reference held for the length of one call.
struct PackObjectRef {
    // Takes over the reference QueryInterface handed out, so it adds none of its own. Null is
    // allowed and means that the track has no such interface; users test p before calling.
    IZeqRTPPackObject* p;
    explicit PackObjectRef(IZeqRTPPackObject* object) : p(object) {}
    ~PackObjectRef()
    {
        if (p)
            p->Release();
    }
    // A copy would release the same single reference twice.
    PackObjectRef(const PackObjectRef&) = delete;
    PackObjectRef& operator=(const PackObjectRef&) = delete;
};

// The caller owns the reference in the result; putting it straight into a PackObjectRef is how the
// methods below give it back.
IZeqRTPPackObject* QueryPackObject(IZeqMediaTrack* track)
{
    void* out = nullptr;
    if (track->QueryInterface(IID_IZeqRTPPackObject, &out) != ZEQ_S_OK)
        return nullptr;
    return static_cast<IZeqRTPPackObject*>(out);
}

} // namespace

// The same numbers go into the QoS record and into the client's creation parameters, so both must
// come from here to agree. Application has no number and yields 0.
uint32_t CZeqMediaSession::RTPSessionTypeOf(ZeqSessionType type)
{
    switch (type) {
    case ZeqSessionType_Audio:
        return 1;
    case ZeqSessionType_AudioSlide:
        return 2;
    case ZeqSessionType_Video:
        return 3;
    case ZeqSessionType_ScreenShare:
        return 4;
    case ZeqSessionType_Gamestate:
        return 5;
    default:
        return 0;
    }
}

// Client type 1 maps to 2, everything else to 0.
uint32_t CZeqMediaSession::GetRtpNodeType(int32_t clientType) { return clientType == 1 ? 2 : 0; }

// Prepares the QoS record and the configuration only; the client does not exist until Init, and
// methods that need it answer ZEQ_E_POINTER before that.
CZeqMediaSession::CZeqMediaSession(ZeqSessionType eSessionType, uint32_t callId)
    : zeqStore::ZeqConfigHelper(callId), m_eSessionType(eSessionType)
{
    m_qosParams.pFilter = static_cast<velo::IMediaSessionFilter*>(this);
    m_qosParams.uPrimaryPriority = QosPriorityOf(eSessionType);
    // The record keeps a bare pointer, which is valid here because the label is a static array.
    // The length below is 15: fourteen letters and the terminating zero.
    m_qosParams.pLabel = kDefaultQosLabel;
    m_qosParams.uLabelLength = sizeof(kDefaultQosLabel);
    m_qosParams.bNotAudio = IsAudioKind(eSessionType) ? 0 : 1;
    m_qosParams.uQosMode = 3;
    m_qosParams.uRTPSessionType = RTPSessionTypeOf(eSessionType);
    (void)InitZeqConfig(callId, eSessionType);
}

// Uninit may already have run: it nulls the pointers it releases and empties the track lists, so a
// second pass finds nothing left to give back.
CZeqMediaSession::~CZeqMediaSession() { Uninit(); }

ZEQRESULT CZeqMediaSession::InitZeqConfig(uint32_t callId, ZeqSessionType type)
{
    ZEQ_TRACE_INFO_LINE("zeq::CZeqMediaSession::InitZeqConfig" << kv("callId", callId) << kv("sessionType", type)
                                                               << self(this));
    // The base class reports success as 0; anything else becomes ZEQ_E_FAIL.
    return zeqStore::ZeqConfigHelper::InitZeqConfig(callId, static_cast<int32_t>(type)) == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
}

ZEQRESULT CZeqMediaSession::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    // Both ids are answered with the IZeqMediaSession base, and the cast below names that same
    // base for the remaining ones.
    ZEQ_QI_OWN(IID_IZeqMediaSession, IZeqMediaSession)
    ZEQ_QI_OWN(IID_IZeqMediaMessageTransmitter, IZeqMediaSession)
    return QueryUnknown(static_cast<IZeqMediaSession*>(this), iid, ppInterface);
}

ZEQRESULT CZeqMediaSession::GetSessionType(ZeqSessionType& type)
{
    type = m_eSessionType;
    return ZEQ_S_OK;
}

// No reference is added for the caller. The pointer is null before Init succeeds in creating the
// client and again after Uninit.
velo::IRTPSessionClient* CZeqMediaSession::GetRTPSessionClient() { return m_pRTPSessionClient; }

// ---- Init and release ----

ZEQRESULT CZeqMediaSession::AddObserverGroups()
{
    // Pairs the name for the error line with the template instance that adds the group, so one
    // loop can treat the three alike.
    struct Group {
        const char* name;
        ZEQRESULT (CZeqObserverManager::*add)();
    };
    const Group groups[] = {
        {"ZEQIID_IZeqMediaMessageTransmitterObserver",
         &CZeqObserverManager::addObserverGroup<IZeqMediaMessageTransmitterObserver>},
        {"ZEQIID_IZeqSimulcastRequestObserver", &CZeqObserverManager::addObserverGroup<IZeqSimulcastRequestObserver>},
        {"ZEQIID_IZeqSimulcastResponseObserver", &CZeqObserverManager::addObserverGroup<IZeqSimulcastResponseObserver>},
    };
    for (const Group& group : groups) {
        // The first failure ends the loop, and groups added before it stay. RemoveObserverGroups
        // takes them out in Uninit.
        if (!m_pObserverManager || (m_pObserverManager->*group.add)() != ZEQ_S_OK) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::Init, add supported observer ID " << group.name << " fail."
                                                                                      << self(this));
            return ZEQ_E_FAIL;
        }
    }
    return ZEQ_S_OK;
}

// The results are ignored because Init may have stopped before all the groups were added.
void CZeqMediaSession::RemoveObserverGroups()
{
    if (!m_pObserverManager)
        return;
    (void)m_pObserverManager->removeObserverGroup<IZeqMediaMessageTransmitterObserver>();
    (void)m_pObserverManager->removeObserverGroup<IZeqSimulcastRequestObserver>();
    (void)m_pObserverManager->removeObserverGroup<IZeqSimulcastResponseObserver>();
}

// The reference that comes with the allocator becomes the session's; Uninit releases it. Null
// stands for a failed creation as well as for no factory.
IZeqMediaPackageAllocator* CZeqMediaSession::AcquirePackageAllocator()
{
    CZeqPackageAllocatorFactory* factory = CZeqPackageAllocatorFactory::instance();
    IZeqMediaPackageAllocator* allocator = nullptr;
    if (!factory || factory->CreatePackageAllocator(0, &allocator) != ZEQ_S_OK)
        return nullptr;
    return allocator;
}

// The steps build on each other: the client is handed the allocator and reports to the session, so
// it comes last. A failing step returns without undoing the earlier ones; Uninit, which the
// destructor also runs, tests each pointer and releases what was reached.
ZEQRESULT CZeqMediaSession::Init()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSession::Init, begin, m_eSessionType = " << m_eSessionType << self(this));
    if (AddObserverGroups() != ZEQ_S_OK)
        return ZEQ_E_FAIL;

    m_pPackageAllocator = AcquirePackageAllocator();
    if (!m_pPackageAllocator) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::Init, create package allocator fail." << self(this));
        return ZEQ_E_FAIL;
    }

    // The braces zero the record first, so fields not set below are 0 or null.
    velo::VELOSessionParams params{};
    params.uSessionType = RTPSessionTypeOf(m_eSessionType);
    params.bRTCPEnabled = m_bRTCPEnabled ? 1 : 0;
    params.pNetworkStatusObserver = static_cast<velo::INetworkStatusObserver*>(this);
    params.uCallId = GetCallId();
    const bool toggle = GetFeatureToggle(kSessionClientToggle).ToBool();
    {
        // The hook is held only for the creation call; its shared pointer ends with this block
        // while the client stays with the session.
        std::shared_ptr<IVeloHook> hook = InterfaceHookFactory<IVeloHook>::Create();
        if (hook)
            m_pRTPSessionClient = hook->CreateRTPSessionClient(params, toggle);
    }
    // Reached with null both when there was no hook and when the hook could not create a client.
    if (!m_pRTPSessionClient) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::Init, create RTP session client fail, m_eSessionType = "
                             << m_eSessionType << ", bRTCPEnabled = " << m_bRTCPEnabled << self(this));
        return ZEQ_E_FAIL;
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::Init, create RTP session client success, m_eSessionType = "
                        << m_eSessionType << ", bRTCPEnabled = " << m_bRTCPEnabled << self(this));
    RegisterWithClient();
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::Init, end, m_eSessionType = " << m_eSessionType << self(this));
    return ZEQ_S_OK;
}

// The client comes with the one reference the session owns; taking another
// here would leak the client.
void CZeqMediaSession::RegisterWithClient()
{
    // The client receives bare pointers to this session for its callbacks. Each one set here has
    // its counterpart in UnregisterFromClient, so a callback added here needs a line there too.
    velo::IRTPSessionClient* client = m_pRTPSessionClient;
    (void)client->SetPackageAllocator(m_pPackageAllocator);
    (void)client->SetPayloadSpecificIndicationSink(static_cast<velo::IRTPPayloadSpecificIndicationSink*>(this));
    (void)client->SetSendingFilterSink(static_cast<velo::ISendingFilterSink*>(this));
    (void)client->RegisterSessionConfigObserver(static_cast<velo::IRTPSessionConfigObserver*>(this));
    (void)client->SetSimulcastRequestCallback(static_cast<velo::IRTPSimulcastRequestCallback*>(this));
    (void)client->SetSimulcastResponseCallback(static_cast<velo::IRTPSimulcastResponseCallback*>(this));
    (void)client->SetPacketizationMode(m_ePacketizationMode.load());
}

void CZeqMediaSession::UnregisterFromClient()
{
    // The callbacks are cleared before the reference is dropped: if someone else still holds the
    // client, it lives on and would otherwise call a session that is gone.
    velo::IRTPSessionClient* client = m_pRTPSessionClient;
    (void)client->StopQoS();
    (void)client->SetSimulcastResponseCallback(nullptr);
    (void)client->SetSimulcastRequestCallback(nullptr);
    (void)client->UnregisterSessionConfigObserver(static_cast<velo::IRTPSessionConfigObserver*>(this));
    (void)client->SetSendingFilterSink(nullptr);
    (void)client->SetPayloadSpecificIndicationSink(nullptr);
    (void)client->SetTransport(nullptr);
    client->Release();
    // Later calls test this pointer, so null turns them away with ZEQ_E_POINTER or 0.
    m_pRTPSessionClient = nullptr;
}

// Outside the track lock: unbinding waits for a delivery in progress,
// whose observers may call the session.
void CZeqMediaSession::DetachTrackChannels()
{
    // The snapshot holds a reference on each track, so a RemoveTrack on another thread meanwhile
    // cannot destroy one in the middle of the loop.
    TrackRefs tracks = SnapshotTracks();
    for (IZeqMediaTrack* track : tracks.tracks()) {
        PackObjectRef pack(QueryPackObject(track));
        if (pack.p)
            (void)pack.p->SetRTPChannel(nullptr);
    }
}

// The references go after the track lock: the last one takes a track
// apart, which stops its engine objects.
void CZeqMediaSession::ReleaseTracks()
{
    TrackList released;
    {
        CRkMutexGuard guard(m_mutexTracks);
        released.swap(m_tracks);
        // This list owns no references; those belong to m_tracks, so clearing it is enough.
        m_sendingTracks.clear();
    }
    // Takes over the references swapped out above without adding any, and drops them when the
    // method ends.
    const TrackRefs references(std::move(released));
}

// The order matters: tracks are detached from their channels while the client that created those
// channels is still held, and the lists are emptied last because DetachTrackChannels finds the
// tracks through them.
void CZeqMediaSession::Uninit()
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::Uninit, begin, m_eSessionType = " << m_eSessionType << self(this));
    {
        // The queriers have a mutex of their own, held just for the two resets.
        std::lock_guard<std::mutex> lock(m_mutexQueriers);
        m_pPacketQueriers[0].reset();
        m_pPacketQueriers[1].reset();
    }
    RemoveObserverGroups();
    if (m_pPackageAllocator) {
        m_pPackageAllocator->Release();
        m_pPackageAllocator = nullptr;
    }
    DetachTrackChannels();
    if (m_pRTPSessionClient)
        UnregisterFromClient();
    ReleaseTracks();
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::Uninit, end, m_eSessionType = " << m_eSessionType << self(this));
}

// ---- observers ----

ZEQRESULT CZeqMediaSession::AddObserver(IZeqMediaMessageTransmitterObserver* observer)
{
    // The overloads differ only in the observer's type, which selects the group in the shared
    // template.
    return AddObserverOf(observer);
}
ZEQRESULT CZeqMediaSession::RemoveObserver(IZeqMediaMessageTransmitterObserver* observer)
{
    return RemoveObserverOf(observer);
}
ZEQRESULT CZeqMediaSession::AddObserver(IZeqSimulcastRequestObserver* observer) { return AddObserverOf(observer); }
ZEQRESULT CZeqMediaSession::RemoveObserver(IZeqSimulcastRequestObserver* observer)
{
    return RemoveObserverOf(observer);
}
ZEQRESULT CZeqMediaSession::AddObserver(IZeqSimulcastResponseObserver* observer) { return AddObserverOf(observer); }
ZEQRESULT CZeqMediaSession::RemoveObserver(IZeqSimulcastResponseObserver* observer)
{
    return RemoveObserverOf(observer);
}

// ---- track binding ----

bool CZeqMediaSession::FitsSession(ZeqTrackType type) const
{
    // Audio sessions take audio tracks, video and screen share sessions take video tracks, and
    // Application and Gamestate sessions take either. An unlisted session type refuses them all.
    switch (m_eSessionType) {
    case ZeqSessionType_Audio:
    case ZeqSessionType_AudioSlide:
        return type == ZeqTrackType_Audio;
    case ZeqSessionType_Video:
    case ZeqSessionType_ScreenShare:
        return type == ZeqTrackType_Video;
    case ZeqSessionType_Application:
    case ZeqSessionType_Gamestate:
        return true;
    default:
        return false;
    }
}

// Shared entry test of AddTrack and RemoveTrack. On success it also hands back the track's type,
// which both go on to use.
ZEQRESULT CZeqMediaSession::CheckBindable(IZeqMediaTrack* track, const char* where, ZeqTrackType& type)
{
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    if (!track) {
        ZEQ_TRACE_ERROR_LINE(where << ", invalid track, m_eSessionType = " << m_eSessionType << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // Given a value up front so that the error line below prints something defined when
    // GetMediaType fails without writing.
    type = static_cast<ZeqTrackType>(0);
    if (track->GetMediaType(type) == ZEQ_S_OK && FitsSession(type))
        return ZEQ_S_OK;
    ZEQ_TRACE_ERROR_LINE(where << ", error track type, m_eSessionType = " << m_eSessionType << ", track type = " << type
                               << ", handle = " << Ptr(track) << self(this));
    return ZEQ_E_INVALIDARG;
}

// The stack's maximum counts only in packetization mode 0. With a maximum of 1200, mode 0 yields
// 1200 and mode 1 yields 0.
uint32_t CZeqMediaSession::TrackPayloadLimit() const
{
    return m_ePacketizationMode == 0 ? m_uMaxRTPPayloadSize.load() : 0;
}

// The RTP info is not used; this is the plain AddTrack.
ZEQRESULT CZeqMediaSession::AddTrack(IZeqMediaTrack* track, const ZeqRTPInfo&) { return AddTrack(track); }

// The track's channel is handed over outside the track lock: the track
// passes it on to its engine objects, and setting or clearing a channel's
// sink waits for a delivery in progress, whose callbacks may call the
// session. While that runs the track is reserved in the binding list, so
// that a RemoveTrack does not find it yet; it joins the track lists only
// once its channel is set. A second AddTrack of it waits for that binding
// (or an unbinding) to end, and then finds the track bound or binds it
// itself: it never answers 0 for a binding that failed. From the binding
// thread itself (a callback of the handover) it cannot wait, and takes
// the track as bound.
ZEQRESULT CZeqMediaSession::AddTrack(IZeqMediaTrack* track)
{
    ZeqTrackType type;
    if (const ZEQRESULT refused = CheckBindable(track, "CZeqMediaSession::AddTrack", type))
        return refused;
    for (;;) {
        // Read before the reservation is tried. If the other binding ends between ReserveBinding
        // and the wait, the counter has already moved, say from 4 to 5, and WaitForBindingEnd(4)
        // returns at once instead of sleeping through an end that has passed.
        const uint64_t seen = BindingsEnded();
        const BindingClaim claim = ReserveBinding(track);
        if (claim == BindingClaim::Reserved)
            break;
        // Adding a bound track again succeeds without a second reference, so one RemoveTrack still
        // undoes it.
        if (claim == BindingClaim::Bound) {
            ZEQ_TRACE_WARNING_LINE("CZeqMediaSession::AddTrack, same track, m_eSessionType = "
                                   << m_eSessionType << ", track type = " << type << ", handle = " << Ptr(track)
                                   << self(this));
            return ZEQ_S_OK;
        }
        ZEQ_TRACE_INFO_LINE("CZeqMediaSession::AddTrack, wait for the track's binding in progress, m_eSessionType = "
                            << m_eSessionType << ", track type = " << type << ", handle = " << Ptr(track)
                            << self(this));
        // The end of another track's binding wakes this too, which is why the loop tries the
        // reservation again and assumes nothing.
        WaitForBindingEnd(seen);
    }
    // No reference has been taken and nothing listed yet, so ending the reservation is the whole
    // cleanup.
    if (const ZEQRESULT failed = BindChannel(track, type)) {
        EndBinding(track);
        return failed;
    }
    ZeqTrackRole role = static_cast<ZeqTrackRole>(0);
    // A track that cannot tell its role is bound but not listed as sending.
    const bool sending = track->GetTrackRole(role) == ZEQ_S_OK && role == ZeqTrackRole_Local;
    PublishTrack(track, sending);
    // Comes after the listing, so that a maximum reported from now on finds the track in the
    // sending list.
    if (sending && TakesMaxPayloadSize(type))
        SetTrackPayloadLimit(track, type);
    uint32_t label = 0;
    (void)track->GetTrackRole(role);
    (void)track->GetTrackLabel(label);
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::AddTrack, add a track, type = "
                        << type << ", role = " << role << ", label = " << label << ", handle = " << Ptr(track)
                        << self(this));
    return ZEQ_S_OK;
}

// Looking and marking happen under one hold of the lock, so of two threads adding the same track
// only one gets Reserved. Busy means another thread is binding or unbinding it.
CZeqMediaSession::BindingClaim CZeqMediaSession::ReserveBinding(IZeqMediaTrack* track)
{
    CRkMutexGuard guard(m_mutexTracks);
    if (std::find(m_tracks.begin(), m_tracks.end(), track) != m_tracks.end())
        return BindingClaim::Bound;
    auto binding = FindBinding(track);
    // A thread that meets its own entry is inside the handover; waiting for it to end would block
    // forever.
    if (binding != m_bindingTracks.end())
        return binding->thread == std::this_thread::get_id() ? BindingClaim::Bound : BindingClaim::Busy;
    MarkBinding(track);
    return BindingClaim::Reserved;
}

// The caller must hold m_mutexTracks for as long as it uses the iterator, since another thread's
// push or erase would invalidate it.
std::vector<CZeqMediaSession::Binding>::iterator CZeqMediaSession::FindBinding(IZeqMediaTrack* track)
{
    return std::find_if(
        m_bindingTracks.begin(), m_bindingTracks.end(), [track](const Binding& b) { return b.track == track; });
}

void CZeqMediaSession::MarkBinding(IZeqMediaTrack* track)
{
    // The thread id lets ReserveBinding tell a nested call from a competing one. RemoveTrack marks
    // its unbinding the same way. Called with m_mutexTracks held.
    m_bindingTracks.push_back({track, std::this_thread::get_id()});
}

// The entry is removed before the counter rises, so a waiter woken by the counter does not find
// the old entry again.
void CZeqMediaSession::EndBinding(IZeqMediaTrack* track)
{
    {
        CRkMutexGuard guard(m_mutexTracks);
        auto it = FindBinding(track);
        if (it != m_bindingTracks.end())
            m_bindingTracks.erase(it);
    }
    {
        std::lock_guard<std::mutex> ends(m_mutexBindingEnds);
        // The counter only grows and is shared by all tracks; waiters compare it for a difference,
        // not for a particular value.
        ++m_uBindingsEnded;
    }
    m_bindingEnded.notify_all();
}

uint64_t CZeqMediaSession::BindingsEnded()
{
    std::lock_guard<std::mutex> ends(m_mutexBindingEnds);
    return m_uBindingsEnded;
}

void CZeqMediaSession::WaitForBindingEnd(uint64_t seen)
{
    std::unique_lock<std::mutex> ends(m_mutexBindingEnds);
    // The condition is tested before sleeping and after each wakeup, which covers an end that came
    // first as well as a spurious wakeup.
    m_bindingEnded.wait(ends, [&] { return m_uBindingsEnded != seen; });
}

void CZeqMediaSession::PublishTrack(IZeqMediaTrack* track, bool sending)
{
    CRkMutexGuard guard(m_mutexTracks);
    // Ending the binding and listing the track share one hold of the lock, so no other thread sees
    // the track in neither list and reserves it anew. A waiter woken here blocks on m_mutexTracks
    // until the track is listed. EndBinding locks that mutex again, so it has to be recursive.
    EndBinding(track);
    // The one reference the session holds on a bound track; RemoveTrack or ReleaseTracks gives it
    // back. The sending list relies on it.
    track->AddRef();
    m_tracks.push_back(track);
    if (sending)
        m_sendingTracks.push_back(track);
}

// Asks for the pack interface first, so that no channel is created for a track that could not take
// it. Runs without m_mutexTracks.
ZEQRESULT CZeqMediaSession::BindChannel(IZeqMediaTrack* track, ZeqTrackType type)
{
    PackObjectRef pack(QueryPackObject(track));
    if (!pack.p) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::AddTrack, query RTP pack interface fail, m_eSessionType = "
                             << m_eSessionType << ", track type = " << type << ", handle = " << Ptr(track)
                             << self(this));
        return ZEQ_E_FAIL;
    }
    // Stays 0 for a track that gives no label, and the channel is then created under 0.
    uint32_t label = 0;
    (void)track->GetTrackLabel(label);
    uint32_t reserved = 0;
    velo::IRTPChannel* channel = m_pRTPSessionClient->CreateRTPChannel(label, &reserved);
    if (!channel) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::AddTrack, create RTP channel fail, m_eSessionType = "
                             << m_eSessionType << ", track type = " << type << ", label = " << label
                             << ", handle = " << Ptr(track) << self(this));
        return ZEQ_E_FAIL;
    }
    (void)pack.p->SetRTPChannel(channel);
    return ZEQ_S_OK;
}

// Set outside the track lock, so the stack may report a new maximum
// meanwhile; its update reaches this track too once it is listed, and the
// last value given here is checked against the current one so that the
// track never keeps an older one.
void CZeqMediaSession::SetTrackPayloadLimit(IZeqMediaTrack* track, ZeqTrackType type)
{
    // Repeats until the limit did not change during the call. If 1200 is given and the stack
    // reports 1000 meanwhile, current is 1000, the loop sets 1000, reads 1000 again and ends.
    for (uint32_t given = TrackPayloadLimit();;) {
        // SetOption takes a writable pointer; the copy keeps given intact for the comparison
        // below.
        uint32_t limit = given;
        if (track->SetOption(ZeqTrackOption_MaxPayloadSize, &limit, sizeof(limit)) != ZEQ_S_OK)
            ZEQ_TRACE_WARNING_LINE(
                "CZeqMediaSession::AddTrack, SetOption(ZeqTrackOption_MaxPayloadSize) fail, m_eSessionType = "
                << m_eSessionType << ", track type = " << type << ", handle = " << Ptr(track) << self(this));
        const uint32_t current = TrackPayloadLimit();
        if (current == given)
            return;
        given = current;
    }
}

ZEQRESULT CZeqMediaSession::RemoveTrack(IZeqMediaTrack* track)
{
    ZeqTrackType type;
    if (const ZEQRESULT refused = CheckBindable(track, "CZeqMediaSession::RemoveTrack", type))
        return refused;
    {
        CRkMutexGuard guard(m_mutexTracks);
        auto it = std::find(m_tracks.begin(), m_tracks.end(), track);
        // A track still being bound is not in this list yet, so removing it at that moment fails
        // here like an unknown one.
        if (it == m_tracks.end()) {
            ZEQ_TRACE_WARNING_LINE("CZeqMediaSession::RemoveTrack, can't find track, m_eSessionType = "
                                   << m_eSessionType << ", track type = " << type << ", handle = " << Ptr(track)
                                   << self(this));
            return ZEQ_E_INVALIDARG;
        }
        // Only the entry goes; its reference is kept until the end, because the track is still
        // used after the lock is released.
        m_tracks.erase(it);
        // Whatever the track answers for its role now: a track left in the
        // sending list would outlive the reference that keeps it alive.
        auto sending = std::find(m_sendingTracks.begin(), m_sendingTracks.end(), track);
        if (sending != m_sendingTracks.end())
            m_sendingTracks.erase(sending);
        // Until its channel is cleared an AddTrack of it waits.
        MarkBinding(track);
    }
    {
        // The lock is free here because clearing the channel waits for a delivery in progress,
        // whose callbacks may call the session. The inner block also gives back the pack reference
        // before the binding ends.
        PackObjectRef pack(QueryPackObject(track));
        if (pack.p)
            (void)pack.p->SetRTPChannel(nullptr);
        else
            ZEQ_TRACE_WARNING_LINE("CZeqMediaSession::RemoveTrack, query RTP pack interface fail, m_eSessionType = "
                                   << m_eSessionType << ", track type = " << type << ", handle = " << Ptr(track)
                                   << self(this));
    }
    // Reached with or without a pack interface; otherwise an AddTrack waiting for this track would
    // never wake.
    EndBinding(track);
    ZeqTrackRole role = static_cast<ZeqTrackRole>(0);
    uint32_t label = 0;
    (void)track->GetTrackRole(role);
    (void)track->GetTrackLabel(label);
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::RemoveTrack, remove a track, type = "
                        << type << ", role = " << role << ", lable = " << label << ", handle = " << Ptr(track)
                        << self(this));
    // Gives back the reference PublishTrack took. It may be the last one, so the track must not be
    // touched after this.
    track->Release();
    return ZEQ_S_OK;
}

CZeqMediaSession::TrackRefs CZeqMediaSession::SnapshotSendingTracks() { return Snapshot(m_sendingTracks); }

CZeqMediaSession::TrackRefs CZeqMediaSession::SnapshotTracks() { return Snapshot(m_tracks); }

// The list comes in by reference and is first read under the lock, so the callers above need not
// hold it.
CZeqMediaSession::TrackRefs CZeqMediaSession::Snapshot(const TrackList& list)
{
    CRkMutexGuard guard(m_mutexTracks);
    for (IZeqMediaTrack* track : list)
        track->AddRef();
    // The return value is built before the guard unlocks, so the copy matches the references just
    // added; TrackRefs drops them when it ends.
    return TrackRefs(list);
}

// The result carries a reference the caller must release, which keeps the track alive after the
// lock is gone. Among tracks with equal labels the one listed first is returned; null means none
// matched.
IZeqMediaTrack* CZeqMediaSession::FindSendingTrack(uint32_t label)
{
    CRkMutexGuard guard(m_mutexTracks);
    for (IZeqMediaTrack* track : m_sendingTracks) {
        uint32_t trackLabel = 0;
        if (track->GetTrackLabel(trackLabel) == ZEQ_S_OK && trackLabel == label) {
            track->AddRef();
            return track;
        }
    }
    return nullptr;
}

// Only the video send tracks (camera, external video, screen share) hand a
// payload limit to an encoder; audio and gamestate tracks refuse the option,
// so it is not sent to them.
bool CZeqMediaSession::TakesMaxPayloadSize(ZeqTrackType type) { return type == ZeqTrackType_Video; }

ZEQRESULT CZeqMediaSession::UpdateTrackMaxPayloadSize(uint32_t size)
{
    // Working on a snapshot lets SetOption run without the track lock while the references keep
    // the tracks alive.
    const TrackRefs snapshot = SnapshotSendingTracks();
    ZEQRESULT result = ZEQ_S_OK;
    for (IZeqMediaTrack* track : snapshot.tracks()) {
        ZeqTrackType type;
        if (track->GetMediaType(type) != ZEQ_S_OK || !TakesMaxPayloadSize(type))
            continue;
        // A fresh copy per track, so that a track writing through the pointer does not change what
        // the next one is given.
        uint32_t value = size;
        result = track->SetOption(ZeqTrackOption_MaxPayloadSize, &value, sizeof(value));
    }
    return result;
}

void CZeqMediaSession::OnMaxRTPPayloadSizeUpdated(uint32_t size)
{
    // The exchange stores and compares in one step, so a repeated size is recognised and not sent
    // to the encoders again.
    if (m_uMaxRTPPayloadSize.exchange(size) == size)
        return;
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::OnMaxRTPPayloadSizeUpdated, m_eSessionType = "
                        << m_eSessionType << ", newMaxPayloadSize = " << size
                        << ", ePacketizationMode = " << m_ePacketizationMode.load() << self(this));
    // In the other modes the size is just stored: TrackPayloadLimit gives tracks 0 there, whatever
    // the maximum is.
    if (m_ePacketizationMode == 0)
        (void)UpdateTrackMaxPayloadSize(size);
}

// ---- transport and packet routing ----

ZEQRESULT CZeqMediaSession::SetTransport(IZeqMediaTransport* transport)
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetTransport, m_eSessionType = "
                        << m_eSessionType << ", pRTPSessionClient = " << Ptr(m_pRTPSessionClient)
                        << ", pTransport = " << Ptr(transport) << self(this));
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    (void)m_pRTPSessionClient->SetTransport(transport);
    return ZEQ_S_OK;
}

// A null result has two meanings that bound tells apart: false says the track is not listed, true
// says it is listed but has no pack interface.
IZeqRTPPackObject* CZeqMediaSession::FindBoundPackObject(IZeqMediaTrack* track, bool& bound)
{
    CRkMutexGuard guard(m_mutexTracks);
    // The pointer is only compared until it is found, so one to a track already removed is refused
    // without being called.
    bound = std::find(m_tracks.begin(), m_tracks.end(), track) != m_tracks.end();
    if (!bound) {
        ZEQ_TRACE_WARNING_LINE(" CZeqMediaSession::ReceiveRTPPacket, can't find track, m_eSessionType = "
                               << m_eSessionType << ", pTrack = " << Ptr(track) << self(this));
        return nullptr;
    }
    // Queried under the lock, while the session's reference keeps the track alive; the new
    // reference then carries the object past the unlock.
    return QueryPackObject(track);
}

// Finds the pack object under the lock and calls receive after it is released. An unlisted track
// gives ZEQ_E_INVALIDARG, a listed one without the interface ZEQ_S_OK with the packet ignored, and
// a failing receive becomes ZEQ_E_FAIL whatever its code was.
template <class F>
ZEQRESULT CZeqMediaSession::RouteToBoundTrack(IZeqMediaTrack* track, const char* pointerName, const void* pointer,
                                              F&& receive)
{
    bool bound = false;
    PackObjectRef pack(FindBoundPackObject(track, bound));
    if (!bound)
        return ZEQ_E_INVALIDARG;
    if (!pack.p)
        return ZEQ_S_OK;
    if (receive(*pack.p) == ZEQ_S_OK)
        return ZEQ_S_OK;
    ZEQ_TRACE(ZEQ_TRACE_PACKET, " CZeqMediaSession::ReceiveRTPPacket, RTP packet receive fail, m_eSessionType = "
                                    << m_eSessionType << ", " << pointerName << " = " << pointer << self(this));
    return ZEQ_E_FAIL;
}

ZEQRESULT CZeqMediaSession::ReceiveRTPPacket(IZeqMediaTrack* track, IZeqMediaPackage* package)
{
    if (!track || !package) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::ReceiveRTPPacket, invalid parameter, m_eSessionType = "
                             << m_eSessionType << ", pTrack = " << Ptr(track) << ", pRTPPackage = " << Ptr(package)
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    return RouteToBoundTrack(
        track, "pRTPPackage", package, [&](IZeqRTPPackObject& pack) { return pack.ReceiveRTPPacket(package); });
}

ZEQRESULT CZeqMediaSession::ReceiveRTPPacket(IZeqMediaTrack* track, uint8_t* data, uint32_t size, bool discard)
{
    if (!track || !data || size == 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::ReceiveRTPPacket, invalid parameter, m_eSessionType = "
                             << m_eSessionType << ", pTrack = " << Ptr(track) << ", pRTPData = " << Ptr(data)
                             << ", uRTPSize = " << size << self(this));
        return ZEQ_E_INVALIDARG;
    }
    return RouteToBoundTrack(track, "pRTPData", data, [&](IZeqRTPPackObject& pack) {
        // The session's switch can only turn discarding on; when it is off, the caller's own
        // choice stands. The packet still goes to the track, marked to be discarded. Relaxed order
        // suffices because the flag announces no other data.
        if (m_bDiscardRTPPackets.load(std::memory_order_relaxed)) {
            discard = true;
            ZEQ_TRACE(
                ZEQ_TRACE_PACKET, "CZeqMediaSession::ReceiveRTPPacket, force to discard rtp packets!" << self(this));
        }
        return pack.ReceiveRTPPacket(data, size, discard);
    });
}

// RTCP concerns the session as a whole, so it goes to the client and needs no track.
ZEQRESULT CZeqMediaSession::ReceiveRTCPPacket(IZeqMediaPackage* package)
{
    if (!package) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::ReceiveRTCPPacket, invalid parameter, m_eSessionType = "
                             << m_eSessionType << ", pRTCPPackage = " << Ptr(package) << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!m_pRTPSessionClient)
        return ZEQ_E_POINTER;
    if (m_pRTPSessionClient->ReceiveRTCPPacket(package) == 0)
        return ZEQ_S_OK;
    ZEQ_TRACE(ZEQ_TRACE_PACKET, " CZeqMediaSession::ReceiveRTCPPacket, RTCP packet receive fail, m_eSessionType = "
                                    << m_eSessionType << ", pRTCPPackage = " << Ptr(package) << self(this));
    return ZEQ_E_FAIL;
}

// Wraps raw bytes in a package from the session's allocator and passes it to the package overload.
// The bytes are copied, so the caller may reuse its buffer on return.
ZEQRESULT CZeqMediaSession::ReceiveRTCPPacket(uint8_t* data, uint32_t size)
{
    if (!data || size == 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::ReceiveRTCPPacket, invalid parameter, m_eSessionType = "
                             << m_eSessionType << ", pRTCPData = " << Ptr(data) << ", uRTCPSize = " << size
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!m_pPackageAllocator) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSession::ReceiveRTCPPacket, can't find package allocator, m_eSessionType = "
                             << m_eSessionType << self(this));
        return ZEQ_E_POINTER;
    }
    IZeqMediaPackage* package = nullptr;
    // Success with a null package is treated as a failure too, since the package is used directly
    // below.
    if (m_pPackageAllocator->GetPackage(ZeqMediaFormatRTCP, 0, size, &package) != ZEQ_S_OK || !package) {
        ZEQ_TRACE_ERROR_LINE(
            "CZeqMediaSession::ReceiveRTCPPacket, get package fail, m_eSessionType = " << m_eSessionType << self(this));
        return ZEQ_E_OUTOFMEMORY;
    }
    uint8_t* block = nullptr;
    // Preset for the case in which the package yields no data block; otherwise the overload's
    // result replaces it.
    ZEQRESULT result = ZEQ_E_OUTOFMEMORY;
    if (package->GetDataPointer(&block) == ZEQ_S_OK && block) {
        std::memcpy(block, data, size);
        (void)package->SetDataOffset(0);
        (void)package->SetDataLength(size);
        // Through the interface, so that a replaced entry is honoured.
        result = static_cast<IZeqMediaSession*>(this)->ReceiveRTCPPacket(package);
    }
    package->Release();
    // Both outcomes pass the release above, so the package reference from GetPackage is given back
    // even when nothing was copied.
    return result;
}

// Without a client the count is 0, which a caller cannot tell from no packets.
uint32_t CZeqMediaSession::GetRTCPPacketCnt(uint8_t packetType, bool bSent)
{
    return m_pRTPSessionClient ? m_pRTPSessionClient->GetRTCPPacketCnt(packetType, bSent) : 0;
}

// Takes effect for raw-data packets that reach the check in ReceiveRTPPacket after the store; the
// package overload does not read this flag.
ZEQRESULT CZeqMediaSession::SetDiscardRacketsAtRTP(bool discard)
{
    m_bDiscardRTPPackets.store(discard);
    ZEQ_TRACE_INFO_LINE("CZeqMediaSession::SetDiscardRacketsAtRTP, discard = " << discard << self(this));
    return ZEQ_S_OK;
}

} // namespace zeq
