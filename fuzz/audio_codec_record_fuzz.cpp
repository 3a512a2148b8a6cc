// Turns engine codec records of any payload type, name length and name text
// into codec descriptions and codec objects, and reads the names back with
// buffers of any size. The name must stay within its field, match the text
// the record carries, and never be written past the buffer; ASan and UBSan
// catch the rest.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ZeqAudioCodec.h"
#include "ZeqAudioCodecEnumerator.h"
#include "corekit/trace.h"
#include "tavaudioengine/TavAECodecInst.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

int32_t Take32(const uint8_t*& data, size_t& size)
{
    uint32_t v = 0;
    for (int i = 0; i < 4 && size > 0; ++i, ++data, --size)
        v |= static_cast<uint32_t>(*data) << (8 * i);
    return static_cast<int32_t>(v);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    corekit::set_external_trace_mask(-1);
    TavAECodecInst record{};
    record.pltype = Take32(data, size) & 0x7F;
    record.rtpNameLen = Take32(data, size);
    const int32_t bufferSize = Take32(data, size) % 1100;
    record.plfreq = Take32(data, size);
    record.pacsize = Take32(data, size);
    // The engine's texts end with a NUL; what the record claims of their
    // length may be anything.
    const std::string text(reinterpret_cast<const char*>(data), size);
    record.rtpName = text.c_str();

    zeq::ZeqAudioCodecStruct description{};
    if (!zeq::ZeqAudioCodecFromEngineRecord(record, description))
        return 0;
    const size_t textLength = std::strlen(text.c_str());
    const size_t claimed = record.rtpNameLen > 0 ? static_cast<size_t>(record.rtpNameLen) : 0;
    const size_t expected = std::min({claimed, textLength, zeq::kZeqAudioCodecNameSize - 1});
    Require(description.iCodecNameLen == static_cast<int32_t>(expected));
    Require(description.szCodecName[expected] == '\0');
    Require(std::memcmp(description.szCodecName, text.data(), expected) == 0);

    auto* codec = new zeq::CZeqAudioCodec(description);
    codec->AddRef();
    std::vector<char> buffer(bufferSize > 0 ? static_cast<size_t>(bufferSize) : 1);
    int length = bufferSize;
    const ZEQRESULT result = codec->GetCodecName(buffer.data(), length);
    Require((result == ZEQ_S_OK) == (bufferSize >= static_cast<int32_t>(expected)));
    Require(result != ZEQ_S_OK || length == static_cast<int>(expected));
    codec->Release();
    return 0;
}
