#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "ZeqMediaEventNotifier.h"
#include "ZeqUnknown.h"
#include "corekit/mutex.h"
#include "corekit/task_thread.h"
#include "corekit/thread.h"
#include "corekit/timer.h"
#include "zeq/IZeqMediaFileCapturer.h"

class ITavWavFileIO;

namespace zeq {

// Plays a media file into an external inputter as a live source would: its
// own thread "f-capture" runs a frame timer that hands one frame per
// interval (raw video frames, or 10 ms blocks of raw PCM or WAV audio) with
// its timestamp to the inputter, reads the next frame ahead, starts the
// file again at its end or tells the observers of the end once.
//
// Two recursive mutexes: m_mutex serialises the control operations
// (Start, Stop, Pause, Resume and the restart of a new frame rate);
// m_dataMutex guards what a capture reads (the raw file, the WAV reader, the
// reading buffer, the format copy, the inputter), so that no capture reads a
// closed file or a freed buffer or calls a released inputter.
//
// A capture hands its frame over with neither mutex held: the inputter runs
// the application's renderers and transports, which may wait for a thread
// that is calling the capturer. It takes what the call needs under
// m_dataMutex (a reference to the inputter, shares of the buffer and the
// format record), so that a change made meanwhile frees none of them, and
// claims the frame: one capture at a time reads and hands over the buffer.
// It holds a reference to the capturer for its whole run, so that the
// inputter may release the last one from its call.
//
// The capture thread calls back into the application (the inputter, the
// end-of-stream observers), and those calls may come back into the capturer
// on that thread: an observer that stops or restarts it. So no control
// operation holds either mutex while it waits for the capture thread:
// Start and Stop claim the transition under m_mutex (the status Starting or
// Stopping, which every other control call refuses), let go of it for the
// wait, and take it again to finish.
class CZeqMediaFileCapturer : public CZeqMediaEventNotifier<IZeqMediaFileCapturer>,
                              public CZeqUnknown,
                              public corekit::CRkTimerWrapperIDSink {
public:
    // The bound of one frame: a format that needs more is refused.
    static constexpr int64_t kMaxFrameBytes = int64_t{256} << 20;

    CZeqMediaFileCapturer();
    ~CZeqMediaFileCapturer() override;
    CZeqMediaFileCapturer(const CZeqMediaFileCapturer&) = delete;
    CZeqMediaFileCapturer& operator=(const CZeqMediaFileCapturer&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // IZeqExternalCaptureEngine
    ZEQRESULT SetExternalInputter(ZeqMediaType eMediaType, IZeqExternalInputter* pInputter) override;
    ZEQRESULT Start() override;
    ZEQRESULT Stop() override;
    ZEQRESULT Pause() override;
    ZEQRESULT Resume() override;
    ZEQRESULT GetCapturerStatus(ZeqExternalCapturerStatus& eStatus) override;

    // IZeqMediaFileCapturer
    ZEQRESULT SetCaptureFile(const char* pFilePath, int length) override;
    ZEQRESULT CaptureOneFrameData() override;
    void EnableAutoCapture(bool bEnable) override;
    ZEQRESULT SetConfig(ZeqMediaFileConfig eConfig, void* pValue, unsigned int uSize) override;
    ZEQRESULT AddObserver(IZeqMediaFileCapturerObserver* pObserver) override;
    ZEQRESULT RemoveObserver(IZeqMediaFileCapturerObserver* pObserver) override;

    // corekit::CRkTimerWrapperIDSink: one frame per tick while capturing.
    void OnTimer(corekit::CRkTimerWrapperID* aId) override;

    // Made by the media engine: the observer group, the capture thread and
    // the WAV reader. 0 or ZEQ_E_FAIL.
    virtual ZEQRESULT Init();
    // Stops and joins the capture thread (events not yet run are disposed
    // of), then lets go of the inputter, the buffers, the WAV reader, the
    // raw file and the observer group. Always 0.
    virtual ZEQRESULT Uninit();

    void SetCaptureIntervalTime(unsigned int uMilliSeconds);
    // A larger length grows the reading buffer; a smaller one changes
    // nothing.
    void SetReadingBufferLen(unsigned int uLength);

    // The bytes of one frame of a raw video format; 0 when the format is
    // refused (an unknown raw type, a width or height not above 0, a frame
    // above kMaxFrameBytes).
    static int64_t calcVideoFrameSize(const _tagVideoRawFormat& format);
    // The bytes of one block of `uMilliSeconds` of PCM audio (channels and
    // bits per sample taken as their low 16 bits); may be negative.
    static int64_t calcAudioFrameSize(const _tagAudioRawFormat& format, uint32_t uMilliSeconds);

    // The sampled detail lines start again at their first pass.
    static void ResetTraceCounters();

private:
    class CSetThreadPriorityEvent;
    class CStartEvent;
    class CStopEvent;
    class CEndOfStreamEvent;

    // On the capture thread.
    int StartTimer();
    int StopTimer();
    int improveThreadPriority();

    // Hands a new event to the capture thread and waits until it has run.
    // False (the event disposed of) when there is no thread or the handover
    // failed.
    [[nodiscard]] bool SendToCaptureThread(corekit::IRkEvent* pEvent);
    // True on the capture thread (once its first event has run there).
    [[nodiscard]] bool OnCaptureThread() const;
    // Calls `pObserver` if it is still a member of the observer group (run
    // by a posted end-of-stream event).
    void NotifyEndOfStreamTo(IZeqMediaFileCapturerObserver* pObserver);
    // Tells every observer of the end of the file (under m_dataMutex).
    void NotifyEndOfStream();

    // Under m_dataMutex.
    [[nodiscard]] ZEQRESULT openFile(const std::string& path);
    ZEQRESULT closeFile();
    [[nodiscard]] uint32_t readFile(uint32_t length);
    [[nodiscard]] bool GrowReadingBuffer(uint32_t uLength);
    // Before the buffer is written outside a capture: a buffer that a
    // hand-over still reads is left to it and a new one of the same length
    // taken. False when none can be had.
    [[nodiscard]] bool OwnReadingBuffer();
    [[nodiscard]] bool StoreFormat(const void* pFormat, size_t size);
    [[nodiscard]] uint32_t NextTimestamp();
    // After a frame went out: the next one read ahead, and the end of the
    // file told, unless the capture was stopped during the hand-over.
    void ReadAhead(uint64_t uRun);

    [[nodiscard]] ZEQRESULT SetVideoRawFormat(const _tagVideoRawFormat& format);
    [[nodiscard]] ZEQRESULT SetAudioFormat(const char* name, const _tagAudioRawFormat& format,
                                           ZeqMediaFormatType eType);
    [[nodiscard]] ZEQRESULT SetWavFormat(unsigned int uSize);
    // Grows the reading buffer to the frame size and takes the type and a
    // copy of the format (under m_dataMutex).
    [[nodiscard]] ZEQRESULT TakeFormat(const char* name, ZeqMediaFormatType eType, const void* pFormat, size_t size);
    [[nodiscard]] ZEQRESULT SetFps(const void* pValue, unsigned int uSize);
    // The size and null checks every identifier starts with; 0 when both pass.
    [[nodiscard]] static ZEQRESULT CheckConfigArgument(const char* name, const void* pValue, unsigned int uSize,
                                                       unsigned int uExpected);
    // Start after its status check, with the status at 1.
    [[nodiscard]] ZEQRESULT StartFromStarting();

    corekit::CRkMutexThreadRecursive m_mutex;
    IZeqExternalInputter* m_pExternalInputter = nullptr;
    std::string m_strCaptureFile;
    std::atomic<ZeqExternalCapturerStatus> m_eCapturerStatus{ZeqExternalCapturerStatus_Uninit};
    uint32_t m_uBufferBytes_OneFrame = 0;
    std::atomic<uint32_t> m_uMilliSeconds_OneFrame{10};
    FILE* m_pFile = nullptr;
    bool m_bGoLoop = true;
    bool m_bTimestampMode = false;
    ZeqMediaFormatType m_eMediaFormatType = ZeqMediaFormatAudioRaw;
    std::shared_ptr<uint8_t[]> m_pMFormat;
    size_t m_uMFormatSize = 0;
    corekit::ARkThread* m_pCaptureThread = nullptr;
    corekit::CRkTimerWrapperID m_CaptureTimer;
    std::shared_ptr<uint8_t[]> m_pReadingBuffer;
    uint32_t m_nReadingBufferLen = 0;
    bool m_bEndOfStream = false;
    uint64_t m_uFrameIndex = 0;
    ITavWavFileIO* m_pWavFileIO = nullptr;
    std::atomic<bool> m_bWavFile{false};
    std::atomic<bool> m_bAutoCapture{true};
    uint64_t m_uCurrentCaptureTime = 0;
    uint64_t m_uPreviousCaptureTime = 0;

    // Guards the members a capture reads (see the class comment).
    corekit::CRkMutexThreadRecursive m_dataMutex;
    // The WAV reader has the capture file open.
    bool m_bWavFileOpen = false;
    // A capture is handing its frame over (the buffer is in use).
    bool m_bFrameInFlight = false;
    // Counts the closes of the file (each stop, each open): a hand-over
    // that spans one reads nothing ahead.
    uint64_t m_uRun = 0;
    // The thread that runs the capture thread's events; set by the first,
    // and again by every event after which the capturer can be let go there.
    std::atomic<std::thread::id> m_captureThreadId{};
};

} // namespace zeq
