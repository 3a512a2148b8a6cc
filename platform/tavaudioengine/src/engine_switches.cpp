// The list of the engine's switches: each setter of a processing, encoder,
// playback or channel-manager setting, and whether it acts on every value
// or only takes the setting the engine runs with. A setter added to the
// engine joins this list, and the switch table's test then asks for its
// effect or its refusal.
#include "tavaudioengine/testing.h"

namespace tavaudioengine {
namespace testing {

const std::vector<EngineSwitch>& EngineSwitches()
{
    static const std::vector<EngineSwitch> switches = {
        // The capture processing.
        {"SetECStatus", true},
        {"SetNSStatus", true},
        {"SetAGCStatus", true},
        {"SetBNRStatus", true},
        {"SetLessEchoMode", true},
        {"SetDelayEstEx", true},
        {"SetJointNLP", true},
        {"SetMusicMode", true},
        {"SetAcousticProcessingForExternalCapture", true},
        {"SetMuteDetection", false},
        {"SetBNRProfileMode", false},
        {"SetBNRTalkerMode", false},
        {"SetCaptureRawData", false},
        {"SetMultiChannelPreprocess", false},
        {"SetDesktopST2_0", false},
        {"SetDRAVdevEnable", false},
        // The capture level and the call.
        {"SetExternalDigitalMute", true},
        {"SetDeviceVolume", true},
        {"SetOnHoldStatus", true},
        // The record channels' encoders.
        {"SetOpusVBR", true},
        {"SetFECStatus", true},
        {"SetEncodedBandwidth", true},
        {"SetVADStatus", true},
        {"SetChannelMusicMode", true},
        {"SetFullbandSpeechMode", true},
        {"SetDREDEncPerf", false},
        // The playback.
        {"SetPlaybackCodecInst", true},
        {"SetPlaybackStreamMode", false},
        {"SetHRTFStatus", false},
        {"SetPlaybackAngle", false},
        // The channel manager.
        {"SetQuenAECOpt", false},
        {"SetDesktopQuenAECOpt", false},
        {"SetStereoAEC", false},
        {"UpdateBNRVersion", false},
        {"UpdateMobileSTVersion", false},
        {"SetPlaybackNREnable", false},
        {"EnableSELMO", false},
        // The diagnostics.
        {"EnableDumpFile", false},
    };
    return switches;
}

} // namespace testing
} // namespace tavaudioengine
