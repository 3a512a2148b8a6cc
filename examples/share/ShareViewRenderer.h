#pragma once
#include <chrono>
#include <cstdint>
#include <mutex>

#include "call/VideoLoopback.h"

namespace zeqshare {

// What the viewer's remote screen-share track renders: every picture goes
// to the Y4M renderer (counted and written, when there is a file), and its
// size and arrival are noted, for the size of the pictures received, how
// many came in another size than the first and the rate they came at.
// Called on the video engine's threads.
class ShareViewRenderer final : public zeqcall::Y4mRenderer {
public:
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage* package) override;
    using zeqcall::Y4mRenderer::RenderMediaData;

    struct Figures {
        uint32_t pictures = 0;
        uint32_t width = 0, height = 0; // the first picture's
        uint32_t otherSize = 0;
        double rate = 0; // pictures a second from the first to the last
    };
    Figures Read();

private:
    std::mutex m_mutex;
    Figures m_figures;
    std::chrono::steady_clock::time_point m_first, m_last;
};

} // namespace zeqshare
