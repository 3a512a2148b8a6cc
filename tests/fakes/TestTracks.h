#pragma once
#include <atomic>
#include <cstdint>

#include "ZeqMediaTrackImp.h"
#include "zeq/IZeqMediaSyncObject.h"

// Small concrete tracks over the track layers, the way the library's tracks
// are built: the layer of their kind, their own reference count and
// interface table, and whatever the layers leave open.
namespace zeqtest {

// A track interface with one operation beyond IZeqMediaTrack, as the track
// interfaces of every media kind have.
class ITestGamestateTrack : public zeq::IZeqMediaTrack {
public:
    virtual ZEQRESULT SendTestData(const uint8_t* data, uint32_t length) = 0;
};
inline const _tagUUID IID_ITestGamestateTrack = {
    0x7e57da7a, 0x0013, 0x4000, {0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x13}};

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
class TestGamestateTrack : public TestTrackBodies<zeq::CZeqGamestateTrack<ITestGamestateTrack>> {
public:
    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        return QueryTrackInterface(iid, ppInterface,
                                   {{IID_ITestGamestateTrack, PrimaryPart()},
                                    {zeq::IID_IZeqMediaEventNotifier, PrimaryPart()},
                                    {zeq::IID_IZeqRTPPackObject, PacketPart()}});
    }
    ZEQRESULT SendTestData(const uint8_t*, uint32_t) override { return zeq::NotImplementedSlot(); }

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
    uint64_t StatisticsEntity() const { return m_hStatisticsEntity; }

private:
    const bool m_bEmptyLists;
};

} // namespace zeqtest
