#pragma once
#include <cstddef>
#include <cstdint>

// G.711 companding of the audio engine (ITU-T G.711: u-law and A-law, with
// the usual bit inversions). One byte per sample.
uint8_t G711EncodeULaw(int16_t sample);
int16_t G711DecodeULaw(uint8_t code);
uint8_t G711EncodeALaw(int16_t sample);
int16_t G711DecodeALaw(uint8_t code);

// Whole blocks; `out` holds `count` values. Null pointers do nothing.
void G711EncodeULawBlock(const int16_t* in, uint8_t* out, size_t count);
void G711DecodeULawBlock(const uint8_t* in, int16_t* out, size_t count);
void G711EncodeALawBlock(const int16_t* in, uint8_t* out, size_t count);
void G711DecodeALawBlock(const uint8_t* in, int16_t* out, size_t count);
