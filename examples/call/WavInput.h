#pragma once
#include <string>

#include "tavaudioengine/device_io.h"

namespace zeqcall {

// Reads the WAV file given as the microphone's signal: 16-bit PCM, mono or
// stereo. A data chunk that claims more bytes than the file holds is
// played as far as it goes, with one warning line. 0 with `audio` filled,
// else the exit code (1) after a line on standard error naming the file
// and what is wrong with it.
int ReadWavInput(const std::string& path, tavaudioengine::WavAudio& audio);

} // namespace zeqcall
