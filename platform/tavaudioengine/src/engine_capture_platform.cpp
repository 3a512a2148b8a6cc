// An application's capture platform in place of the capture device: the
// engine's side of installing it, restarting recording through it, and the
// device and channel manager calls that go with it. Every call is journaled
// and can be made to fail by name.
#include <cstring>

#include "audio_engine.h"
#include "engine_calls_journal.h"

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;
constexpr char kExternalDeviceId[] = "external-capture";
} // namespace

// A null platform uninstalls the current one and switches the send side back from the external
// source. The journal shows whether there was a platform, as 1 or 0, not its address.
int32_t CTavAudioEngine::SetExternalCapturePlatform(ITavAeAudioCapturePlatform* platform)
{
    return EngineCall(
        "SetExternalCapturePlatform",
        [&] {
            m_captureLink.Install(platform);
            m_sendSide.SetExternalSource(platform != nullptr);
            return 0;
        },
        platform != nullptr);
}

int32_t CTavAudioEngine::StopRecord()
{
    return EngineCall("StopRecord", [&] {
        // Results of the single channels are dropped, so one that cannot stop does not keep the
        // rest running or the platform open.
        for (int32_t id : m_sendSide.ChannelIds())
            (void)m_sendSide.StopCapture(id);
        CloseCapturePlatform();
        return 0;
    });
}

// Needs at least one send channel; without any it fails before the platform is touched. Otherwise
// the result is that of opening the platform, since the channels' own results are ignored.
int32_t CTavAudioEngine::StartRecord()
{
    return EngineCall("StartRecord", [&] {
        const auto ids = m_sendSide.ChannelIds();
        if (ids.empty())
            return kFail;
        for (int32_t id : ids)
            (void)m_sendSide.StartCapture(id);
        return OpenCapturePlatform();
    });
}

// Describes the application's platform as if it were a capture device, under a fixed id. It
// answers whether or not a platform is installed.
int32_t CTavAudioEngine::GetExternalCaptureDevice(TavAEdeviceID* device)
{
    return EngineCall("GetExternalCaptureDevice", [&] {
        if (!device)
            return kFail;
        device->flow = 0;
        // sizeof counts the terminator, so 17 bytes are copied for the 16 characters of the id,
        // while the length stored next leaves the terminator out and is 16.
        std::memcpy(device->sCoreID, kExternalDeviceId, sizeof kExternalDeviceId);
        device->uCoreIDLen = static_cast<uint32_t>(sizeof kExternalDeviceId - 1);
        const uint32_t rate = m_captureLink.OpenRate();
        // An open rate of 0 means there is none to report, and the engine's own rate is given in
        // its place.
        device->dwDefaultSampleRate = rate ? rate : static_cast<uint32_t>(m_iSampleRate);
        return 0;
    });
}

// Having no platform installed counts as success, so StartRecord also works without one.
int32_t CTavAudioEngine::OpenCapturePlatform() { return m_captureLink.Installed() ? m_captureLink.Open() : 0; }

void CTavAudioEngine::CloseCapturePlatform() { m_captureLink.Close(); }

// Fails if no send side was set; the engine's constructor sets it through SetSendSide. Otherwise
// the result of CreateChannel is passed on unchanged.
int32_t CChannelManager::CreateCaptureChannel(int32_t reserved)
{
    return JournaledCall(
        "AudioChannelManagerInterface::", "CreateCaptureChannel",
        [&] { return m_pSendSide ? m_pSendSide->CreateChannel() : kFail; }, reserved);
}

int32_t CChannelManager::SetCaptureChannelCodec(const int32_t* payloadType)
{
    return JournaledCall(
        "AudioChannelManagerInterface::", "SetCaptureChannelCodec",
        [&] {
            if (!payloadType)
                return kFail;
            m_kept.Store("CaptureChannelCodec", *payloadType);
            // The -1 in the journal arguments below stands for a null pointer: they are evaluated
            // before the body runs its own null check.
            return 0;
        },
        payloadType ? *payloadType : -1);
}

int32_t CDeviceManager::SetFormat(const TavAEdeviceID* device, const TavWaveFormat* format)
{
    // A default format replaces a null one, because the journal arguments are read before the body
    // can refuse the call. A format of 48000 Hz, 1 channel and 16 bits is journaled as
    // "DeviceManagerInterface::SetFormat(48000,1,16)"; it is checked for presence and not kept.
    const TavWaveFormat shown = format ? *format : TavWaveFormat{};
    return JournaledCall(
        "DeviceManagerInterface::", "SetFormat", [&] { return device && format ? 0 : kFail; }, shown.nSamplesPerSec,
        shown.nChannels, shown.wBitsPerSample);
}

int32_t CDeviceManager::SetCaptureMode(int32_t mode)
{
    return JournaledCall(
        "DeviceManagerInterface::", "SetCaptureMode", [] { return 0; }, mode);
}

} // namespace detail
} // namespace tavaudioengine
