#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

namespace zeqcall {

// A YUV4MPEG2 file of 4:2:0 pictures. The header takes the size of the
// first picture; a picture of another size is counted and not written (a
// Y4M stream has one size), or, after ScaleOtherSizes, counted and written
// scaled to the first size. The header's frame rate is the rate the
// pictures came at: Close measures it over the pictures written and
// rewrites the header with it (the header keeps room for any rate). A file
// that cannot seek (a pipe, a terminal) cannot have its header rewritten:
// its header carries the rate asked of the pictures' source instead.
// Pictures may come from any thread.
class Y4mWriter {
public:
    Y4mWriter() = default;
    ~Y4mWriter();
    Y4mWriter(const Y4mWriter&) = delete;
    Y4mWriter& operator=(const Y4mWriter&) = delete;

    // Creates the file (nothing is written before the first picture); false
    // with errno set when it cannot be created. `askedPerSecond`: the rate
    // asked of the source, the header's where the file cannot seek.
    [[nodiscard]] bool Open(const std::string& path, double askedPerSecond);
    // Pictures of another size than the first are scaled to it (each
    // sample the nearest one of the picture) instead of left out.
    void ScaleOtherSizes();
    // One picture from its three planes, row by row by their strides.
    void Write(uint32_t width, uint32_t height, const uint8_t* const planes[3], const uint32_t strides[3]);
    // Writes the measured rate into the header and closes; false when any
    // write failed (errno is the first failure's).
    [[nodiscard]] bool Close();

    uint32_t Written();
    uint32_t OtherSize();
    // The header's rate, "30:1" say (after Close; with fewer than two
    // pictures there is nothing to measure and it stays the rate asked).
    std::string Rate();
    // True when Close measured the rate; false where the file cannot seek
    // or fewer than two pictures came, so that the rate is the one asked.
    bool RateMeasured();

private:
    [[nodiscard]] bool WriteLocked(const void* data, size_t size);
    // The three planes of a picture of the header's size.
    [[nodiscard]] bool WritePlanesLocked(const uint8_t* const planes[3], const uint32_t strides[3]);
    // The picture scaled to the header's size.
    [[nodiscard]] bool WriteScaledLocked(uint32_t width, uint32_t height, const uint8_t* const planes[3],
                                         const uint32_t strides[3]);
    std::string HeaderLocked() const;

    std::mutex m_mutex;
    std::FILE* m_pFile = nullptr;
    uint32_t m_uWidth = 0;
    uint32_t m_uHeight = 0;
    size_t m_uHeaderSize = 0;
    uint32_t m_uWritten = 0;
    uint32_t m_uOtherSize = 0;
    bool m_bScale = false;
    bool m_bSeekable = false;
    bool m_bMeasured = false;
    std::vector<uint8_t> m_scaled;
    std::chrono::steady_clock::time_point m_first;
    std::chrono::steady_clock::time_point m_last;
    uint32_t m_uRateNumerator = 30;
    uint32_t m_uRateDenominator = 1;
    int m_iFirstError = 0;
};

// Pictures a second as a Y4M ratio: a whole number when the rate is within
// 2 % of one, else thousandths reduced ("29.5" gives 59:2).
void Y4mRate(double picturesPerSecond, uint32_t& numerator, uint32_t& denominator);

} // namespace zeqcall
