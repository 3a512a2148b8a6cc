#pragma once
#include <cstdint>
#include <vector>

#include "ZeqMediaEventNotifier.h"
#include "ZeqMutexGuard.h"
#include "ZeqUnknown.h"
#include "velo/IRTPChannel.h"
#include "zeq/IZeqMediaTrack.h"
#include "zeq/IZeqRTPPackObject.h"

// A track that keeps the contract every track keeps towards a media session:
// the packet view on the same object, the channel held with one reference
// under the channel lock, received packets handed to the channel with a
// reference of its own for the call. Records the options it is given.
namespace zeqtest {

class FakeMediaTrack : public zeq::CZeqMediaEventNotifier<zeq::IZeqMediaTrack>,
                       public zeq::IZeqRTPPackObject,
                       public zeq::CZeqUnknown {
public:
    struct OptionCall {
        zeq::ZeqTrackOption option;
        uint32_t value; // the first four bytes, when there are four
        uint32_t size;
    };

    FakeMediaTrack(zeq::ZeqTrackType type, int32_t role, bool answersPackObject = true)
        : m_eType(type), m_iRole(role), m_bAnswersPackObject(answersPackObject)
    {
    }
    ~FakeMediaTrack() override
    {
        if (m_pRTPChannel)
            m_pRTPChannel->Release();
    }

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        ZEQ_QI_OWN(zeq::IID_IZeqMediaEventNotifier, zeq::IZeqMediaTrack)
        if (m_bAnswersPackObject) {
            ZEQ_QI_OWN(zeq::IID_IZeqRTPPackObject, zeq::IZeqRTPPackObject)
        }
        return QueryUnknown(static_cast<zeq::IZeqMediaTrack*>(this), iid, ppInterface);
    }

    // IZeqMediaTrack
    ZEQRESULT GetMediaType(zeq::ZeqTrackType& type) override
    {
        type = m_eType;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetTrackRole(zeq::ZeqTrackRole& role) override
    {
        role = static_cast<zeq::ZeqTrackRole>(m_iRole);
        return ZEQ_S_OK;
    }
    ZEQRESULT GetTrackLabel(uint32_t& label) override
    {
        label = m_uLabel;
        return ZEQ_S_OK;
    }
    ZEQRESULT SetTrackLabel(uint32_t label) override
    {
        m_uLabel = label;
        return ZEQ_S_OK;
    }
    ZEQRESULT SetTrackEnabled(bool enabled) override
    {
        m_bEnabled = enabled;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetTrackEnabled(bool& enabled) override
    {
        enabled = m_bEnabled;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetTrackState(uint32_t& state) override
    {
        state = m_uState;
        return ZEQ_S_OK;
    }
    ZEQRESULT SetCodec(zeq::IZeqMediaCodec*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetCodec(zeq::IZeqMediaCodec**) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT SwitchCodec(zeq::IZeqMediaCodec*) override { return ZEQ_S_OK; }
    ZEQRESULT AttachRTPChannel(velo::IRTPChannel* channel) override { return SetRTPChannel(channel); }
    ZEQRESULT SendEvent(zeq::ZeqTrackEvent, void*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT SetOption(zeq::ZeqTrackOption option, void* value, uint32_t size) override
    {
        uint32_t first = 0;
        if (value && size == sizeof(first))
            first = *static_cast<const uint32_t*>(value);
        options.push_back({option, first, size});
        return setOptionResult;
    }
    ZEQRESULT GetOption(zeq::ZeqTrackOption, void*, uint32_t) override { return ZEQ_E_INVALIDARG; }
    ZEQRESULT Start(bool) override
    {
        m_uState = 3;
        return ZEQ_S_OK;
    }
    ZEQRESULT StartCaptureEngine() override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT StopCaptureEngine() override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT StartPlaybackEngine() override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT StopPlaybackEngine() override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT DisposeAudioUnit4IOS() override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT MandatoryStartOrStopAudioUnit(bool) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT Stop() override
    {
        m_uState = 2;
        return ZEQ_S_OK;
    }
    ZEQRESULT InvokeRTPChannel() override
    {
        zeq::CRkMutexGuard guard(m_mutexRTPChannel);
        if (!m_pRTPChannel)
            return ZEQ_E_POINTER;
        return m_pRTPChannel->CheckChannel() == 0 ? ZEQ_S_OK : ZEQ_E_FAIL;
    }
    ZEQRESULT UnInit() override { return ZEQ_S_OK; }
    ZEQRESULT InitZeqConfig(uint32_t, zeq::ZeqSessionType, zeq::ZeqDirection) override { return ZEQ_S_OK; }

    // IZeqRTPPackObject
    ZEQRESULT SetRTPChannel(velo::IRTPChannel* channel) override
    {
        zeq::CRkMutexGuard guard(m_mutexRTPChannel);
        if (channel)
            channel->AddRef();
        if (m_pRTPChannel)
            m_pRTPChannel->Release();
        m_pRTPChannel = channel;
        ++setChannelCalls;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetRTPChannel(velo::IRTPChannel** ppChannel) override
    {
        if (!ppChannel)
            return ZEQ_E_INVALIDARG;
        *ppChannel = m_pRTPChannel;
        return ZEQ_S_OK;
    }
    ZEQRESULT ReceiveRTPPacket(zeq::IZeqMediaPackage* package) override
    {
        zeq::CRkMutexGuard guard(m_mutexRTPChannel);
        if (!m_pRTPChannel)
            return ZEQ_E_POINTER;
        velo::IRTPChannel* channel = m_pRTPChannel;
        channel->AddRef();
        const ZEQRESULT res = channel->ReceiveRTPPacket(package);
        channel->Release();
        return res;
    }
    ZEQRESULT ReceiveRTPPacket(uint8_t* data, uint32_t size, bool discard) override
    {
        zeq::CRkMutexGuard guard(m_mutexRTPChannel);
        if (!m_pRTPChannel)
            return ZEQ_E_POINTER;
        velo::IRTPChannel* channel = m_pRTPChannel;
        channel->AddRef();
        const ZEQRESULT res = channel->ReceiveRTPPacket(data, size, discard);
        channel->Release();
        return res;
    }

    ZEQRESULT setOptionResult = ZEQ_S_OK;
    std::vector<OptionCall> options;
    int setChannelCalls = 0;

private:
    const zeq::ZeqTrackType m_eType;
    const int32_t m_iRole;
    const bool m_bAnswersPackObject;
    uint32_t m_uLabel = 0;
    bool m_bEnabled = true;
    uint32_t m_uState = 1;
    velo::IRTPChannel* m_pRTPChannel = nullptr;
    corekit::CRkMutexThreadRecursive m_mutexRTPChannel;
};

} // namespace zeqtest
