#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>

#include "call/VideoLoopback.h"

namespace zeqshare {

// What the viewer's remote screen-share track renders: every picture goes
// to the Y4M renderer (counted and written, when there is a file), and its
// size and arrival are noted, for the size of the pictures received, how
// many came in another size than the first and the rate they came at, and
// how many came after the track first lost a key frame (a view that
// recovers). Called on the video engine's threads.
class ShareViewRenderer final : public zeqcall::Y4mRenderer {
public:
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage* package) override;
    using zeqcall::Y4mRenderer::RenderMediaData;

    // The track's key-frame losses (set before the renderer is given to the
    // track; it outlives the renderer's use).
    void SetLosses(const zeqcall::PictureLossCounter* losses) { m_pLosses = losses; }

    struct Figures {
        uint32_t pictures = 0;
        uint32_t width = 0, height = 0; // the first picture's
        uint32_t otherSize = 0;
        double rate = 0;        // pictures a second from the first to the last
        uint32_t afterLoss = 0; // rendered after the first key-frame loss
    };
    Figures Read();

private:
    const zeqcall::PictureLossCounter* m_pLosses = nullptr;
    std::mutex m_mutex;
    Figures m_figures;
    std::chrono::steady_clock::time_point m_first, m_last;
};

} // namespace zeqshare
