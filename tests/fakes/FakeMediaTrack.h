#pragma once
#include <cstdint>
#include <vector>

#include "fakes/TestTracks.h"

// A track of a chosen kind and role over the media-track layer, which keeps
// the contract every track keeps towards a media session: the packet view on
// the same object, the channel held with one reference under the channel
// lock, received packets handed to the channel with a reference of its own
// for the call. Records the options it is given instead of taking them.
namespace zeqtest {

class FakeMediaTrack : public TestTrackBodies<zeq::CZeqMediaTrack<zeq::IZeqMediaTrack>> {
public:
    struct OptionCall {
        zeq::ZeqTrackOption option;
        uint32_t value; // the first four bytes, when there are four
        uint32_t size;
    };

    FakeMediaTrack(zeq::ZeqTrackType type, int32_t role, bool answersPackObject = true)
        : m_eType(type), m_iRole(role), m_bAnswersPackObject(answersPackObject)
    {}

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        if (!m_bAnswersPackObject)
            return QueryTrackInterface(iid, ppInterface, {{zeq::IID_IZeqMediaEventNotifier, PrimaryPart()}});
        return QueryTrackInterface(
            iid, ppInterface,
            {{zeq::IID_IZeqMediaEventNotifier, PrimaryPart()}, {zeq::IID_IZeqRTPPackObject, PacketPart()}});
    }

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
    ZEQRESULT SendEvent(zeq::ZeqTrackEvent, void*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT SetOption(zeq::ZeqTrackOption option, void* value, uint32_t size) override
    {
        uint32_t first = 0;
        if (value && size == sizeof(first))
            first = *static_cast<const uint32_t*>(value);
        options.push_back({option, first, size});
        return setOptionResult;
    }
    ZEQRESULT SetRTPChannel(velo::IRTPChannel* channel) override
    {
        ++setChannelCalls;
        return CZeqMediaTrack::SetRTPChannel(channel);
    }

    ZEQRESULT setOptionResult = ZEQ_S_OK;
    std::vector<OptionCall> options;
    int setChannelCalls = 0;

private:
    const zeq::ZeqTrackType m_eType;
    const int32_t m_iRole;
    const bool m_bAnswersPackObject;
};

} // namespace zeqtest
