#pragma once
#include "ZeqUnknown.h"
#include "zeq/IZeqScreenSource.h"

namespace kodo {
class IVyrVideoCapDevice;
}

namespace zeq {

// A camera of the video engine as a share source: its names are the
// camera's; it has no rectangle, device id, shared flag or handle. Made by
// the application (the library makes none); holds one reference of the
// camera.
class CZeqDkCameraScreenSource : public CZeqUnknown, public IZeqScreenSource {
public:
    explicit CZeqDkCameraScreenSource(kodo::IVyrVideoCapDevice* pDevice);
    ~CZeqDkCameraScreenSource() override;

    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;
    ZEQ_IMPLEMENT_REFCOUNT()

    ZEQRESULT GetSourceType(ZeqScreenSourceType& type) override;
    ZEQRESULT GetUniqueName(char* name, int& length) override;
    ZEQRESULT GetFriendlyName(char* name, int& length) override;
    ZEQRESULT GetDeviceId(char* id, int& length) override;
    ZEQRESULT GetRect(_tagRect& rect) override;
    ZEQRESULT IsShared(bool& shared) override;
    void* GetSourceHandle() override;

private:
    kodo::IVyrVideoCapDevice* m_pCaptureDevice;
};

} // namespace zeq
