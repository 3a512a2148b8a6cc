// The video-engine stand-in's screen processing object: its input record,
// synchronous delivery to the deliverers behind its provider, and the
// per-deliverer interval judged by the pictures' timestamps; and the
// hardware-encoder answer.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ProcessDefaults.h"
#include "fakes/CameraOwnerFakes.h"
#include "fakes/FakeVideoSample.h"
#include "kodo/IVyrVideoProcessing.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"

namespace {

using KodoScreenProcessing = zeqtest::ProcessDefaultsTest;

// Holds one reference to each of the two interfaces and gives both back at scope end, the provider
// first because it was obtained from the processing object. The null checks cover a setup that
// stopped half-way. Pass it by reference: a copy would release the same references twice.
struct Made {
    kodo::IVyrVideoProcessing* processing = nullptr;
    kodo::IVyrVideoProvider* provider = nullptr;
    ~Made()
    {
        if (provider)
            provider->Release();
        if (processing)
            processing->Release();
    }
};

// Fills the struct through its parameter because ASSERT_EQ compiles only in a function that
// returns void.
void MakeScreenProcessing(Made& made)
{
    ASSERT_EQ(KodoVyrCreateVideoProcessing(1, nullptr, &made.processing, 0), kodo::VYR_OK);
    void* view = nullptr;
    ASSERT_EQ(made.processing->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view), kodo::VYR_OK);
    made.provider = static_cast<kodo::IVyrVideoProvider*>(view);
}

TEST_F(KodoScreenProcessing, InputRecordIsKept)
{
    Made made;
    MakeScreenProcessing(made);
    EXPECT_EQ(made.processing->SetInputFormat(nullptr), kodo::VYR_E_INVALIDARG);
    kodo::VyrVideoProcessingInput input{};
    input.stFormat.eRawType = 12;
    input.stFormat.iWidth = 1920;
    input.uLayout6 = 6;
    EXPECT_EQ(made.processing->SetInputFormat(&input), kodo::VYR_OK);
    // Two calls were made but one write is expected, so the refused null input must not count. The
    // memcmp then compares the whole record, which means fields left at zero have to be kept as
    // well.
    const auto reports = kodo::testing::VideoProcessings();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].kind, 1);
    EXPECT_EQ(reports[0].inputWrites, 1);
    EXPECT_EQ(std::memcmp(&reports[0].input, &input, sizeof input), 0);
}

TEST_F(KodoScreenProcessing, DeliveryAndIntervalsByTimestamp)
{
    Made made;
    MakeScreenProcessing(made);
    zeqtest::RecordingDeliverer every;
    zeqtest::RecordingDeliverer gated;
    ASSERT_EQ(made.provider->AppendDeliverer(&every), kodo::VYR_OK);
    ASSERT_EQ(made.provider->AppendDeliverer(&gated), kodo::VYR_OK);
    EXPECT_EQ(made.provider->ConfigVideoDeliverInterval(nullptr, 100), kodo::VYR_E_INVALIDARG);
    zeqtest::RecordingDeliverer stranger;
    // This deliverer was not appended. The call still answers VYR_OK, and the single interval
    // counted below is the one of gated.
    EXPECT_EQ(made.provider->ConfigVideoDeliverInterval(&stranger, 100), kodo::VYR_OK);
    EXPECT_EQ(made.provider->ConfigVideoDeliverInterval(&gated, 100), kodo::VYR_OK);
    EXPECT_EQ(kodo::testing::VideoProcessings()[0].intervals.size(), 1u) << "the stranger changes nothing";
    EXPECT_EQ(made.processing->DeliverImage(nullptr), kodo::VYR_E_INVALIDARG);
    zeqtest::FakeVideoSample sample;
    sample.format.eRawType = 12;
    sample.format.iWidth = 4;
    sample.format.iHeight = 4;
    // With 100 ms set, gated takes 0, skips 50 and 99, takes 100, skips 150 (50 after the last one
    // taken) and takes 260 (160 after it).
    for (uint64_t ms : {0u, 50u, 99u, 100u, 150u, 260u}) {
        sample.format.uTimestamp = ms;
        EXPECT_EQ(made.processing->DeliverImage(&sample), kodo::VYR_OK);
    }
    EXPECT_EQ(every.Pictures().size(), 6u);
    EXPECT_EQ(gated.Pictures().size(), 3u) << "0, 100 and 260";
    // The sample lives on the stack, so references taken during delivery must be given back by the
    // time DeliverImage returns.
    EXPECT_EQ(sample.refs, 0u) << "the caller keeps the sample";
    // Interval 0 gives every picture again.
    EXPECT_EQ(made.provider->ConfigVideoDeliverInterval(&gated, 0), kodo::VYR_OK);
    // The sample still carries timestamp 260, 0 ms after the last picture gated took, so it gets
    // through only if the interval is really off.
    EXPECT_EQ(made.processing->DeliverImage(&sample), kodo::VYR_OK);
    EXPECT_EQ(gated.Pictures().size(), 4u);
    // Both deliverers are declared after made and are destroyed before it, so they leave the
    // provider while they still exist.
    EXPECT_EQ(made.provider->RemoveDeliverer(&every), kodo::VYR_OK);
    EXPECT_EQ(made.provider->RemoveDeliverer(&gated), kodo::VYR_OK);
}

TEST_F(KodoScreenProcessing, HardwareEncoderAnswer)
{
    EXPECT_FALSE(KodoVyrCheckHardwareAcceleratorSupportH264());
    kodo::testing::SetHardwareH264Support(true);
    EXPECT_TRUE(KodoVyrCheckHardwareAcceleratorSupportH264());
    // Puts back the answer this test expects at its start, so that the setting does not carry
    // over.
    kodo::testing::SetHardwareH264Support(false);
}

} // namespace
