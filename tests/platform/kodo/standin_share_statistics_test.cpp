// What the stand-ins give a share's statistics: the store's share entity
// and dynamic values, and the source channel's encoder figures.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "ZeqKodoHook.h"
#include "kodo/IVyrEngine.h"
#include "kodo/IVyrVideoMetricsGetter.h"
#include "kodo/VyrResult.h"
#include "kodo/testing.h"
#include "trackvault/TrackvaultEntity.h"
#include "trackvault/ZeqConfigHelper.h"
#include "trackvault/testing.h"
#include "zeq/ZeqScreenShareStatistics.h"

namespace {

// A filler unlike the 0, 0x11 and 0x22 the tests expect, so a byte that still holds it was not
// written.
constexpr uint8_t kPattern = 0xA5;

class StandInShareStatistics : public zeqtest::ProcessDefaultsTest {
protected:
    // Runs even when a test stopped at a fatal assertion before releasing its entities. The
    // entities are reset before the base class does its own teardown.
    void TearDown() override
    {
        zeqStore::testing::ResetEntities();
        zeqtest::ProcessDefaultsTest::TearDown();
    }
};

TEST_F(StandInShareStatistics, TheShareEntityHandsOutItsStreamsOnly)
{
    zeqStore::ITrackvaultEntity* share = nullptr;
    zeqStore::ITrackvaultEntity* video = nullptr;
    // Both entities get number 5 on purpose: the lookups below must tell them apart by kind as
    // well as by number.
    ASSERT_EQ(zeqStore::createTrackvaultEntity(zeqStore::kEntityShare, 5, &share), 0);
    ASSERT_EQ(zeqStore::createTrackvaultEntity(zeqStore::kEntityVideo, 5, &video), 0);
    EXPECT_EQ(
        zeqStore::testing::LiveEntitiesOf(zeqStore::kEntityShare, 5), std::vector<zeqStore::ITrackvaultEntity*>{share});
    EXPECT_TRUE(zeqStore::testing::LiveEntitiesOf(zeqStore::kEntityShare, 6).empty());

    auto s = std::make_unique<zeq::_tagScreenShareStatistics>();
    std::memset(s.get(), kPattern, sizeof *s);
    // Nothing reported: no stream.
    EXPECT_EQ(share->GetStatistics(*s, false), 0);
    EXPECT_EQ(s->uNumStreams, 0u);
    const auto* bytes = reinterpret_cast<const uint8_t*>(s.get());
    // With no stream reported the count is written, but the entries are not cleared.
    EXPECT_EQ(bytes[0], kPattern);

    // Seven reported, the first two short: six entries, zero-filled behind
    // what was given, and the count as reported.
    std::vector<std::vector<uint8_t>> streams(7, std::vector<uint8_t>(300, 0x11));
    // Covers the three lengths that matter for an entry of 240 bytes: 10 bytes are followed by 230
    // zeros, an empty stream gives 240 zeros, and 300 bytes are cut to 240.
    streams[0] = std::vector<uint8_t>(10, 0x22);
    streams[1].clear();
    ASSERT_TRUE(zeqStore::testing::ReportShareStreams(share, streams));
    zeqStore::testing::SetStatisticsAnswer(0x46000001);
    // The answer set above is returned as it is, and the statistics are filled in all the same.
    EXPECT_EQ(share->GetStatistics(*s, true), 0x46000001);
    // The count may be larger than the six entries present, so code that walks the entries has to
    // limit itself to the array.
    EXPECT_EQ(s->uNumStreams, 7u);
    EXPECT_EQ(std::vector<uint8_t>(s->aStreams[0], s->aStreams[0] + 10), std::vector<uint8_t>(10, 0x22));
    EXPECT_EQ(std::vector<uint8_t>(s->aStreams[0] + 10, s->aStreams[0] + 240), std::vector<uint8_t>(230, 0));
    EXPECT_EQ(std::vector<uint8_t>(s->aStreams[1], s->aStreams[1] + 240), std::vector<uint8_t>(240, 0));
    EXPECT_EQ(std::vector<uint8_t>(s->aStreams[5], s->aStreams[5] + 240), std::vector<uint8_t>(240, 0x11));
    // Six entries of 240 bytes take 1440 and the count 4 more, so writing ends at byte 1444 and
    // the rest must still hold the filler.
    for (size_t i = 1444; i < sizeof *s; ++i)
        ASSERT_EQ(bytes[i], kPattern) << i;
    zeqStore::testing::EntityRecord record;
    ASSERT_TRUE(zeqStore::testing::ReadEntity(share, record));
    // One flag for each GetStatistics call above, in order: the first asked for no reset, the
    // second did.
    EXPECT_EQ(record.statisticsResets, (std::vector<bool>{false, true}));
    // The buffer's address stands in for an entity the store never made, and the report is
    // refused.
    EXPECT_FALSE(zeqStore::testing::ReportShareStreams(reinterpret_cast<zeqStore::ITrackvaultEntity*>(s.get()), {}));
    EXPECT_EQ(zeqStore::releaseTrackvaultEntity(zeqStore::kEntityShare, 5, share), 0);
    EXPECT_EQ(zeqStore::releaseTrackvaultEntity(zeqStore::kEntityVideo, 5, video), 0);
}

TEST_F(StandInShareStatistics, DynamicValuesWithTheirLength)
{
    zeqStore::ZeqConfigHelper helper(12, 2);
    // The length is given because the middle byte is zero; without it the string would end after
    // one byte.
    const std::string bytes("\x01\x00\x02", 3);
    zeqStore::testing::SetConfigBytes(12, 2, "key", bytes.data(), bytes.size(), 2);
    corekit::ConfigData value;
    uint32_t length = 0;
    EXPECT_EQ(helper.GetDynamicConfig("key", value, 2, corekit::ConfigData("none"), &length), 0);
    EXPECT_EQ(value.ToString(), bytes);
    EXPECT_EQ(length, 3u);
    // Another group, another call or no key: the default and a failure.
    EXPECT_EQ(helper.GetDynamicConfig("key", value, 3, corekit::ConfigData("none"), &length), -1);
    EXPECT_EQ(value.ToString(), "none");
    // On a failure the length describes the default handed back: 4 for "none", and 8 for the
    // int64_t below.
    EXPECT_EQ(length, 4u);
    zeqStore::ZeqConfigHelper other(13, 2);
    EXPECT_EQ(other.GetDynamicConfig("key", value, 2, corekit::ConfigData(int64_t{7}), &length), -1);
    EXPECT_EQ(value.ToInt64(), 7);
    EXPECT_EQ(length, 8u);
    // The length pointer may be left out. The default here is an empty ConfigData, so the value
    // comes back as not valid.
    EXPECT_EQ(helper.GetDynamicConfig("other", value, 2, corekit::ConfigData()), -1);
    EXPECT_FALSE(value.IsValid());
}

// The source channel's figures: hardware encoding as set, the pictures encoded
// in the 784-byte block, the metrics line only where it fits.
TEST_F(StandInShareStatistics, TheSourceChannelsFigures)
{
    // The hook has to be in place before the next lines fetch it to create the engine.
    zeq::setKodoHook(new zeq::CZeqKodoHook());
    kodo::IVyrEngine* engine = nullptr;
    ASSERT_EQ(zeq::getKodoHook()->KodoVyrCreateEngine(&engine), 0);
    kodo::IVyrVideoSourceChannel* channel = nullptr;
    ASSERT_EQ(engine->CreateVideoSourceChannel(1, kodo::VYR_REALTIME_APP, 3, nullptr, &channel), 0);

    // Every picture is encoded by OpenH264: hardware encoding is refused
    // and always reads back off.
    int64_t value = 9;
    EXPECT_EQ(channel->GetParams(kodo::VYR_HARDWARE_ACCELERATOR, value, nullptr, 0), kodo::VYR_OK);
    EXPECT_EQ(value, 0);
    value = 1;
    EXPECT_EQ(channel->SetParams(kodo::VYR_HARDWARE_ACCELERATOR, value, nullptr, 0), kodo::VYR_E_NOTIMPL);
    value = 0;
    EXPECT_EQ(channel->SetParams(kodo::VYR_HARDWARE_ACCELERATOR, value, nullptr, 0), kodo::VYR_OK);
    value = 9;
    EXPECT_EQ(channel->GetParams(kodo::VYR_HARDWARE_ACCELERATOR, value, nullptr, 0), kodo::VYR_OK);
    EXPECT_EQ(value, 0);
    // A number that is no source-channel parameter is refused.
    value = 1;
    EXPECT_EQ(channel->SetParams(12345, value, nullptr, 0), kodo::VYR_E_INVALIDARG);

    std::vector<uint8_t> block(784, kPattern);
    // Nothing has been encoded yet, so the whole block is overwritten with zeros. One byte less is
    // refused, and the short buffer keeps its filler, so no partial block is written.
    EXPECT_EQ(channel->GetParams(21, value, block.data(), 784), kodo::VYR_OK);
    EXPECT_EQ(block, std::vector<uint8_t>(784, 0));
    std::vector<uint8_t> small(783, kPattern);
    EXPECT_EQ(channel->GetParams(21, value, small.data(), 783), kodo::VYR_E_INVALIDARG);
    EXPECT_EQ(small, std::vector<uint8_t>(783, kPattern));
    EXPECT_EQ(channel->GetParams(21, value, nullptr, 784), kodo::VYR_E_INVALIDARG);

    void* view = nullptr;
    ASSERT_EQ(channel->QueryInterface(kodo::VYRIID_IVyrVideoMetricsGetter, &view), kodo::VYR_OK);
    auto* metrics = static_cast<kodo::IVyrVideoMetricsGetter*>(view);
    const std::string line = "frames encoded=0,dropped=0,key=0,bytes=0,size=0x0,fps=0,bitrate=0";
    // One byte more than the line, for the terminator. The buffer below has exactly the line's
    // length and must be refused untouched, not filled with a shortened line.
    std::vector<char> text(line.size() + 1, static_cast<char>(kPattern));
    EXPECT_EQ(metrics->GetMetrics(
                  kodo::IVyrVideoMetricsGetter::MetricsGetter_Common, text.data(), static_cast<uint32_t>(text.size())),
              kodo::VYR_OK);
    EXPECT_EQ(std::string(text.data()), line);
    std::vector<char> tight(line.size(), static_cast<char>(kPattern));
    EXPECT_NE(metrics->GetMetrics(kodo::IVyrVideoMetricsGetter::MetricsGetter_Common, tight.data(),
                                  static_cast<uint32_t>(tight.size())),
              kodo::VYR_OK);
    EXPECT_EQ(tight, std::vector<char>(line.size(), static_cast<char>(kPattern)));
    EXPECT_NE(metrics->GetMetrics(kodo::IVyrVideoMetricsGetter::MetricsGetter_Common, nullptr, 128), kodo::VYR_OK);
    // The metrics view is a reference of its own and is given back before the channel is deleted,
    // so that the count of live channels can end at 0.
    metrics->Release();

    EXPECT_EQ(engine->DeleteVideoSourceChannel(channel->GetChannelId()), 0);
    engine->Release();
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
}

} // namespace
