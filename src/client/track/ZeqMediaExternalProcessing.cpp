#include "ZeqMediaExternalProcessing.h"

#include "ZeqApplicationCall.h"
#include "ZeqAudioRawFormat.h"
#include "ZeqTrace.h"

namespace zeq {

CZeqMediaExternalProcessing::CZeqMediaExternalProcessing()
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaExternalProcessing::CZeqMediaExternalProcessing(), this:"
                        << static_cast<const void*>(this) << self(this));
}

CZeqMediaExternalProcessing::~CZeqMediaExternalProcessing()
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaExternalProcessing::~CZeqMediaExternalProcessing(), this:"
                        << static_cast<const void*>(this) << self(this));
    m_pProcessing = nullptr;
}

void CZeqMediaExternalProcessing::SetMediaExternalProcessing(IZeqMediaExternalProcessing* processing)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioDataExternalProcessing::SetExternalDataProcessing, processing:"
                        << static_cast<const void*>(processing) << self(this));
    m_pProcessing = processing;
}

namespace {
uint32_t LocationBit(int32_t location)
{
    return location > 0 && location < 32 ? 1u << static_cast<uint32_t>(location) : 0u;
}
} // namespace

void CZeqMediaExternalProcessing::MarkRegistered(int32_t location) { m_uRegisteredLocations |= LocationBit(location); }

void CZeqMediaExternalProcessing::MarkUnregistered(int32_t location)
{
    m_uRegisteredLocations &= ~LocationBit(location);
}

bool CZeqMediaExternalProcessing::IsRegisteredAt(int32_t location) const
{
    return (m_uRegisteredLocations.load() & LocationBit(location)) != 0;
}

int32_t CZeqMediaExternalProcessing::OnMediaProcessing(uint8_t* data, uint32_t length, const TavWaveFormat* format,
                                                       const void* context, uint32_t contextValue)
{
    IZeqMediaExternalProcessing* const processing = m_pProcessing.load();
    if (!format || length == 0 || !data || !processing) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaExternalProcessing::OnMediaProcessing, paramters are wrong!" << self(this));
        return ZEQ_E_POINTER;
    }
    _tagAudioRawFormat raw = ZeqAudioRawFormatFromWave(*format);
    return ZeqGuardApplicationCall("CZeqMediaExternalProcessing::OnMediaProcessing()", this, [&] {
        return processing->OnMediaProcessing(ZeqMediaFormatAudioRaw, &raw, data, length, context, contextValue);
    });
}

} // namespace zeq
