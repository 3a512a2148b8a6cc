#include <gtest/gtest.h>

#include "zeq/ZeqResult.h"

namespace {

struct ResultCase {
    uint32_t code;
    bool plainFails;
    bool maskFails;
};

class ResultCodeTest : public ::testing::TestWithParam<ResultCase> {};

TEST_P(ResultCodeTest, PlainAndMaskTests)
{
    const ResultCase& c = GetParam();
    const ZEQRESULT r = static_cast<ZEQRESULT>(c.code);
    EXPECT_EQ(ZEQ_FAILED(r), c.plainFails);
    EXPECT_EQ(ZEQ_MASK_FAILED(r), c.maskFails);
}

INSTANTIATE_TEST_SUITE_P(Codes, ResultCodeTest,
                         ::testing::Values(ResultCase{0, false, false}, ResultCase{0x46000001, true, false},
                                           ResultCase{0x46004001, true, true}, ResultCase{0x46004103, true, true},
                                           ResultCase{0x46010002, true, false}, // bits 15-12 zero
                                           ResultCase{0x46014101, true, true}, ResultCase{0x00000fff, true, false},
                                           ResultCase{0x0000f000, true, true}));

TEST(ResultCodeValues, KeepTheirExactNumbers)
{
    EXPECT_EQ(ZEQ_S_OK, 0);
    EXPECT_EQ(ZEQ_S_FALSE, 0x46000001);
    EXPECT_EQ(ZEQ_E_FAIL, 0x46004001);
    EXPECT_EQ(ZEQ_E_OUTOFMEMORY, 0x46004002);
    EXPECT_EQ(ZEQ_E_INVALIDARG, 0x46004003);
    EXPECT_EQ(ZEQ_E_NOTIMPL, 0x46004004);
    EXPECT_EQ(ZEQ_E_NOINTERFACE, 0x46004005);
    EXPECT_EQ(ZEQ_E_POINTER, 0x46004006);
    EXPECT_EQ(ZEQ_E_NOTINIT, 0x46004008);
    EXPECT_EQ(ZEQ_E_ALREADYEXIST, 0x46004009);
    EXPECT_EQ(ZEQ_E_INVALIDSTATUS, 0x46004102);
    EXPECT_EQ(ZEQ_E_NOTFOUND, 0x46004103);
}

} // namespace
