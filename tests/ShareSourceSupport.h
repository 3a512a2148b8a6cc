#pragma once
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "ShareTrackSupport.h"
#include "fakes/ExternalTrackKodoHook.h"
#include "zeq/IZeqLocalVideoTrackObserver.h"
#include "zeq/IZeqScreenCaptureEngineEventObserver.h"
#include "zeq/IZeqScreenSource.h"

namespace zeqtest {

// A share source whose answers a test scripts: the type query's result and
// type, the bytes GetUniqueName writes and the length it reports. Lives on
// the test's stack; references are only counted.
class ScriptedShareSource : public zeq::IZeqScreenSource {
public:
    ScriptedShareSource(zeq::ZeqScreenSourceType type, std::string name) : type(type), bytes(std::move(name))
    {
        // The reported length starts out true to the name; a test may then change either field
        // alone to script a source whose length and bytes disagree.
        reported = static_cast<int>(bytes.size());
    }
    uint32_t AddRef() override { return ++refs; }
    // Reaching zero deletes nothing, as the object belongs to the test's stack frame. The count
    // starts at 0, so a balanced user brings it back to 0.
    uint32_t Release() override { return --refs; }
    uint32_t GetRefCount() override { return refs; }
    ZEQRESULT QueryInterface(const _tagUUID&, void** out) override
    {
        if (out)
            *out = nullptr;
        return ZEQ_E_NOINTERFACE;
    }
    ZEQRESULT GetSourceType(zeq::ZeqScreenSourceType& out) override
    {
        // The type is written even when typeResult is a failure, so a test can tell whether the
        // caller heeds the result or just the type.
        out = type;
        return typeResult;
    }
    // Writes as many of the bytes as the buffer holds, no terminator added.
    ZEQRESULT GetUniqueName(char* name, int& length) override
    {
        // The caller's buffer size has to be kept before length is overwritten with the reported
        // one below.
        roomSeen = length;
        // A zero or negative length gives n = 0, which keeps a negative int from turning into a
        // huge size_t. With bytes "abcd" and length 2, two bytes are copied, and length still
        // comes back as 4 unless the test changed reported.
        const size_t n = std::min(bytes.size(), static_cast<size_t>(length > 0 ? length : 0));
        std::memcpy(name, bytes.data(), n);
        length = reported;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetFriendlyName(char*, int&) override { return ZEQ_E_FAIL; }
    ZEQRESULT GetDeviceId(char*, int&) override { return ZEQ_E_FAIL; }
    ZEQRESULT GetRect(zeq::_tagRect&) override { return ZEQ_E_FAIL; }
    ZEQRESULT IsShared(bool&) override { return ZEQ_E_FAIL; }
    void* GetSourceHandle() override { return nullptr; }

    zeq::ZeqScreenSourceType type;
    ZEQRESULT typeResult = ZEQ_S_OK;
    std::string bytes;
    int reported = 0;
    int roomSeen = 0;
    std::atomic<uint32_t> refs{0};
};

// The stand-in video engine behind a hook that counts camera enumerations
// and can fail the processing-object creation.
class CameraShareKodoHook : public ExternalTrackKodoHook {
public:
    int32_t KodoVyrCreateEnumVideoCapDevice(int32_t kind, kodo::IVyrEnumVideoCapDevice** enumerator) override
    {
        // Counted before the call is passed on, so an enumeration that fails in the base still
        // counts.
        enumerations.fetch_add(1);
        lastKind.store(kind);
        return ExternalTrackKodoHook::KodoVyrCreateEnumVideoCapDevice(kind, enumerator);
    }
    std::atomic<int> enumerations{0};
    // Stays -1 until the first enumeration, then holds the kind of the latest one.
    std::atomic<int> lastKind{-1};
};

// One journal for the application's observers of a share track: the
// capture-engine events and the local-video errors, "name:event(values)",
// each with the notifier it came with.
class ShareEventJournal {
public:
    // Both vectors grow under one lock, so entry i and notifier i belong to the same event,
    // whichever threads report.
    void Note(const std::string& entry, const void* notifier)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.push_back(entry);
        m_notifiers.push_back(notifier);
    }
    std::vector<std::string> Entries() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries;
    }
    // Returns a copy under a lock of its own. An event may arrive between this call and Entries(),
    // so match the two by index only once the events have stopped.
    std::vector<const void*> Notifiers() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_notifiers;
    }
    size_t Count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_entries.size();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_entries.clear();
        m_notifiers.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_entries;
    std::vector<const void*> m_notifiers;
};

// Turns capture-engine events into journal entries such as "a:position(0,0,320,180)" for an
// observer named "a". It keeps a reference to the journal, which must outlive it.
class JournalCaptureObserver : public zeq::IZeqScreenCaptureEngineEventObserver {
public:
    JournalCaptureObserver(std::string name, ShareEventJournal& journal) : m_name(std::move(name)), m_journal(journal)
    {}
    ZEQRESULT OnCaptureStatusChanged(zeq::IZeqMediaEventNotifier* e, zeq::ZeqExternalCapturerStatus s) override
    {
        return Note(e, "status(" + std::to_string(static_cast<int>(s)) + ")");
    }
    ZEQRESULT OnCapturedWindowChanged(zeq::IZeqMediaEventNotifier* e, int64_t*, uint32_t count) override
    {
        // Only the number of windows is kept; the array itself is not read.
        return Note(e, "windows(" + std::to_string(count) + ")");
    }
    ZEQRESULT OnCaptureDisplaySizeChanged(zeq::IZeqMediaEventNotifier* e, zeq::_tagSize& size) override
    {
        return Note(e, "display(" + std::to_string(size.width) + "x" + std::to_string(size.height) + ")");
    }
    ZEQRESULT OnError(zeq::IZeqMediaEventNotifier* e, ZEQRESULT code) override
    {
        return Note(e, "error(" + std::to_string(code) + ")");
    }
    ZEQRESULT OnCapturePositionChanged(zeq::IZeqMediaEventNotifier* e, int32_t x, int32_t y, int32_t w,
                                       int32_t h) override
    {
        return Note(e, "position(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(w) + "," +
                           std::to_string(h) + ")");
    }
    ZEQRESULT OnCaptureEvent(zeq::IZeqMediaEventNotifier* e, zeq::ZeqShareCaptureEvent event, int32_t data,
                             void*) override
    {
        return Note(e, "event(" + std::to_string(static_cast<int>(event)) + "," + std::to_string(data) + ")");
    }

private:
    // The notifier is stored as the plain address of its IZeqMediaEventNotifier part, so a test
    // must compare it with a pointer of that same interface type, as TrackNotifier() gives.
    ZEQRESULT Note(const void* notifier, const std::string& what)
    {
        m_journal.Note(m_name + ":" + what, notifier);
        return ZEQ_E_FAIL; // an observer's answer is not looked at
    }
    std::string m_name;
    ShareEventJournal& m_journal;
};

// Journals encoder errors alone and answers the other reports with success, so frequent size or
// rate reports don't clutter the entries. The journal must outlive it.
class JournalLocalVideoObserver : public zeq::IZeqLocalVideoTrackObserver {
public:
    JournalLocalVideoObserver(std::string name, ShareEventJournal& journal)
        : m_name(std::move(name)), m_journal(journal)
    {}
    ZEQRESULT OnEncoderStateChanged(zeq::IZeqMediaTrack*, int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnEncodedResolutionUpdate(uint32_t, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnEncodedFrameRateUpdate(uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnStreamBandwidthUpdate(zeq::ZeqStreamBandwidthInfo*) override { return ZEQ_S_OK; }
    ZEQRESULT OnEncoderError(zeq::IZeqMediaTrack* track, int32_t error) override
    {
        // The cast prints the code as unsigned, so -1 appears as 4294967295. The notifier here is
        // the track's IZeqMediaTrack address, which may differ from its notifier address.
        m_journal.Note(m_name + ":error(" + std::to_string(static_cast<uint32_t>(error)) + ")", track);
        return ZEQ_S_OK;
    }
    ZEQRESULT OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo*) override { return ZEQ_S_OK; }
    ZEQRESULT OnGestureDetectionResult(int32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnBrbResult(bool) override { return ZEQ_S_OK; }

private:
    std::string m_name;
    ShareEventJournal& m_journal;
};

} // namespace zeqtest

namespace zeqtest {

// How many pictures reached a recording channel.
inline size_t DeliveredTo(RecordingSourceChannel& channel)
{
    size_t count = 0;
    for (const std::string& call : channel.Calls())
        if (call == "DeliverImage")
            ++count;
    return count;
}

// The share track with the camera path's members in reach.
class CameraShareHarness : public ShareTrackHarness {
public:
    std::string CameraId() const { return m_strCameraDeviceUniqueId; }
    kodo::IVyrVideoCapDevice* CameraDevice() const { return m_pCameraCapDevice; }
    kodo::IVyrVideoCapEngine* CameraEngine() const { return m_pVideoCapEngine; }
    uint32_t CameraFps() const { return m_uCameraCaptureFps.load(); }
    uint32_t CameraFrameInterval() const { return m_uCameraFrameInterval.load(); }
    uint32_t CameraFrames() const { return m_uCameraCapturedFrames.load(); }
    uint32_t CameraFramesTime() const { return m_uCameraFramesTime.load(); }
    // Seeds the counters so that UpdateCameraFrames() can be run from a known state without a
    // camera. These are three separate stores, so a thread reading meanwhile may see a mix of old
    // and new values.
    void SetCameraCounters(uint32_t fps, uint32_t frames, uint32_t time)
    {
        m_uCameraCaptureFps.store(fps);
        m_uCameraCapturedFrames.store(frames);
        m_uCameraFramesTime.store(time);
    }
    void UpdateCameraFrames() { _updateCameraCapatureFrames(); }
    ZEQRESULT FinitCamera() { return _FinitCameraCapturer(); }
    int32_t CaptureStatus() const { return m_eCaptureStatus; }
    uint32_t CaptureUiEvent() const { return m_uCaptureUiEvent; }
    int32_t SourceHeight() const { return m_nSourceHeight.load(); }
    // The notifier the track gives the events it raises itself.
    const void* TrackNotifier() { return static_cast<zeq::IZeqMediaEventNotifier*>(PrimaryPart()); }
};

// Share tracks over the stand-in video engine behind a counting hook.
class CameraShareTest : public ShareTrackTest {
protected:
    void SetUp() override
    {
        ShareTrackTest::SetUp();
        // Installed after the base set-up, so this is the hook in place when the test body starts.
        hook = new CameraShareKodoHook();
        zeq::setKodoHook(hook);
    }
    CameraShareHarness* MakeCameraShare()
    {
        auto* t = new CameraShareHarness();
        // The reference is taken before the track is listed or wired, so it is already held when
        // anything else gets to use it.
        t->AddRef();
        tracks.push_back(t);
        return t;
    }
    // Adds the fixture's recording channel and capture engine, so that what the track sends to its
    // source channel can be read back with ParamsOf().
    CameraShareHarness* MakeCameraShareWired()
    {
        CameraShareHarness* t = MakeCameraShare();
        t->PlaceSourceChannel(&channel);
        t->PlaceCaptureEngine(&engine);
        return t;
    }
    // The SetParams of parameter `id` the recording channel saw, as
    // "value" or "value+extra" with the extra integer.
    std::vector<std::string> ParamsOf(int32_t id)
    {
        // Keeps the order of the calls, repeats included; empty when the parameter was never set.
        std::vector<std::string> seen;
        for (const auto& p : channel.Params()) {
            if (p.id != id)
                continue;
            std::string text = std::to_string(p.value);
            // Four bytes of data are read as an integer: value 5 with data holding 30 gives
            // "5+30". Eight bytes would give "5+8bytes", and no data just "5".
            if (p.data.size() == 4) {
                int32_t extra = 0;
                // Copied rather than cast, since the byte buffer need not be aligned for an
                // int32_t.
                std::memcpy(&extra, p.data.data(), 4);
                text += "+" + std::to_string(extra);
            } else if (!p.data.empty()) {
                text += "+" + std::to_string(p.data.size()) + "bytes";
            }
            seen.push_back(text);
        }
        return seen;
    }

    CameraShareKodoHook* hook = nullptr;
};

} // namespace zeqtest
