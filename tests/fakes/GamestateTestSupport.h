/*
 * Connects two media engines in one process, so that a test can send gamestate data on one and
 * watch it arrive on the other. SetUp makes the engines and sessions; a test then calls Connect,
 * which maps the codec, makes and binds the tracks, and installs the transport and the two
 * recording observers. From there a packet sent by A runs through the transport callback into B's
 * session, and its result code is kept. TearDown releases whatever was made and checks that no
 * channel is left. The small observers and the forwarding transport also work outside the fixture.
 */
#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "ProcessDefaults.h"
#include "ZeqRemoteGamestateTrack.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/RtpTestSupport.h"
#include "velo/testing.h"
#include "zeq/IZeqGamestateTrack.h"
#include "zeq/IZeqMediaCodecEnumerator.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaPackage.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqMediaTransport.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqSessionOption.h"

namespace zeqtest {

// Keeps every payload an observer of a remote gamestate track gets, in
// the order of the calls; `order` (when set) hears the observer's tag.
class RecordingGamestateObserver : public zeq::IZeqRemoteGamestateTrackObserver {
public:
    // The pointer is kept for comparing addresses; the content is to be read from bytes, which is
    // a copy taken during the call. For null data bytes is empty while length still holds what was
    // passed.
    struct Payload {
        const unsigned char* pointer;
        std::vector<uint8_t> bytes;
        uint32_t length;
        uint32_t timestamp;
        uint32_t csi;
    };

    explicit RecordingGamestateObserver(int tag = 0, std::vector<int>* order = nullptr) : m_iTag(tag), m_pOrder(order)
    {}

    ZEQRESULT OnRecvGamestateData(unsigned char* data, uint32_t length, uint32_t timestamp, uint32_t csi) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        payloads.push_back(
            {data, data ? std::vector<uint8_t>(data, data + length) : std::vector<uint8_t>(), length, timestamp, csi});
        // The mutex belongs to one observer, so observers that share an order vector must be
        // called one after another, not from several threads at once.
        if (m_pOrder)
            m_pOrder->push_back(m_iTag);
        return ZEQ_E_FAIL; // not used by the track
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return payloads.size();
    }

    // Reading this directly bypasses the mutex, so do it when no more payloads can arrive; Count
    // takes the lock and can be polled meanwhile.
    std::vector<Payload> payloads;

private:
    const int m_iTag;
    std::vector<int>* const m_pOrder;
    std::mutex m_mutex;
};

// Hands every RTP packet of a session on through `forward`, on the
// sending thread.
class ForwardingTransport final : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage* package) override
    {
        uint8_t* data = nullptr;
        uint32_t offset = 0;
        uint32_t length = 0;
        if (package->GetDataPointer(&data) != ZEQ_S_OK || package->GetDataOffset(offset) != ZEQ_S_OK ||
            package->GetDataLength(length) != ZEQ_S_OK)
            return ZEQ_E_FAIL;
        // The bytes are passed on without a copy, starting at the package's offset. With no
        // forward set the packet is dropped and the sender still sees success.
        if (forward)
            forward(data + offset, length);
        return ZEQ_S_OK;
    }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage*) override { return ZEQ_S_OK; }
    std::function<void(uint8_t*, uint32_t)> forward;
};

// Runs `then` inside each received payload.
class CallingObserver final : public zeq::IZeqRemoteGamestateTrackObserver {
public:
    explicit CallingObserver(std::function<void()> then) : m_then(std::move(then)) {}
    ZEQRESULT OnRecvGamestateData(unsigned char*, uint32_t, uint32_t, uint32_t) override
    {
        // Counted before the action runs, so the action already sees its own call: 1 during the
        // first payload. An empty action would throw std::bad_function_call.
        ++calls;
        m_then();
        return ZEQ_S_OK;
    }
    std::atomic<int> calls{0};

private:
    std::function<void()> m_then;
};

// Two engines of one process: A sends on a gamestate session whose
// transport hands every RTP packet to B's gamestate session, which gives it
// to its remote gamestate track.
class GamestateLoopbackTest : public ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        // The counters belong to the class, not to a track, so counts from an earlier test would
        // carry over without this reset.
        zeq::CZeqRemoteGamestateTrack::ResetTraceCounters();
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engineA, false, 101, false), ZEQ_S_OK);
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engineB, false, 102, false), ZEQ_S_OK);
        ASSERT_EQ(engineA->CreateMediaSession(zeq::ZeqSessionType_Gamestate, &sessionA), ZEQ_S_OK);
        ASSERT_EQ(engineB->CreateMediaSession(zeq::ZeqSessionType_Gamestate, &sessionB), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a failed SetUp, hence the null check. A test that
        // releases one of these objects itself must set the member to null, or it is released
        // twice.
        for (zeq::IZeqUnknown* object :
             std::vector<zeq::IZeqUnknown*>{sessionA, sessionB, local, remote, engineA, engineB})
            if (object)
                object->Release();
        zeq::CZeqRemoteGamestateTrack::ResetTraceCounters();
        EXPECT_EQ(velo::testing::LiveChannels(), 0);
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }
    // The session's payload-type map from its engine's gamestate codec list.
    void MapFromCodecList(zeq::IZeqMediaEngine* engine, zeq::IZeqMediaSession* session)
    {
        // A failed ASSERT_EQ leaves just this helper, so Connect goes on with its next step
        // although the test is already marked as failed.
        zeq::IZeqMediaCodecEnumerator* list = nullptr;
        ASSERT_EQ(engine->CreateMediaCodecEnumerator(zeq::ZeqMediaType_Gamestate, &list), ZEQ_S_OK);
        zeq::IZeqMediaCodec* codec = nullptr;
        ASSERT_EQ(list->GetCodec(0, &codec), ZEQ_S_OK);
        zeq::ZeqCodecType type{};
        unsigned int payload = 0;
        unsigned int clock = 0;
        ASSERT_EQ(codec->GetCodecType(type), ZEQ_S_OK);
        ASSERT_EQ(codec->GetPayloadType(payload), ZEQ_S_OK);
        ASSERT_EQ(codec->GetClockRate(clock), ZEQ_S_OK);
        zeq::ZeqCodecPayloadTypeMap map{static_cast<uint32_t>(type), static_cast<uint8_t>(payload), clock};
        EXPECT_EQ(session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        codec->Release();
        list->Release();
    }
    // Both tracks made by their engines and bound; the VID extension on
    // both sessions; A's packets go to B, unless another transport is
    // given for A.
    void Connect(bool mapOnB, zeq::IZeqMediaTransport* transportOfA = nullptr, bool vidExtension = true)
    {
        MapFromCodecList(engineA, sessionA);
        if (mapOnB)
            MapFromCodecList(engineB, sessionB);
        zeq::ZeqRTPHeaderExtType vid = zeq::ZeqRTPHeaderExtType_VID;
        if (vidExtension) {
            ASSERT_EQ(sessionA->TurnOnRTPHeaderExtensions(&vid, 1), ZEQ_S_OK);
            ASSERT_EQ(sessionB->TurnOnRTPHeaderExtensions(&vid, 1), ZEQ_S_OK);
        }
        ASSERT_EQ(engineA->CreateLocalGamestateTrack(&local), ZEQ_S_OK);
        ASSERT_EQ(engineB->CreateRemoteGamestateTrack(&remote), ZEQ_S_OK);
        ASSERT_EQ(local->SetTrackLabel(10), ZEQ_S_OK);
        ASSERT_EQ(remote->SetTrackLabel(20), ZEQ_S_OK);
        ASSERT_EQ(sessionA->AddTrack(local), ZEQ_S_OK);
        ASSERT_EQ(sessionB->AddTrack(remote), ZEQ_S_OK);
        // Set before the transport is given to the session, so no packet meets a missing handler.
        // The lambda reads sessionB and remote at the time of each packet.
        transport.onRTP = [this](uint8_t* data, uint32_t size) {
            receiveResults.push_back(sessionB->ReceiveRTPPacket(remote, data, size, false));
        };
        ASSERT_EQ(sessionA->SetTransport(transportOfA ? transportOfA : &transport), ZEQ_S_OK);
        ASSERT_EQ(remote->AddObserver(&first), ZEQ_S_OK);
        ASSERT_EQ(remote->AddObserver(&second), ZEQ_S_OK);
    }
    uint32_t MaxPayloadSize()
    {
        uint32_t packet = 0;
        EXPECT_EQ(sessionA->GetOption(zeq::ZeqSessionOption_MaxPacketSize, &packet, sizeof packet), ZEQ_S_OK);
        // 12 is the size of the fixed RTP header, without extensions: a packet limit of 1200
        // leaves 1188 bytes.
        return packet - 12;
    }

    corekit::testing::TraceCapture capture;
    zeq::IZeqMediaEngine* engineA = nullptr;
    zeq::IZeqMediaEngine* engineB = nullptr;
    zeq::IZeqMediaSession* sessionA = nullptr;
    zeq::IZeqMediaSession* sessionB = nullptr;
    zeq::IZeqGamestateTrack* local = nullptr;
    zeq::IZeqGamestateTrack* remote = nullptr;
    zeqtest::CapturingTransport transport;
    std::vector<ZEQRESULT> receiveResults;
    // Declared before the two observers because they store its address; it is therefore built
    // before them and destroyed after them.
    std::vector<int> order;
    RecordingGamestateObserver first{1, &order};
    RecordingGamestateObserver second{2, &order};
};

} // namespace zeqtest
