#pragma once
// A preview track the refusal tests start: on the first camera, paced by
// hand.
#include <gtest/gtest.h>

#include "fakes/CameraOwnerFakes.h"
#include "kodo/testing.h"
#include "zeq/IZeqVideoPreviewTrack.h"

namespace zeqtest::refusal {

// A started preview track of `engine` (with the application's reference),
// or null after a reported failure. Pictures come when stepped.
template <class Engine>
zeq::IZeqVideoPreviewTrack* StartedPreview(Engine* engine)
{
    kodo::testing::SetManualPacing(nullptr, true);
    zeq::IZeqVideoPreviewTrack* track = nullptr;
    EXPECT_EQ(engine->CreateVideoPreviewTrack(&track), ZEQ_S_OK);
    zeq::IZeqMediaDevice* camera = zeqtest::CameraDevice(0);
    EXPECT_NE(camera, nullptr);
    if (!track || !camera) {
        if (camera)
            camera->Release();
        if (track)
            track->Release();
        return nullptr;
    }
    EXPECT_EQ(track->SetCaptureDevice(camera), ZEQ_S_OK);
    camera->Release();
    if (track->Start(true) != ZEQ_S_OK) {
        ADD_FAILURE() << "the preview does not start";
        track->Release();
        return nullptr;
    }
    return track;
}

} // namespace zeqtest::refusal
