// Captures a display of the screen-capture framework and writes a picture:
// lists the desktops and applications that can be shared and the windows
// of the screen, makes a screen-capture engine with a picture receiver of
// its own, adds the first desktop, starts, takes a few frames, writes the
// last whole frame as a PPM file (--out FILE), stops and releases
// everything. Exit status 0 only when every call succeeded and a frame
// arrived; --help, exit 2 for a wrong command line and 1 for a picture that
// cannot be written: common/ExampleArgs.h.
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/ExampleArgs.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/IZeqDkScreenCaptureEngineDeliverer.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqScreenCaptureEngine.h"
#include "zeq/IZeqScreenSourceEnumerator.h"
#include "zeq/IZeqWindowEnumerator.h"
#include "zeq/ZeqClientApi.h"

namespace {

constexpr int kFramesToTake = 3;

// Keeps a copy of the newest picture (BGRA rows) and counts pictures.
class PictureKeeper final : public zeq::IZeqDkScreenCaptureEngineDeliverer {
public:
    ZEQRESULT DeliverImage(kodo::IVyrVideoSample* sample) override
    {
        kodo::video_frame_struct_ format{};
        uint8_t* data = nullptr;
        uint64_t stride = 0;
        if (!sample || sample->GetFormat(&format) != 0 || sample->GetDataPointer(&data) != 0 ||
            sample->GetStride(&stride) != 0 || !data || format.iWidth <= 0 || format.iHeight <= 0 ||
            stride < static_cast<uint64_t>(format.iWidth) * 4)
            return ZEQ_E_FAIL;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_iFrames;
        m_arrived.notify_all();
        // Most frames carry only the part that changed; whole ones are kept.
        if (format.iWidth != m_iWantedWidth || format.iHeight != m_iWantedHeight)
            return ZEQ_S_OK;
        m_iWidth = format.iWidth;
        m_iHeight = format.iHeight;
        m_pixels.resize(static_cast<size_t>(format.iWidth * format.iHeight) * 4);
        for (int64_t y = 0; y < format.iHeight; ++y)
            std::memcpy(&m_pixels[static_cast<size_t>(y * format.iWidth) * 4], data + static_cast<uint64_t>(y) * stride,
                        static_cast<size_t>(format.iWidth) * 4);
        ++m_iWhole;
        return ZEQ_S_OK;
    }

    void Want(int64_t width, int64_t height)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_iWantedWidth = width;
        m_iWantedHeight = height;
    }
    int Whole()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_iWhole;
    }

    // Waits for `count` pictures in all, at most `seconds`.
    bool WaitFor(int count, int seconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        return m_arrived.wait_for(lock, std::chrono::seconds(seconds), [&] { return m_iFrames >= count; });
    }
    int Frames()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_iFrames;
    }
    // The newest whole picture when it is `width` x `height`. False when
    // there is none (`error` 0) or the file cannot be written (`error` is
    // the errno).
    bool WritePpm(const std::string& path, int64_t width, int64_t height, int& error)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        error = 0;
        if (m_iWidth != width || m_iHeight != height)
            return false;
        std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
        const size_t header = ppm.size();
        ppm.resize(header + static_cast<size_t>(width * height) * 3);
        for (size_t pixel = 0; pixel < static_cast<size_t>(width * height); ++pixel) {
            const uint8_t* bgra = &m_pixels[pixel * 4];
            char* rgb = &ppm[header + pixel * 3];
            rgb[0] = static_cast<char>(bgra[2]);
            rgb[1] = static_cast<char>(bgra[1]);
            rgb[2] = static_cast<char>(bgra[0]);
        }
        return zeqexample::WriteWholeFile(path, ppm.data(), ppm.size(), error);
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_arrived;
    int m_iFrames = 0;
    int m_iWhole = 0;
    int64_t m_iWantedWidth = 0, m_iWantedHeight = 0;
    int64_t m_iWidth = 0, m_iHeight = 0;
    std::vector<uint8_t> m_pixels;
};

class WindowPrinter final : public zeq::IZeqWindowCallback {
public:
    bool OnEnumWindow(const zeq::TavWindowInfo& window) override
    {
        std::printf("  window %lld of process %u: \"%s\"\n", static_cast<long long>(window.handle), window.processId,
                    window.title);
        ++count;
        return true;
    }
    int count = 0;
};

bool Check(bool ok, const char* what)
{
    std::printf("%s %s\n", ok ? "done:" : "FAILED:", what);
    return ok;
}

// Prints the sources of one enumerator; the first one with a reference
// into `first` when asked.
bool ListSources(zeq::IZeqMediaEngine* engine, zeq::ZeqScreenSourceType type, const char* kind,
                 zeq::IZeqScreenSource** first)
{
    zeq::IZeqScreenSourceEnumerator* list = nullptr;
    if (!Check(engine->CreateScreenSourceEnumerator(&list, type, true) == ZEQ_S_OK && list,
               (std::string("list the ") + kind + " sources").c_str()))
        return false;
    int count = 0;
    bool ok = list->GetNumber(count) == ZEQ_S_OK && count > 0;
    for (int i = 0; ok && i < count; ++i) {
        zeq::IZeqScreenSource* source = nullptr;
        if (list->GetSource(i, &source) != ZEQ_S_OK) {
            ok = false;
            break;
        }
        char unique[64] = {}, friendly[128] = {};
        int uniqueLength = sizeof unique, friendlyLength = sizeof friendly;
        zeq::_tagRect rect{};
        ok = source->GetUniqueName(unique, uniqueLength) == ZEQ_S_OK &&
             source->GetFriendlyName(friendly, friendlyLength) == ZEQ_S_OK && source->GetRect(rect) == ZEQ_S_OK;
        std::printf(
            "  %s %s \"%s\" at (%d, %d), %d x %d\n", kind, unique, friendly, rect.x, rect.y, rect.width, rect.height);
        if (first && i == 0)
            *first = source;
        else
            source->Release();
    }
    list->Release();
    return Check(ok, (std::string("read the ") + kind + " sources").c_str());
}

} // namespace

int main(int argc, char** argv)
{
    std::string out = "zeq_screen_capture.ppm";
    zeqexample::ExampleArgs args("zeq_screen_capture",
                                 "Lists the screens, applications and windows that can be shared, captures the\n"
                                 "first desktop and writes its last whole frame as a PPM picture.");
    args.Text("--out", "FILE", "the picture (default zeq_screen_capture.ppm)", out);
    if (!args.Parse(argc, argv))
        return args.ExitCode();
    std::string writePath;
    if (!zeqexample::KeepStandardOutputFor(out, &writePath))
        return zeqexample::FileError("zeq_screen_capture", "cannot write", out, errno);
    bool ok = Check(ZeqInit(0) == ZEQ_S_OK, "initialise the library");
    zeq::IZeqMediaEngine* engine = nullptr;
    ok = ok && Check(ZeqCreateMediaEngine(&engine) == ZEQ_S_OK && engine, "create a media engine");
    zeq::IZeqScreenSource* desktop = nullptr;
    ok = ok && ListSources(engine, zeq::ZeqScreenSourceType_Desktop, "desktop", &desktop);
    ok = ok && ListSources(engine, zeq::ZeqScreenSourceType_Application, "application", nullptr);
    zeq::IZeqWindowEnumerator* windows = nullptr;
    if (ok && Check(engine->CreateWindowEnumerator(&windows) == ZEQ_S_OK && windows, "make a window enumerator")) {
        WindowPrinter printer;
        ok = Check(windows->EnumWindows(&printer, zeq::IZeqWindowEnumerator::Option_All) && printer.count > 0,
                   "list the windows");
        windows->Destroy();
    }
    PictureKeeper keeper;
    int writeError = 0;
    zeq::IZeqScreenCaptureEngine* capture = ok ? zeq::ZeqCreateScreenCaptureEngine(&keeper) : nullptr;
    zeq::_tagRect rect{};
    if (capture) {
        ok = Check(desktop && desktop->GetRect(rect) == ZEQ_S_OK, "read the first desktop's size");
        keeper.Want(rect.width, rect.height);
        ok = ok && Check(capture->AddScreenSource(desktop) == ZEQ_S_OK, "add the first desktop to a capture engine") &&
             Check(capture->SetCaptureFps(15) == ZEQ_S_OK, "ask for 15 frames a second") &&
             Check(capture->Start() == ZEQ_S_OK, "start capturing") &&
             Check(keeper.WaitFor(kFramesToTake, 10), "take a few frames");
        // Later frames carry only what changed: ask for a whole one to keep.
        const int taken = keeper.Frames();
        ok = ok && Check(capture->ForceKeyFrame() == ZEQ_S_OK, "ask for a whole frame") &&
             Check(keeper.WaitFor(taken + 2, 10), "take the whole frame");
        ok = ok && Check(capture->Stop() == ZEQ_S_OK, "stop capturing");
        ok = ok && Check(keeper.WritePpm(writePath, rect.width, rect.height, writeError),
                         ("write the last frame to " + out).c_str());
        std::printf("%d frames arrived, %d of them whole (%d x %d)\n", keeper.Frames(), keeper.Whole(), rect.width,
                    rect.height);
        capture->Release();
    }
    if (desktop)
        desktop->Release();
    if (engine)
        engine->Release();
    ok = Check(ZeqUninit() == ZEQ_S_OK, "release the library") && ok;
    if (writeError != 0)
        return zeqexample::FileError("zeq_screen_capture", "cannot write", out, writeError);
    return ok && keeper.Whole() > 0 ? 0 : 1;
}
