/*
 * Pins the audio codec payload table row by row, and the length limit of the engine names stored
 * in it. The expected rows are written out in full, so a change to the table's values or order has
 * to be made here too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ZeqAudioCodecPayloadTable.h"

namespace {

TEST(AudioCodecPayloadTable, HoldsTheThirteenCodecRows)
{
    struct Row {
        int32_t payloadType;
        const char* engineName;
        const char* rtpName;
        int32_t clockRate;
        int32_t frameSize;
        int32_t bitRate;
    };
    const Row rows[zeq::kAudioCodecPayloadRows] = {
        {0, "TAVAE_G711_ULAW", "PCMU", 8000, 160, 64000},
        {8, "TAVAE_G711_ALAW", "PCMA", 8000, 160, 64000},
        {9, "TAVAE_G722", "ITU_G722", 8000, 160, 64000},
        {102, "TAVAE_iLBC", "iLBC", 8000, 240, 13300},
        {101, "TAVAE_OPUS", "OPUS", 48000, 960, 60000},
        {13, "WebRTC_CNG_RFC3389", "CN", 8000, 240, 32000},
        {113, "WebRTC_Redundancy", "red", 8000, 0, 2000},
        {18, "TAVAE_G729_AB", "ITU_G729", 8000, 160, 8000},
        {103, "TAVAE_G7221_24Kbps", "ITU_G722.1", 16000, 320, 24000},
        {104, "TAVAE_G7221_32Kbps", "ITU_G722.1", 16000, 320, 32000},
        {105, "TAVAE_HEXEL_HP", "HEXEL_HP", 48000, 960, 6000},
        {106, "TAVAE_HEXEL_ULP", "HEXEL_ULP", 48000, 960, 6000},
        {107, "TAVAE_G7222", "ITU_G722.2", 16000, 320, 6600},
    };
    for (size_t i = 0; i < zeq::kAudioCodecPayloadRows; ++i) {
        const TavAECodecInst& row = zeq::AudioCodecPayloadTable[i];
        SCOPED_TRACE(rows[i].engineName);
        EXPECT_EQ(row.pltype, rows[i].payloadType);
        EXPECT_STREQ(row.plname.c_str(), rows[i].engineName);
        EXPECT_STREQ(row.rtpName, rows[i].rtpName);
        // The stored length leaves out the terminator: 4 for "PCMU", 10 for "ITU_G722.1".
        EXPECT_EQ(row.rtpNameLen, static_cast<int32_t>(std::strlen(rows[i].rtpName)));
        EXPECT_EQ(row.plfreq, rows[i].clockRate);
        EXPECT_EQ(row.pacsize, rows[i].frameSize);
        EXPECT_EQ(row.channels, 1);
        EXPECT_EQ(row.rate, rows[i].bitRate);
        EXPECT_EQ(row.version, 0);
        // Each row carries its own position, so reordering the table means renumbering it too.
        EXPECT_EQ(row.index, static_cast<int32_t>(i));
    }
}

TEST(AudioCodecPayloadTable, EngineNamesAreCutAt23Characters)
{
    // Of the 26 letters the last three, X to Z, are lost, and c_str() still ends properly after W.
    TavAEName name("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(std::string(name.c_str()), "ABCDEFGHIJKLMNOPQRSTUVW");
    // A null name is accepted and reads as empty text.
    TavAEName none(nullptr);
    EXPECT_STREQ(none.c_str(), "");
}

} // namespace
