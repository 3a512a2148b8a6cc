#pragma once
// Files, inputters and observers for the file capturer's tests.
#include <pthread.h>
#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "zeq/IZeqExternalInputter.h"
#include "zeq/IZeqMediaFileCapturer.h"

namespace zeqtest {

inline std::string CurrentThreadName()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof(name));
    return name;
}

// A directory of its own under the system's temporary directory, removed
// with what it holds when it goes.
class TempDir {
public:
    TempDir()
    {
        char pattern[] = "/tmp/zeq-media-files-XXXXXX";
        const char* made = mkdtemp(pattern);
        m_path = made ? made : "";
    }
    ~TempDir()
    {
        if (m_path.empty())
            return;
        if (DIR* dir = opendir(m_path.c_str())) {
            while (dirent* entry = readdir(dir)) {
                const std::string name = entry->d_name;
                if (name != "." && name != "..")
                    std::remove((m_path + "/" + name).c_str());
            }
            closedir(dir);
        }
        rmdir(m_path.c_str());
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

inline bool WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && ok;
}

// `count` bytes whose every byte is `value`.
inline std::vector<uint8_t> Filled(size_t count, uint8_t value) { return std::vector<uint8_t>(count, value); }

// Frames of `frameBytes` each, frame i (from 0) filled with the byte i + 1,
// and a tail of `tailBytes` filled with 0xEE.
inline std::vector<uint8_t> NumberedFrames(size_t frameBytes, int frames, size_t tailBytes = 0)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < frames; ++i) {
        const std::vector<uint8_t> frame = Filled(frameBytes, static_cast<uint8_t>(i + 1));
        bytes.insert(bytes.end(), frame.begin(), frame.end());
    }
    bytes.insert(bytes.end(), tailBytes, 0xEE);
    return bytes;
}

// The number of open file descriptors of the process.
inline int OpenDescriptorCount()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir))
            ++count;
        closedir(dir);
    }
    return count;
}

// WAV images built chunk by chunk, little-endian.
class WavImage {
public:
    WavImage& Tag(const char* tag)
    {
        m_bytes.insert(m_bytes.end(), tag, tag + 4);
        return *this;
    }
    WavImage& U16(uint32_t v)
    {
        m_bytes.push_back(static_cast<uint8_t>(v));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    WavImage& U32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    WavImage& Bytes(const std::vector<uint8_t>& bytes)
    {
        m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
        return *this;
    }
    // "RIFF", a size (the true one unless given) and "WAVE".
    WavImage& Riff(uint32_t size = 0)
    {
        Tag("RIFF").U32(size).Tag("WAVE");
        m_bFixRiff = size == 0;
        return *this;
    }
    // A 16-byte PCM "fmt " chunk.
    WavImage& Fmt(uint32_t channels, uint32_t rate, uint32_t bits, uint32_t tag = 1)
    {
        const uint32_t align = channels * bits / 8;
        return Tag("fmt ").U32(16).U16(tag).U16(channels).U32(rate).U32(rate * align).U16(align).U16(bits);
    }
    // A chunk whose size field is `size` (the body's own unless given) and
    // its body, with the pad byte of an odd size.
    WavImage& Chunk(const char* tag, const std::vector<uint8_t>& body, int64_t size = -1, bool pad = true)
    {
        Tag(tag).U32(size < 0 ? static_cast<uint32_t>(body.size()) : static_cast<uint32_t>(size)).Bytes(body);
        if (pad && (body.size() & 1))
            m_bytes.push_back(0);
        return *this;
    }
    std::vector<uint8_t> Done() const
    {
        std::vector<uint8_t> out = m_bytes;
        if (m_bFixRiff && out.size() >= 8) {
            const auto size = static_cast<uint32_t>(out.size() - 8);
            for (int i = 0; i < 4; ++i)
                out[4 + i] = static_cast<uint8_t>(size >> (8 * i));
        }
        return out;
    }

private:
    std::vector<uint8_t> m_bytes;
    bool m_bFixRiff = false;
};

// A canonical WAV image of `data` as 16-bit PCM.
inline std::vector<uint8_t> CanonicalWav(uint32_t channels, uint32_t rate, const std::vector<uint8_t>& data)
{
    return WavImage().Riff().Fmt(channels, rate, 16).Chunk("data", data).Done();
}

inline zeq::_tagVideoRawFormat VideoFormat(int32_t rawType, int32_t width, int32_t height, float fps)
{
    zeq::_tagVideoRawFormat format{};
    format.eRawType = rawType;
    format.iWidth = width;
    format.iHeight = height;
    format.fFrameRate = fps;
    return format;
}

// Linear PCM (raw type 1).
inline zeq::_tagAudioRawFormat AudioFormat(int32_t rate, int32_t channels, int32_t bits = 16)
{
    zeq::_tagAudioRawFormat format{};
    format.eRawType = 1;
    format.iChannels = channels;
    format.iSampleRate = rate;
    format.iBitsPerSample = bits;
    return format;
}

// One frame handed to an inputter.
struct InputFrame {
    int64_t timestamp = 0;
    zeq::ZeqMediaFormatType type = zeq::ZeqMediaFormatAudioRaw;
    std::vector<uint8_t> format; // the record as it was during the call
    std::vector<uint8_t> data;
    std::string thread;
};

// An inputter that keeps what it receives (the format record by the size of
// its type) and answers `answer`. `onInput` runs inside each call.
class RecordingInputter final : public zeq::IZeqExternalInputter {
public:
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override { return --m_refs; }
    uint32_t GetRefCount() override { return m_refs; }
    ZEQRESULT QueryInterface(const _tagUUID&, void** out) override
    {
        if (out)
            *out = nullptr;
        return ZEQ_E_NOINTERFACE;
    }
    ZEQRESULT InputMediaData(zeq::IZeqMediaPackage*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT InputMediaData(int64_t timestamp, zeq::ZeqMediaFormatType type, void* format, uint8_t* data,
                             uint32_t length) override
    {
        InputFrame frame;
        frame.timestamp = timestamp;
        frame.type = type;
        const size_t formatSize =
            type == zeq::ZeqMediaFormatVideoRaw ? sizeof(zeq::_tagVideoRawFormat) : sizeof(zeq::_tagAudioRawFormat);
        if (format)
            frame.format.assign(static_cast<uint8_t*>(format), static_cast<uint8_t*>(format) + formatSize);
        if (data)
            frame.data.assign(data, data + length);
        frame.thread = CurrentThreadName();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_frames.push_back(std::move(frame));
        }
        if (onInput)
            onInput();
        if (onFrame)
            onFrame(data, length);
        return answer;
    }
    ZEQRESULT InputMediaDataEx(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t,
                               const zeq::_tagInputMediaDataConfig*) override
    {
        return ZEQ_E_NOTIMPL;
    }

    std::vector<InputFrame> Frames() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames;
    }
    size_t Count() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_frames.size();
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_frames.clear();
    }
    // The first byte of each frame's data, in order.
    std::vector<int> FirstBytes() const
    {
        std::vector<int> out;
        for (const InputFrame& frame : Frames())
            out.push_back(frame.data.empty() ? -1 : frame.data[0]);
        return out;
    }

    ZEQRESULT answer = ZEQ_S_OK;
    std::function<void()> onInput;
    // Runs inside each call with the frame as the capturer handed it over.
    std::function<void(const uint8_t*, uint32_t)> onFrame;

private:
    std::atomic<uint32_t> m_refs{0};
    mutable std::mutex m_mutex;
    std::vector<InputFrame> m_frames;
};

// An observer that writes "<name>@<thread>" into a shared log at each end
// of stream.
class LoggingObserver final : public zeq::IZeqMediaFileCapturerObserver {
public:
    LoggingObserver(std::string name, std::vector<std::string>& log, std::mutex& mutex)
        : m_name(std::move(name)), m_log(log), m_mutex(mutex)
    {}
    void OnEndOfStream(zeq::IZeqMediaEventNotifier* notifier) override
    {
        lastNotifier = notifier;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(m_name + "@" + CurrentThreadName());
    }
    std::atomic<zeq::IZeqMediaEventNotifier*> lastNotifier{nullptr};

private:
    const std::string m_name;
    std::vector<std::string>& m_log;
    std::mutex& m_mutex;
};

} // namespace zeqtest
