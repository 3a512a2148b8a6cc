#include "ZeqAudioRecordDataRender.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "tavaudioengine/AudioSampleHelpers.h"

namespace zeq {

namespace {

// The helpers read whole samples: a block at an address that does not suit
// its sample type is measured from an aligned copy. False when the copy
// cannot be made (the power stays).
template <class Sample>
bool MeasureBlock(const uint8_t* data, unsigned count, float (*power)(const Sample*, unsigned, float), float fullScale,
                  float& out)
{
    if (reinterpret_cast<uintptr_t>(data) % alignof(Sample) == 0) {
        out = power(reinterpret_cast<const Sample*>(data), count, fullScale);
        return true;
    }
    std::unique_ptr<Sample[]> aligned(new (std::nothrow) Sample[count]);
    if (!aligned)
        return false;
    std::memcpy(aligned.get(), data, static_cast<size_t>(count) * sizeof(Sample));
    out = power(aligned.get(), count, fullScale);
    return true;
}

} // namespace

CZeqAudioRecordDataRender::CZeqAudioRecordDataRender()
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordDataRender::CZeqAudioRecordDataRender() end" << self(this));
}

CZeqAudioRecordDataRender::~CZeqAudioRecordDataRender()
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordDataRender::~CZeqAudioRecordDataRender() end" << self(this));
}

void CZeqAudioRecordDataRender::AddDataSink(IZeqAudioRecordDataSink* pSink)
{
    CRkMutexGuard guard(m_mutex);
    if (!pSink)
        return;
    if (std::find(m_sinks.begin(), m_sinks.end(), pSink) != m_sinks.end()) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioRecordDataRender AddDataSink::" << static_cast<const void*>(pSink)
                                                                      << ", already exist!" << self(this));
        return;
    }
    m_sinks.push_back(pSink);
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordDataRender::AddDataSink(), add new DataSink = "
                        << static_cast<const void*>(pSink) << ", vector size = " << m_sinks.size() << self(this));
}

void CZeqAudioRecordDataRender::RemoveDataSink(IZeqAudioRecordDataSink* pSink)
{
    CRkMutexGuard guard(m_mutex);
    if (!pSink)
        return;
    auto it = std::find(m_sinks.begin(), m_sinks.end(), pSink);
    if (it == m_sinks.end()) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioRecordDataRender::RemoveDataSink(), datasink do not exist, datasink = "
                            << static_cast<const void*>(pSink) << ", vector size = " << m_sinks.size() << self(this));
        return;
    }
    m_sinks.erase(it);
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordDataRender::RemoveDataSink(), datasink = "
                        << static_cast<const void*>(pSink) << ", vector size = " << m_sinks.size() << self(this));
}

void CZeqAudioRecordDataRender::RemoveAllDataSinks()
{
    CRkMutexGuard guard(m_mutex);
    m_sinks.clear();
}

ZEQRESULT CZeqAudioRecordDataRender::RenderMediaData(int64_t /*timestamp*/, ZeqMediaFormatType /*type*/, void* format,
                                                     uint8_t* data, uint32_t length)
{
    if (!format || !data || length == 0) {
        ZEQ_TRACE_INFO_LINE("CZeqAudioRecordDataRender::RenderMediaData() invalid parameter! pData = "
                            << static_cast<const void*>(data) << "length = " << length << self(this));
        return ZEQ_E_INVALIDARG;
    }
    auto* raw = static_cast<_tagAudioRawFormat*>(format);
    {
        CRkMutexGuard guard(m_mutex);
        // A sink may add or remove sinks from inside its call (the lock is
        // recursive; the recorder's Close removes one): the block goes to
        // the sinks listed when it came, each one only while still listed.
        const std::vector<IZeqAudioRecordDataSink*> sinks = m_sinks;
        for (IZeqAudioRecordDataSink* sink : sinks) {
            if (sink && std::find(m_sinks.begin(), m_sinks.end(), sink) != m_sinks.end())
                sink->OnRecordData(data, length, raw);
        }
    }
    // Every sample of the block together, whatever the channel count.
    float power = 0.0f;
    bool measured = false;
    if (raw->iBitsPerSample == 16)
        measured = MeasureBlock<int16_t>(data, length / 2, &GetPowerdBShort, 32768.0f, power);
    else if (raw->iBitsPerSample == 32)
        measured = MeasureBlock<float>(data, length / 4, &GetPowerdB, 1.0f, power);
    if (measured)
        m_fPower.store(power);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioRecordDataRender::IsPushModeSupport(bool& /*supported*/) { return ZEQ_S_OK; }
ZEQRESULT CZeqAudioRecordDataRender::RenderMediaData(IZeqMediaPackage* /*package*/) { return ZEQ_S_OK; }
ZEQRESULT CZeqAudioRecordDataRender::IsPullModeSupport(bool& /*supported*/) { return ZEQ_S_OK; }
ZEQRESULT CZeqAudioRecordDataRender::RegisterRequestAnswerer(IZeqExternalRenderAnswerer* /*answerer*/)
{
    return ZEQ_S_OK;
}
ZEQRESULT CZeqAudioRecordDataRender::UnregisterRequestAnswerer() { return ZEQ_S_OK; }

} // namespace zeq
