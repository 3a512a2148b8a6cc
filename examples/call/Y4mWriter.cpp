/*
 * Writes pictures to a YUV4MPEG2 file and corrects the frame rate in the header when the file
 * closes. Write emits the header with the first picture, then one FRAME line and three planes per
 * picture, through WriteLocked, which remembers the first failure. Close derives the rate from the
 * arrival times Write recorded and overwrites the header in place, so the header must keep its
 * length. The members are shared under m_mutex; the methods named Locked expect the caller to hold
 * it.
 */
#include "Y4mWriter.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <numeric>

namespace zeqcall {

namespace {

// Every header is padded to this size with an "X" field, which readers
// skip, so that the measured rate fits in at the end (readers take headers
// of 80 bytes at least).
constexpr size_t kHeaderSize = 64;

} // namespace

void Y4mRate(double picturesPerSecond, uint32_t& numerator, uint32_t& denominator)
{
    const double whole = std::round(picturesPerSecond);
    if (whole >= 1 && std::fabs(picturesPerSecond - whole) <= 0.02 * picturesPerSecond) {
        numerator = static_cast<uint32_t>(whole);
        denominator = 1;
        return;
    }
    // The floor of one thousandth keeps the numerator from becoming 0: 0.0001 gives 1:1000.
    const auto thousandths = static_cast<uint32_t>(std::max(1.0, std::round(picturesPerSecond * 1000)));
    const uint32_t divisor = std::gcd(thousandths, 1000u);
    numerator = thousandths / divisor;
    denominator = 1000 / divisor;
}

Y4mWriter::~Y4mWriter() { (void)Close(); }

bool Y4mWriter::Open(const std::string& path, double askedPerSecond)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pFile = std::fopen(path.c_str(), "wb");
    if (!m_pFile)
        return false;
    // A seek by zero bytes moves nothing but fails on a pipe, which tells Close whether it can
    // return to the header.
    m_bSeekable = std::fseek(m_pFile, 0, SEEK_CUR) == 0;
    Y4mRate(askedPerSecond, m_uRateNumerator, m_uRateDenominator);
    return true;
}

void Y4mWriter::ScaleOtherSizes()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bScale = true;
}

// After one failure nothing more is written, so the error Close reports is the first one. EIO
// stands in when fwrite fails without setting errno.
bool Y4mWriter::WriteLocked(const void* data, size_t size)
{
    if (m_iFirstError != 0)
        return false;
    errno = 0;
    if (std::fwrite(data, 1, size, m_pFile) == size)
        return true;
    m_iFirstError = errno != 0 ? errno : EIO;
    return false;
}

// For 1280x720 at 30:1 the text takes 49 characters, 14 dots bring it to 63 and the newline makes
// 64. A longer rate such as 2469:200 uses up dots instead of moving the pictures behind it.
std::string Y4mWriter::HeaderLocked() const
{
    std::string header = "YUV4MPEG2 W" + std::to_string(m_uWidth) + " H" + std::to_string(m_uHeight) + " F" +
                         std::to_string(m_uRateNumerator) + ":" + std::to_string(m_uRateDenominator) +
                         " Ip A1:1 C420jpeg XPAD=";
    if (header.size() < kHeaderSize - 1)
        header.resize(kHeaderSize - 1, '.');
    return header + "\n";
}

void Y4mWriter::Write(uint32_t width, uint32_t height, const uint8_t* const planes[3], const uint32_t strides[3])
{
    // Taken before the lock, so that waiting for another thread's write does not count as arrival
    // time.
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pFile)
        return;
    // Width 0 means that no picture has come yet; this one fixes the size for the whole file.
    if (m_uWidth == 0) {
        m_uWidth = width;
        m_uHeight = height;
        const std::string header = HeaderLocked();
        m_uHeaderSize = header.size();
        (void)WriteLocked(header.data(), header.size());
    }
    const bool other = width != m_uWidth || height != m_uHeight;
    if (other)
        ++m_uOtherSize;
    if (other && !m_bScale)
        return;
    static const char kFrame[] = "FRAME\n";
    const bool ok = WriteLocked(kFrame, sizeof kFrame - 1) &&
                    (other ? WriteScaledLocked(width, height, planes, strides) : WritePlanesLocked(planes, strides));
    if (!ok)
        return;
    // Only pictures written in full move the count and the times, so pictures left out do not
    // distort the measured rate.
    if (m_uWritten++ == 0)
        m_first = now;
    m_last = now;
}

bool Y4mWriter::WritePlanesLocked(const uint8_t* const planes[3], const uint32_t strides[3])
{
    bool ok = true;
    for (int p = 0; p < 3 && ok; ++p) {
        // Chroma planes are halved rounding up: a picture 5 wide has 3 chroma columns. Only
        // `columns` bytes of a row are written, so stride padding stays out of the file.
        const uint32_t rows = p == 0 ? m_uHeight : (m_uHeight + 1) / 2;
        const uint32_t columns = p == 0 ? m_uWidth : (m_uWidth + 1) / 2;
        for (uint32_t row = 0; row < rows && ok; ++row)
            ok = WriteLocked(planes[p] + size_t{row} * strides[p], columns);
    }
    return ok;
}

bool Y4mWriter::WriteScaledLocked(uint32_t width, uint32_t height, const uint8_t* const planes[3],
                                  const uint32_t strides[3])
{
    const uint8_t* scaledPlanes[3];
    uint32_t scaledStrides[3];
    size_t offsets[3];
    size_t total = 0;
    for (int p = 0; p < 3; ++p) {
        offsets[p] = total;
        scaledStrides[p] = p == 0 ? m_uWidth : (m_uWidth + 1) / 2;
        total += size_t{scaledStrides[p]} * (p == 0 ? m_uHeight : (m_uHeight + 1) / 2);
    }
    // Pointers into the buffer are taken only after this resize, which may move it. For a 4x2
    // header size the offsets are 0, 8 and 10 and the total is 12.
    m_scaled.resize(total);
    for (int p = 0; p < 3; ++p) {
        const uint32_t rows = p == 0 ? m_uHeight : (m_uHeight + 1) / 2;
        const uint32_t columns = scaledStrides[p];
        const uint32_t fromRows = p == 0 ? height : (height + 1) / 2;
        const uint32_t fromColumns = p == 0 ? width : (width + 1) / 2;
        uint8_t* to = m_scaled.data() + offsets[p];
        for (uint32_t row = 0; row < rows; ++row) {
            // Dividing before multiplying by the stride lands on the start of a source row. From
            // 360 rows to 720, row 719 reads row 359; the result stays below fromRows because row
            // is below rows.
            const uint8_t* from = planes[p] + uint64_t{row} * fromRows / rows * strides[p];
            for (uint32_t column = 0; column < columns; ++column)
                to[size_t{row} * columns + column] = from[uint64_t{column} * fromColumns / columns];
        }
        scaledPlanes[p] = to;
    }
    return WritePlanesLocked(scaledPlanes, scaledStrides);
}

// A second call, such as the destructor's after an explicit Close, finds no file and repeats the
// outcome.
bool Y4mWriter::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pFile)
        return m_iFirstError == 0;
    // N pictures span N - 1 intervals from the first to the last.
    const double span = std::chrono::duration<double>(m_last - m_first).count();
    // 61 pictures over 2 seconds give 60 / 2 = 30:1. The span test keeps the division from meeting
    // zero.
    if (m_bSeekable && m_uWritten >= 2 && span > 0) {
        m_bMeasured = true;
        Y4mRate((m_uWritten - 1) / span, m_uRateNumerator, m_uRateDenominator);
        const std::string header = HeaderLocked();
        // A header of another length would run into the first FRAME line or leave old bytes
        // behind. The error set here makes WriteLocked refuse it, so the header on file stays as
        // it was.
        if (header.size() != m_uHeaderSize && m_iFirstError == 0)
            m_iFirstError = EOVERFLOW;
        if (m_iFirstError == 0 && (std::fflush(m_pFile) != 0 || std::fseek(m_pFile, 0, SEEK_SET) != 0))
            m_iFirstError = errno != 0 ? errno : EIO;
        (void)WriteLocked(header.data(), header.size());
    }
    errno = 0;
    // Closing sends out the bytes still buffered, so a write error may first appear here.
    if (std::fclose(m_pFile) != 0 && m_iFirstError == 0)
        m_iFirstError = errno != 0 ? errno : EIO;
    m_pFile = nullptr;
    if (m_iFirstError != 0)
        errno = m_iFirstError;
    return m_iFirstError == 0;
}

uint32_t Y4mWriter::Written()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uWritten;
}

uint32_t Y4mWriter::OtherSize()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_uOtherSize;
}

bool Y4mWriter::RateMeasured()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bMeasured;
}

std::string Y4mWriter::Rate()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return std::to_string(m_uRateNumerator) + ":" + std::to_string(m_uRateDenominator);
}

} // namespace zeqcall
