#pragma once
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "ZeqAudioTrackImp.h"
#include "ZeqMediaTrackImp.h"
#include "ZeqVideoTrackImp.h"
#include "zeq/IZeqGamestateTrack.h"
#include "zeq/IZeqMediaSyncObject.h"

// Small concrete tracks over the track layers, the way the library's tracks
// are built: the layer of their kind, their own reference count and
// interface table, and whatever the layers leave open.
namespace zeqtest {

// The operations that every layer leaves to the concrete track.
template <class Layer>
class TestTrackBodies : public Layer {
public:
    ZEQRESULT Start(bool) override
    {
        this->m_eState = zeq::ZeqTrackState_Live;
        return ZEQ_S_OK;
    }
    ZEQRESULT StartCaptureEngine() override { return zeq::NotImplementedSlot(); }
    ZEQRESULT StopCaptureEngine() override { return zeq::NotImplementedSlot(); }
    ZEQRESULT StartPlaybackEngine() override { return zeq::NotImplementedSlot(); }
    ZEQRESULT StopPlaybackEngine() override { return zeq::NotImplementedSlot(); }
    ZEQRESULT DisposeAudioUnit4IOS() override { return zeq::NotImplementedSlot(); }
    ZEQRESULT MandatoryStartOrStopAudioUnit(bool) override { return zeq::NotImplementedSlot(); }
    ZEQRESULT Stop() override
    {
        this->m_eState = zeq::ZeqTrackState_Stopped;
        return ZEQ_S_OK;
    }
    ZEQRESULT UnInit() override { return ZEQ_S_OK; }

    // What the layers keep, for the test to read.
    uint32_t CallId() const { return this->m_uCallId; }
    uint32_t SessionType() const { return this->m_uSessionType; }
    bool DataTerminatedAtRTP() const { return this->m_bDataTerminatedAtRTP; }
    uint32_t ConfigCallId() const { return this->GetCallId(); }
};

// A remote media track over the media layer alone: its primary interface,
// a sync part of its own and the packet interface, in this order (as the
// remote tracks answer them). Made with `packetView` false it answers no
// packet interface, like the mixed-audio and preview tracks.
class TestMediaTrack : public TestTrackBodies<zeq::CZeqMediaTrack<zeq::IZeqMediaTrack>>,
                       public zeq::IZeqMediaSyncObject {
public:
    explicit TestMediaTrack(bool packetView = true) : m_bPacketView(packetView) {}

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        if (!m_bPacketView)
            return QueryTrackInterface(iid, ppInterface, {{zeq::IID_IZeqMediaEventNotifier, PrimaryPart()}});
        return QueryTrackInterface(iid, ppInterface,
                                   {{zeq::IID_IZeqMediaEventNotifier, PrimaryPart()},
                                    {zeq::IID_IZeqMediaSyncObject, SyncPart()},
                                    {zeq::IID_IZeqRTPPackObject, PacketPart()}});
    }

    ZEQRESULT GetMediaType(zeq::ZeqTrackType& type) override
    {
        type = zeq::ZeqTrackType_Audio;
        return ZEQ_S_OK;
    }
    ZEQRESULT SendEvent(zeq::ZeqTrackEvent, void*, uint32_t) override { return zeq::NotImplementedSlot(); }

    // Counts the bindings that reach the track, by whichever road.
    ZEQRESULT SetRTPChannel(velo::IRTPChannel* channel) override
    {
        ++setChannelCalls;
        return CZeqMediaTrack::SetRTPChannel(channel);
    }
    ZEQRESULT UpdateIdentityToInstances() override
    {
        ++identityUpdates;
        return ZEQ_E_FAIL; // ignored by the layer
    }

    // IZeqMediaSyncObject
    ZEQRESULT GetSyncPriority(int32_t& priority) override
    {
        priority = 0;
        return ZEQ_S_OK;
    }
    ZEQRESULT SetSyncSource(bool) override { return ZEQ_S_OK; }
    ZEQRESULT SetSyncController(zeq::IZeqMediaSyncController*) override { return ZEQ_S_OK; }

    zeq::IZeqMediaSyncObject* SyncPart() { return this; }
    using CZeqMediaTrack::PacketPart;
    using CZeqMediaTrack::PrimaryPart;

    std::atomic<int> setChannelCalls{0};
    int identityUpdates = 0;

private:
    const bool m_bPacketView;
};

// A gamestate track: its interface (or the notifier id) for the primary
// part, then the packet interface.
class TestGamestateTrack : public TestTrackBodies<zeq::CZeqGamestateTrack<zeq::IZeqGamestateTrack>> {
public:
    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        return QueryTrackInterface(iid, ppInterface,
                                   {{zeq::IID_IZeqGamestateTrack, PrimaryPart()},
                                    {zeq::IID_IZeqMediaEventNotifier, PrimaryPart()},
                                    {zeq::IID_IZeqRTPPackObject, PacketPart()}});
    }
    ZEQRESULT SendMediaData(unsigned char*, uint32_t, uint32_t) override { return zeq::NotImplementedSlot(); }
    ZEQRESULT AddObserver(zeq::IZeqRemoteGamestateTrackObserver* observer) override { return AddObserverOf(observer); }
    ZEQRESULT RemoveObserver(zeq::IZeqRemoteGamestateTrackObserver* observer) override
    {
        return RemoveObserverOf(observer);
    }

    using CZeqMediaTrack::PacketPart;
    using CZeqMediaTrack::PrimaryPart;
};

// An audio track over the audio layer: its interface (or the notifier id)
// for the primary part, then the packet interface. Like the library's audio
// tracks it empties the layer's lists before the layer goes, and it opens
// the layer's list operations to the test.
class ITestAudioTrack : public zeq::IZeqMediaTrack {
public:
    virtual ZEQRESULT SendTestAudio(const uint8_t* data, uint32_t length) = 0;
};
inline const _tagUUID IID_ITestAudioTrack = {
    0x7e57da7a, 0x0001, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01}};

class TestAudioTrack : public TestTrackBodies<zeq::CZeqAudioTrack<ITestAudioTrack>> {
public:
    // `emptyLists` false leaves the adapters to the layer's destructor.
    explicit TestAudioTrack(bool emptyLists = true) : m_bEmptyLists(emptyLists) {}
    ~TestAudioTrack() override
    {
        if (m_bEmptyLists) {
            (void)RemoveAllExternalAudioDataRenders();
            (void)DeleteAllMediaExternalProcessing();
        }
    }

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        return QueryTrackInterface(iid, ppInterface,
                                   {{IID_ITestAudioTrack, PrimaryPart()},
                                    {zeq::IID_IZeqMediaEventNotifier, PrimaryPart()},
                                    {zeq::IID_IZeqRTPPackObject, PacketPart()}});
    }
    ZEQRESULT SendEvent(zeq::ZeqTrackEvent, void*, uint32_t) override { return zeq::NotImplementedSlot(); }
    ZEQRESULT SendTestAudio(const uint8_t*, uint32_t) override { return zeq::NotImplementedSlot(); }

    using CZeqAudioTrack::AddExternalAudioDataRender;
    using CZeqAudioTrack::DeleteAllMediaExternalProcessing;
    using CZeqAudioTrack::DeleteMediaExternalProcessing;
    using CZeqAudioTrack::FindMediaExternalProcessing;
    using CZeqAudioTrack::GetAudioExternalAudioDataTransport;
    using CZeqAudioTrack::GetMediaExternalProcessing;
    using CZeqAudioTrack::RemoveAllExternalAudioDataRenders;
    using CZeqAudioTrack::RemoveExternalAudioDataRender;
    using CZeqMediaTrack::PrimaryPart;

    const TavAECodecInst& CodecInst() const { return m_stCodecInst; }
    const zeqStore::ITrackvaultEntity* StatisticsEntity() const { return m_pTrackvaultEntity; }
    bool Inited() const { return m_bInited; }
    bool Stopped() const { return m_bStoped; }
    uint32_t BitRate() const { return m_uBitRate.load(); }

private:
    const bool m_bEmptyLists;
};

// A video track over the video layer: its interface (or the notifier id)
// for the primary part, then the packet interface. Its hooks record every
// call and answer what the test sets; it opens the layer's all-renderer
// operations and members to the test.
class ITestVideoTrack : public zeq::IZeqVideoTrack {
public:
    virtual ZEQRESULT AddObserver(zeq::IZeqVideoRenderObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(zeq::IZeqVideoRenderObserver* pObserver) = 0;
};
inline const _tagUUID IID_ITestVideoTrack = {
    0x7e57da7a, 0x0002, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02}};

class TestVideoTrack : public TestTrackBodies<zeq::CZeqVideoTrack<ITestVideoTrack>> {
public:
    using Layer = zeq::CZeqVideoTrack<ITestVideoTrack>;

    // One call of a hook: its name, the renderer or deliverer, the type.
    struct HookCall {
        std::string name;
        void* render;
        int32_t type;
        bool operator==(const HookCall& o) const { return name == o.name && render == o.render && type == o.type; }
    };

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        return QueryTrackInterface(iid, ppInterface,
                                   {{IID_ITestVideoTrack, PrimaryPart()},
                                    {zeq::IID_IZeqMediaEventNotifier, PrimaryPart()},
                                    {zeq::IID_IZeqRTPPackObject, PacketPart()}});
    }

    // IZeqVideoTrack
    ZEQRESULT GetStatistics(zeq::_tagVideoStatistics&, bool) override { return zeq::NotImplementedSlot(); }
    ZEQRESULT AddEffect(zeq::IZeqVideoEffect*) override { return zeq::NotImplementedSlot(); }
    ZEQRESULT RemoveEffect(zeq::IZeqVideoEffect*) override { return zeq::NotImplementedSlot(); }
    ZEQRESULT GetStatisticsOthers(zeq::_tagVideoStatistics&) override { return zeq::NotImplementedSlot(); }
    ZEQRESULT CreateTrackvaultEntity() override { return zeq::NotImplementedSlot(); }
    void OnEffectParamChange(zeq::ZeqVideoEffectType, void*, int) override {}
    ZEQRESULT AddObserver(zeq::IZeqVideoRenderObserver* p) override { return AddObserverOf(p); }
    ZEQRESULT RemoveObserver(zeq::IZeqVideoRenderObserver* p) override { return RemoveObserverOf(p); }

    // The layer's hooks.
    ZEQRESULT appendVideoRender(void* render) override { return Note("appendVideoRender", render, 0, appendAnswer); }
    ZEQRESULT removeVideoRender(void* render) override { return Note("removeVideoRender", render, 0, removeAnswer); }
    ZEQRESULT OnExternalRenderSizeChanged(int, int, int width, int height, void* render) override
    {
        return Note("OnExternalRenderSizeChanged(" + std::to_string(width) + "x" + std::to_string(height) + ")", render,
                    0, ZEQ_E_FAIL);
    }
    ZEQRESULT ConfigVideoRenderMinInterval(void* render, uint32_t interval) override
    {
        if (!ownMinInterval)
            return Layer::ConfigVideoRenderMinInterval(render, interval);
        return Note("ConfigVideoRenderMinInterval(" + std::to_string(interval) + ")", render, 0, ZEQ_S_OK);
    }
    ZEQRESULT appendExternalRender(void* render, zeq::ZeqMediaExternalRenderTypeConfig type) override
    {
        if (!ownExternal)
            return Layer::appendExternalRender(render, type);
        return Note("appendExternalRender", render, type, appendAnswer);
    }
    ZEQRESULT removeExternalRender(void* render, zeq::ZeqMediaExternalRenderTypeConfig type) override
    {
        if (!ownExternal)
            return Layer::removeExternalRender(render, type);
        return Note("removeExternalRender", render, type, removeAnswer);
    }

    using Layer::AttachAllRenders;
    using Layer::DetachAllRenders;
    using Layer::ReleaseAllRenders;
    using Layer::StopAllRenders;
    using CZeqMediaTrack::PacketPart;
    using CZeqMediaTrack::PrimaryPart;

    size_t WindowCount() const { return m_mapWindowRenders.size(); }
    kodo::IVyrVideoRenderer* WindowRenderer(void* window) const
    {
        auto it = m_mapWindowRenders.find(window);
        return it == m_mapWindowRenders.end() ? nullptr : it->second;
    }
    kodo::IVyrVideoRenderer* WindowLessRenderer() const { return m_WindowlessRender; }
    size_t ExternalCount() const { return m_mapExternalRenders.size(); }
    size_t WindowParamCount() const { return m_mapExternalRendersWindowParam.size(); }
    kodo::IVyrVideoDeliverer* Deliverer(zeq::IZeqExternalRenderer* render) const
    {
        auto it = m_mapExternalRenders.find(render);
        return it == m_mapExternalRenders.end() ? nullptr : it->second;
    }
    const zeq::_tagRenderWindowInfo* WindowParam(zeq::IZeqExternalRenderer* render) const
    {
        auto it = m_mapExternalRendersWindowParam.find(render);
        return it == m_mapExternalRendersWindowParam.end() ? nullptr : &it->second;
    }
    // Takes over one reference on the processing object.
    void SetVideoProcessor(kodo::IVyrVideoProcessing* processor) { m_pVideoProcessor = processor; }
    // An entry whose renderer is gone, as a fault elsewhere could leave.
    void PutNullWindow(void* window) { m_mapWindowRenders[window] = nullptr; }
    void PutNullDeliverer(zeq::IZeqExternalRenderer* render) { m_mapExternalRenders[render] = nullptr; }
    void DropRenderObserverGroup() { (void)m_pObserverManager->removeObserverGroup<zeq::IZeqVideoRenderObserver>(); }

    ZEQRESULT appendAnswer = ZEQ_S_OK;
    ZEQRESULT removeAnswer = ZEQ_S_OK;
    bool ownMinInterval = false;
    bool ownExternal = true;
    std::vector<HookCall> calls;

private:
    ZEQRESULT Note(const std::string& name, void* render, int32_t type, ZEQRESULT answer)
    {
        calls.push_back({name, render, type});
        return answer;
    }
};

} // namespace zeqtest
