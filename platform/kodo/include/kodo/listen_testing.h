#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "kodo/ListenChannelStatistics.h"

class IAVSyncListenController;

// Test controls of the kodo stand-in's listen channels and a builder of
// H.264 test streams. Not for production callers.
namespace kodo {
class IVyrVideoListenChannelNotifySink;
namespace testing {

// A parameter or option as the channel was given it.
struct ListenParam {
    uint64_t value = 0;
    std::vector<uint8_t> data;
    int sets = 0;
};

// A live listen channel as it stands.
struct ListenChannelReport {
    const void* channel = nullptr; // the IVyrVideoListenChannel
    const void* engine = nullptr;  // the IVyrEngine that made it
    int32_t handle = 0;
    int32_t codec = 0; // engine codec number
    int32_t threadMode = 0;
    int32_t rawType = 0;
    int32_t appType = 0;
    bool ownAllocator = false; // made with a null allocator
    uint32_t label = 0;
    int labelSets = 0;
    uint64_t identity = 0; // parameter 54's data
    int identitySets = 0;
    bool started = false;
    int starts = 0;
    int stops = 0;
    const void* rtpChannel = nullptr; // the velo::IRTPChannel it listens to
    const void* notifySink = nullptr;
    const void* syncController = nullptr;
    uint32_t configCallId = 0;
    int32_t configSessionType = 0;
    int32_t configDirection = 0;
    int configCalls = 0;
    std::map<int32_t, ListenParam> params;
    std::map<int32_t, int64_t> options; // the 32-bit value an option pointed at
    uint64_t packetsReceived = 0;
    uint64_t packetsDropped = 0; // outside Start/Stop
    // Packets of another SSRC than the stream the channel listens to (the
    // first to arrive after Start), left out.
    uint64_t packetsOtherStream = 0;
    uint32_t listenedSsrc = 0;
    uint64_t packetsUnsupported = 0;
    // The reorder window: packets that came after one of a higher sequence,
    // duplicates dropped, packets dropped as coming after their gap was
    // declared lost, sequences declared lost, and packets held now.
    uint64_t packetsReordered = 0;
    uint64_t packetsDuplicate = 0;
    uint64_t packetsLate = 0;
    uint64_t packetsLost = 0;
    uint64_t packetsHeld = 0;
    uint64_t reorderWindowMs = 0; // how long a gap is waited for now
    uint64_t unitsDropped = 0;    // gaps, broken packets, waiting for an IDR
    uint64_t unitsOverflowed = 0; // dropped from a full decode queue
    uint64_t accessUnits = 0;
    uint64_t picturesDecoded = 0;
    uint32_t lastWidth = 0;
    uint32_t lastHeight = 0;
    std::vector<const void*> renderers; // in the order they were added
    std::vector<const void*> transports;
    std::map<const void*, uint32_t> minIntervals;
    int renderSizeChanges = 0; // through IVyrRenderNotifySink
    int32_t renderWidth = 0;
    int32_t renderHeight = 0;
    const void* renderSizeOf = nullptr;
    // Play decisions and reports.
    std::map<int32_t, uint64_t> syncAnswers; // DecidePlay answer -> times
    uint64_t picturesDelivered = 0;
    uint64_t picturesDropped = 0; // by the sync answer, or a held one replaced
    uint64_t picturesHeld = 0;    // answers 2
    bool holding = false;         // a held picture waits
    uint64_t audioWaitAsked = 0;  // IsAudioWaitVideoSyncEnabled per picture
    uint64_t audioWaitTrue = 0;
    uint32_t lastJitterMs = 0; // the last SetRenderJitterTime
    uint64_t jitterReports = 0;
    std::vector<uint32_t> bufferCounts; // SetReceivingBufferFrameCount, in order
    std::vector<bool> ntpKnownReports;  // SetNtpTimeRecoveredStatus, in order
    uint64_t keyFrameLostReports = 0;   // key-frame requests: losses, no first picture, retries, option 6
    bool lastMsync = false;             // as the sink left it
    uint64_t keyFrameTimeoutAtMs = 0;   // 0: no time-out pending
    uint64_t blockThresholdMs = 0;
    bool renderBlocked = false;
    uint64_t renderIndications = 0;
    uint32_t decodeSizeReported = 0; // width | height << 16, 0 before any
    uint32_t renderSizeReported = 0;
    // Options, queries and the listen switch.
    uint64_t bytesReceived = 0;
    bool listenEnabled = true;
    int listenEnableSets = 0;
    uint64_t packetsDisabled = 0; // dropped while listening is off
    bool smoothPlay = false;
    int smoothPlaySets = 0;
    uint64_t keyFramesReceived = 0;
    uint64_t lastKeyFrameMs = 0;
    uint64_t idrRequests = 0;    // option 6 with a true flag
    uint32_t identityCallId = 0; // the channel's ZEQIdentity call id
};

// Runs `call` with the channel's notify sink and sync view (null when none
// is set): on the channel's decode thread in thread mode 1, on the caller's
// thread in mode 0, and answers its result once it ran; VYR_E_INVALIDARG
// for a channel that is not live, VYR_E_FAIL when the channel closes first.
using ListenNotifyCall = std::function<int32_t(IVyrVideoListenChannelNotifySink*, IAVSyncListenController*)>;
int32_t RaiseOnListenChannel(const void* channel, const ListenNotifyCall& call);

// In the order the channels were made.
std::vector<ListenChannelReport> ListenChannels();
int LiveListenChannels();
// The next CreateVideoListenChannel answers `code`: with no channel, or with
// `handOutChannel` a channel all the same. (0, true) switches this off.
void AnswerNextListenChannelCreation(int32_t code, bool handOutChannel);
// The next AddRender of any listen channel answers `code` and keeps nothing.
void FailNextAddRender(int32_t code);
// Until every packet queued so far in channels of thread mode 1 is decoded
// and delivered; then every channel's reorder window hands on what it
// holds, its gaps declared lost as when their time passes.
void WaitForListenChannels();
// Until every packet queued so far in channels of thread mode 1 has been
// through the reorder window, which keeps what it holds.
void WaitForListenQueues();
// Runs every channel's timed work now, on its decode road: the reorder
// window's gaps whose time passed, the key-frame request due, the
// deadlines. For a test that moves the test clock.
void TickListenChannels();
// Packets a decode queue holds (0 restores the default).
void SetListenQueueLimit(size_t packets);
// The next RequestOcr of any listen channel answers 0 and afterwards, on
// the channel's thread (the caller's in thread mode 0, before it returns),
// reports OnOcrOutput(id, count, status, lines); unarmed, a request answers
// VYR_E_NOTIMPL. ResetListenChannelControls disarms it.
void AnswerNextOcrRequest(uint32_t id, int32_t count, int32_t status, void* lines);
// OCR requests the listen channels received, with their sample's data
// length.
struct OcrRequestRecord {
    const void* channel;
    uint64_t dataLength;
    int32_t flags;
};
std::vector<OcrRequestRecord> OcrRequests();
// The next SetOption or SetParams of any listen channel answers `code` and
// keeps nothing.
void RefuseNextListenSetting(int32_t code);
// The next statistics query (GetParams(VYR_LISTEN_CHANNEL_STATISTICS)) of
// any listen channel answers `record` and `value` instead of what the
// channel measured, and restarts nothing.
void AnswerNextListenStatistics(const VyrListenChannelStatistics& record, uint64_t value);
// Clears the controls above.
void ResetListenChannelControls();

// ---- test streams ----

struct TestStreamOptions {
    uint32_t width = 160;
    uint32_t height = 96;
    float frameRate = 15.0f;
    uint32_t frames = 10;
    uint32_t maxPayload = 1200; // bytes of RTP payload at most
    uint32_t idrPeriod = 0;     // frames between IDR pictures; 0 only the first
    uint32_t bitrate = 400000;
    uint32_t sliceBytes = 0; // slices of at most this size; 0 one slice per picture
    bool stapA = true;       // SPS and PPS travel in one STAP-A
    uint8_t payloadType = 97;
    uint16_t firstSequence = 1000;
    uint32_t firstTimestamp = 90000;
    uint32_t ssrc = 0x1234abcd;
};

struct TestPacket {
    std::vector<uint8_t> payload; // RFC 6184 payload
    std::vector<uint8_t> rtp;     // the whole RTP packet
    uint16_t sequence = 0;
    uint32_t timestamp = 0;
    bool marker = false;
    uint32_t frame = 0;     // the picture it belongs to
    uint8_t packetType = 0; // 1-23 single, 24 STAP-A, 28 FU-A
};

struct TestStream {
    std::vector<TestPacket> packets;
    std::vector<std::vector<uint8_t>> pictures; // tight I420 of each frame
    std::vector<bool> idr;                      // per frame
    std::vector<std::vector<uint8_t>> units;    // the encoded access unit of each frame (Annex B), empty when skipped
    uint32_t width = 0;
    uint32_t height = 0;
};

// A moving pattern in tight I420, different per frame.
std::vector<uint8_t> TestPicture(uint32_t width, uint32_t height, uint32_t frame);
// Encodes `frames` pictures of the pattern and cuts them into packets;
// an empty stream when the encoder cannot be opened.
TestStream BuildTestStream(const TestStreamOptions& options);
// Luma PSNR of `picture` (tight) against a plane with its stride.
double LumaPsnr(const uint8_t* picture, const uint8_t* plane, uint32_t width, uint32_t height, size_t stride);

} // namespace testing
} // namespace kodo
