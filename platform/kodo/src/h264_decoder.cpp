/*
 * Wraps an OpenH264 decoder whose setup happens wholly in the constructor. If a required step
 * fails the pointer stays null, Ready is false and each Decode returns false. Decode hands out
 * pointers into the decoder's own memory instead of copying the picture.
 */
#include "h264_decoder.h"

#include <wels/codec_api.h>

#include <climits>
#include <cstring>

namespace kodo {

CH264Decoder::CH264Decoder()
{
    if (WelsCreateDecoder(&m_decoder) != 0 || !m_decoder) {
        m_decoder = nullptr;
        return;
    }
    SDecodingParam param;
    std::memset(&param, 0, sizeof param);
    param.sVideoProperty.eVideoBsType = VIDEO_BITSTREAM_AVC;
    param.eEcActiveIdc = ERROR_CON_DISABLE;
    if (m_decoder->Initialize(&param) != 0) {
        // A decoder that was never initialised is only destroyed, without the Uninitialize the
        // destructor calls first.
        WelsDestroyDecoder(m_decoder);
        m_decoder = nullptr;
        return;
    }
    int threads = 0;
    (void)m_decoder->SetOption(DECODER_OPTION_NUM_OF_THREADS, &threads);
}

CH264Decoder::~CH264Decoder()
{
    if (!m_decoder)
        return;
    (void)m_decoder->Uninitialize();
    WelsDestroyDecoder(m_decoder);
}

bool CH264Decoder::Decode(const uint8_t* data, size_t size, DecodedPicture& picture)
{
    // The library takes the length as an int, so larger sizes are refused before the cast.
    if (!m_decoder || !data || size == 0 || size > static_cast<size_t>(INT_MAX))
        return false;
    uint8_t* planes[3] = {nullptr, nullptr, nullptr};
    SBufferInfo info;
    std::memset(&info, 0, sizeof info);
    // A call may succeed without yielding a picture; only a buffer status of 1 means there is one.
    if (m_decoder->DecodeFrameNoDelay(data, static_cast<int>(size), planes, &info) != 0 || info.iBufferStatus != 1)
        return false;
    const SSysMEMBuffer& buffer = info.UsrData.sSystemBuffer;
    if (!planes[0] || !planes[1] || !planes[2] || buffer.iWidth <= 0 || buffer.iHeight <= 0)
        return false;
    for (int i = 0; i < 3; ++i)
        picture.planes[i] = planes[i];
    picture.strides[0] = buffer.iStride[0];
    // U and V share this stride.
    picture.strides[1] = buffer.iStride[1];
    picture.width = buffer.iWidth;
    picture.height = buffer.iHeight;
    return true;
}

} // namespace kodo
