// The capturer's sink and the operations whose work arrives later: frames
// and notifications are dropped for now, and the queries, observers,
// deliverers and share configuration answer "not implemented".
#include "ZeqDkScreenCaptureEngine.h"
#include "ZeqDkScreenCaptureTrace.h"

namespace zeq {

namespace {

// Traces the operation with the engine it was called on and returns the one result the operations
// below share. `operation` is typed by hand at each call, so a renamed method needs its string
// changed too.
ZEQRESULT NotImplemented(const void* engine, const char* operation)
{
    ZEQ_TRACE_ERROR_LINE("CZeqDkScreenCaptureEngine::" << operation << ", not implemented,[ScreenShare]"
                                                       << self(engine));
    return ZEQ_E_NOTIMPL;
}

} // namespace

// The size is taken by reference but not written, so the caller's value stands.
void CZeqDkScreenCaptureEngine::OnCaptureDisplaySizeChanged(TAVSize&) {}
// The window list is neither read nor kept, so its memory stays the caller's concern.
void CZeqDkScreenCaptureEngine::OnCapturedWindowChanged(long*, uint32_t) {}
void CZeqDkScreenCaptureEngine::OnCaptureStatusChanged(SHARE_CAPTURE_ENGINE_STATUS) {}
// A capture error ends here: it is not traced and changes no state of the engine.
void CZeqDkScreenCaptureEngine::OnError(int32_t) {}
void CZeqDkScreenCaptureEngine::OnCapturePositionChanged(int32_t, int32_t, int32_t, int32_t) {}
// The untyped pointer is not read, stored or freed.
void CZeqDkScreenCaptureEngine::OnCaptureEvent(ZeqShareCaptureEvent, int32_t, void*) {}
void CZeqDkScreenCaptureEngine::OnSharedWindowAddedByCapturer(long) {}
void CZeqDkScreenCaptureEngine::OnSharedWindowRemovedByCapturer(long) {}

// The flag is left unwritten, here and in the three queries after it, so a caller must test the
// result before reading it.
ZEQRESULT CZeqDkScreenCaptureEngine::IsDesktopSharing(bool&) { return NotImplemented(this, "IsDesktopSharing"); }
ZEQRESULT CZeqDkScreenCaptureEngine::IsApplicationShared(uint32_t, bool&) { return NotImplemented(this, "IsApplicationShared"); }
ZEQRESULT CZeqDkScreenCaptureEngine::IsWindowShared(void*, bool&) { return NotImplemented(this, "IsWindowShared"); }
ZEQRESULT CZeqDkScreenCaptureEngine::IsDisplayShared(unsigned long, bool&) { return NotImplemented(this, "IsDisplayShared"); }
// The count is not set to zero either; an uninitialised variable stays so.
ZEQRESULT CZeqDkScreenCaptureEngine::GetSharedAppCount(uint32_t&) { return NotImplemented(this, "GetSharedAppCount"); }
ZEQRESULT CZeqDkScreenCaptureEngine::Refresh() { return NotImplemented(this, "Refresh"); }
// The observer is not stored, so it gets no events through this call and RemoveObserver has
// nothing to undo.
ZEQRESULT CZeqDkScreenCaptureEngine::AddObserver(IZeqScreenCaptureEngineEventObserver*) { return NotImplemented(this, "AddObserver"); }
ZEQRESULT CZeqDkScreenCaptureEngine::RemoveObserver(IZeqScreenCaptureEngineEventObserver*) { return NotImplemented(this, "RemoveObserver"); }
ZEQRESULT CZeqDkScreenCaptureEngine::ForceKeyFrame() { return NotImplemented(this, "ForceKeyFrame"); }
// No region is allocated and the pointer is not set, so there is nothing for the caller to
// release.
ZEQRESULT CZeqDkScreenCaptureEngine::CopySharedRegionForRemoteControl(void**) { return NotImplemented(this, "CopySharedRegionForRemoteControl"); }
// The buffer is not even terminated, so it must not be read as a string after this result.
ZEQRESULT CZeqDkScreenCaptureEngine::GetShareHostCrashReport(char*, uint32_t) { return NotImplemented(this, "GetShareHostCrashReport"); }
// The option's value is not looked at, whatever its type or size.
ZEQRESULT CZeqDkScreenCaptureEngine::ShareEngineConfigOption(ZeqShareConfigOption, void*, uint32_t) { return NotImplemented(this, "ShareEngineConfigOption"); }
ZEQRESULT CZeqDkScreenCaptureEngine::GetShareCaptureEngineType(int&) { return NotImplemented(this, "GetShareCaptureEngineType"); }
ZEQRESULT CZeqDkScreenCaptureEngine::GetShareableContentFilterSeq(uint64_t&) { return NotImplemented(this, "GetShareableContentFilterSeq"); }
ZEQRESULT CZeqDkScreenCaptureEngine::InitZeqConfig(uint32_t, ZeqSessionType, ZeqDirection) { return NotImplemented(this, "InitZeqConfig"); }

} // namespace zeq
