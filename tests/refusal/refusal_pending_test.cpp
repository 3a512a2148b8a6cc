// The rows of the kinds that register nothing with an engine themselves:
// the file capturer, and the file renderer, which the track it renders for
// registers.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>

#include "refusal/RefusalSupport.h"
#include "refusal/RefusalTable.h"
#include "refusal/RemoteVideoRefusalCall.h"
#include "zeq/IZeqMediaFileRenderer.h"

namespace {

using zeqtest::refusal::kDeleteListenChannel;
using zeqtest::refusal::kRemoveRender;
using zeqtest::refusal::ListenChannelsCallTheirSinks;
using zeqtest::refusal::Refuse;
using zeqtest::refusal::RemoteVideoRefusalCall;
using zeqtest::refusal::Way;

// ---- kinds that register nothing with an engine ----

constexpr const char* kCapturerNothing =
    "the file capturer registers nothing with an engine: it reads its file on a timer of its own and pushes into the "
    "application's inputter, whose track registers what it needs";
ZEQ_REFUSAL_ROW({"file capturer", Way::Remove, kCapturerNothing, nullptr});
ZEQ_REFUSAL_ROW({"file capturer", Way::Stop, kCapturerNothing, nullptr});
ZEQ_REFUSAL_ROW({"file capturer", Way::UnInit, kCapturerNothing, nullptr});
ZEQ_REFUSAL_ROW({"file capturer", Way::LastRelease, kCapturerNothing, nullptr});

// ---- the file renderer ----

// A file renderer of the call's engine whose buffers a counting sink takes
// instead of files.
class CountedFileRenderer : public zeq::IZeqMediaFileRenderSink {
public:
    explicit CountedFileRenderer(zeq::IZeqMediaEngine* engine)
    {
        EXPECT_EQ(engine->CreateMediaFileRenderer(&renderer), ZEQ_S_OK);
        if (renderer) {
            EXPECT_EQ(renderer->SetRenderSink(this), ZEQ_S_OK);
        }
    }
    ~CountedFileRenderer() override { Release(); }
    CountedFileRenderer(const CountedFileRenderer&) = delete;
    CountedFileRenderer& operator=(const CountedFileRenderer&) = delete;

    ZEQRESULT OnRenderData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override
    {
        buffers.fetch_add(1);
        return ZEQ_S_OK;
    }
    // The application's last reference.
    void Release()
    {
        if (renderer)
            renderer->Release();
        renderer = nullptr;
    }

    zeq::IZeqMediaFileRenderer* renderer = nullptr;
    std::atomic<int> buffers{0};
};

// The file renderer registers nothing itself: the track it renders for
// makes a deliverer that calls it and attaches that to the listen channel.
// The channel refuses to give the deliverer up: the removal answers the
// refusal and the file renderer stays the track's, still written to, until
// the next removal takes it off. (A file renderer answers render type 0,
// which the audio send tracks do not serve and the remote audio track
// serves by pulling from the renderer's own thread, with no engine between
// them.)
ZEQ_REFUSAL_ROW({"file renderer", Way::Remove, nullptr, [] {
                     RemoteVideoRefusalCall call;
                     ASSERT_NE(call.track, nullptr);
                     CountedFileRenderer file(call.Engine());
                     ASSERT_NE(file.renderer, nullptr);
                     zeqtest::refusal::RendererRemovalRefused(
                         call.track, file.renderer, kRemoveRender, [&] { call.Feed(); },
                         [&] { return file.buffers.load(); });
                     file.Release();
                     call.Release();
                 }});

// The track that holds the file renderer goes first, with the engine
// keeping the listen channel and so the renderer's deliverer: the track cut
// the deliverer off from the renderer, whose last Release follows.
ZEQ_REFUSAL_ROW({"file renderer", Way::LastRelease, nullptr, [] {
                     RemoteVideoRefusalCall call;
                     ASSERT_NE(call.track, nullptr);
                     CountedFileRenderer file(call.Engine());
                     ASSERT_NE(file.renderer, nullptr);
                     zeq::_tagVideoRawFormat format{};
                     format.eRawType = 1;
                     ASSERT_EQ(call.track->AddExternalRenderer(file.renderer, &format), ZEQ_S_OK);
                     call.Feed();
                     ASSERT_GT(file.buffers.load(), 0);
                     Refuse(kDeleteListenChannel);
                     zeqtest::refusal::GiveBackAndRelease([] {},
                                                          [&] {
                                                              call.Release();
                                                              file.Release();
                                                          },
                                                          ListenChannelsCallTheirSinks, true);
                 }});

constexpr const char* kRendererNoStop =
    "the file renderer has no Stop or UnInit of its own: it stops its pull thread and closes its files at its last "
    "Release (its row), and gives nothing back to an engine; the track that holds it gives back its deliverer or "
    "transport in that track's rows";
ZEQ_REFUSAL_ROW({"file renderer", Way::Stop, kRendererNoStop, nullptr});
ZEQ_REFUSAL_ROW({"file renderer", Way::UnInit, kRendererNoStop, nullptr});

} // namespace
