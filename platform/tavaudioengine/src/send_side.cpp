#include "send_side.h"

#include <cmath>

#include <algorithm>
#include <random>

namespace tavaudioengine {
namespace detail {

namespace {
constexpr int32_t kFail = -1;

// A random non-zero number: SSRCs and the first RTP timestamp of a stream
// (RFC 3550 §5.1 asks for both to be random).
uint32_t RandomNonZero()
{
    static std::mutex mutex;
    static std::mt19937 generator{std::random_device{}()};
    std::lock_guard<std::mutex> lock(mutex);
    uint32_t value = 0;
    while (value == 0)
        value = static_cast<uint32_t>(generator());
    return value;
}
} // namespace

CSendSide::CSendSide(uint32_t deviceRate)
    : m_uDeviceRate(deviceRate),
      m_pFarEnd(std::make_shared<CFarEndQueue>(deviceRate)),
      m_pDeviceEcho(std::make_shared<CDeviceEcho>(deviceRate)),
      m_processing(deviceRate, m_pFarEnd),
      m_pDevice(CCaptureDevice::Make(deviceRate, this, SignalSource::Microphone, m_pDeviceEcho))
{}

// May run inside a block, on the device's thread, when a transport lets go
// of the engine there: the channels it is working on are kept alive by the
// block and closed here, so that none calls a transport again.
CSendSide::~CSendSide()
{
    m_pDevice->Shutdown();
    std::map<int32_t, std::shared_ptr<CRecordChannel>> channels;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        channels.swap(m_channels);
    }
    for (auto& entry : channels)
        entry.second->Close();
}

int32_t CSendSide::CreateChannel(IPacketListener* sharedAudio)
{
    const uint32_t ssrc = RandomNonZero();
    std::lock_guard<std::mutex> lock(m_mutex);
    const int32_t id = m_iNextChannel++;
    auto channel = std::make_shared<CRecordChannel>(id, m_uDeviceRate, ssrc, sharedAudio, RandomNonZero());
    channel->SetTaps(m_pTaps);
    if (m_uAllocatedBandwidth)
        channel->SetAllocatedBandwidth(m_uAllocatedBandwidth); // no one else knows the channel yet
    m_channels[id] = std::move(channel);
    return id;
}

int32_t CSendSide::DeleteChannel(int32_t channelId)
{
    std::shared_ptr<CRecordChannel> channel;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_channels.find(channelId);
        if (it == m_channels.end())
            return kFail;
        channel = std::move(it->second);
        m_channels.erase(it);
    }
    channel->Close();
    UpdateDevice();
    return 0;
}

std::shared_ptr<CRecordChannel> CSendSide::Channel(int32_t channelId)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_channels.find(channelId);
    return it == m_channels.end() ? nullptr : it->second;
}

int CSendSide::ChannelCount()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return static_cast<int>(m_channels.size());
}

int32_t CSendSide::StartCapture(int32_t channelId)
{
    auto channel = Channel(channelId);
    if (!channel)
        return kFail;
    channel->StartCapture();
    UpdateDevice();
    return 0;
}

int32_t CSendSide::StopCapture(int32_t channelId)
{
    auto channel = Channel(channelId);
    if (!channel)
        return kFail;
    channel->StopCapture();
    UpdateDevice();
    return 0;
}

void CSendSide::HoldCaptureUnit(bool hold)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bUnitHeld = hold;
    }
    UpdateDevice();
}

void CSendSide::SetExternalSource(bool external)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bExternalSource = external;
    }
    UpdateDevice();
}

std::vector<int32_t> CSendSide::ChannelIds()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<int32_t> ids;
    for (auto& entry : m_channels)
        ids.push_back(entry.first);
    return ids;
}

// One thread at a time switches the device, without a lock held: the
// device takes its delivery lock to start, and a stop may come from inside
// a delivery (a transport stopping the track). An update that finds another
// running leaves its change to it, and the running one switches again until
// the device is as the last change left the channels.
void CSendSide::UpdateDevice()
{
    {
        std::lock_guard<std::mutex> update(m_updateMutex);
        m_bUpdateAgain = true;
        if (m_bUpdating)
            return;
        m_bUpdating = true;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> update(m_updateMutex);
            if (!m_bUpdateAgain) {
                m_bUpdating = false;
                return;
            }
            m_bUpdateAgain = false;
        }
        m_pDevice->SetRunning(DeviceWanted());
    }
}

bool CSendSide::DeviceWanted()
{
    std::vector<std::shared_ptr<CRecordChannel>> channels;
    bool run = false;
    bool external = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        run = m_bUnitHeld;
        external = m_bExternalSource;
        for (auto& entry : m_channels)
            channels.push_back(entry.second);
    }
    for (auto& channel : channels)
        run = run || (!channel->SharedAudio() && channel->Capturing());
    return run && !external;
}

void CSendSide::SetAllocatedBandwidth(uint32_t bitsPerSecond)
{
    std::vector<std::shared_ptr<CRecordChannel>> channels;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_uAllocatedBandwidth = bitsPerSecond;
        for (auto& entry : m_channels)
            channels.push_back(entry.second);
    }
    for (auto& channel : channels)
        channel->SetAllocatedBandwidth(bitsPerSecond);
}

void CSendSide::SetCallConfig(uint32_t callId, int32_t sessionType, int32_t direction)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bCallConfigured = true;
    m_uCallId = callId;
    m_iSessionType = sessionType;
    m_iDirection = direction;
}

testing::EngineSendState CSendSide::State()
{
    testing::EngineSendState state;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        state.uAllocatedBandwidth = m_uAllocatedBandwidth;
        state.bCallConfigured = m_bCallConfigured;
        state.uCallId = m_uCallId;
        state.iSessionType = m_iSessionType;
        state.iDirection = m_iDirection;
    }
    state.uTrackLabel = m_uTrackLabel.load();
    state.bQuenAEC = m_bQuenAEC.load();
    state.bCaptureRunning = m_pDevice->Running();
    return state;
}

// Nothing of this object is touched once the first channel has had the
// block: a transport may release the engine from inside it.
namespace {
// The block after mute, volume and gain, of the block this thread runs.
thread_local std::vector<int16_t> t_scaled;
// The block after noise suppression and gain control.
thread_local std::vector<int16_t> t_preprocessed;
} // namespace

void CSendSide::OnCaptureBlock(const int16_t* block, size_t count, uint64_t captureUs)
{
    std::vector<std::shared_ptr<CRecordChannel>> capturing;
    bool external = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        external = m_bExternalSource;
        capturing.reserve(m_channels.size());
        for (auto& entry : m_channels)
            if (!entry.second->SharedAudio())
                capturing.push_back(entry.second);
    }
    block = RunCaptureTaps(block, count, captureUs);
    block = Process(block, count, external);
    const bool mute = m_bDigitalMute.load();
    const int32_t volume = std::clamp<int32_t>(m_iDigitalVolume.load(), 0, 65535);
    if (mute || volume != 65535) {
        t_scaled.assign(block, block + count);
        for (auto& sample : t_scaled)
            sample = mute ? 0 : static_cast<int16_t>(int32_t{sample} * volume / 65535);
        block = t_scaled.data();
    }
    const float gain = m_gainSource ? std::clamp(m_gainSource(), 0.0f, 1.0f) : 1.0f;
    if (gain != 1.0f) {
        if (block != t_scaled.data())
            t_scaled.assign(block, block + count);
        for (auto& sample : t_scaled)
            sample = static_cast<int16_t>(std::lround(sample * gain));
        block = t_scaled.data();
    }
    DeliverSendTap(block, count, captureUs);
    if (m_bOnHold.load())
        return;
    for (auto& channel : capturing)
        channel->OnBlock(block, count, captureUs);
}

const int16_t* CSendSide::Process(const int16_t* block, size_t count, bool external)
{
    if (!m_processing.On() || (external && !m_bProcessExternal.load())) {
        m_processing.Release();
        return block;
    }
    t_preprocessed.assign(block, block + count);
    return m_processing.Run(t_preprocessed.data(), count) ? t_preprocessed.data() : block;
}

} // namespace detail
} // namespace tavaudioengine
