#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ZeqExternalRenderFileInfo.h"
#include "ZeqAppCallGate.h"
#include "ZeqUnknown.h"
#include "corekit/mutex.h"
#include "corekit/task_thread.h"
#include "corekit/thread.h"
#include "corekit/timer.h"
#include "zeq/IZeqExternalRenderAnswerer.h"
#include "zeq/IZeqMediaFileRenderer.h"

class ITavWavFileIO;

namespace zeq {

// Writes what it is given into files (see IZeqMediaFileRenderer), pushed by
// a track or the application, or pulled every 10 ms (30 ms before an audio
// format is set) from a request answerer by a timer on its own thread
// "f-render".
//
// One recursive mutex guards the file list, the flags, the target, the
// format copy, the pull buffer, the sink and the answerer: the push path
// and the pull tick hold it while they choose and write a file, and every
// change takes it first, so no change frees what a writing thread uses.
// The lock is never held while the render thread is waited for (the start
// and stop events, the join), since every pull takes it on that thread.
//
// Nor is it held across a call into the application (the answerer, the
// sink), which may wait for a thread that is calling the renderer. A pull
// asks the answerer with shares of the buffer and the format copy, so that
// a new format frees neither. The renderer holds no reference on its
// answerer or its sink: UnregisterRequestAnswerer and SetRenderSink wait,
// through a call gate each, for the calls into the one taken off that run
// on other threads. A push and a pull hold a
// reference to the renderer for their whole run, so that an answerer or a
// sink may release the last one from its call.
class CZeqMediaFileRenderer : public IZeqMediaFileRenderer, public CZeqUnknown, public corekit::CRkTimerWrapperIDSink {
public:
    // The largest pull buffer an audio format may ask for.
    static constexpr int64_t kMaxPullBytes = int64_t{4} << 20;

    CZeqMediaFileRenderer();
    ~CZeqMediaFileRenderer() override;
    CZeqMediaFileRenderer(const CZeqMediaFileRenderer&) = delete;
    CZeqMediaFileRenderer& operator=(const CZeqMediaFileRenderer&) = delete;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    // IZeqMediaFileRenderer
    ZEQRESULT SetTargetFile(char* pFilePath, int iLength) override;
    ZEQRESULT SetConfig(ZeqMediaFileConfig eConfig, void* pValue, unsigned int uSize) override;
    ZEQRESULT SetRenderSink(IZeqMediaFileRenderSink* pSink) override;

    // IZeqExternalRenderer
    ZEQRESULT IsPushModeSupport(bool& supported) override;
    ZEQRESULT RenderMediaData(IZeqMediaPackage* package) override;
    ZEQRESULT RenderMediaData(int64_t timestamp, ZeqMediaFormatType eType, void* pFormat, uint8_t* pData,
                              uint32_t uLength) override;
    ZEQRESULT IsPullModeSupport(bool& supported) override;
    ZEQRESULT RegisterRequestAnswerer(IZeqExternalRenderAnswerer* pAnswerer) override;
    ZEQRESULT UnregisterRequestAnswerer() override;

    // corekit::CRkTimerWrapperIDSink: one pull.
    void OnTimer(corekit::CRkTimerWrapperID* aId) override;

    // Made by the media engine: the render thread and the WAV writer.
    virtual ZEQRESULT Init();
    // Cancels the pull on the render thread, stops and joins it, closes
    // every file and lets go of the buffers and the WAV writer. Always 0.
    virtual ZEQRESULT Uninit();

    // The name of the video file of a `width` x `height` picture for `target`.
    static std::string VideoFileName(const std::string& target, int32_t width, int32_t height);
    // The sampled information line starts again at its first pass.
    static void ResetTraceCounters();

private:
    class CStartEvent;
    class CStopEvent;

    int StartTimer();
    int StopTimer();
    [[nodiscard]] bool SendToRenderThread(corekit::IRkEvent* pEvent);

    // What a buffer whose file cannot be opened logs (the result follows),
    // and whether its entry is kept all the same, without a file.
    struct OpenFailure {
        const char* line;
        bool keepEntry;
    };
    static const OpenFailure kPushOpenFailure;
    static const OpenFailure kPullOpenFailure;

    // Under m_mutex.
    [[nodiscard]] ZEQRESULT openFile(FILE** ppFile, const std::string& name);
    // The bytes written (all of them), 0 for no data, ZEQ_E_INVALIDARG
    // without a file, ZEQ_E_FAIL when the file did not take them all.
    [[nodiscard]] ZEQRESULT writeFile(FILE* pFile, const uint8_t* pData, uint32_t uLength);
    // One dump record: 0, or the failed write's result.
    [[nodiscard]] ZEQRESULT writeFile(const _tagExternalRenderFileInfo& info, const uint8_t* pData, uint32_t uLength);
    // 16-bit samples to the WAV writer: its result, ZEQ_E_FAIL without one.
    [[nodiscard]] ZEQRESULT WriteWav(const uint8_t* pData, uint32_t uLength);
    ZEQRESULT closeFile();
    [[nodiscard]] ZEQRESULT SetAudioFormat(const _tagAudioRawFormat& format);
    // The push path once no sink takes the buffer (under m_mutex): a normal
    // write answers the bytes of its last write.
    [[nodiscard]] ZEQRESULT WriteBuffer(ZeqMediaFormatType eType, void* pFormat, uint8_t* pData, uint32_t uLength);
    // Writes one pulled buffer as the push path writes audio (under m_mutex).
    void WritePulled(const uint8_t* pPulled, uint32_t uLength);
    // A dump record of any buffer into the first entry, opened when there is
    // none.
    [[nodiscard]] ZEQRESULT RenderDump(ZeqMediaFormatType eType, const void* pFormat, const uint8_t* pData,
                                       uint32_t uLength, const OpenFailure& onFailure);
    // The entry of the file a raw video or audio buffer goes to, opened
    // when there is none; null (with `result` set) when it cannot be had.
    _tagExternalRenderFileInfo* FileFor(ZeqMediaFormatType eType, const void* pFormat, const OpenFailure& onFailure,
                                        ZEQRESULT& result);
    // Opens `name` and appends its entry, which records the buffer's type
    // and format.
    _tagExternalRenderFileInfo* AppendOpened(const std::string& name, ZeqMediaFormatType eType, const void* pFormat,
                                             const OpenFailure& onFailure, ZEQRESULT& result);
    [[nodiscard]] ZEQRESULT WriteI420Planes(FILE* pFile, const _tagVideoRawFormatWithStride& format,
                                            const uint8_t* pData, uint32_t uLength);

    corekit::CRkMutexThreadRecursive m_mutex;
    std::vector<_tagExternalRenderFileInfo> m_vecFileInfo;
    std::string m_strTargetFile;
    ZeqMediaFormatType m_eFormatType = ZeqMediaFormatVideoRaw;
    std::shared_ptr<_tagAudioRawFormat> m_pMFormat;
    IZeqExternalRenderAnswerer* m_pRequestAnswerer = nullptr;
    corekit::ARkThread* m_pThread = nullptr;
    corekit::CRkTimerWrapperID m_Timer;
    uint32_t m_uTimerInterval = 30;
    std::shared_ptr<uint8_t[]> m_pPullingBuffer;
    uint32_t m_nPullingBufferLen = 0;
    IZeqMediaFileRenderSink* m_pRenderSink = nullptr;
    // The calls into the sink and into the answerer that run (see the
    // class comment).
    CZeqAppCallGate m_sinkCalls;
    CZeqAppCallGate m_answererCalls;
    bool m_bDumpWithFormat = false;
    bool m_bSaveToFile = true;
    ITavWavFileIO* m_pWavFileIO = nullptr;
    bool m_bWavTarget = false;
    // The last pull tick's write failed (its failure was told).
    bool m_bPullWriteFailed = false;
    // The render thread, known once it has run an event or a tick.
    std::atomic<std::thread::id> m_renderThreadId{};
};

} // namespace zeq
