#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

// A 24-byte text of the audio engine: at most 23 characters, zero-terminated
// (longer texts are cut).
struct alignas(8) TavAEName {
    char szText[24];

    TavAEName() { szText[0] = '\0'; }
    explicit TavAEName(const char* text) { Assign(text); }
    void Assign(const char* text)
    {
        size_t n = text ? std::strlen(text) : 0;
        if (n > sizeof(szText) - 1)
            n = sizeof(szText) - 1;
        if (n)
            std::memcpy(szText, text, n);
        szText[n] = '\0';
    }
    const char* c_str() const { return szText; }
};
static_assert(sizeof(TavAEName) == 24, "engine names are 24 bytes");

// The audio engine's description of one codec.
struct TavAECodecInst {
    int32_t pltype;      // RTP payload type, also the engine's codec number
    TavAEName plname;    // the engine's name for the codec
    const char* rtpName; // the RTP encoding name
    int32_t rtpNameLen;
    int32_t plfreq;  // clock rate in Hz
    int32_t pacsize; // samples per frame
    int32_t channels;
    int32_t rate; // bits per second
    uint8_t version;
    int32_t index; // position in its list
};
static_assert(sizeof(TavAECodecInst) == 72, "codec records are 72 bytes");
static_assert(offsetof(TavAECodecInst, plname) == 8, "engine name at 8");
static_assert(offsetof(TavAECodecInst, rtpName) == 32, "RTP name at 32");
static_assert(offsetof(TavAECodecInst, rtpNameLen) == 40, "RTP name length at 40");
static_assert(offsetof(TavAECodecInst, plfreq) == 44, "clock rate at 44");
static_assert(offsetof(TavAECodecInst, pacsize) == 48, "frame size at 48");
static_assert(offsetof(TavAECodecInst, channels) == 52, "channels at 52");
static_assert(offsetof(TavAECodecInst, rate) == 56, "bit rate at 56");
static_assert(offsetof(TavAECodecInst, version) == 60, "version at 60");
static_assert(offsetof(TavAECodecInst, index) == 64, "index at 64");
