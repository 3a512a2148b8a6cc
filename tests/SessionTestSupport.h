#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqMediaSession.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/RecordingSessionClient.h"

namespace zeqtest {

// A session that can lose its observer machinery, as a failed set-up
// leaves it.
class BareSession : public zeq::CZeqMediaSession {
public:
    using CZeqMediaSession::CZeqMediaSession;
    template <class O>
    void DropGroup()
    {
        (void)m_pObserverManager->removeObserverGroup<O>();
    }
    void DropTransmitterGroup() { DropGroup<zeq::IZeqMediaMessageTransmitterObserver>(); }
    // The manager leaves its groups to their owner, as the session's
    // release does.
    void DropObserverManager()
    {
        DropGroup<zeq::IZeqMediaMessageTransmitterObserver>();
        DropGroup<zeq::IZeqSimulcastRequestObserver>();
        DropGroup<zeq::IZeqSimulcastResponseObserver>();
        m_pObserverManager->Release();
        m_pObserverManager = nullptr;
    }
};

// A media session over the recording session client, initialised, with the
// trace captured at every level.
class RecordingSessionTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { corekit::set_external_trace_mask(4); }
    void TearDown() override
    {
        if (session)
            session->Release();
    }
    void Make(zeq::ZeqSessionType type = zeq::ZeqSessionType_Video)
    {
        session = new zeq::CZeqMediaSession(type, 7);
        session->AddRef();
        ASSERT_EQ(session->Init(), ZEQ_S_OK);
        client.ClearCalls();
        capture.Clear();
    }
    // A session whose Init failed for want of a client: every operation
    // finds no session client.
    void MakeWithoutClient(zeq::ZeqSessionType type = zeq::ZeqSessionType_Video)
    {
        {
            RecordingVeloHookScope none(nullptr, nullptr);
            session = new zeq::CZeqMediaSession(type, 7);
            session->AddRef();
            ASSERT_EQ(session->Init(), ZEQ_E_FAIL);
        }
        capture.Clear();
    }
    // A session that the test can strip of its observer machinery.
    void MakeBare(zeq::ZeqSessionType type = zeq::ZeqSessionType_Video)
    {
        bare = new BareSession(type, 7);
        session = bare;
        session->AddRef();
        ASSERT_EQ(session->Init(), ZEQ_S_OK);
        client.ClearCalls();
        capture.Clear();
    }
    zeq::IZeqMediaSession* Interface() { return session; }
    // A line of the session, which ends in the session's address.
    std::string Line(const std::string& text) const { return zeqtest::ThisLine(text, session); }

    RecordingSessionClient client;
    RecordedClientRequest request;
    RecordingVeloHookScope hook{&client, &request};
    corekit::testing::TraceCapture capture;
    zeq::CZeqMediaSession* session = nullptr;
    BareSession* bare = nullptr;
};

// Keeps what the session's observers hear.
class RecordingTransmitterObserver : public zeq::IZeqMediaMessageTransmitterObserver {
public:
    struct PictureLoss {
        zeq::IZeqMediaSession* session;
        uint32_t sourceId;
        uint32_t streamId;
        zeq::ZeqPictureLossInfo info;
    };

    ZEQRESULT OnPictureLossIndication(zeq::IZeqMediaSession* s, uint32_t sourceId, uint32_t streamId,
                                      zeq::ZeqPictureLossInfo* info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        pictureLosses.push_back({s, sourceId, streamId, info ? *info : zeq::ZeqPictureLossInfo{}});
        return ZEQ_S_OK;
    }
    ZEQRESULT OnActiveSpeakerIndication(const std::vector<uint32_t>& speakers) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        speakerLists.push_back(&speakers);
        return ZEQ_S_OK;
    }
    ZEQRESULT OnReceiverBandwidthUpdate(uint32_t bandwidth) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bandwidths.push_back(bandwidth);
        return ZEQ_S_OK;
    }
    ZEQRESULT OnPeloDredRecommended(uint32_t recommended) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        dred.push_back(recommended);
        return ZEQ_E_FAIL; // ignored by the session
    }

    std::vector<PictureLoss> pictureLosses;
    std::vector<const std::vector<uint32_t>*> speakerLists;
    std::vector<uint32_t> bandwidths;
    std::vector<uint32_t> dred;

private:
    std::mutex m_mutex;
};

} // namespace zeqtest
