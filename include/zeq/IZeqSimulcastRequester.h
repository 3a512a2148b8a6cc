/*
 * Declares the two sides of simulcast signalling: a reference-counted requester for outgoing
 * calls, and observer interfaces the application implements to be told of announcements and
 * subscriptions. Both sides exchange the same request and announce records.
 */
#pragma once
#include <cstdint>

#include "zeq/IZeqUnknown.h"
#include "zeq/ZeqSimulcastRecords.h"

namespace zeq {

// 1 sending (local), 2 receiving (remote).
enum eStreamDirection : int32_t {
    // Numbering starts at 1, so a zero-initialised direction matches neither value.
    eStreamDirection_Send = 1,
    eStreamDirection_Receive = 2,
};

// The outgoing half of a session's simulcast signalling.
class IZeqSimulcastRequester : public IZeqUnknown {
public:
    virtual ZEQRESULT RegisterPolicyId(uint8_t policyId, ZeqSCRRequestPolicyType type, uint16_t value,
                                       eStreamDirection direction) = 0;
    virtual ZEQRESULT SetMaxSubsessionChannels(uint8_t count, eStreamDirection direction) = 0;
    virtual ZEQRESULT Subscribe(const ZeqSimulcastRequest& request) = 0;
    virtual ZEQRESULT Unsubscribe(uint8_t id) = 0;
    virtual ZEQRESULT UnsubscribeAll() = 0;
    virtual ZEQRESULT SendRequest() = 0;
    // The count is 8 bits wide, so one call covers at most 255 records; 256 would wrap to 0.
    virtual ZEQRESULT Subscribe(const ZeqSimulcastRequest* requests, uint8_t count) = 0;
    virtual ZEQRESULT Announce(const ZeqSimulcastAnnounce& announce, bool flag) = 0;
};

// Observers of a session, implemented by the application.
class IZeqSimulcastRequestObserver {
public:
    virtual ZEQRESULT OnAnnounce(const ZeqSimulcastAnnounce* announce) = 0;
};

// Not derived from IZeqUnknown, so no reference can be taken through this pointer.
class IZeqSimulcastResponseObserver {
public:
    virtual ZEQRESULT OnSubscribe(const ZeqSimulcastRequest* requests, uint8_t count) = 0;
};

} // namespace zeq
