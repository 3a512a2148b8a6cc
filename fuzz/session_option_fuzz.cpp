// Hands a media session options and option reads as an application might:
// every option number the session knows and a few it does not, any size, a
// buffer of exactly that size (or none). The records that carry pointers
// (extension URIs, key material, the EKT record, the epoch key) point at
// bytes of the input of the length they give, and those that hold a vector
// (FEC info, the payload-type list) are constructed objects. The first byte
// picks the session's type; each input has a session of its own, so that
// what it was handed stays valid while it lives. ASan and UBSan catch what
// reads or writes outside what was given.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "ZeqMediaSession.h"
#include "ZeqObjectRef.h"
#include "corekit/trace.h"
#include "velo/velo.h"
#include "zeq/ZeqSessionOption.h"

using zeqfuzz::Arena;
using zeqfuzz::Reader;
using zeqfuzz::Require;

namespace {

using zeq::ZeqSessionOption;

// Every number the session knows, then some it does not.
std::vector<int32_t> OptionNumbers()
{
    std::vector<int32_t> numbers;
    for (int32_t n = 0; n <= 33; ++n)
        numbers.push_back(n);
    for (int32_t n = 1999; n <= 2031; ++n)
        numbers.push_back(n);
    numbers.push_back(-1);
    return numbers;
}

template <class T>
T Record(Reader& in)
{
    T record;
    std::vector<uint8_t> bytes = in.TakeBytes(sizeof record);
    std::memcpy(&record, bytes.data(), sizeof record);
    return record;
}

// A value as the application builds it for `option`, or null when the
// option takes plain bytes.
class RecordValue {
public:
    RecordValue(ZeqSessionOption option, Reader& in, Arena& arena)
    {
        switch (option) {
        case zeq::ZeqSessionOption_RTPExtension:
        case zeq::ZeqSessionOption_RTPExtensionEx:
            m_extension = Record<zeq::ZeqRTPExtensionEx>(in);
            m_extension.sExtURI = (in.Take8() & 1) ? nullptr : arena.Text(in, 64);
            Hold(&m_extension, sizeof m_extension);
            break;
        case zeq::ZeqSessionOption_SecurityConfiguration:
            m_security = Record<zeq::ZeqSecurityConfiguration>(in);
            m_security.uPrimaryKeySaltLength %= 65;
            m_security.pPrimaryKeySalt = arena.Bytes(in, m_security.uPrimaryKeySaltLength);
            m_security.pEKTConfiguration = (in.Take8() & 1) ? nullptr
                                                            : reinterpret_cast<const zeq::ZeqEKTConfiguration*>(
                                                                  arena.Bytes(in, sizeof(zeq::ZeqEKTConfiguration)));
            Hold(&m_security, sizeof m_security);
            break;
        case zeq::ZeqSessionOption_UpdateEpochKey:
            m_epoch = Record<zeq::ZeqEpochKey>(in);
            m_epoch.uKeyLength %= 65;
            m_epoch.pKey = arena.Bytes(in, m_epoch.uKeyLength);
            Hold(&m_epoch, sizeof m_epoch);
            break;
        case zeq::ZeqSessionOption_RTPFecInfo:
            for (zeq::ZeqFecParam* param : {&m_fec.local, &m_fec.remote}) {
                param->uPayloadType = in.Take8();
                param->uFecType = in.Take32();
                param->uValue20 = in.Take32();
                param->values.resize(in.Take8() % 9);
                for (uint32_t& v : param->values)
                    v = in.Take32();
            }
            Hold(&m_fec, sizeof m_fec);
            break;
        case zeq::ZeqSessionOption_CodecPayloadTypeMap_Vid:
            // Up to a few past the 255 entries the list may hold.
            m_list.resize(in.Take8() % 4 == 0 ? 250 + in.Take8() % 10 : in.Take8() % 6);
            for (zeq::ZeqCodecPayloadTypeMapEx& entry : m_list)
                entry = Record<zeq::ZeqCodecPayloadTypeMapEx>(in);
            Hold(&m_list, sizeof m_list);
            break;
        default:
            break;
        }
    }
    void* value() const { return m_value; }
    uint32_t size() const { return m_size; }

private:
    void Hold(void* value, uint32_t size)
    {
        m_value = value;
        m_size = size;
    }

    zeq::ZeqRTPExtensionEx m_extension{};
    zeq::ZeqSecurityConfiguration m_security{};
    zeq::ZeqEpochKey m_epoch{};
    zeq::ZeqRTPFecInfo m_fec;
    zeq::ZeqCodecPayloadTypeList m_list;
    void* m_value = nullptr;
    uint32_t m_size = 0;
};

void Step(zeq::CZeqMediaSession& session, Reader& in, Arena& arena)
{
    static const std::vector<int32_t> numbers = OptionNumbers();
    const uint8_t op = in.Take8();
    const auto option = static_cast<ZeqSessionOption>(numbers[in.Take8() % numbers.size()]);
    const bool get = op & 1;
    // A built record for the options that carry one, unless the input asks
    // for plain bytes (which must then be refused by size alone or read as
    // plain values).
    if (!get && (op & 2)) {
        RecordValue record(option, in, arena);
        if (record.value()) {
            (void)session.SetOption(option, record.value(), record.size());
            return;
        }
    }
    // Pointer-carrying records as plain bytes would hand the session wild
    // pointers, which no application can do safely either.
    switch (option) {
    case zeq::ZeqSessionOption_RTPExtension:
    case zeq::ZeqSessionOption_RTPExtensionEx:
    case zeq::ZeqSessionOption_SecurityConfiguration:
    case zeq::ZeqSessionOption_UpdateEpochKey:
    case zeq::ZeqSessionOption_RTPFecInfo:
    case zeq::ZeqSessionOption_CodecPayloadTypeMap_Vid:
        if (!get)
            return;
        break;
    default:
        break;
    }
    const uint32_t length = (op & 4) ? in.Take8() + in.Take8() : in.Take8() % 48;
    std::vector<uint8_t> buffer = in.TakeBytes(length);
    void* value = (op & 8) || buffer.empty() ? nullptr : buffer.data();
    if (get)
        (void)session.GetOption(option, value, length);
    else
        (void)session.SetOption(option, value, length);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    corekit::set_external_trace_mask(-1);
    Require(velo::VELOInit() == 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in{data, size};
    // The session goes before the blocks its records point at.
    Arena arena;
    const auto type = static_cast<zeq::ZeqSessionType>(in.Take8() % 6);
    zeq::CZeqObjectRef<zeq::CZeqMediaSession> session(new zeq::CZeqMediaSession(type, 1));
    Require(session->Init() == ZEQ_S_OK);
    for (int steps = 0; steps < 64 && in.More(); ++steps)
        Step(*session.Get(), in, arena);
    return 0;
}
