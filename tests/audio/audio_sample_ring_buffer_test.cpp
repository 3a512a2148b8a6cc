// The provider's bounded ring: capacity, whole-chunk writes, reads in order
// across the wrap, and loop replay.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "AudioSampleRingBuffer.h"

namespace {

using zeq::AudioSampleRingBuffer;

std::vector<float> Ramp(uint32_t n, float first)
{
    std::vector<float> v(n);
    std::iota(v.begin(), v.end(), first);
    return v;
}

TEST(AudioSampleRingBuffer, CapacityIsClamped)
{
    struct Case {
        uint32_t requested, capacity;
    };
    for (const Case& c : {Case{0, 9600}, Case{9599, 9600}, Case{9600, 9600}, Case{9601, 9601}, Case{5760000, 5760000},
                          Case{5760001, 5760000}, Case{0xFFFFFFFFu, 5760000}}) {
        AudioSampleRingBuffer ring(c.requested);
        EXPECT_EQ(ring.Capacity(), c.capacity) << c.requested;
        EXPECT_TRUE(ring.IsConsistent());
    }
}

// A ring of 9600 with 9000 stored refuses 1000 whole and takes 600; read
// back, the samples come in the order stored although they wrap.
TEST(AudioSampleRingBuffer, WholeChunksAcrossTheWrap)
{
    AudioSampleRingBuffer ring(9600);
    const std::vector<float> first = Ramp(5000, 0.0f);
    ASSERT_EQ(ring.Write(first.data(), 5000), 0);
    std::vector<float> drop(5000);
    uint32_t n = 5000;
    ASSERT_EQ(ring.Read(drop.data(), n), 0);
    // The read position now stands at 5000: the next 9600 wrap.
    const std::vector<float> clip = Ramp(9600, 100000.0f);
    ASSERT_EQ(ring.Write(clip.data(), 9000), 0);
    EXPECT_EQ(ring.Write(clip.data() + 9000, 1000), AudioSampleRingBuffer::kFull);
    EXPECT_EQ(ring.Count(), 9000u);
    ASSERT_EQ(ring.Write(clip.data() + 9000, 600), 0);
    EXPECT_EQ(ring.Count(), 9600u);
    EXPECT_TRUE(ring.IsConsistent());
    EXPECT_EQ(ring.Write(clip.data(), 1), AudioSampleRingBuffer::kFull);

    std::vector<float> out(9600);
    n = 9600;
    ASSERT_EQ(ring.Read(out.data(), n), 0);
    EXPECT_EQ(n, 9600u);
    EXPECT_EQ(out, clip);
    EXPECT_EQ(ring.Count(), 0u);
    EXPECT_TRUE(ring.IsConsistent());
}

TEST(AudioSampleRingBuffer, ReadsWhatIsThereAndReportsEmpty)
{
    AudioSampleRingBuffer ring(9600);
    std::vector<float> out(480, -1.0f);
    uint32_t n = 480;
    EXPECT_EQ(ring.Read(out.data(), n), AudioSampleRingBuffer::kNoData);
    EXPECT_EQ(n, 0u);
    const std::vector<float> some = Ramp(100, 1.0f);
    ASSERT_EQ(ring.Write(some.data(), 100), 0);
    n = 480;
    ASSERT_EQ(ring.Read(out.data(), n), 0);
    EXPECT_EQ(n, 100u);
    EXPECT_EQ(out[99], 100.0f);
    EXPECT_EQ(out[100], -1.0f) << "the rest of the caller's buffer is left alone";
    n = 1;
    EXPECT_EQ(ring.Read(nullptr, n), AudioSampleRingBuffer::kNoData);
    EXPECT_EQ(ring.Write(nullptr, 1), AudioSampleRingBuffer::kFailed);
    EXPECT_EQ(ring.Write(some.data(), 0), AudioSampleRingBuffer::kFailed);
}

TEST(AudioSampleRingBuffer, ClearKeepsTheLoopSettings)
{
    AudioSampleRingBuffer ring(9600);
    const std::vector<float> clip = Ramp(10, 1.0f);
    ASSERT_EQ(ring.Write(clip.data(), 10), 0);
    ring.SetLoopNum(3);
    ring.Clear();
    EXPECT_EQ(ring.Count(), 0u);
    EXPECT_TRUE(ring.LoopMode());
    EXPECT_EQ(ring.LoopsRemaining(), 3);
}

// Three loops of a 1000-sample clip read 400 at a time: the reads that
// pass the clip's end continue from its start, each counts off one loop,
// and with none left the ring is emptied.
TEST(AudioSampleRingBuffer, LoopReplaysTheClip)
{
    AudioSampleRingBuffer ring(9600);
    const std::vector<float> clip = Ramp(1000, 0.0f);
    ASSERT_EQ(ring.Write(clip.data(), 1000), 0);
    ring.SetLoopNum(3);
    ASSERT_TRUE(ring.LoopMode());
    std::vector<float> played;
    std::vector<float> out(400);
    int reads = 0;
    while (ring.ReadLoop(out.data(), 400) == 0) {
        played.insert(played.end(), out.begin(), out.end());
        ASSERT_EQ(ring.Count(), 1000u) << "loop mode consumes nothing";
        ASSERT_LT(++reads, 20);
    }
    // 3000 samples end within the eighth read, which passes the clip's end
    // for the third time; the ninth finds no loop left.
    EXPECT_EQ(reads, 8);
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], static_cast<float>(i % 1000)) << i;
    EXPECT_EQ(ring.Count(), 0u);
    EXPECT_EQ(ring.LoopsRemaining(), 0);
    EXPECT_EQ(ring.ReadLoop(out.data(), 400), AudioSampleRingBuffer::kNoData);
}

// A clip shorter than one request is repeated within it, never read past
// the stored samples; the request counts off one loop.
TEST(AudioSampleRingBuffer, ShortClipFillsALongRequest)
{
    AudioSampleRingBuffer ring(9600);
    const std::vector<float> clip = {1, 2, 3};
    ASSERT_EQ(ring.Write(clip.data(), 3), 0);
    ring.SetLoopNum(2);
    std::vector<float> out(8, 0.0f);
    ASSERT_EQ(ring.ReadLoop(out.data(), 8), 0);
    EXPECT_EQ(out, (std::vector<float>{1, 2, 3, 1, 2, 3, 1, 2}));
    EXPECT_EQ(ring.LoopsRemaining(), 1);
    ASSERT_EQ(ring.ReadLoop(out.data(), 2), 0);
    EXPECT_EQ(out[0], 3.0f) << "the cursor went on where the request ended";
    EXPECT_EQ(out[1], 1.0f);
}

TEST(AudioSampleRingBuffer, LoopNumZeroSwitchesOffAndKeepsTheCount)
{
    AudioSampleRingBuffer ring(9600);
    ring.SetLoopNum(4);
    ring.SetLoopNum(0);
    EXPECT_FALSE(ring.LoopMode());
    EXPECT_EQ(ring.LoopsRemaining(), 4);
    ring.SetLoopNum(-2);
    EXPECT_FALSE(ring.LoopMode());
    EXPECT_EQ(ring.LoopsRemaining(), 4);
}

} // namespace
