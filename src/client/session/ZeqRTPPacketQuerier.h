#pragma once
#include <cstdint>

#include "velo/IRTPSessionClient.h"
#include "zeq/IZeqRTPPacketQuerier.h"
#include "zeq/IZeqSimulcastRequester.h"

namespace zeq {

// The application's view of the RTP stack's packet querier of one stream
// direction. Keeps no packet state: every operation asks the session client
// for its querier of the direction and forwards to it. Holds one reference
// on the client; owned and deleted by the session that made it.
class CZeqRTPPacketQuerier : public IZeqRTPPacketQuerier {
public:
    CZeqRTPPacketQuerier(eStreamDirection direction, velo::IRTPSessionClient* client);
    ~CZeqRTPPacketQuerier() override;
    CZeqRTPPacketQuerier(const CZeqRTPPacketQuerier&) = delete;
    CZeqRTPPacketQuerier& operator=(const CZeqRTPPacketQuerier&) = delete;

    ZEQRESULT Bind(const uint8_t* packet, uint16_t length) override;
    uint16_t GetVIDCount() override;
    ZEQRESULT GetVIDAt(uint16_t index, uint8_t& vid) override;
    ZEQRESULT GetMultiVID(uint8_t* vids, uint16_t& count) override;
    uint16_t GetCSICount() override;
    ZEQRESULT GetCSIAt(uint16_t index, uint32_t& csi) override;
    ZEQRESULT GetMultiCSI(uint32_t* csis, uint16_t& count) override;
    uint32_t GetSSRC() override;

private:
    // The stack's querier of the direction; null when there is none.
    [[nodiscard]] velo::IRTPPacketQuerier* StackQuerier() const;
    // ZEQ_E_POINTER without a stack querier; else 0 or ZEQ_E_FAIL by what
    // `call` answers.
    template <class F>
    [[nodiscard]] ZEQRESULT Status(F&& call) const;
    // 0 without a stack querier; else what `call` answers.
    template <class R, class F>
    [[nodiscard]] R Value(F&& call) const;

    const eStreamDirection m_eStreamDirection;
    velo::IRTPSessionClient* const m_pRTPSessionClient;
};

} // namespace zeq
