#include "ZeqAudioRecordImp.h"

#include <new>

#include "ZeqMutexGuard.h"
#include "ZeqObjectRef.h"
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

CZeqAudioRecordImp::CZeqAudioRecordImp(uint32_t callId)
    : m_pDataRender(new (std::nothrow) CZeqAudioRecordDataRender()), m_uCallID(callId)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::CZeqAudioRecordImp() ,m_uCallID = " << m_uCallID << self(this));
}

CZeqAudioRecordImp::~CZeqAudioRecordImp()
{
    (void)Close(nullptr);
    // A device whose close was refused before is asked once more.
    if (m_pOpenedDevice)
        (void)CloseDevice("Close");
    if (m_pOpenedDevice) {
        // The device manager refused to close the device and still delivers
        // into the render: it is left behind, with no sink to call.
        ZEQ_TRACE_WARNING_LINE("CZeqAudioRecordImp::~CZeqAudioRecordImp(), the device is still open, its render is "
                               "kept"
                               << self(this));
        m_pDataRender->RemoveAllDataSinks();
        (void)m_pDataRender.release();
        m_pOpenedDevice->Release();
        m_pOpenedDevice = nullptr;
    }
    if (m_pDeviceMgr) {
        m_pDeviceMgr->Release();
        m_pDeviceMgr = nullptr;
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::~CZeqAudioRecordImp() end" << self(this));
}

ZEQRESULT CZeqAudioRecordImp::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(static_cast<IZeqAudioRecordInternal*>(this), iid, ppInterface);
}

ZEQRESULT CZeqAudioRecordImp::Init()
{
    m_bInited.store(true);
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::Init() end" << self(this));
    return ZEQ_S_OK;
}

void CZeqAudioRecordImp::SetAudioDeviceMgrSink(IZeqAudioDeviceManager* pMgr)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp:: SetAudioDeviceMgrSink() sink = " << static_cast<const void*>(pMgr)
                                                                               << self(this));
    if (!pMgr)
        return;
    IZeqAudioDeviceManager* older = nullptr;
    {
        CRkMutexGuard guard(m_mutex);
        older = m_pDeviceMgr;
        m_pDeviceMgr = pMgr;
    }
    if (older)
        older->Release();
}

ZEQRESULT CZeqAudioRecordImp::Open(IZeqMediaDevice* pDevice, IZeqAudioRecordDataSink* pSink)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::Open() IZeqMediaDevice =  "
                        << static_cast<const void*>(pDevice)
                        << "IZeqAudioRecordDataSink = " << static_cast<const void*>(pSink) << self(this));
    CZeqAudioRecordDataRender* render = Render();
    if (!pDevice || !render)
        return ZEQ_E_POINTER;
    IZeqMediaDevice* older = nullptr;
    {
        CRkMutexGuard guard(m_mutex);
        // The device manager holds the recorded device open: it stays the
        // recorder's until StopRecord or Close has closed it.
        if (m_pOpenedDevice && pDevice != m_pOpenedDevice) {
            ZEQ_TRACE_WARNING_LINE("CZeqAudioRecordImp::Open(), another device while recording, refused"
                                   << self(this));
            return ZEQ_E_INVALIDSTATUS;
        }
        pDevice->AddRef();
        older = m_pDevice;
        m_pDevice = pDevice;
    }
    if (older)
        older->Release();
    // The render waits for a fan-out in progress, whose sinks may call the
    // recorder: outside the lock.
    if (pSink)
        render->AddDataSink(pSink);
    return ZEQ_S_OK;
}

bool CZeqAudioRecordImp::CallDeviceManager(bool bOpen, ZEQRESULT& result, const char* caller)
{
    CZeqObjectRef<IZeqAudioDeviceManager> manager;
    CZeqObjectRef<IZeqMediaDevice> device;
    {
        CRkMutexGuard guard(m_mutex);
        manager = CZeqObjectRef<IZeqAudioDeviceManager>(m_pDeviceMgr);
        device = CZeqObjectRef<IZeqMediaDevice>(bOpen ? m_pDevice : m_pOpenedDevice);
    }
    if (!manager || !device) {
        result = bOpen ? ZEQ_E_POINTER : ZEQ_S_OK;
        return !bOpen;
    }
    if (bOpen) {
        _tagAudioRawFormat format = RecordFormat();
        result = manager->Open(device.Get(), &format, m_pDataRender.get());
    } else {
        result = manager->Close(device.Get(), m_pDataRender.get());
        ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::" << caller << "() close device, ret = " << result << self(this));
    }
    // A refused open leaves the recorder stopped, so the next start tries
    // again; a refused close leaves the device open and the recorder's.
    if (result != ZEQ_S_OK)
        return false;
    IZeqMediaDevice* released = nullptr;
    {
        CRkMutexGuard guard(m_mutex);
        released = m_pOpenedDevice;
        m_pOpenedDevice = bOpen ? device.Detach() : nullptr;
    }
    if (released)
        released->Release();
    return true;
}

ZEQRESULT CZeqAudioRecordImp::StartRecord()
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::StartRecord() begin " << self(this));
    {
        CRkMutexGuard guard(m_mutex);
        if (!m_pDevice || !Render())
            return ZEQ_E_POINTER;
        if (!m_pDeviceMgr)
            return ZEQ_S_OK;
    }
    return m_opening.Want(true, [this](bool bOpen, ZEQRESULT& result) {
        return CallDeviceManager(bOpen, result, "StartRecord");
    });
}

ZEQRESULT CZeqAudioRecordImp::CloseDevice(const char* caller)
{
    return m_opening.Want(false, [this, caller](bool bOpen, ZEQRESULT& result) {
        return CallDeviceManager(bOpen, result, caller);
    });
}

ZEQRESULT CZeqAudioRecordImp::StopRecord()
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::StopRecord() begin " << self(this));
    {
        CRkMutexGuard guard(m_mutex);
        if (!m_pDevice || !Render())
            return ZEQ_E_POINTER;
    }
    return CloseDevice("StopRecord");
}

ZEQRESULT CZeqAudioRecordImp::Close(IZeqAudioRecordDataSink* pSink)
{
    ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp::Close() begin" << self(this));
    CZeqAudioRecordDataRender* render = Render();
    {
        CRkMutexGuard guard(m_mutex);
        if (!m_pDevice || !render)
            return ZEQ_E_POINTER;
    }
    const ZEQRESULT result = CloseDevice("Close");
    render->RemoveDataSink(pSink);
    IZeqMediaDevice* released = nullptr;
    {
        CRkMutexGuard guard(m_mutex);
        released = m_pDevice;
        m_pDevice = nullptr;
    }
    if (released)
        released->Release();
    return result;
}

float CZeqAudioRecordImp::GetVoiceLevel()
{
    CZeqAudioRecordDataRender* render = Render();
    if (!render)
        return CZeqAudioRecordDataRender::kSilencePowerDb;
    const float level = render->Power();
    if (m_uLevelQueries.fetch_add(1) % kLevelTraceEvery == 0)
        ZEQ_TRACE_INFO_LINE("CZeqAudioRecordImp:: GetVoiceLevel() level = " << level << self(this));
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
