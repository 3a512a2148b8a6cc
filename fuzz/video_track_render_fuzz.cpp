// Drives a video track's render options, render events, windows and
// external renderers as an application might, over the video engine
// stand-in: any option or event number, any size, a buffer of exactly that
// size (or none), windows and renderers added and removed in any order. The
// layer must read only within the buffer, keep one renderer per window and
// one deliverer per renderer, and release them all; ASan and UBSan catch
// the rest.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzInput.h"
#include "corekit/trace.h"
#include "fakes/FakeExternalRenderer.h"
#include "fakes/TestTracks.h"
#include "kodo/testing.h"

namespace {

using zeqfuzz::Reader;
using zeqfuzz::Require;

// Renderer types that matter to the layer: pictures, the RTP data hook and
// encoded video.
constexpr int32_t kTypes[] = {0, 6, 8, 9, 10, 11};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    corekit::set_external_trace_mask(-1);
    auto* track = new zeqtest::TestVideoTrack();
    track->AddRef();
    std::vector<zeqtest::FakeExternalRenderer> renderers;
    for (int32_t type : kTypes)
        renderers.emplace_back(type);

    Reader in{data, size};
    while (in.More()) {
        const uint8_t op = in.Take8();
        const uint8_t which = in.Take8();
        void* window = reinterpret_cast<void*>(uintptr_t{0x10} + (which & 3));
        zeqtest::FakeExternalRenderer* renderer = &renderers[which % renderers.size()];
        switch (op % 9) {
        case 0:
            (void)track->AddRenderWindow(window);
            break;
        case 1:
            (void)track->RemoveRenderWindow(window);
            break;
        case 2:
            (void)track->AddExternalRenderer(renderer, nullptr);
            break;
        case 3:
            (void)track->RemoveExternalRenderer(renderer);
            break;
        case 4: {
            zeq::_tagRenderWindowInfo info{in.Take8(), in.Take8(), 1.0f};
            (void)track->SetRenderWindowInfo(renderer, (which & 4) ? nullptr : &info);
            break;
        }
        case 5:
            (void)((which & 1) ? track->AttachAllRenders() : track->DetachAllRenders());
            break;
        default: {
            const auto number = static_cast<int32_t>(in.Take8() % 12);
            const uint32_t length = in.Take8() % 48;
            std::vector<uint8_t> buffer(length);
            for (uint8_t& b : buffer)
                b = in.Take8();
            void* value = (which & 8) ? nullptr : (buffer.empty() ? nullptr : buffer.data());
            // Events 7 and 9 may name a window by its handle.
            if ((which & 16) && length == 8)
                value = window;
            if (op % 9 == 6)
                (void)track->SetOption(static_cast<zeq::ZeqTrackOption>(number), value, length);
            else if (op % 9 == 7)
                (void)track->GetOption(static_cast<zeq::ZeqTrackOption>(number), value, length);
            else
                (void)track->SendEvent(static_cast<zeq::ZeqTrackEvent>(number), value, length);
            break;
        }
        }
        Require(track->WindowCount() <= 4);
        Require(track->ExternalCount() <= renderers.size());
        Require(track->WindowParamCount() == track->ExternalCount());
    }
    Require(track->Release() == 0);
    Require(kodo::testing::LiveRenderers().empty());
    return 0;
}
