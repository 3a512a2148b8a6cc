// Still-image decoders of the stand-in: PNG through libpng, into 32-bit BGRA
// samples (raw type 12) of the image's own size.
#include <png.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "corekit/ref_counted.h"
#include "kodo/IVyrImageDecoder.h"
#include "kodo/image_testing.h"
#include "kodo/vyrclient.h"

namespace kodo {

namespace {

constexpr uint32_t kRawTypeBGRA = 12;
constexpr size_t kPngSignatureBytes = 8;

std::atomic<int> g_liveDecoders{0};
std::atomic<int> g_failCreations{0};

class CImageDecoder : public corekit::CRefCounted<IVyrImageDecoder> {
public:
    CImageDecoder() { g_liveDecoders.fetch_add(1); }

    int32_t QueryInterface(const VyrInterfaceId&, void** ppInterface) override
    {
        if (ppInterface)
            *ppInterface = nullptr;
        return VYR_E_NOTIMPL;
    }

    int32_t Decode(uint32_t, const uint8_t* data, uint32_t length, IVyrVideoSample* sample) override
    {
        // Both still-image types are told apart by their content: only PNG
        // is known here.
        if (!data || !sample || length < kPngSignatureBytes || png_sig_cmp(data, 0, kPngSignatureBytes) != 0)
            return VYR_E_INVALIDARG;
        video_frame_struct_ format{};
        uint8_t* target = nullptr;
        uint64_t stride = 0;
        uint64_t size = 0;
        if (sample->GetFormat(&format) != VYR_OK || format.eRawType != kRawTypeBGRA ||
            sample->GetPlaneDataPointer(0, &target) != VYR_OK || !target ||
            sample->GetPlaneStride(0, &stride) != VYR_OK || sample->GetDataSize(&size) != VYR_OK)
            return VYR_E_INVALIDARG;

        png_image image;
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, data, length))
            return VYR_E_FAIL;
        // The image's own size must be the sample's, and the sample must
        // hold every row; nothing is allocated for a picture of another size.
        if (static_cast<int64_t>(image.width) != format.iWidth ||
            static_cast<int64_t>(image.height) != format.iHeight || stride < uint64_t{image.width} * 4 ||
            size < stride * image.height) {
            png_image_free(&image);
            return VYR_E_INVALIDARG;
        }
        image.format = PNG_FORMAT_BGRA;
        // Into a buffer of its own first: a picture that breaks off halfway
        // leaves the sample as it was.
        std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
            png_image_free(&image);
            return VYR_E_FAIL;
        }
        const size_t row = size_t{image.width} * 4;
        for (uint32_t y = 0; y < image.height; ++y)
            std::memcpy(target + y * stride, pixels.data() + y * row, row);
        return VYR_OK;
    }

private:
    ~CImageDecoder() override { g_liveDecoders.fetch_sub(1); }
};

} // namespace

namespace testing {

int LiveImageDecoders() { return g_liveDecoders.load(); }
void FailNextImageDecoderCreations(int count) { g_failCreations.store(count > 0 ? count : 0); }

} // namespace testing

} // namespace kodo

extern "C" int32_t KodoVyrCreateImageDecoder(kodo::IVyrImageDecoder** decoder, uint32_t, uint32_t)
{
    if (!decoder)
        return kodo::VYR_E_INVALIDARG;
    *decoder = nullptr;
    int left = kodo::g_failCreations.load();
    while (left > 0) {
        if (kodo::g_failCreations.compare_exchange_weak(left, left - 1))
            return kodo::VYR_E_FAIL;
    }
    auto* made = new kodo::CImageDecoder();
    made->AddRef();
    *decoder = made;
    return kodo::VYR_OK;
}
