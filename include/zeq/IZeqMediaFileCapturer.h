#pragma once
#include <cstdint>

#include "zeq/IZeqExternalCaptureEngine.h"
#include "zeq/ZeqMediaFileConfig.h"

namespace zeq {

// Told by a file capturer, on its capture thread, that the file it plays
// has ended (once per end of file; a looping capture has none).
class IZeqMediaFileCapturerObserver {
public:
    virtual void OnEndOfStream(IZeqMediaEventNotifier* pNotifier) = 0;
    virtual ~IZeqMediaFileCapturerObserver() {}
};

// Plays a raw video, raw PCM or WAV file into an external inputter at the
// pace of its frames, as a live source would. Made by the media engine's
// CreateMediaFileCapturer.
class IZeqMediaFileCapturer : public IZeqExternalCaptureEngine {
public:
    // The file to play: `length` bytes of `pFilePath` (up to its first zero
    // byte). A path ending in ".wav" is opened at once by the WAV reader.
    virtual ZEQRESULT SetCaptureFile(const char* pFilePath, int length) = 0;
    // Hands the next frame to the inputter now (the frame timer calls it on
    // the capture thread; the application may call it itself after
    // EnableAutoCapture(false)).
    virtual ZEQRESULT CaptureOneFrameData() = 0;
    // With false, Start and Stop arm no frame timer.
    virtual void EnableAutoCapture(bool bEnable) = 0;
    virtual ZEQRESULT SetConfig(ZeqMediaFileConfig eConfig, void* pValue, unsigned int uSize) = 0;
    virtual ZEQRESULT AddObserver(IZeqMediaFileCapturerObserver* pObserver) = 0;
    virtual ZEQRESULT RemoveObserver(IZeqMediaFileCapturerObserver* pObserver) = 0;
};

} // namespace zeq
