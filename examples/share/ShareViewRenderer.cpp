/*
 * Lets the base renderer handle each picture, then records sizes, times and losses for those it
 * accepted. Rendering and Read share the figures under m_mutex, so Read returns a consistent copy.
 */
#include "ShareViewRenderer.h"

#include <cstring>

#include "zeq/IZeqMediaPackage.h"
#include "zeq/ZeqLocalVideoRecords.h"

namespace zeqshare {

ZEQRESULT ShareViewRenderer::RenderMediaData(zeq::IZeqMediaPackage* package)
{
    // Taken before the base does its work, so the time that work takes is not added to this
    // picture's arrival time.
    const auto now = std::chrono::steady_clock::now();
    const ZEQRESULT rendered = zeqcall::Y4mRenderer::RenderMediaData(package);
    if (rendered != ZEQ_S_OK)
        return rendered;
    // The base took the picture, so its format record is there and whole.
    uint8_t* format = nullptr;
    (void)package->GetFormatPointer(&format);
    zeq::_tagVideoRawFormatWithStride f;
    std::memcpy(&f, format, sizeof f);
    const auto width = static_cast<uint32_t>(f.stVideoRawFormat.iWidth);
    const auto height = static_cast<uint32_t>(f.stVideoRawFormat.iHeight);
    // Once any loss has been reported, every later picture counts as after a loss, not just the
    // next one.
    const bool afterLoss = m_pLosses && m_pLosses->Losses() > 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (afterLoss)
        ++m_figures.afterLoss;
    // The first picture sets the size that later ones are compared with.
    if (m_figures.pictures++ == 0) {
        m_figures.width = width;
        m_figures.height = height;
        m_first = now;
    } else if (width != m_figures.width || height != m_figures.height) {
        ++m_figures.otherSize;
    }
    m_last = now;
    return ZEQ_S_OK;
}

ShareViewRenderer::Figures ShareViewRenderer::Read()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    Figures figures = m_figures;
    const double span = std::chrono::duration<double>(m_last - m_first).count();
    // Pictures are one more than the gaps between them: 31 pictures over 2 seconds make 30 gaps, a
    // rate of 15. Fewer than two give 0.
    figures.rate = figures.pictures >= 2 && span > 0 ? (figures.pictures - 1) / span : 0;
    return figures;
}

} // namespace zeqshare
