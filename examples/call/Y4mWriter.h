#pragma once
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>

namespace zeqcall {

// A YUV4MPEG2 file of 4:2:0 pictures. The header takes the size of the
// first picture; a picture of another size is counted and not written (a
// Y4M stream has one size). Pictures may come from any thread.
class Y4mWriter {
public:
    Y4mWriter() = default;
    ~Y4mWriter();
    Y4mWriter(const Y4mWriter&) = delete;
    Y4mWriter& operator=(const Y4mWriter&) = delete;

    // Creates the file (nothing is written before the first picture); false
    // with errno set when it cannot be created.
    [[nodiscard]] bool Open(const std::string& path);
    // One picture from its three planes, row by row by their strides.
    void Write(uint32_t width, uint32_t height, const uint8_t* const planes[3], const uint32_t strides[3]);
    // False when any write failed (errno is the first failure's).
    [[nodiscard]] bool Close();

    uint32_t Written();
    uint32_t OtherSize();

private:
    [[nodiscard]] bool WriteLocked(const void* data, size_t size);

    std::mutex m_mutex;
    std::FILE* m_pFile = nullptr;
    uint32_t m_uWidth = 0;
    uint32_t m_uHeight = 0;
    uint32_t m_uWritten = 0;
    uint32_t m_uOtherSize = 0;
    int m_iFirstError = 0;
};

} // namespace zeqcall
