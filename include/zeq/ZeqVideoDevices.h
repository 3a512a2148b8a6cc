#pragma once
#include <cstdint>

#include "zeq/IZeqMediaCodecEnumerator.h"
#include "zeq/IZeqMediaDeviceEnumerator.h"
#include "zeq/IZeqMediaDeviceNotifier.h"
#include "zeq/IZeqVideoCapDeviceViews.h"
#include "zeq/ZeqDeviceTypes.h"
#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqVideoDeviceTypes.h"

namespace kodo {
// The video engine's kind of a camera: 1 an iOS device, 3 to 21 transports.
enum VyrCameraDeviceType : int32_t;
} // namespace kodo

// Video codecs, cameras and camera hot-plug, and the conversions between the
// library's numbering and the video engine's.
namespace zeq {

// A new list of the engine's two video codecs (H.264, AV1) with one
// reference for the caller.
IZeqMediaCodecEnumerator* CreateVideoCodecEnumerator();

// 100 gives 0, 104 gives 3, every other codec type 1.
ZeqVideoCodecType mapToVyr(ZeqCodecType eType);
// 0 gives 100, 1 gives 101, 3 gives 104, anything else 0.
ZeqCodecType mapToZeq(ZeqVideoCodecType eType);
// The transport of an engine camera type; 0 outside 3 to 21.
ZeqDeviceTransType mapToZeqForDeviceType(kodo::VyrCameraDeviceType eType);
// The default capture size of a quality level; ZEQ_E_INVALIDARG for level 3
// and any level outside 0 to 7, which leaves both outputs as they were.
ZEQRESULT GetVideoQualityDefaultResolution(ZeqVideoQualityType eLevel, unsigned int& uWidth, unsigned int& uHeight);

// A new camera list with one reference for the caller: 0, ZEQ_E_INVALIDARG
// for a null out-pointer, or the video engine's refusal (the out-pointer's
// target then stays as it was).
ZEQRESULT CreateVideoCaptureEnumerator(IZeqMediaDeviceEnumerator** ppEnumerator);
// A new camera hot-plug notifier with one reference for the caller: 0,
// ZEQ_E_INVALIDARG for a null out-pointer, ZEQ_E_FAIL when the video engine
// would not register it. Observers are called on the video engine's thread.
ZEQRESULT CreateVideoInputDeviceNotifier(IZeqMediaDeviceNotifier** ppNotifier);

} // namespace zeq
