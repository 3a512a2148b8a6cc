/*
 * Presents a video-engine camera as a share source by passing the name queries on to the camera
 * device. The device is held from construction to destruction, and a null device is allowed: the
 * name queries then fail.
 */
#include "ZeqDkCameraScreenSource.h"

#include "kodo/IVyrVideoCapDevice.h"

namespace zeq {

CZeqDkCameraScreenSource::CZeqDkCameraScreenSource(kodo::IVyrVideoCapDevice* pDevice) : m_pCaptureDevice(pDevice)
{
    if (m_pCaptureDevice)
        m_pCaptureDevice->AddRef();
}

CZeqDkCameraScreenSource::~CZeqDkCameraScreenSource()
{
    if (m_pCaptureDevice) {
        m_pCaptureDevice->Release();
        m_pCaptureDevice = nullptr;
    }
}

ZEQRESULT CZeqDkCameraScreenSource::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqScreenSource, IZeqScreenSource)
    return QueryUnknown(static_cast<IZeqScreenSource*>(this), iid, ppInterface);
}

ZEQRESULT CZeqDkCameraScreenSource::GetSourceType(ZeqScreenSourceType& type)
{
    type = ZeqScreenSourceType_Camera;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqDkCameraScreenSource::GetUniqueName(char* name, int& length)
{
    // The buffer and its length go to the camera unchanged, so the camera's own rules for the
    // length apply.
    return m_pCaptureDevice ? m_pCaptureDevice->GetUniqueName(name, length) : ZEQ_E_FAIL;
}

ZEQRESULT CZeqDkCameraScreenSource::GetFriendlyName(char* name, int& length)
{
    return m_pCaptureDevice ? m_pCaptureDevice->GetFriendlyName(name, length) : ZEQ_E_FAIL;
}

// These queries fail without writing to their arguments, so callers must check the result before
// they use an output.
ZEQRESULT CZeqDkCameraScreenSource::GetDeviceId(char*, int&) { return ZEQ_E_FAIL; }
ZEQRESULT CZeqDkCameraScreenSource::GetRect(_tagRect&) { return ZEQ_E_FAIL; }
ZEQRESULT CZeqDkCameraScreenSource::IsShared(bool&) { return ZEQ_E_FAIL; }
void* CZeqDkCameraScreenSource::GetSourceHandle() { return nullptr; }

} // namespace zeq
