#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <utility>
#include "ZeqRelaxedAtomic.h"
#include "ZeqDefaultSlots.h"
#include "zeq/ZeqIdentity.h"
#include "ZeqMediaEventNotifier.h"
#include "ZeqMutexGuard.h"
#include "ZeqObjectRef.h"
#include "ZeqTrace.h"
#include "ZeqUnknown.h"
#include "corekit/assertion.h"
#include "corekit/mutex.h"
#include "trackvault/ZeqConfigHelper.h"
#include "velo/IRTPChannel.h"
#include "zeq/IZeqExternalRenderer.h"
#include "zeq/IZeqMediaCodec.h"
#include "zeq/IZeqMediaTrack.h"
#include "zeq/IZeqRTPPackObject.h"

// The layers every track is built from. T is the track interface the
// application sees; the concrete track derives from the layer of its media
// kind and implements the reference count and its interface table.

namespace zeq {

class IZeqVideoEffect;
struct _tagVideoStatistics;

// Renderer types the media layer serves itself: the renderer becomes the
// data hook of the track's RTP channel (type 9 with the hook's type-9 flag).
constexpr int32_t kZeqRenderTypeRTPDataHook = 6;
constexpr int32_t kZeqRenderTypeRTPDataHookType9 = 9;

// One row of a track's interface table: an id and the part of the object
// that answers it.
struct ZeqTrackInterfaceEntry {
    const _tagUUID& iid;
    void* part;
};

// Writes a getter's answer. Callers across the interface can hand in an
// out-reference made from a null pointer: that is ZEQ_E_INVALIDARG, and the
// address is read through a volatile so that the test stays.
template <class R, class V>
[[nodiscard]] ZEQRESULT WriteOutReference(R& out, const V& value)
{
    R* volatile address = &out;
    if (address == nullptr)
        return ZEQ_E_INVALIDARG;
    out = static_cast<R>(value);
    return ZEQ_S_OK;
}

// The renderer's type when the media layer serves it as the RTP data hook
// (types 6 and 9), else 0.
[[nodiscard]] inline int32_t ZeqRTPDataHookType(IZeqExternalRenderer* renderer)
{
    if (!renderer)
        return 0;
    const int32_t type = renderer->GetExternalRenderType();
    return type == kZeqRenderTypeRTPDataHook || type == kZeqRenderTypeRTPDataHookType9 ? type : 0;
}

// The media layer's size assertions are reported as "<file>:<line> Assert
// failed: <expression>", and the numbers of those two lines belong to texts
// that readers of the trace match. ZEQ_ASSERTION_AT_LINE stops the build
// when an edit above moves one of them: then balance the lines above the
// assertion (in this header) instead of changing the number. The gamestate
// layer below and the layers in headers of their own never move them.
#define ZEQ_ASSERTION_AT_LINE(n) static_assert(__LINE__ == (n), "this assertion is reported as line " #n)

// Threads: the codec (replaced by SetCodec and the teardown, read by the
// options, GetCodec and the engines' reports) is put in and read only under
// m_mutexCodec, each reader with a reference of its own while it uses it;
// the identity (call id, session type) is written and read whole under
// m_mutexIdentity.
template <class T>
class CZeqMediaTrack : public CZeqMediaEventNotifier<T>,
                       public ZEQIdentity,
                       public IZeqRTPPackObject,
                       public zeqStore::ZeqConfigHelper,
                       public CZeqUnknown {
public:
    CZeqMediaTrack() : zeqStore::ZeqConfigHelper(zeqStore::kNoCallId) {}

    // The layers above and the concrete track have released their engine
    // objects by now; what is left is the channel and the codec.
    ~CZeqMediaTrack() override
    {
        if (velo::IRTPChannel* channel = m_pRTPChannel.exchange(nullptr)) {
            (void)channel->RemoveRTPDataHook();
            channel->Release();
        }
        PutCodec(nullptr);
    }

    CZeqMediaTrack(const CZeqMediaTrack&) = delete;
    CZeqMediaTrack& operator=(const CZeqMediaTrack&) = delete;

    // IZeqMediaTrack. GetMediaType, SendEvent, Start to Stop and UnInit are
    // the layers' above and the concrete track's.
    // Role 0: every concrete track answers a role of its own.
    ZEQRESULT GetTrackRole(ZeqTrackRole& role) override { return WriteOutReference(role, 0); }
    // The label the session asks the RTP stack for a channel of.
    ZEQRESULT GetTrackLabel(uint32_t& label) override { return WriteOutReference(label, m_uLabel); }
    ZEQRESULT SetTrackLabel(uint32_t label) override
    {
        m_uLabel = label;
        return ZEQ_S_OK;
    }
    // Kept for the application; the layer itself never reads the flag.
    ZEQRESULT SetTrackEnabled(bool enabled) override
    {
        m_bTrackEnabled = enabled;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetTrackEnabled(bool& enabled) override { return WriteOutReference(enabled, m_bTrackEnabled); }
    // The concrete tracks move the state; the layer only starts it.
    ZEQRESULT GetTrackState(ZeqTrackState& state) override { return WriteOutReference(state, ZeqTrackState(m_eState)); }
    // The new codec is referenced before the old one goes, so setting the
    // codec already held keeps it alive.
    ZEQRESULT SetCodec(IZeqMediaCodec* codec) override
    {
        if (!codec)
            return ZEQ_E_INVALIDARG;
        PutCodec(codec);
        return ZEQ_S_OK;
    }
    // The codec, possibly null, with one reference for the caller.
    ZEQRESULT GetCodec(IZeqMediaCodec** ppCodec) override
    {
        if (!ppCodec)
            return ZEQ_E_INVALIDARG;
        *ppCodec = HeldCodec().Detach();
        return ZEQ_S_OK;
    }
    ZEQRESULT SwitchCodec(IZeqMediaCodec*) override { return ZEQ_S_OK; }
    // Through the object's own SetRTPChannel, so that an override runs.
    ZEQRESULT AttachRTPChannel(velo::IRTPChannel* channel) override { return SetRTPChannel(channel); }

    // Binds the configuration helper to the call. The direction is not kept.
    ZEQRESULT InitZeqConfig(uint32_t callId, ZeqSessionType sessionType, ZeqDirection) override
    {
        ZEQ_TRACE_INFO_LINE("zeq::CZeqMediaTrack<T>::InitZeqConfig"
                            << kv("callId", callId) << kv("sessionType", static_cast<int32_t>(sessionType))
                            << self(this));
        StoreSessionType(static_cast<uint32_t>(sessionType));
        return zeqStore::ZeqConfigHelper::InitZeqConfig(callId, sessionType);
    }

    // The options every track takes; all others are unknown here. A wrong
    // size of options 166 and 209 is also reported as a failed assertion.
    ZEQRESULT SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override
    {
        switch (option) {
        case ZeqTrackOption_Cid:
            return pValue && uSize >= 1 && uSize <= 127 ? ZEQ_S_OK : ZEQ_E_INVALIDARG;
        case ZeqTrackOption_DataTerminatedAtRTP:
            if (!pValue)
                return ZEQ_E_INVALIDARG;
            ZEQ_ASSERTION_AT_LINE(167); if (!RK_VERIFY(pValue == NULL || uSize == sizeof(bool)))
                return ZEQ_E_INVALIDARG;
            StoreDataTerminatedAtRTP(*static_cast<const uint8_t*>(pValue) != 0);
            return ZEQ_S_OK;
        // Bits 0-31 call id, bits 32-35 session type.
        case ZeqTrackOption_ZEQIdentity:
            if (!pValue)
                return ZEQ_E_INVALIDARG;
            ZEQ_ASSERTION_AT_LINE(175); if (!RK_VERIFY(pValue == NULL || uSize == sizeof(uint64_t)))
                return ZEQ_E_INVALIDARG;
            StoreIdentity(pValue);
            return ZEQ_S_OK;
        default:
            return ZEQ_E_INVALIDARG;
        }
    }
    ZEQRESULT GetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override
    {
        return option == ZeqTrackOption_Cid && pValue && uSize != 0 ? ZEQ_S_OK : ZEQ_E_INVALIDARG;
    }
    ZEQRESULT CheckRTPChannel() override
    {
        return WithChannel("CZeqMediaTrack::CheckRTPChannel", [](velo::IRTPChannel* channel) {
            return channel->CheckChannel() == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
        });
    }

    // The packet interface, and what the layer adds to T.
    ZEQRESULT SetRTPChannel(velo::IRTPChannel* channel) override
    {
        CRkMutexGuard guard(m_mutexRTPChannel);
        if (!guard.IsLocked())
            return LockFailed("CZeqMediaTrack::SetRTPChannel");
        velo::IRTPChannel* const old = m_pRTPChannel.load();
        ZEQ_TRACE_INFO_LINE("CZeqMediaTrack::SetRTPChanne oldchannel = %d"
                            << static_cast<const void*>(old) << " newchannel=" << static_cast<const void*>(channel)
                            << self(this));
        if (channel)
            channel->AddRef();
        if (old)
            old->Release();
        m_pRTPChannel.store(channel);
        return ZEQ_S_OK;
    }
    // The bound channel, without a reference and without the lock.
    ZEQRESULT GetRTPChannel(velo::IRTPChannel** ppChannel) override
    {
        if (!ppChannel)
            return ZEQ_E_INVALIDARG;
        *ppChannel = m_pRTPChannel.load();
        return ZEQ_S_OK;
    }
    // Once per received packet: the channel's answer goes back unchanged.
    ZEQRESULT ReceiveRTPPacket(IZeqMediaPackage* package) override
    {
        return WithChannel("CZeqMediaTrack::ReceiveRTPPacket", [package](velo::IRTPChannel* channel) {
            return static_cast<ZEQRESULT>(channel->ReceiveRTPPacket(package));
        });
    }
    ZEQRESULT ReceiveRTPPacket(uint8_t* data, uint32_t length, bool discard) override
    {
        return WithChannel("CZeqMediaTrack::ReceiveRTPPacket", [=](velo::IRTPChannel* channel) {
            return static_cast<ZEQRESULT>(channel->ReceiveRTPPacket(data, length, discard));
        });
    }
    // Serves renderer types 6 and 9 as the RTP channel's data hook and
    // refuses every other type (ZEQ_E_NOTIMPL), so the layers above can take
    // it. The format is not used here. With a video track interface for T
    // the pair also serves its render protocol's operations of these names.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winconsistent-missing-override"
#endif
    virtual ZEQRESULT AddExternalRenderer(IZeqExternalRenderer* renderer, void* /*format*/)
    {
        const int32_t type = ZeqRTPDataHookType(renderer);
        if (type == 0)
            return ZEQ_E_NOTIMPL;
        return WithHookChannel("CZeqMediaTrack::AddExternalRenderer", [&](velo::IRTPChannel* channel) {
            const auto inserted = static_cast<ZEQRESULT>(
                channel->InsertRTPDataHook(renderer, m_bDataTerminatedAtRTP, type == kZeqRenderTypeRTPDataHookType9));
            if (inserted == ZEQ_S_OK)
                RecordRTPDataHook(channel, renderer);
            return inserted;
        });
    }
    // The channel's removal takes whatever hook it holds, so it is asked
    // only for the renderer the track installed there: any other renderer
    // is ZEQ_E_NOTFOUND and leaves the hook alone.
    virtual ZEQRESULT RemoveExternalRenderer(IZeqExternalRenderer* renderer)
    {
        if (ZeqRTPDataHookType(renderer) == 0)
            return ZEQ_E_NOTIMPL;
        return WithHookChannel("CZeqMediaTrack::RemoveExternalRenderer", [this, renderer](velo::IRTPChannel* channel) {
            if (!ClaimRTPDataHook(channel, renderer)) {
                ZEQ_TRACE_WARNING_LINE("CZeqMediaTrack::RemoveExternalRenderer fail. Not the RTP data hook, "
                                       "pExternalRender="
                                       << static_cast<const void*>(renderer) << self(this));
                return ZEQ_E_NOTFOUND;
            }
            const auto removed = static_cast<ZEQRESULT>(channel->RemoveRTPDataHook());
            // A channel that refused keeps the hook, and the track its record.
            if (removed != ZEQ_S_OK)
                RecordRTPDataHook(channel, renderer);
            return removed;
        });
    }
#if defined(__clang__)
#pragma clang diagnostic pop
#endif
    // Tracks with engine-side objects hand the identity on to them.
    virtual ZEQRESULT UpdateIdentityToInstances() { return NotImplementedSlot(); }

protected:
    // The concrete track's QueryInterface: the ids of `table` in order, then
    // IZeqUnknown (the primary part). A matched id with a null out-pointer is
    // ZEQ_E_INVALIDARG; otherwise a null out-pointer is ZEQ_E_POINTER and an
    // unknown id ZEQ_E_NOINTERFACE with the out-pointer cleared.
    ZEQRESULT QueryTrackInterface(const _tagUUID& iid, void** ppInterface,
                                  std::initializer_list<ZeqTrackInterfaceEntry> table)
    {
        for (const ZeqTrackInterfaceEntry& entry : table) {
            if (iid == entry.iid) {
                if (!ppInterface)
                    return ZEQ_E_INVALIDARG;
                *ppInterface = entry.part;
                PrimaryPart()->AddRef();
                return ZEQ_S_OK;
            }
        }
        return QueryUnknown(PrimaryPart(), iid, ppInterface);
    }
    T* PrimaryPart() { return static_cast<T*>(this); }
    IZeqRTPPackObject* PacketPart() { return static_cast<IZeqRTPPackObject*>(this); }
    // The bound channel, read under the channel mutex, with one reference
    // for the caller, so that an unbinding meanwhile cannot free it; null
    // when none is bound (or the mutex could not be taken).
    [[nodiscard]] velo::IRTPChannel* AcquireRTPChannel()
    {
        CZeqObjectRef<velo::IRTPChannel> channel;
        (void)ReferRTPChannel(channel);
        return channel.Detach();
    }

    // The codec with a reference of the caller's, read under the lock that
    // guards its replacement; an empty holder when there is none.
    [[nodiscard]] CZeqObjectRef<IZeqMediaCodec> HeldCodec() const
    {
        std::lock_guard<std::mutex> guard(m_mutexCodec);
        return CZeqObjectRef<IZeqMediaCodec>(m_pCodec);
    }
    // Makes `codec` (null: none) the codec, with a reference of its own; the
    // codec held before is released once the lock is let go.
    void PutCodec(IZeqMediaCodec* codec)
    {
        CZeqObjectRef<IZeqMediaCodec> incoming(codec);
        IZeqMediaCodec* old = nullptr;
        {
            std::lock_guard<std::mutex> guard(m_mutexCodec);
            old = std::exchange(m_pCodec, incoming.Detach());
        }
        (void)CZeqObjectRef<IZeqMediaCodec>::Adopt(old);
    }

    // A codec put in the held one's place while the engine is asked for it:
    // unless kept (the engine took it), the end of the trial puts the codec
    // held before back, so that GetCodec names the codec the track sends
    // with; unless another SetCodec replaced the tried one meanwhile.
    class CodecTrial {
    public:
        CodecTrial(CZeqMediaTrack& track, IZeqMediaCodec* codec) : m_track(track), m_pTried(codec)
        {
            CZeqObjectRef<IZeqMediaCodec> incoming(codec);
            std::lock_guard<std::mutex> guard(track.m_mutexCodec);
            m_previous = CZeqObjectRef<IZeqMediaCodec>::Adopt(std::exchange(track.m_pCodec, incoming.Detach()));
        }
        ~CodecTrial()
        {
            if (m_bKept)
                return;
            CZeqObjectRef<IZeqMediaCodec> tried;
            std::lock_guard<std::mutex> guard(m_track.m_mutexCodec);
            if (m_track.m_pCodec != m_pTried)
                return;
            tried = CZeqObjectRef<IZeqMediaCodec>::Adopt(std::exchange(m_track.m_pCodec, m_previous.Detach()));
        }
        CodecTrial(const CodecTrial&) = delete;
        CodecTrial& operator=(const CodecTrial&) = delete;
        void Keep() { m_bKept = true; }

    private:
        CZeqMediaTrack& m_track;
        IZeqMediaCodec* const m_pTried;
        CZeqObjectRef<IZeqMediaCodec> m_previous;
        bool m_bKept = false;
    };
    [[nodiscard]] CodecTrial TryCodec(IZeqMediaCodec* codec) { return CodecTrial(*this, codec); }

    // The identity, copied whole under its lock: two option calls may set it
    // at once while the options, the reports and the statistics read it.
    [[nodiscard]] ZEQIdentity Identity() const
    {
        std::lock_guard<std::mutex> guard(m_mutexIdentity);
        return static_cast<const ZEQIdentity&>(*this);
    }
    [[nodiscard]] uint32_t CallId() const { return Identity().m_uCallId; }
    // Bits 0-31 the call id, bits 32-35 the session type.
    [[nodiscard]] uint64_t IdentityWord() const
    {
        const ZEQIdentity identity = Identity();
        return (static_cast<uint64_t>(identity.m_uSessionType) << 32) | identity.m_uCallId;
    }
    void StoreCallId(uint32_t callId)
    {
        std::lock_guard<std::mutex> guard(m_mutexIdentity);
        m_uCallId = callId;
    }
    void StoreSessionType(uint32_t sessionType)
    {
        std::lock_guard<std::mutex> guard(m_mutexIdentity);
        m_uSessionType = sessionType & 0xFu;
    }

    // Written on the application's thread (the label also by renderers
    // calling back), read on engine threads too.
    CZeqRelaxedAtomic<ZeqTrackState> m_eState{ZeqTrackState_Init};
    CZeqRelaxedAtomic<uint32_t> m_uLabel{0};
    CZeqRelaxedAtomic<bool> m_bTrackEnabled{true};
    // Put in and read under m_mutexCodec (PutCodec, HeldCodec).
    IZeqMediaCodec* m_pCodec = nullptr;
    mutable std::mutex m_mutexCodec;
    mutable std::mutex m_mutexIdentity;
    // Replaced under the channel mutex; GetRTPChannel reads it without.
    std::atomic<velo::IRTPChannel*> m_pRTPChannel{nullptr};
    CZeqRelaxedAtomic<bool> m_bDataTerminatedAtRTP{false};
    corekit::CRkMutexThreadRecursive m_mutexRTPChannel;
    // The renderer the track installed as the data hook of the channel
    // beside it (no reference on either; the channel is only compared), or
    // none; under m_mutexRTPChannel.
    IZeqExternalRenderer* m_pRTPDataHook = nullptr;
    velo::IRTPChannel* m_pRTPDataHookChannel = nullptr;
    // Written by the application, read on the RTP thread too.
    CZeqRelaxedAtomic<uint32_t> m_uQVFID4SI{0};

private:
    void StoreDataTerminatedAtRTP(bool terminated)
    {
        m_bDataTerminatedAtRTP = terminated;
        ZEQ_TRACE_INFO_LINE("CZeqMediaTrack::SetOption, ZeqTrackOption_DataTerminatedAtRTP="
                            << static_cast<int>(m_bDataTerminatedAtRTP) << self(this));
    }
    void StoreIdentity(const void* pValue)
    {
        uint64_t identity = 0;
        std::memcpy(&identity, pValue, sizeof identity);
        {
            std::lock_guard<std::mutex> guard(m_mutexIdentity);
            m_uCallId = static_cast<uint32_t>(identity);
            m_uSessionType = static_cast<uint32_t>(identity >> 32) & 0xFu;
        }
        (void)UpdateIdentityToInstances();
        ZEQ_TRACE_INFO_LINE("CZeqMediaTrack::SetOption, ZeqTrackOption_ZEQIdentity="
                            << static_cast<unsigned long long>(identity) << self(this));
    }

    // Runs `call` on the bound channel, `unbound` when none is bound. The
    // mutex guards only the read of the pointer: the call runs on a
    // reference of its own with no lock held, since the channel delivers
    // received media into its sink and data hook on the receiving thread,
    // those may call the track back, and the channel's hook and sink
    // changes wait for a delivery in progress. An unbinding meanwhile only
    // lets go of the track's reference.
    template <class F, class U>
    ZEQRESULT WithChannelOr(const char* where, F&& call, U&& unbound)
    {
        CZeqObjectRef<velo::IRTPChannel> channel;
        if (!ReferRTPChannel(channel))
            return LockFailed(where);
        return channel ? call(channel.Get()) : unbound();
    }
    // `channel` receives the bound channel (or none) with a reference of its
    // own, read under the channel mutex; false when the mutex could not be
    // taken.
    [[nodiscard]] bool ReferRTPChannel(CZeqObjectRef<velo::IRTPChannel>& channel)
    {
        CRkMutexGuard guard(m_mutexRTPChannel);
        if (!guard.IsLocked())
            return false;
        channel = CZeqObjectRef<velo::IRTPChannel>(m_pRTPChannel.load());
        return true;
    }
    void RecordRTPDataHook(velo::IRTPChannel* channel, IZeqExternalRenderer* renderer)
    {
        CRkMutexGuard guard(m_mutexRTPChannel);
        m_pRTPDataHook = renderer;
        m_pRTPDataHookChannel = channel;
    }
    // True, with the record cleared, when `renderer` is the hook the track
    // installed on `channel`.
    [[nodiscard]] bool ClaimRTPDataHook(velo::IRTPChannel* channel, IZeqExternalRenderer* renderer)
    {
        CRkMutexGuard guard(m_mutexRTPChannel);
        if (m_pRTPDataHook != renderer || m_pRTPDataHookChannel != channel)
            return false;
        m_pRTPDataHook = nullptr;
        m_pRTPDataHookChannel = nullptr;
        return true;
    }

    // The packet road: ZEQ_E_POINTER without a channel, and nothing logged.
    template <class F>
    ZEQRESULT WithChannel(const char* where, F&& call)
    {
        return WithChannelOr(where, call, [] { return ZEQ_E_POINTER; });
    }
    // The data hook needs a bound channel: ZEQ_E_INVALIDSTATUS without one.
    template <class F>
    ZEQRESULT WithHookChannel(const char* where, F&& call)
    {
        return WithChannelOr(where, call, [this, where] {
            ZEQ_TRACE_ERROR_LINE(where << ", invalid status." << self(this));
            return ZEQ_E_INVALIDSTATUS;
        });
    }

    ZEQRESULT LockFailed(const char* where)
    {
        ZEQ_TRACE_ERROR_LINE(where << ", lock fail" << self(this));
        return ZEQ_E_FAIL;
    }
};

// The layer of the gamestate tracks.
template <class T>
class CZeqGamestateTrack : public CZeqMediaTrack<T> {
public:
    ZEQRESULT GetMediaType(ZeqTrackType& type) override { return WriteOutReference(type, ZeqTrackType_Gamestate); }
    ZEQRESULT SendEvent(ZeqTrackEvent, void*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT SetOption(ZeqTrackOption option, void* pValue, uint32_t uSize) override
    {
        return CZeqMediaTrack<T>::SetOption(option, pValue, uSize);
    }
    // No gamestate track has an audio engine or a device behind it.
    ZEQRESULT StartCaptureEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StopCaptureEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StartPlaybackEngine() override { return NotImplementedSlot(); }
    ZEQRESULT StopPlaybackEngine() override { return NotImplementedSlot(); }
    ZEQRESULT DisposeAudioUnit4IOS() override { return NotImplementedSlot(); }
    ZEQRESULT MandatoryStartOrStopAudioUnit(bool) override { return NotImplementedSlot(); }

    virtual ZEQRESULT GetStatistics(_tagVideoStatistics&, bool) { return NotImplementedSlot(); }
    virtual ZEQRESULT AddEffect(IZeqVideoEffect*) { return NotImplementedSlot(); }
    virtual ZEQRESULT RemoveEffect(IZeqVideoEffect*) { return NotImplementedSlot(); }
    // An operation no gamestate track implements.
    virtual ZEQRESULT UnusedGamestateSlot() { return NotImplementedSlot(); }
    virtual ZEQRESULT CreateTrackvaultEntity() { return NotImplementedSlot(); }

protected:
    // Taken by no operation of the layer; there for the concrete tracks.
    corekit::CRkMutexThreadRecursive m_mutexGamestate;
};

} // namespace zeq
