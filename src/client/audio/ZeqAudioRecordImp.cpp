#include "ZeqAudioRecordImp.h"

#include <new>

#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"

namespace zeq {

namespace {

// What the recorder captures: 48 kHz mono 16-bit linear PCM, no exclusive
// mode, the device flag byte clear and the last flag byte set.
_tagAudioRawFormat RecordFormat()
{
    _tagAudioRawFormat format{};
    format.eRawType = 1;
    format.iChannels = 1;
    format.iSampleRate = 48000;
    format.iBitsPerSample = 16;
    format.iAudioCsi = 0;
    format.uReserved1 = 0;
    format.uReserved2 = 1;
    return format;
}

constexpr uint32_t kLevelTraceEvery = 100;

} // namespace

CZeqAudioRecordImp::CZeqAudioRecordImp(uint32_t callId) : m_uCallID(callId)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::CZeqAudioRecordImp() ,m_uCallID = " << m_uCallID << self(this));
}

CZeqAudioRecordImp::~CZeqAudioRecordImp()
{
    (void)Close(nullptr);
    {
        CRkMutexGuard guard(m_mutex);
        m_pDataRender.reset();
        if (m_pDeviceMgr) {
            m_pDeviceMgr->Release();
            m_pDeviceMgr = nullptr;
        }
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::~CZeqAudioRecordImp() end" << self(this));
}

ZEQRESULT CZeqAudioRecordImp::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(static_cast<IZeqAudioRecordInternal*>(this), iid, ppInterface);
}

ZEQRESULT CZeqAudioRecordImp::Init()
{
    {
        CRkMutexGuard guard(m_mutex);
        if (!m_pDataRender)
            m_pDataRender.reset(new (std::nothrow) CZeqAudioRecordDataRender());
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::Init() end" << self(this));
    return ZEQ_S_OK;
}

void CZeqAudioRecordImp::SetAudioDeviceMgrSink(IZeqAudioDeviceManager* pMgr)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp:: SetAudioDeviceMgrSink() sink = " << static_cast<const void*>(pMgr)
                                                                               << self(this));
    if (!pMgr)
        return;
    CRkMutexGuard guard(m_mutex);
    if (m_pDeviceMgr)
        m_pDeviceMgr->Release();
    m_pDeviceMgr = pMgr;
}

ZEQRESULT CZeqAudioRecordImp::Open(IZeqMediaDevice* pDevice, IZeqAudioRecordDataSink* pSink)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::Open() IZeqMediaDevice =  "
                        << static_cast<const void*>(pDevice)
                        << "IZeqAudioRecordDataSink = " << static_cast<const void*>(pSink) << self(this));
    // The lock only orders Open against the other operations that read
    // the device; it never waits for the audio engine.
    CRkMutexGuard guard(m_mutex);
    if (!pDevice || !m_pDataRender)
        return ZEQ_E_POINTER;
    // The device manager holds the recorded device open: it stays the
    // recorder's until StopRecord or Close has closed it.
    if (m_bOpened && pDevice != m_pDevice) {
        ZEQ_TRACE_WARNING_LINE("CZeqAudioRecordImp::Open(), another device while recording, refused" << self(this));
        return ZEQ_E_INVALIDSTATUS;
    }
    pDevice->AddRef();
    if (m_pDevice)
        m_pDevice->Release();
    m_pDevice = pDevice;
    if (pSink)
        m_pDataRender->AddDataSink(pSink);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioRecordImp::StartRecord()
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::StartRecord() begin " << self(this));
    CRkMutexGuard guard(m_mutex);
    if (!m_pDevice || !m_pDataRender)
        return ZEQ_E_POINTER;
    if (m_bOpened || !m_pDeviceMgr)
        return ZEQ_S_OK;
    _tagAudioRawFormat format = RecordFormat();
    const ZEQRESULT result = m_pDeviceMgr->Open(m_pDevice, &format, m_pDataRender.get());
    // A refused open leaves the recorder stopped, so the next start tries
    // again.
    m_bOpened = result == ZEQ_S_OK;
    return result;
}

ZEQRESULT CZeqAudioRecordImp::CloseDevice(const char* caller)
{
    if (!m_bOpened || !m_pDeviceMgr)
        return ZEQ_S_OK;
    const ZEQRESULT result = m_pDeviceMgr->Close(m_pDevice, m_pDataRender.get());
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::" << caller << "() close device, ret = " << result << self(this));
    m_bOpened = false;
    return result;
}

ZEQRESULT CZeqAudioRecordImp::StopRecord()
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::StopRecord() begin " << self(this));
    CRkMutexGuard guard(m_mutex);
    if (!m_pDevice || !m_pDataRender)
        return ZEQ_E_POINTER;
    return CloseDevice("StopRecord");
}

ZEQRESULT CZeqAudioRecordImp::Close(IZeqAudioRecordDataSink* pSink)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::Close() begin" << self(this));
    CRkMutexGuard guard(m_mutex);
    if (!m_pDevice || !m_pDataRender)
        return ZEQ_E_POINTER;
    const ZEQRESULT result = CloseDevice("Close");
    m_pDataRender->RemoveDataSink(pSink);
    m_pDevice->Release();
    m_pDevice = nullptr;
    return result;
}

float CZeqAudioRecordImp::GetVoiceLevel()
{
    CRkMutexGuard guard(m_mutex);
    if (!m_pDataRender)
        return CZeqAudioRecordDataRender::kSilencePowerDb;
    const float level = m_pDataRender->Power();
    if (m_uLevelQueries % kLevelTraceEvery == 0)
        ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp:: GetVoiceLevel() level = " << level << self(this));
    ++m_uLevelQueries;
    return level;
}

IZeqAudioRecord* CreateLocalAudioRecord(const uint32_t& callId)
{
    auto* recorder = new (std::nothrow) CZeqAudioRecordImp(callId);
    if (!recorder)
        return nullptr;
    recorder->AddRef();
    return recorder;
}

} // namespace zeq
