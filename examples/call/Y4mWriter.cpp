#include "Y4mWriter.h"

#include <cerrno>
#include <cstring>

namespace zeqcall {

Y4mWriter::~Y4mWriter()
{
    (void)Close();
}

bool Y4mWriter::Open(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pFile = std::fopen(path.c_str(), "wb");
    return m_pFile != nullptr;
}

bool Y4mWriter::WriteLocked(const void* data, size_t size)
{
    if (m_iFirstError != 0)
        return false;
    if (std::fwrite(data, 1, size, m_pFile) == size)
        return true;
    m_iFirstError = errno != 0 ? errno : EIO;
    return false;
}

void Y4mWriter::Write(uint32_t width, uint32_t height, const uint8_t* const planes[3], const uint32_t strides[3])
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pFile)
        return;
    if (m_uWidth == 0) {
        m_uWidth = width;
        m_uHeight = height;
        const std::string header = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) +
                                   " F15:1 Ip A1:1 C420jpeg\n";
        (void)WriteLocked(header.data(), header.size());
    } else if (width != m_uWidth || height != m_uHeight) {
        ++m_uOtherSize;
        return;
    }
    static const char kFrame[] = "FRAME\n";
    bool ok = WriteLocked(kFrame, sizeof kFrame - 1);
    for (int p = 0; p < 3 && ok; ++p) {
        const uint32_t rows = p == 0 ? height : (height + 1) / 2;
        const uint32_t columns = p == 0 ? width : (width + 1) / 2;
        for (uint32_t row = 0; row < rows && ok; ++row)
            ok = WriteLocked(planes[p] + size_t{row} * strides[p], columns);
    }
    if (ok)
        ++m_uWritten;
}

bool Y4mWriter::Close()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_pFile)
        return m_iFirstError == 0;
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

} // namespace zeqcall
