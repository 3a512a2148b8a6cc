/*
 * Compares MaskDeviceNameForLog with a table of names, covering the fixed mask for whatever stands
 * before 's and the bytewise mask used otherwise.
 */
#include <gtest/gtest.h>

#include "ZeqDeviceNameMask.h"

namespace {

TEST(DeviceNameMask, Table)
{
    // Without 's, every third byte from the first becomes a star, except the last byte: ABCDEFG
    // loses A and D but keeps G.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"A", "A"},
        {"AB", "*B"},
        {"ABCD", "*BCD"},
        {"ABCDE", "*BC*E"},
        {"ABCDEFG", "*BC*EFG"},
        {"Jane's AirPods", "******'s AirPods"},
        {"X's Mic", "******'s Mic"},
        {"Bartholomew's Headset", "******'s Headset"},
        {"'s Speaker", "******'s Speaker"},
        {"A's B's C", "******'s B's C"},         // only the first pair counts
        {"Jane't", "*an*'t"},                    // apostrophe without s
        {"Jane\xE2\x80\x99s", "*an*\xE2\x80*s"}, // typographic apostrophe: masked bytewise
    };
    for (const auto& [name, masked] : cases)
        EXPECT_EQ(zeq::MaskDeviceNameForLog(name), masked) << name;
}

} // namespace
