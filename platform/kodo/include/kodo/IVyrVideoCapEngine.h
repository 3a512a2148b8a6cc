#pragma once
#include <cstddef>
#include <cstdint>

#include "kodo/IVyrVideoCapEngineSink.h"
#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/VyrResult.h"
#include "zeq/ZeqResultEx.h"

namespace kodo {

// Options of a capture engine. 1 is the capture format (a 48-byte
// video_frame_struct_), 9 asks for BGRA pictures (one byte); the engine keeps
// every other id as it was given.
enum VyrCapEngineOption : int32_t {
    VyrCapEngineOption_CaptureFormat = 1,
    VyrCapEngineOption_BGRAOutput = 9,
};

// One camera property the engine reports.
struct tagCameraProperty {
    int32_t iId;
    uint8_t aReserved[4];
    int64_t iValue;
};
static_assert(sizeof(tagCameraProperty) == 16, "camera properties are 16 bytes");
static_assert(offsetof(tagCameraProperty, iValue) == 8, "property value at 8");

// Captures one camera on a thread of its own while started and hands every
// picture to its deliverers. Reference counted: the last Release stops it.
class IVyrVideoCapEngine {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
    // The list holds one reference per deliverer; appending one again keeps
    // it once and answers VYR_S_ALREADY.
    virtual int32_t AppendVideoDeliverer(IVyrVideoDeliverer* deliverer) = 0;
    virtual int32_t RemoveVideoDeliverer(IVyrVideoDeliverer* deliverer) = 0;
    // Null clears. Returns once no callback runs on the old sink (unless
    // called from that callback's thread).
    virtual int32_t SetSink(IVyrVideoCapEngineSink* sink) = 0;
    // A synchronous start returns after OnStarted ran.
    virtual int32_t StartCapture(bool bSync) = 0;
    virtual int32_t StopCapture() = 0;
    // One picture through OnCapturePhotoOutput; VYR_E_FAIL while stopped.
    virtual int32_t TakePhoto() = 0;
    virtual int32_t SetOption(VyrCapEngineOption id, void* value, size_t size) = 0;
    virtual int32_t GetOption(VyrCapEngineOption id, void* value, size_t size) = 0;
    // The call the engine's captures belong to, for its reports.
    virtual int32_t SetCid(uint32_t cid) = 0;

protected:
    virtual ~IVyrVideoCapEngine() = default;
};

} // namespace kodo
