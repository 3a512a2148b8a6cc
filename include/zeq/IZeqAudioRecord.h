#pragma once
#include "zeq/IZeqAudioRecordDataSink.h"
#include "zeq/IZeqMediaDevice.h"
#include "zeq/IZeqUnknown.h"

namespace zeq {

// Records raw PCM from a capture device outside any call track: the
// application opens it on a capture device with a sink of its own, starts
// it, receives every captured block (48 kHz mono 16-bit) in its sinks and
// can ask for the voice level of the last block in dB.
class IZeqAudioRecord : public IZeqUnknown {
public:
    virtual ZEQRESULT Init() = 0;
    // Remembers the device and registers the sink (may be null).
    virtual ZEQRESULT Open(IZeqMediaDevice* pDevice, IZeqAudioRecordDataSink* pSink) = 0;
    // Stops a running recording, removes the sink (may be null) and
    // forgets the device.
    virtual ZEQRESULT Close(IZeqAudioRecordDataSink* pSink) = 0;
    virtual ZEQRESULT StartRecord() = 0;
    virtual ZEQRESULT StopRecord() = 0;
    // -127.0 before the first block.
    virtual float GetVoiceLevel() = 0;
};

} // namespace zeq
