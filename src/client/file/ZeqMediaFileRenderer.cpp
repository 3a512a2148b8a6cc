/*
 * Takes media buffers pushed in through RenderMediaData and either hands them to a render sink or,
 * when none is set, writes them to disk as wav audio, plain raw files or a dump of records with
 * headers. SetTargetFile and SetConfig choose which of these WriteBuffer does. m_mutex guards the
 * sink, the target, the switches and the list of open files, and is released before the sink is
 * called. A wav target needs Init first, which creates the wav writer, and has to be set before
 * the audio format so that the format reaches that writer. Uninit stops the pull thread before it
 * closes the files.
 */
#include "ZeqMediaFileRenderer.h"

#include <cstring>
#include <new>
#include <optional>

#include "ZeqMutexGuard.h"
#include "ZeqSafeString.h"
#include "ZeqTrace.h"
#include "ZeqTraceRateLimit.h"
#include "tavaudioengine/ITavWavFileIO.h"

namespace zeq {

namespace {

// The sampled line of the push path, shared by every renderer.
CZeqTraceRateLimit g_writeTrace;
constexpr int kWriteTraceEvery = 300;
// The first field of a dump record.
constexpr uint32_t kDumpRecordTag = 72;
// Three 32-bit fields take bytes 0 to 11 of the header, which leaves 32 bytes for the video format
// that follows them.
constexpr size_t kDumpHeaderBytes = 44;

// True for the types whose pFormat is read as a _tagVideoRawFormat. Callers rely on this before
// they copy from the pointer.
bool IsRawVideo(ZeqMediaFormatType eType)
{
    return eType == ZeqMediaFormatVideoRaw || eType == ZeqMediaFormatVideoRawWithStride;
}

// Copies the bytes in the machine's own order and works at an unaligned p.
void PutU32(uint8_t* p, uint32_t v) { std::memcpy(p, &v, sizeof(v)); }

} // namespace

// A pushed buffer whose file cannot be opened leaves no entry, so the next
// one tries again; a pull keeps the entry without a file and writes into
// nothing from then on.
const CZeqMediaFileRenderer::OpenFailure CZeqMediaFileRenderer::kPushOpenFailure{
    "CZeqMediaFileRenderer::RenderMediaData, openFile, res return ", false};
const CZeqMediaFileRenderer::OpenFailure CZeqMediaFileRenderer::kPullOpenFailure{
    "CZeqMediaFileRenderer::OnTimer, OpenFile fail, res=", true};

CZeqMediaFileRenderer::CZeqMediaFileRenderer() = default;

// Uninit can run twice, here and from an earlier explicit call: the second run finds no thread, no
// writer and no open files.
CZeqMediaFileRenderer::~CZeqMediaFileRenderer() { Uninit(); }

// The counter is one for the process, so this restarts the sampling for every renderer at once.
void CZeqMediaFileRenderer::ResetTraceCounters() { g_writeTrace.Reset(); }

ZEQRESULT CZeqMediaFileRenderer::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    return QueryUnknown(static_cast<IZeqUnknown*>(this), iid, ppInterface);
}

// Creates the pull thread and the wav writer. If the writer cannot be created the thread stays,
// and a later Init goes on with it instead of starting a second one.
ZEQRESULT CZeqMediaFileRenderer::Init()
{
    if (!m_pThread) {
        corekit::ARkThread* thread = nullptr;
        if (corekit::CreateUserTaskThread("f-render", &thread, 1, 1, 0xFFFFFFFF, 0xFFFFFFFF) != 0 || !thread) {
            ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::Init, failed to create a user thread" << self(this));
            m_pThread = nullptr;
            return ZEQ_E_FAIL;
        }
        m_pThread = thread;
        ZEQ_TRACE_DETAIL_LINE("CZeqMediaFileRenderer::Init, thread created" << self(this));
    }
    ITavWavFileIO* writer = nullptr;
    // The result is dropped because the pointer decides: a writer left null is the failure.
    static_cast<void>(CreateWavFileIOInst(&writer));
    if (!writer) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::Init, failed to create wavIO" << self(this));
        return ZEQ_E_FAIL;
    }
    CRkMutexGuard guard(m_mutex);
    m_pWavFileIO = writer;
    return ZEQ_S_OK;
}

// The order matters: the thread is stopped first, so that no tick can use the files, the pulling
// buffer or the writer while they are released below.
ZEQRESULT CZeqMediaFileRenderer::Uninit()
{
    ZEQ_TRACE_INFO_LINE("CZeqMediaFileRenderer::Uninit begin" << self(this));
    if (corekit::ARkThread* thread = m_pThread) {
        // No pull runs or follows once the stop event has run.
        static_cast<void>(UnregisterRequestAnswerer());
        static_cast<void>(thread->Stop(0));
        // Released from a pull's own call (the answerer or the sink), the
        // thread cannot wait for itself: it ends once that tick is over.
        if (m_renderThreadId != std::this_thread::get_id() && thread->Join() != 0)
            ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::Uninit, failed to join the thread" << self(this));
        {
            CRkMutexGuard guard(m_mutex);
            // Cleared before the thread object is destroyed, so the member does not point at a
            // destroyed thread.
            m_pThread = nullptr;
        }
        thread->Destory(0);
    }
    ITavWavFileIO* writer = nullptr;
    {
        // State is released under the lock, since a push on another thread may be in WriteBuffer.
        // The writer is taken out of the member here and deleted after the lock is gone; a push
        // that comes later finds it null.
        CRkMutexGuard guard(m_mutex);
        // The streams have to be closed before the list is cleared, because clearing only drops
        // the pointers to them.
        closeFile();
        m_vecFileInfo.clear();
        m_pMFormat.reset();
        m_pPullingBuffer.reset();
        m_nPullingBufferLen = 0;
        writer = m_pWavFileIO;
        m_pWavFileIO = nullptr;
        if (writer && m_bWavTarget)
            static_cast<void>(writer->Close());
    }
    delete writer;
    ZEQ_TRACE_INFO_LINE("CZeqMediaFileRenderer::Uninit end" << self(this));
    return ZEQ_S_OK;
}

// Stores the path and, for a wav target, opens the file at once. Other targets are opened when the
// first buffer that needs them arrives, so a bad path shows up only then.
ZEQRESULT CZeqMediaFileRenderer::SetTargetFile(char* pFilePath, int iLength)
{
    if (!pFilePath) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::SetTargetFile, Invalid argument, pFilePath = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (iLength < 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::SetTargetFile, Invalid argument, iLength = " << iLength
                                                                                                  << self(this));
        return ZEQ_E_INVALIDARG;
    }
    std::string target;
    try {
        // iLength is an upper bound: the copy ends at the first terminator or after iLength
        // characters, so the path need not be terminated within that length.
        target.assign(pFilePath, strnlen_s(pFilePath, static_cast<size_t>(iLength)));
    } catch (const std::bad_alloc&) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::SetTargetFile, Invalid pointer, pNew = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    CRkMutexGuard guard(m_mutex);
    // The copy was made before the lock was taken, so running out of memory leaves the old target
    // in place.
    m_strTargetFile.swap(target);
    ZEQ_TRACE_INFO_LINE("CZeqMediaFileRenderer::SetTargetFile, m_strTargetFile=" << m_strTargetFile << self(this));
    const size_t dot = m_strTargetFile.rfind('.');
    // "rec.wav" gives "wav". A target without a dot is compared whole, so the bare name "wav"
    // counts too, while "rec.WAV" does not, as the comparison is case-sensitive.
    const std::string extension = dot == std::string::npos ? m_strTargetFile : m_strTargetFile.substr(dot + 1);
    if (extension != "wav")
        return ZEQ_S_OK;
    m_bWavTarget = true;
    if (!m_pWavFileIO || m_pWavFileIO->Open(m_strTargetFile.c_str(), "wb") != 0) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::SetTargetFile, failed to open the wav file, path="
                             << m_strTargetFile << self(this));
        return ZEQ_E_FAIL;
    }
    return ZEQ_S_OK;
}

// Checks go in a fixed order: an unknown key is ZEQ_E_NOTIMPL, then a wrong size is ZEQ_E_FAIL,
// and only then is a null value ZEQ_E_INVALIDARG.
ZEQRESULT CZeqMediaFileRenderer::SetConfig(ZeqMediaFileConfig eConfig, void* pValue, unsigned int uSize)
{
    const char* name = eConfig == ZeqMediaFileConfig_AudioRawFormat   ? "ZeqMediaFileConfig_AudioRawFormat"
                       : eConfig == ZeqMediaFileConfig_DumpWithFormat ? "ZeqMediaFileConfig_DumpWithFormat"
                       : eConfig == ZeqMediaFileConfig_SaveToFile     ? "ZeqMediaFileConfig_SaveToFile"
                                                                      : nullptr;
    if (!name)
        return ZEQ_E_NOTIMPL;
    // The audio format is passed as the whole struct, the two switches as a single byte.
    const unsigned int expected = eConfig == ZeqMediaFileConfig_AudioRawFormat ? sizeof(_tagAudioRawFormat) : 1;
    if (uSize != expected) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::SetConfig(" << name << "), Not expected size, uSize: " << uSize
                                                                 << ", expected: " << expected << self(this));
        return ZEQ_E_FAIL;
    }
    if (!pValue) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::SetConfig(" << name << "), Invalid argument, pValue = NULL"
                                                                 << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (eConfig == ZeqMediaFileConfig_AudioRawFormat) {
        _tagAudioRawFormat format{};
        std::memcpy(&format, pValue, sizeof(format));
        return SetAudioFormat(format);
    }
    // Read as a byte and not as a bool, so any nonzero value means on.
    const bool value = *static_cast<const uint8_t*>(pValue) != 0;
    CRkMutexGuard guard(m_mutex);
    ZEQ_TRACE_INFO_LINE("CZeqMediaFileRenderer::SetConfig(" << name << "), value=" << value << self(this));
    if (eConfig == ZeqMediaFileConfig_SaveToFile) {
        // Only writing is switched. Open files stay open, so turning it on again appends to the
        // same streams.
        m_bSaveToFile = value;
        return ZEQ_S_OK;
    }
    m_bDumpWithFormat = value;
    // A dump keeps everything in the first entry, while plain files have one per video size, so
    // entries of one mode do not fit the other. The files are opened again by the next buffer with
    // "wb", which empties them, even when the value set is the same as before.
    closeFile();
    m_vecFileInfo.clear();
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaFileRenderer::SetAudioFormat(const _tagAudioRawFormat& format)
{
    static const char* const kPrefix = "CZeqMediaFileRenderer::SetConfig(ZeqMediaFileConfig_AudioRawFormat)";
    // Bytes pulled per 10 ms tick. For 16 bits, 2 channels and 48000 Hz this is 2 * 2 * 48000 =
    // 192000 bytes a second, / 1000 * 10 = 1920. The division comes first, so 16-bit mono at 44100
    // Hz gives 88 * 10 = 880. The cast makes the whole product 64-bit.
    const int64_t length =
        static_cast<int64_t>(format.iBitsPerSample / 8) * format.iChannels * format.iSampleRate / 1000 * 10;
    // Bits have to be whole bytes, and a very low rate is refused too: 8-bit mono at 800 Hz gives
    // 800 / 1000 * 10 = 0 bytes.
    if (format.iChannels <= 0 || format.iSampleRate <= 0 || format.iBitsPerSample <= 0 ||
        format.iBitsPerSample % 8 != 0 || length <= 0 || length > kMaxPullBytes) {
        ZEQ_TRACE_ERROR_LINE(kPrefix << ", Invalid argument, channels=" << format.iChannels << ", rate="
                                     << format.iSampleRate << ", bits=" << format.iBitsPerSample << self(this));
        return ZEQ_E_INVALIDARG;
    }
    CRkMutexGuard guard(m_mutex);
    m_uTimerInterval = 10;
    const auto bytes = static_cast<uint32_t>(length);
    // The buffer only grows. After a change from 1920 to 880 bytes it keeps its size, so
    // m_nPullingBufferLen is the room available and not the length of one tick in the current
    // format.
    if (m_nPullingBufferLen < bytes) {
        m_pPullingBuffer.reset(new (std::nothrow) uint8_t[bytes]());
        // The old buffer is already gone if the allocation failed, so the length drops to 0 with
        // it.
        m_nPullingBufferLen = m_pPullingBuffer ? bytes : 0;
        if (!m_pPullingBuffer) {
            ZEQ_TRACE_ERROR_LINE(kPrefix << ", Invalid pointer, m_pPullingBuffer = NULL" << self(this));
            return ZEQ_E_POINTER;
        }
    }
    m_eFormatType = ZeqMediaFormatAudioRaw;
    m_pMFormat.reset(new (std::nothrow) _tagAudioRawFormat(format));
    if (!m_pMFormat) {
        ZEQ_TRACE_ERROR_LINE(kPrefix << ", Invalid argument, m_pMFormat = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The wav writer learns the format only here, and only when SetTargetFile has already named a
    // wav target.
    if (m_bWavTarget && m_pWavFileIO)
        static_cast<void>(m_pWavFileIO->SetFormat(format.iChannels, format.iSampleRate));
    ZEQ_TRACE_DETAIL_LINE(kPrefix << kv("channels", format.iChannels) << kv("rate", format.iSampleRate)
                                  << kv("bits", format.iBitsPerSample) << kv("m_nPullingBufferLen", m_nPullingBufferLen)
                                  << self(this));
    return ZEQ_S_OK;
}

// Null takes the sink off, and buffers go to the file again. The swap comes before the wait: calls
// that start later see the new sink, so only those already running have to be waited for. The lock
// is dropped first because a sink still in its call may itself call back into a method that needs
// m_mutex.
ZEQRESULT CZeqMediaFileRenderer::SetRenderSink(IZeqMediaFileRenderSink* pSink)
{
    {
        CRkMutexGuard guard(m_mutex);
        m_pRenderSink = pSink;
    }
    // The sink is called without the lock: the one taken off may still be
    // in a call on another thread, which is waited for (a call on this
    // thread, the sink taking itself off, is its own).
    m_sinkCalls.WaitForEarlierCalls();
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaFileRenderer::IsPushModeSupport(bool& supported)
{
    supported = true;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaFileRenderer::IsPullModeSupport(bool& supported)
{
    supported = true;
    return ZEQ_S_OK;
}

// Unpacks the package and goes on in the other overload. Results of the getters are ignored, so a
// getter that sets nothing leaves the defaults: timestamp 0, raw audio, null pointers and length
// 0.
ZEQRESULT CZeqMediaFileRenderer::RenderMediaData(IZeqMediaPackage* package)
{
    if (!package) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::RenderMediaData, Invalid argument, package = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    int64_t timestamp = 0;
    ZeqMediaFormatType eType = ZeqMediaFormatAudioRaw;
    uint8_t* pFormat = nullptr;
    uint8_t* pData = nullptr;
    uint32_t uLength = 0;
    static_cast<void>(package->GetTimestamp(timestamp));
    static_cast<void>(package->GetFormatType(eType));
    static_cast<void>(package->GetFormatPointer(&pFormat));
    static_cast<void>(package->GetDataPointer(&pData));
    static_cast<void>(package->GetDataLength(uLength));
    {
        // Held just for the flag, as the overload called below takes the lock itself. With a wav
        // target the type is replaced for the sink as well as for the file.
        CRkMutexGuard guard(m_mutex);
        if (m_bWavTarget)
            eType = ZeqMediaFormatAudioWav;
    }
    // Only the low 32 bits of the timestamp are passed on, as an unsigned value: 4294967301
    // becomes 5.
    return RenderMediaData(static_cast<int64_t>(static_cast<uint32_t>(timestamp)), eType, pFormat, pData, uLength);
}

ZEQRESULT CZeqMediaFileRenderer::RenderMediaData(int64_t timestamp, ZeqMediaFormatType eType, void* pFormat,
                                                 uint8_t* pData, uint32_t uLength)
{
    // The sink may let the renderer go from its call.
    const CZeqObjectRef<CZeqMediaFileRenderer> held = HoldUnlessDestroying(this);
    if (!held)
        return ZEQ_E_FAIL;
    // Declared after held, so the pass ends before the reference is dropped; m_sinkCalls is a
    // member and has to outlive it.
    std::optional<CZeqAppCallGate::Pass> pass;
    IZeqMediaFileRenderSink* sink = nullptr;
    {
        CRkMutexGuard guard(m_mutex);
        sink = m_pRenderSink;
        if (!sink)
            return WriteBuffer(eType, pFormat, pData, uLength);
        // Taken under the same lock as the sink pointer. SetRenderSink swaps under that lock, so
        // its wait cannot miss a call that has read the old sink but not yet entered it.
        pass.emplace(m_sinkCalls);
    }
    return sink->OnRenderData(timestamp, eType, pFormat, pData, uLength);
}

// Called with m_mutex held. The wav target comes first and needs no pFormat; after it the dump
// mode wins over plain files. The result of a plain write is the byte count, not ZEQ_S_OK.
ZEQRESULT CZeqMediaFileRenderer::WriteBuffer(ZeqMediaFormatType eType, void* pFormat, uint8_t* pData, uint32_t uLength)
{
    if (m_bWavTarget) {
        if (!m_bSaveToFile)
            return ZEQ_S_OK;
        return WriteWav(pData, uLength);
    }
    if (!pFormat && (eType == ZeqMediaFormatAudioRaw || IsRawVideo(eType))) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::RenderMediaData, Invalid argument, pFormat = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (m_bDumpWithFormat)
        return RenderDump(eType, pFormat, pData, uLength, kPushOpenFailure);
    FILE* file = nullptr;
    // The file is looked up, and created if need be, before m_bSaveToFile is tested, so it exists
    // even while saving is off.
    if (eType == ZeqMediaFormatAudioRaw || IsRawVideo(eType)) {
        ZEQRESULT result = ZEQ_S_OK;
        const _tagExternalRenderFileInfo* info = FileFor(eType, pFormat, kPushOpenFailure, result);
        if (!info)
            return result;
        file = info->pFile;
    }
    // Without a file (another format type) the write below answers that.
    if (!m_bSaveToFile)
        return ZEQ_S_OK;
    if (g_writeTrace.Step(kWriteTraceEvery)) {
        int32_t head[3] = {};
        if (pFormat)
            std::memcpy(head, pFormat, sizeof(head));
        ZEQ_TRACE_INFO_LINE("CZeqMediaFileRenderer::RenderMediaData, RawType=" << head[0] << ", width=" << head[1]
                                                                               << ", height=" << head[2] << self(this));
    }
    // Only I420 with strides is unpacked row by row. Other strided layouts are written as they
    // came, padding included.
    if (eType == ZeqMediaFormatVideoRawWithStride) {
        _tagVideoRawFormatWithStride layout{};
        std::memcpy(&layout, pFormat, sizeof(layout));
        if (layout.stVideoRawFormat.eRawType == ZeqI420)
            return WriteI420Planes(file, layout, pData, uLength);
    }
    return writeFile(file, pData, uLength);
}

// The whole dump goes into one file under the target's own name, whatever sizes the video has,
// since each record carries its format.
ZEQRESULT CZeqMediaFileRenderer::RenderDump(ZeqMediaFormatType eType, const void* pFormat, const uint8_t* pData,
                                            uint32_t uLength, const OpenFailure& onFailure)
{
    if (m_vecFileInfo.empty()) {
        ZEQRESULT result = ZEQ_S_OK;
        if (!AppendOpened(m_strTargetFile, eType, pFormat, onFailure, result))
            return result;
    }
    // Every buffer, audio too, is recorded with the format of the latest
    // raw video: until one has come, the entry is no video and nothing is
    // written.
    _tagExternalRenderFileInfo& first = m_vecFileInfo.front();
    if (IsRawVideo(eType)) {
        first.eFormatType = eType;
        std::memcpy(&first.stVideoFormat, pFormat, sizeof(first.stVideoFormat));
    }
    if (!m_bSaveToFile)
        return ZEQ_S_OK;
    return writeFile(first, pData, uLength);
}

// Opens a file and adds its entry. Callers have to test the returned pointer and not result: with
// keepEntry set, a failed open still returns an entry, whose pFile is null. The pointer leads into
// m_vecFileInfo, so it is to be used before the list changes.
_tagExternalRenderFileInfo* CZeqMediaFileRenderer::AppendOpened(const std::string& name, ZeqMediaFormatType eType,
                                                                const void* pFormat, const OpenFailure& onFailure,
                                                                ZEQRESULT& result)
{
    _tagExternalRenderFileInfo info;
    info.strFileName = name;
    info.eFormatType = eType;
    if (IsRawVideo(eType))
        std::memcpy(&info.stVideoFormat, pFormat, sizeof(info.stVideoFormat));
    else if (eType == ZeqMediaFormatAudioRaw && pFormat)
        std::memcpy(&info.stAudioFormat, pFormat, sizeof(info.stAudioFormat));
    result = openFile(&info.pFile, info.strFileName);
    if (result != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE(onFailure.line << result << self(this));
        if (!onFailure.keepEntry)
            return nullptr;
    }
    m_vecFileInfo.push_back(info);
    return &m_vecFileInfo.back();
}

// Finds the open file for a buffer or opens one. Video is matched by width and height alone, so
// plain and strided frames of 1280x720 share a file, and a first frame of 640x360 opens another.
// pFormat must not be null for video.
_tagExternalRenderFileInfo* CZeqMediaFileRenderer::FileFor(ZeqMediaFormatType eType, const void* pFormat,
                                                           const OpenFailure& onFailure, ZEQRESULT& result)
{
    result = ZEQ_S_OK;
    if (eType == ZeqMediaFormatAudioRaw) {
        // Audio joins whatever file came first, a video file included.
        if (!m_vecFileInfo.empty())
            return &m_vecFileInfo.front();
        return AppendOpened(m_strTargetFile, eType, pFormat, onFailure, result);
    }
    _tagVideoRawFormat video{};
    // A strided format is read through the plain struct too, which relies on its starting with the
    // plain video format.
    std::memcpy(&video, pFormat, sizeof(video));
    for (_tagExternalRenderFileInfo& entry : m_vecFileInfo) {
        if (IsRawVideo(entry.eFormatType) && entry.stVideoFormat.iWidth == video.iWidth &&
            entry.stVideoFormat.iHeight == video.iHeight)
            return &entry;
    }
    return AppendOpened(VideoFileName(m_strTargetFile, video.iWidth, video.iHeight), eType, pFormat, onFailure, result);
}

// Writes the planes one after another without the padding at the end of their rows. A count above
// 3 is cut to 3, and with no planes nothing is written and the answer is ZEQ_S_OK.
ZEQRESULT CZeqMediaFileRenderer::WriteI420Planes(FILE* pFile, const _tagVideoRawFormatWithStride& format,
                                                 const uint8_t* pData, uint32_t uLength)
{
    int32_t count = 0;
    std::memcpy(&count, &format.uPlaneCount, sizeof(count));
    if (count <= 0)
        return ZEQ_S_OK;
    const int planes = count < 3 ? count : 3;
    const int32_t width = format.stVideoRawFormat.iWidth;
    const int32_t height = format.stVideoRawFormat.iHeight;
    // For 640x360 the first plane is 640 by 360 and the other two are 320 by 180.
    int64_t widths[3] = {width, width / 2, width / 2};
    int64_t heights[3] = {height, height / 2, height / 2};
    // The whole layout is checked before anything is written.
    bool valid = pData && width > 0 && height > 0;
    for (int i = 0; valid && i < planes; ++i) {
        const int64_t offset = format.iPlaneOffset[i];
        const int64_t stride = format.iPlaneStride[i];
        // The last row needs only its width, not a full stride. A plane at offset 0 with width 4,
        // height 4 and stride 8 ends at 3 * 8 + 4 = 28, so a buffer of 28 bytes is enough. The
        // sums are made in 64 bits.
        valid = offset >= 0 && stride >= widths[i] &&
                (heights[i] == 0 || offset + (heights[i] - 1) * stride + widths[i] <= static_cast<int64_t>(uLength));
    }
    if (!valid) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::RenderMediaData, invalid plane layout" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    // The answer is that of the last write, as for a frame written whole.
    ZEQRESULT last = ZEQ_S_OK;
    // True only when all bytes were written; a short write or an error stops the frame and leaves
    // its result in last.
    const auto write = [&](const uint8_t* from, int64_t bytes) {
        last = writeFile(pFile, from, static_cast<uint32_t>(bytes));
        return last == static_cast<ZEQRESULT>(bytes);
    };
    for (int i = 0; i < planes; ++i) {
        const uint8_t* plane = pData + format.iPlaneOffset[i];
        const int64_t stride = format.iPlaneStride[i];
        // Rows without padding lie back to back, so the plane goes out in one write. For a packed
        // 640x360 frame the method then answers 57600, the size of the last plane; with padded
        // rows it answers 320, the last row.
        if (stride == widths[i]) {
            if (!write(plane, stride * heights[i]))
                return last;
            continue;
        }
        for (int64_t row = 0; row < heights[i]; ++row) {
            if (!write(plane + row * stride, widths[i]))
                return last;
        }
    }
    return last;
}

// Puts the size before the extension: "out/clip.yuv" at 640x360 becomes "out/clip_640x360.yuv". A
// name without an extension gets ".yuv".
std::string CZeqMediaFileRenderer::VideoFileName(const std::string& target, int32_t width, int32_t height)
{
    const size_t separator = target.find_last_of("/\\");
    const std::string directory = separator == std::string::npos ? std::string() : target.substr(0, separator + 1);
    const std::string base = separator == std::string::npos ? target : target.substr(separator + 1);
    const std::string suffix = "_" + std::to_string(width) + "x" + std::to_string(height);
    // Searched in the name only, so a dot in a directory is left alone: "v1.2/clip" becomes
    // "v1.2/clip_640x360.yuv".
    const size_t dot = base.rfind('.');
    if (dot == std::string::npos)
        return directory + base + suffix + ".yuv";
    return directory + base.substr(0, dot) + suffix + "." + base.substr(dot + 1);
}

// *ppFile has to be null or an open stream on entry, because a stream found there is closed first.
// An existing file of that name is emptied.
ZEQRESULT CZeqMediaFileRenderer::openFile(FILE** ppFile, const std::string& name)
{
    if (*ppFile) {
        std::fclose(*ppFile);
        *ppFile = nullptr;
    }
    *ppFile = std::fopen(name.c_str(), "wb");
    if (!*ppFile) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::openFile, Invalid pointer, *pFile = NULL" << self(this));
        return ZEQ_E_POINTER;
    }
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaFileRenderer::openFile, opened " << name << self(this));
    return ZEQ_S_OK;
}

// Answers the number of bytes written, so callers compare it with the length they asked for. Null
// data is no error: nothing is written and the answer is ZEQ_S_OK.
ZEQRESULT CZeqMediaFileRenderer::writeFile(FILE* pFile, const uint8_t* pData, uint32_t uLength)
{
    if (!pFile) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaFileRenderer::writeFile, Invalid argument, pFile = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    if (!pData)
        return ZEQ_S_OK;
    const size_t wrote = std::fwrite(pData, 1, uLength, pFile);
    // Bytes left in the stream's buffer (a full disk) never reached the
    // file: a write is a count only when all of it did.
    if (std::fflush(pFile) != 0 || wrote != uLength)
        return ZEQ_E_FAIL;
    return static_cast<ZEQRESULT>(wrote);
}

// The writer counts 16-bit samples, not bytes: 1920 bytes are 960 samples, and an odd last byte is
// left out.
ZEQRESULT CZeqMediaFileRenderer::WriteWav(const uint8_t* pData, uint32_t uLength)
{
    return m_pWavFileIO ? m_pWavFileIO->WriteData(reinterpret_cast<const int16_t*>(pData), uLength / 2) : ZEQ_E_FAIL;
}

// Writes one dump record: the header, then the data. Unlike the plain write, it answers ZEQ_S_OK
// on success and not a count.
ZEQRESULT CZeqMediaFileRenderer::writeFile(const _tagExternalRenderFileInfo& info, const uint8_t* pData,
                                           uint32_t uLength)
{
    if (!IsRawVideo(info.eFormatType))
        return ZEQ_S_OK;
    uint8_t header[kDumpHeaderBytes];
    PutU32(header, kDumpRecordTag);
    PutU32(header + 4, static_cast<uint32_t>(info.eFormatType));
    // Null data still makes a record, with length 0, so a reader can step from header to header. A
    // buffer of 345600 bytes takes 345644 in the file.
    PutU32(header + 8, pData ? uLength : 0);
    std::memcpy(header + 12, &info.stVideoFormat, sizeof(info.stVideoFormat));
    // If the header did not go out whole, the data is not written after it.
    const ZEQRESULT headed = writeFile(info.pFile, header, sizeof(header));
    if (headed != static_cast<ZEQRESULT>(sizeof(header)))
        return headed;
    const ZEQRESULT wrote = writeFile(info.pFile, pData, uLength);
    return !pData || wrote == static_cast<ZEQRESULT>(uLength) ? ZEQ_S_OK : wrote;
}

// Closes the streams but keeps the entries, so callers clear the list afterwards. Setting pFile to
// null keeps a second call from closing a stream twice. Both callers hold m_mutex.
ZEQRESULT CZeqMediaFileRenderer::closeFile()
{
    for (_tagExternalRenderFileInfo& info : m_vecFileInfo) {
        if (info.pFile) {
            std::fclose(info.pFile);
            info.pFile = nullptr;
            ZEQ_TRACE_DETAIL_LINE("CZeqMediaFileRenderer::closeFile, closed " << info.strFileName << self(this));
        }
    }
    return ZEQ_S_OK;
}

} // namespace zeq
