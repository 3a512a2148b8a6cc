// The impairing network's decisions on a clock of the test's own: rates
// from a fixed seed, the same decisions for the same seed, and packets
// never due before their delay.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "ImpairmentSchedule.h"

namespace {

using zeqcall::ImpairedPacket;
using zeqcall::ImpairmentCounts;
using zeqcall::ImpairmentFigures;
using zeqcall::ImpairmentSchedule;

constexpr int64_t kPacketIntervalUs = 20000;
constexpr uint32_t kPackets = 20000;

uint32_t SequenceOf(const ImpairedPacket& packet)
{
    return static_cast<uint32_t>(packet.data[0]) << 24 | static_cast<uint32_t>(packet.data[1]) << 16 |
           static_cast<uint32_t>(packet.data[2]) << 8 | packet.data[3];
}

void OfferSequence(ImpairmentSchedule& schedule, uint32_t sequence, int64_t nowUs)
{
    const uint8_t data[4] = {static_cast<uint8_t>(sequence >> 24), static_cast<uint8_t>(sequence >> 16),
                             static_cast<uint8_t>(sequence >> 8), static_cast<uint8_t>(sequence)};
    schedule.Offer(data, sizeof data, false, nowUs);
}

// A packet every 20 ms, all taken at the end, in the order they fall due.
std::vector<ImpairedPacket> RunAll(ImpairmentSchedule& schedule, uint32_t packets)
{
    for (uint32_t i = 0; i < packets; ++i)
        OfferSequence(schedule, i, i * kPacketIntervalUs);
    std::vector<ImpairedPacket> delivered;
    schedule.TakeDue(std::numeric_limits<int64_t>::max(), delivered);
    return delivered;
}

struct Observed {
    uint32_t distinct = 0;
    uint32_t copies = 0; // deliveries beyond a packet's first
    uint32_t behind = 0; // deliveries after that of a packet sent later
};

Observed Observe(const std::vector<ImpairedPacket>& delivered)
{
    Observed seen;
    std::set<uint32_t> sequences;
    int64_t highest = -1;
    for (const ImpairedPacket& packet : delivered) {
        const uint32_t sequence = SequenceOf(packet);
        if (!sequences.insert(sequence).second)
            ++seen.copies;
        if (static_cast<int64_t>(sequence) < highest)
            ++seen.behind;
        else
            highest = sequence;
    }
    seen.distinct = static_cast<uint32_t>(sequences.size());
    return seen;
}

struct RateCase {
    std::string name;
    ImpairmentFigures figures;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.name; }

class ImpairmentRates : public ::testing::TestWithParam<RateCase> {};

// Loss as a share of the packets sent; reordering and duplicates as shares
// of those that arrive. Within one percentage point over 20,000 packets.
TEST_P(ImpairmentRates, FallWithinAPointOfWhatWasAskedAndAreCountedAsSeen)
{
    const ImpairmentFigures& figures = GetParam().figures;
    ImpairmentSchedule schedule(figures);
    const std::vector<ImpairedPacket> delivered = RunAll(schedule, kPackets);
    const Observed seen = Observe(delivered);
    const ImpairmentCounts& counts = schedule.Counts();

    EXPECT_EQ(counts.offered, kPackets);
    EXPECT_EQ(counts.lost, kPackets - seen.distinct);
    EXPECT_EQ(counts.duplicated, seen.copies);
    EXPECT_EQ(counts.reordered, seen.behind);
    EXPECT_EQ(schedule.Waiting(), 0u);
    const double arrived = seen.distinct ? seen.distinct : 1;
    EXPECT_NEAR(100.0 * counts.lost / kPackets, figures.lossPercent, 1.0);
    EXPECT_NEAR(100.0 * seen.copies / arrived, figures.duplicatePercent, 1.0);
    EXPECT_NEAR(100.0 * seen.behind / arrived, figures.reorderPercent, 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ImpairmentRates,
    ::testing::Values(RateCase{"nothing", {0, 0, 0, 0, 0, 1}}, RateCase{"loss5", {5, 0, 0, 0, 0, 1}},
                      RateCase{"reorder5", {0, 5, 0, 0, 0, 1}}, RateCase{"duplicate2", {0, 0, 2, 0, 0, 1}},
                      RateCase{"lossyCall", {5, 5, 2, 0, 30, 1}}, RateCase{"delayedLossyCall", {5, 5, 2, 150, 30, 7}},
                      RateCase{"heavy", {30, 10, 30, 0, 10, 3}}, RateCase{"everythingLost", {100, 0, 0, 0, 0, 1}}),
    [](const ::testing::TestParamInfo<RateCase>& info) { return info.param.name; });

struct Delivery {
    uint32_t sequence;
    int64_t takenUs;
    bool operator==(const Delivery& other) const { return sequence == other.sequence && takenUs == other.takenUs; }
};

// Steps the clock 1 ms at a time, offering a packet every 20 ms, and
// records when each is taken.
std::vector<Delivery> Stepped(const ImpairmentFigures& figures, uint32_t packets)
{
    ImpairmentSchedule schedule(figures);
    std::vector<Delivery> taken;
    std::vector<ImpairedPacket> due;
    uint32_t next = 0;
    for (int64_t nowUs = 0; next < packets || schedule.Waiting() != 0; nowUs += 1000) {
        if (next < packets && nowUs == next * kPacketIntervalUs)
            OfferSequence(schedule, next++, nowUs);
        schedule.TakeDue(nowUs, due);
        for (const ImpairedPacket& packet : due)
            taken.push_back({SequenceOf(packet), nowUs});
        due.clear();
    }
    return taken;
}

TEST(ImpairmentSchedule, TheSameSeedGivesTheSameCallAndAnotherSeedAnother)
{
    ImpairmentFigures figures{5, 5, 2, 40, 30, 1};
    const std::vector<Delivery> first = Stepped(figures, 2000);
    EXPECT_EQ(Stepped(figures, 2000), first);
    figures.seed = 2;
    EXPECT_NE(Stepped(figures, 2000), first);
}

// Jitter delays without reordering; nothing is due before its delay, and
// nothing later than its delay and jitter.
TEST(ImpairmentSchedule, PacketsFallDueInTheOrderSentWithinTheirDelayAndJitter)
{
    const uint32_t delayMs = 100;
    const uint32_t jitterMs = 30;
    const std::vector<Delivery> taken = Stepped({0, 0, 0, delayMs, jitterMs, 5}, 500);
    ASSERT_EQ(taken.size(), 500u);
    std::set<int64_t> lateness;
    for (size_t i = 0; i < taken.size(); ++i) {
        EXPECT_EQ(taken[i].sequence, i);
        const int64_t afterSendUs = taken[i].takenUs - static_cast<int64_t>(i) * kPacketIntervalUs;
        EXPECT_GE(afterSendUs, delayMs * 1000) << i;
        EXPECT_LE(afterSendUs, (delayMs + jitterMs + 1) * 1000) << i;
        lateness.insert(afterSendUs);
    }
    EXPECT_GT(lateness.size(), 10u) << "the jitter varies the delay";
}

// A reordered packet goes behind one or two later ones, and at its time
// limit when none comes.
TEST(ImpairmentSchedule, AHeldPacketWaitsForALaterOneOrItsTimeLimit)
{
    ImpairmentSchedule schedule({0, 100, 0, 0, 0, 1});
    OfferSequence(schedule, 0, 0);
    std::vector<ImpairedPacket> due;
    schedule.TakeDue(ImpairmentSchedule::kHoldLimitUs - 1, due);
    EXPECT_TRUE(due.empty());
    int64_t dueUs = 0;
    ASSERT_TRUE(schedule.NextDue(dueUs));
    EXPECT_EQ(dueUs, ImpairmentSchedule::kHoldLimitUs);
    schedule.TakeDue(ImpairmentSchedule::kHoldLimitUs, due);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(schedule.Counts().reordered, 0u) << "it went alone, behind nothing";
    EXPECT_FALSE(schedule.NextDue(dueUs));
}

} // namespace
