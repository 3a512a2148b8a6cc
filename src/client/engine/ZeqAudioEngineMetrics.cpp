#include "ZeqAudioEngineMetrics.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "ZeqSafeMem.h"
#include "ZeqSafeString.h"

namespace zeq {

namespace {

template <size_t N>
void CopyBlock(uint8_t (&dst)[N], const uint8_t (&src)[N])
{
    std::memcpy(dst, src, N);
}

template <size_t N>
void CopyFloats(float (&dst)[N], const float (&src)[N])
{
    for (size_t i = 0; i < N; ++i)
        dst[i] = src[i];
}

// The quality records' texts all have one length, valid from 1 to 32.
bool IsQualityTextLength(uint32_t length) { return length >= 1 && length <= 32; }

void ConvertStreamEntry(const TavAEAudioStreamEntry& src, tagZeqAEAudioStreamEntry& dst)
{
    CopyBlock(dst.aBlock0, src.aBlock0);
    dst.fValue16 = src.fValue16;
    dst.uValue20 = src.uValue20;
    dst.fValue24 = src.fValue24;
    CopyBlock(dst.aBlock28, src.aBlock28);
    dst.fValue36 = src.fValue36;
    CopyBlock(dst.aBlock76, src.aBlock76);
    dst.uValue92 = src.uValue92;
    dst.fValue96 = src.fValue96;
}

// One identifier text: copied, cut to its buffer, only when the engine
// gives it a length; the length then counts what the buffer holds.
template <size_t N, size_t M>
void CopyIdentifier(char (&dst)[N], uint64_t& dstLength, const char (&src)[M], uint64_t srcLength)
{
    static_assert(N == M, "identifier buffers have the same size on both sides");
    if (srcLength == 0)
        return;
    const size_t count = static_cast<size_t>(std::min<uint64_t>(srcLength, N - 1));
    (void)strncpy_s(dst, N, src, count);
    dstLength = strnlen_s(dst, N);
}

} // namespace

ZEQRESULT ConvertAudioDataMetrics(const tagTAVAEAudioDataMetics& src, tagZeqAEAudioDataMetics* pDst)
{
    if (!pDst)
        return ZEQ_E_POINTER;
    tagZeqAEAudioDataMetics& dst = *pDst;
    CopyBlock(dst.aBlock0, src.aBlock0);
    dst.fValue16 = src.fValue16;
    dst.uValue20 = src.uValue20;
    CopyBlock(dst.aBlock24, src.aBlock56);
    dst.fValue40 = src.fValue72;
    dst.uValue44 = src.uValue76;
    CopyBlock(dst.aBlock48, src.aBlock28);
    dst.fValue64 = src.fValue44;
    dst.uValue68 = src.uValue48;
    CopyBlock(dst.aBlock72, src.aBlock84);
    dst.fValue88 = src.fValue100;
    CopyBlock(dst.aBlock96, src.aBlock112);
    dst.fValue112 = src.fValue128;
    CopyBlock(dst.aBlock120, src.aBlock140);
    dst.fValue136 = src.fValue156;
    CopyBlock(dst.aBlock144, src.aBlock168);
    dst.fValue160 = src.fValue184;
    CopyBlock(dst.aBlock216, src.aBlock252);
    dst.fValue232 = src.fValue268;
    CopyBlock(dst.aBlock240, src.aBlock280);
    CopyBlock(dst.aBlock256, src.aBlock296);
    CopyBlock(dst.aBlock272, src.aBlock312);
    CopyBlock(dst.aBlock288, src.aBlock328);
    CopyBlock(dst.aBlock304, src.aBlock344);
    CopyBlock(dst.aBlock320, src.aBlock360);
    CopyBlock(dst.aBlock336, src.aBlock376);
    dst.dValue352 = src.dValue392;
    CopyBlock(dst.aBlock360, src.aBlock400);
    dst.dValue376 = src.dValue416;
    CopyBlock(dst.aBlock408, src.aBlock424);
    dst.dValue424 = src.dValue440;
    dst.fValue432 = src.fValue472;
    dst.uValue444 = src.uValue484;
    dst.uValue452 = src.uValue504;
    dst.uValue456 = src.uValue488;
    dst.uValue464 = src.uValue508;
    dst.uValue468 = src.uValue492;
    dst.uValue476 = src.uValue512;
    CopyBlock(dst.aBlock480, src.aBlock496);
    dst.uValue488 = src.uValue528;
    dst.uValue496 = src.uValue536;
    dst.uValue500 = src.uValue532;
    CopyBlock(dst.aBlock508, src.aBlock540);
    dst.uValue516 = src.uValue552;
    dst.uValue520 = src.uValue560;
    dst.uValue524 = src.uValue568;
    dst.uValue526 = src.uValue572;
    dst.uValue528 = src.uValue548;
    dst.uValue532 = src.uValue556;
    dst.uValue536 = src.uValue564;
    dst.uValue540 = src.uValue570;
    CopyBlock(dst.aBlock544, src.aBlock576);
    dst.fValue552 = src.fValue584;
    CopyBlock(dst.aBlock556, src.aBlock588);
    CopyBlock(dst.aBlock572, src.aBlock604);
    CopyBlock(dst.aBlock588, src.aBlock620);
    CopyBlock(dst.aBlock604, src.aBlock636);
    CopyBlock(dst.aBlock616, src.aBlock648);
    dst.uValue624 = src.uValue656;
    dst.uValue628 = src.uValue660;
    dst.fValue632 = src.fValue664;
    CopyBlock(dst.aBlock640, src.aBlock672);
    CopyBlock(dst.aBlock656, src.aBlock688);
    dst.uValue664 = src.uValue696;
    CopyBlock(dst.aBlock668, src.aBlock708);
    dst.uValue684 = src.uValue724;
    CopyBlock(dst.aBlock688, src.aBlock728);
    CopyBlock(dst.aBlock696, src.aBlock736);
    dst.uValue712 = src.uValue752;
    CopyBlock(dst.aBlock720, src.aBlock760);
    dst.uValue728 = src.uValue768;
    CopyBlock(dst.aBlock740, src.aBlock916);
    dst.uValue748 = src.uValue924;
    dst.uValue749 = src.uValue925;
    CopyBlock(dst.aBlock752, src.aBlock928);
    dst.uValue760 = src.uValue772;
    dst.uValue764 = src.uValue776;
    dst.uValue768 = src.uValue780;
    dst.uValue772 = src.uValue784;
    CopyFloats(dst.afValues776, src.afValues788);
    CopyFloats(dst.afValues840, src.afValues852);
    dst.uValue904 = src.uValue936;
    dst.uValue905 = src.uValue937;
    dst.uValue906 = src.uValue938;
    dst.uValue907 = src.uValue967;
    dst.uValue908 = src.uValue939;
    dst.uValue909 = src.uValue940;
    dst.dValue912 = src.dValue944;
    CopyBlock(dst.aBlock921, src.aBlock952);
    dst.uValue929 = src.uValue960;
    dst.uValue933 = src.uValue964;
    dst.uValue934 = src.uValue965;
    dst.uValue935 = src.uValue966;
    dst.strText936 = src.sText1000.View();
    dst.strText960 = src.sText1024.View();
    dst.strText1008 = src.sText1048.View();
    dst.uValue1032 = src.uValue1096;
    CopyBlock(dst.aBlock1036, src.aBlock1100);
    CopyBlock(dst.aBlock1052, src.aBlock1116);
    dst.dValue1068 = src.dValue1132;
    dst.uValue1100 = src.uValue1172;
    dst.uValue1101 = src.uValue1173;
    dst.uValue1108 = src.uValue1176;
    CopyBlock(dst.aBlock1188, src.aBlock1260);
    CopyBlock(dst.aBlock1204, src.aBlock1276);
    dst.uValue1212 = src.uValue1284;
    CopyBlock(dst.aBlock1292, src.aBlock1368);
    CopyBlock(dst.aBlock1308, src.aBlock1384);
    dst.uValue1316 = src.uValue1392;
    CopyBlock(dst.aBlock1396, src.aBlock1476);
    CopyBlock(dst.aBlock1412, src.aBlock1492);
    dst.strText1424 = src.sText1504.View();
    dst.strText1448 = src.sText1528.View();
    dst.strText1472 = src.sText1552.View();
    dst.strText1496 = src.sText1576.View();
    dst.strText1520 = src.sText1600.View();
    dst.strText1544 = src.sText1624.View();
    dst.strText1568 = src.sText1648.View();
    dst.strText1592 = src.sText1672.View();
    return ZEQ_S_OK;
}

ZEQRESULT ConvertAudioTXMetrics(const _tagTAVAEAudioTXMQEDataMetrics& src, _ZEQAudioTXMQEDataMetricsInfo* pDst)
{
    if (!pDst)
        return ZEQ_E_POINTER;
    _ZEQAudioTXMQEDataMetricsInfo& dst = *pDst;
    CopyBlock(dst.aBlock0, src.aBlock0);
    dst.uValue16 = src.uValue16;
    CopyBlock(dst.aBlock24, src.aBlock24);
    dst.dValue40 = src.dValue40;
    dst.dValue48 = src.dValue48;
    dst.fValue56 = src.fValue56;
    CopyBlock(dst.aBlock60, src.aBlock444);
    dst.uValue168 = src.uValue266;
    dst.uValue172 = src.uValue270;
    dst.uValue173 = src.uValue271;
    dst.uValue174 = src.uValue272;
    dst.uValue175 = src.uValue256;
    dst.uValue176 = src.uValue257;
    dst.uValue180 = src.uValue260;
    CopyBlock(dst.aBlock184, src.aBlock488);
    CopyBlock(dst.aBlock200, src.aBlock504);
    CopyBlock(dst.aBlock216, src.aBlock520);
    dst.uValue224 = src.uValue264;
    dst.uValue225 = src.uValue265;
    dst.uValue226 = src.uValue274;
    dst.uValue230 = src.uValue278;
    dst.uValue352 = src.uValue375;
    dst.uValue353 = src.uValue376;
    dst.uValue354 = src.uValue377;
    dst.uValue355 = src.uValue378;
    dst.uValue356 = src.uValue379;
    dst.uValue357 = src.uValue380;
    dst.uValue358 = src.uValue382;
    dst.fValue360 = src.fValue384;
    dst.uValue364 = src.uValue381;
    dst.uValue365 = src.uValue396;
    dst.uValue366 = src.uValue397;
    dst.uValue367 = src.uValue398;
    dst.uValue368 = src.uValue399;
    CopyBlock(dst.aBlock372, src.aBlock388);
    dst.uValue408 = src.uValue433;
    dst.uValue409 = src.uValue434;
    CopyBlock(dst.aBlock410, src.aBlock436);
    dst.fValue420 = src.fValue60;
    dst.uValue424 = src.uValue454;
    dst.uValue426 = src.uValue456;
    dst.uValue430 = src.uValue460;
    CopyBlock(dst.aBlock432, src.aBlock462);
    dst.uValue440 = src.uValue470;
    dst.uValue444 = src.uValue474;
    dst.uValue446 = src.uValue400;
    dst.dValue448 = src.dValue476;
    dst.uValue456 = src.uValue452;
    dst.uValue457 = src.uValue453;
    if (IsQualityTextLength(src.uTextLen)) {
        const size_t length = src.uTextLen;
        (void)dst.strText72.assign(src.sText64, length);
        (void)dst.strText96.assign(src.sText96, length);
        (void)dst.strText120.assign(src.sText128, length);
        (void)dst.strText144.assign(src.sText160, length);
        (void)dst.strText232.assign(src.sText192, length);
        (void)dst.strText256.assign(src.sText224, length);
        (void)dst.strText280.assign(src.sText279, length);
        (void)dst.strText304.assign(src.sText311, length);
        (void)dst.strText328.assign(src.sText343, length);
        (void)dst.strText384.assign(src.sText401, length);
    }
    return ZEQ_S_OK;
}

ZEQRESULT ConvertAudioRXMetrics(const _tagTAVAEAudioRXMQEDataMetrics& src, _ZEQAudioRXMQEDataMetricsInfo* pDst)
{
    if (!pDst)
        return ZEQ_E_POINTER;
    _ZEQAudioRXMQEDataMetricsInfo& dst = *pDst;
    if (IsQualityTextLength(src.uTextLen)) {
        (void)dst.strText0.assign(src.sText0, src.uTextLen);
        (void)dst.strText24.assign(src.sText32, src.uTextLen);
    }
    dst.uValue48 = src.uValue68;
    dst.uValue49 = src.uValue69;
    dst.uValue50 = src.uValue70;
    dst.uValue51 = src.uValue96;
    dst.uValue52 = src.uValue74;
    dst.fValue56 = src.fValue80;
    CopyBlock(dst.aBlock60, src.aBlock84);
    dst.uValue68 = src.uValue92;
    dst.uValue72 = src.uValue72;
    dst.uValue74 = src.uValue98;
    dst.dValue76 = src.dValue136;
    dst.uValue84 = src.uValue100;
    dst.uValue88 = src.uValue104;
    dst.uValue92 = src.uValue108;
    dst.uValue96 = src.uValue112;
    CopyBlock(dst.aBlock100, src.aBlock116);
    dst.uValue108 = src.uValue124;
    dst.uValue112 = src.uValue128;
    dst.uValue116 = src.uValue132;
    return ZEQ_S_OK;
}

void ConvertAudioStreamInfo(const TavAEAudioStreamInfo& src, tagZeqAEAudioStreamInfo& dst)
{
    ConvertStreamEntry(src.summary, dst.summary);
    dst.uEntryCount = std::min(src.uEntryCount, tagZeqAEAudioStreamInfo::kMaxEntries);
    for (uint32_t i = 0; i < dst.uEntryCount; ++i)
        ConvertStreamEntry(src.entries[i], dst.entries[i]);
    CopyBlock(dst.aBlock1104, src.aBlock1104);
    dst.dValue1168 = src.dValue1168;
    dst.uValue1176 = src.uValue1176;
}

void ConvertAudioReportInfo(const TavAEAudioReportInfo& src, tagZeqAEAudioReportInfo& dst)
{
    CopyBlock(dst.aBlock0, src.aBlock0);
    CopyBlock(dst.aBlock8, src.aBlock8);
    CopyBlock(dst.aBlock24, src.aBlock24);
    dst.fValue32 = src.fValue36;
    CopyBlock(dst.aBlock36, src.aBlock44);
    CopyBlock(dst.aBlock52, src.aBlock60);
    dst.fValue60 = src.fValue116;
    dst.fValue64 = src.fValue132;
    dst.fValue68 = src.fValue136;
    CopyBlock(dst.aBlock72, src.aBlock144);
    dst.uValue88 = src.uValue160;
    const size_t length = std::min(src.sReport.size(), tagZeqAEAudioReportInfo::kReportCapacity);
    if (length)
        (void)memcpy_s(dst.szReport, sizeof dst.szReport, src.sReport.c_str(), length);
    // Terminated wherever there is room, so that no tail of a longer
    // earlier report stays readable behind this one.
    if (length < sizeof dst.szReport)
        dst.szReport[length] = '\0';
}

void ConvertAudioIdentifiers(const TavAEAudioIdentifiers& src, tagZeqAEAudioIdentifiers& dst)
{
    CopyIdentifier(dst.szId0, dst.uId0Len, src.sId0, src.uId0Len);
    CopyIdentifier(dst.szId1, dst.uId1Len, src.sId1, src.uId1Len);
    CopyIdentifier(dst.szId2, dst.uId2Len, src.sId2, src.uId2Len);
    CopyIdentifier(dst.szId3, dst.uId3Len, src.sId3, src.uId3Len);
    CopyIdentifier(dst.szId4, dst.uId4Len, src.sId4, src.uId4Len);
    CopyIdentifier(dst.szId5, dst.uId5Len, src.sId5, src.uId5Len);
}

void ConvertConcealmentInfo(const audio_jitter_buffer::AudioConcealmentInfo& src, tagZeqAudioConcealmentInfo& dst)
{
    std::vector<uint32_t> buckets;
    uint32_t count = 0;
    if (src.GetConcealBuckets(nullptr, &count) == 0 && count > 0) {
        std::vector<uint32_t> read(count);
        if (src.GetConcealBuckets(read.data(), &count) == 0) {
            read.resize(count);
            buckets = std::move(read);
        }
    }
    // The old counts go first, then the new ones take their place.
    std::vector<uint32_t>().swap(dst.vecConcealBuckets);
    dst.vecConcealBuckets = std::move(buckets);
    src.GetBurstLossCount(dst.vecBurstLossCount);

    const auto& counters = src.counters;
    dst.uValue48 = counters.uValue0;
    dst.uValue52 = counters.uValue8;
    dst.uValue56 = counters.uValue4;
    dst.uValue60 = counters.uValue16;
    dst.uValue64 = counters.uValue20;
    dst.uValue68 = counters.uValue64;
    dst.uValue72 = counters.uValue56;
    dst.uValue76 = counters.uValue52;
    dst.uValue80 = counters.uValue60;
    dst.uValue84 = counters.uValue68;
    dst.uAbnormalConcealed = src.GetAbnormalConcealed();
    CopyBlock(dst.aBlock92, counters.aBlock136);
}

} // namespace zeq
