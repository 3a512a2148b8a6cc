// G.711 companding: sign, a 3-bit segment and a 4-bit step within it.
#include "tavaudioengine/G711Codec.h"

namespace {
constexpr int kSignBit = 0x80;
constexpr int kQuantMask = 0x0F;
constexpr int kSegMask = 0x70;
constexpr int kSegShift = 4;
// The bias at 16-bit scale; the encoder works on 14 bits and adds a quarter of it, 33.
constexpr int kULawBias = 0x84;
constexpr int kULawClip = 8159;

// The first segment whose end is not below the value; 8 above the last.
int Segment(int value, const int (&ends)[8])
{
    for (int i = 0; i < 8; ++i) {
        if (value <= ends[i])
            return i;
    }
    return 8;
}
} // namespace

// Example: 1000 >> 2 is 250, plus 33 is 283, in segment 3 (up to 0x1FF). The step is (283 >> 4) &
// 15 = 1, the code 0x31, and inverted by the mask 0xCE.
uint8_t G711EncodeULaw(int16_t sample)
{
    static const int ends[8] = {0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF, 0x1FFF};
    // 14 bits carry the level; a negative sample by its one's complement.
    const bool negative = sample < 0;
    // The complement keeps -32768 in range: it becomes 32767, where a negation would need 32768.
    int value = negative ? (~static_cast<int>(sample)) >> 2 : sample >> 2;
    const int mask = negative ? 0x7F : 0xFF;
    if (value > kULawClip)
        value = kULawClip;
    value += kULawBias >> 2;
    const int seg = Segment(value, ends);
    // Reached at the clip level: 8159 + 33 = 8192 lies just above 0x1FFF, and gives the loudest
    // code, 0x80 for a positive sample.
    if (seg >= 8)
        return static_cast<uint8_t>(0x7F ^ mask);
    const int code = (seg << 4) | ((value >> (seg + 1)) & kQuantMask);
    return static_cast<uint8_t>(code ^ mask);
}

// Undoes the inversion, rebuilds the biased level and takes the bias off again. 0xCE gives 0x31,
// then (8 + 132) << 3 = 1120, less 132 is 988 for the original 1000.
int16_t G711DecodeULaw(uint8_t code)
{
    const int u = ~code & 0xFF;
    int t = ((u & kQuantMask) << 3) + kULawBias;
    t <<= (u & kSegMask) >> kSegShift;
    return static_cast<int16_t>((u & kSignBit) ? (kULawBias - t) : (t - kULawBias));
}

// Example: 1000 >> 3 is 125, in segment 2 with step 15, so 0x2F, and 0xFA after the mask 0xD5.
uint8_t G711EncodeALaw(int16_t sample)
{
    static const int ends[8] = {0x1F, 0x3F, 0x7F, 0xFF, 0x1FF, 0x3FF, 0x7FF, 0xFFF};
    // 13 bits carry the level; a negative sample by its one's complement.
    const bool negative = sample < 0;
    const int value = negative ? (~static_cast<int>(sample)) >> 3 : sample >> 3;
    const int mask = negative ? 0x55 : 0xD5;
    const int seg = Segment(value, ends);
    if (seg >= 8)
        return static_cast<uint8_t>(0x7F ^ mask);
    int code = seg << 4;
    // Segments 0 and 1 have the same step size, so both shift by 1; from segment 2 on the step
    // doubles each time.
    code |= seg < 2 ? (value >> 1) & kQuantMask : (value >> seg) & kQuantMask;
    return static_cast<uint8_t>(code ^ mask);
}

int16_t G711DecodeALaw(uint8_t code)
{
    const int a = code ^ 0x55;
    // 0xFA gives 0xAF: step 15 is 240, plus 0x108 is 504, doubled for segment 2 is 1008. The added
    // 8 is half a step, so code 0xD5, made from sample 0, decodes to 8.
    int t = (a & kQuantMask) << 4;
    const int seg = (a & kSegMask) >> kSegShift;
    if (seg == 0) {
        t += 8;
    } else {
        t += 0x108;
        if (seg > 1)
            t <<= seg - 1;
    }
    return static_cast<int16_t>((a & kSignBit) ? t : -t);
}

namespace {
template <class In, class Out, class Op>
void Block(const In* in, Out* out, size_t count, Op op)
{
    if (!in || !out)
        return;
    for (size_t i = 0; i < count; ++i)
        out[i] = op(in[i]);
}
} // namespace

void G711EncodeULawBlock(const int16_t* in, uint8_t* out, size_t count) { Block(in, out, count, G711EncodeULaw); }
void G711DecodeULawBlock(const uint8_t* in, int16_t* out, size_t count) { Block(in, out, count, G711DecodeULaw); }
void G711EncodeALawBlock(const int16_t* in, uint8_t* out, size_t count) { Block(in, out, count, G711EncodeALaw); }
void G711DecodeALawBlock(const uint8_t* in, int16_t* out, size_t count) { Block(in, out, count, G711DecodeALaw); }
