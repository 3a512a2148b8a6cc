// Pushes arbitrary buffers into a file renderer whose target lies in a
// temporary directory: fuzzed format types and format blocks (raw type,
// size, plane count, offsets and strides) with a data block of fuzzed
// length, in normal and dump mode. No read outside the data given; ASan
// and UBSan catch the rest.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "ZeqMediaFileRenderer.h"
#include "corekit/testing.h"
#include "corekit/trace.h"

namespace {

using zeqfuzz::Require;

struct Harness {
    std::string target;

    Harness()
    {
        corekit::set_external_trace_mask(-1);
        corekit::testing::SetTaskThreadMode(corekit::testing::Thread0Mode::Manual);
        char pattern[] = "/tmp/zeq-render-fuzz-XXXXXX";
        const char* made = mkdtemp(pattern);
        Require(made != nullptr);
        target = std::string(made) + "/out.raw";
    }
};

// Sizes kept small, so that every file the renderer makes stays small.
int32_t Small(uint32_t v) { return static_cast<int32_t>(v % 67) - 3; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& harness = zeqfuzz::TheHarness<Harness>();
    zeqfuzz::Reader in{data, size};
    auto* renderer = new zeq::CZeqMediaFileRenderer();
    renderer->AddRef();
    Require(renderer->Init() == ZEQ_S_OK);
    Require(renderer->SetTargetFile(&harness.target[0], static_cast<int>(harness.target.size())) == ZEQ_S_OK);
    bool dump = (in.Take8() & 1) != 0;
    Require(renderer->SetConfig(zeq::ZeqMediaFileConfig_DumpWithFormat, &dump, 1) == ZEQ_S_OK);
    for (int buffer = 0; buffer < 4 && in.More(); ++buffer) {
        const auto type = static_cast<zeq::ZeqMediaFormatType>(in.Take8() % 6);
        zeq::_tagVideoRawFormatWithStride format{};
        format.stVideoRawFormat.eRawType = static_cast<int32_t>(in.Take8() % 20);
        format.stVideoRawFormat.iWidth = Small(in.Take32());
        format.stVideoRawFormat.iHeight = Small(in.Take32());
        format.uPlaneCount = in.Take8() % 6;
        for (int p = 0; p < 4; ++p) {
            format.iPlaneOffset[p] = static_cast<int32_t>(in.Take32());
            format.iPlaneStride[p] = static_cast<int32_t>(in.Take32());
        }
        // The data: exactly as many bytes as it claims, so that ASan sees a
        // read past its end.
        const size_t length = in.Take32() % 4096;
        std::vector<uint8_t> block(length);
        for (uint8_t& byte : block)
            byte = in.Take8();
        const bool withFormat = (in.Take8() & 3) != 0;
        static_cast<void>(renderer->RenderMediaData(
            0, type, withFormat ? &format : nullptr, length ? block.data() : nullptr, static_cast<uint32_t>(length)));
    }
    Require(renderer->Release() == 0);
    return 0;
}
