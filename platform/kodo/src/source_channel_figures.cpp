/*
 * Answers two parameters from its arguments alone, keeping no state. The returned bool says
 * whether the parameter was one of the two, and success or failure travels in `result`.
 */
#include "source_channel_figures.h"

#include <cstring>

#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/VyrResult.h"

namespace kodo {

namespace {

constexpr int32_t kParamEncoderFigures = 21;
constexpr uint32_t kEncoderFiguresSize = 784;
constexpr uint32_t kEncodedPicturesOffset = 772;

} // namespace

bool AnswerEncoderFigures(int32_t param, int64_t& value, void* data, uint32_t size, uint64_t encodedPictures,
                          int32_t& result)
{
    if (param == VYR_HARDWARE_ACCELERATOR) {
        value = 0;
        result = VYR_OK;
        return true;
    }
    if (param != kParamEncoderFigures)
        return false;
    // A bad buffer still claims the parameter: true comes back with the error in `result`, and
    // `value` stays untouched.
    if (!data || size < kEncoderFiguresSize) {
        result = VYR_E_INVALIDARG;
        return true;
    }
    auto* block = static_cast<uint8_t*>(data);
    std::memset(block, 0, kEncoderFiguresSize);
    // The field holds 32 bits, so the count wraps: 4294967297 pictures read as 1.
    const auto pictures = static_cast<uint32_t>(encodedPictures);
    std::memcpy(block + kEncodedPicturesOffset, &pictures, sizeof pictures);
    value = 0;
    result = VYR_OK;
    return true;
}

} // namespace kodo
