/*
 * Checks the option handler of the send layer, mostly by entering that layer directly below the
 * share track's own handling. Each row of a large table sets up a track, its state, a codec and an
 * injected refusal, makes one option call, and compares the answer, the source-channel calls, a
 * log line and the track's members. Calls are read from a journal opened just before the option,
 * kept values from the channel's report. The tests after the table follow single options further:
 * stored records, the capability copy, hardware encoding and options left to the video layer.
 * Injected refusals belong to the engine as a whole, so the table clears them after each row.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ShareTrackSupport.h"
#include "ZeqVideoTrackImp.h"
#include "fakes/FakeMediaCodec.h"
#include "fakes/FakeVideoEngine.h"
#include "kodo/source_param_testing.h"
#include "zeq/ZeqMediaTypes.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace {

using zeqtest::ThisLine;

// The share track with the send layer's members in reach.
class SendOptionsTrack : public zeqtest::ShareTrackHarness {
public:
    using Layer = zeq::CZeqLocalVideoTrackBase<zeq::IZeqLocalScreenShareTrack>;
    using VideoLayer = zeq::CZeqVideoTrack<zeq::IZeqLocalScreenShareTrack>;

    // The codecs belong to the fixture. This body runs before the base destructors, so they find
    // no codec and cannot give up a reference that PlaceCodec never took.
    ~SendOptionsTrack() override { m_pCodec = nullptr; }

    // The qualified name switches off virtual dispatch: the call enters at this layer and passes
    // by any override in the share track. VideoLayerSetOption does the same one layer further
    // down, so the two answers can be compared for options this layer does not handle.
    ZEQRESULT LayerSetOption(zeq::ZeqTrackOption option, void* pValue, uint32_t uSize)
    {
        return Layer::SetOption(option, pValue, uSize);
    }
    ZEQRESULT VideoLayerSetOption(zeq::ZeqTrackOption option, void* pValue, uint32_t uSize)
    {
        return VideoLayer::SetOption(option, pValue, uSize);
    }
    // The test's codec, which the track never releases.
    void PlaceCodec(zeq::IZeqMediaCodec* codec) { m_pCodec = codec; }
    // Plants a bitrate without any sending, so that a later 0 shows that the option reset it.
    void SetInstantBitrate(uint32_t bitrate) { m_dwInstantBitrate = bitrate; }
    uint32_t InstantBitrate() const { return m_dwInstantBitrate; }
    uint32_t Quality() const { return static_cast<uint32_t>(m_eVideoQualityType); }
    bool Stabilization() const { return m_bVideoStabilization; }
    bool Simulcast() const { return m_bEnalbeSimulcastAVC; }
    bool Sending() const { return m_bSendingData; }
    bool Enable1080P() const { return m_bEnable1080P.load(); }
};

// A codec with a chosen type. The layer type option asks the track's codec for it before it allows
// several layers.
class TypedCodec : public zeqtest::FakeMediaCodec {
public:
    explicit TypedCodec(zeq::ZeqCodecType type) : m_type(type) {}
    ZEQRESULT GetCodecType(zeq::ZeqCodecType& type) override
    {
        type = m_type;
        return ZEQ_S_OK;
    }

private:
    zeq::ZeqCodecType m_type;
};

// The table runs on the stand-in's own source channel, whose kept
// parameters and the call journal show what reached the engine.
class ShareSendOptions : public zeqtest::ShareTrackTest {
protected:
    // The reference taken here is the test's, and the track goes into the fixture's list. Without
    // a channel m_pVideoSourceChannel is null, which is how the table reaches the rows named
    // "without channel".
    SendOptionsTrack* MakeSendTrack(bool withChannel)
    {
        auto* t = new SendOptionsTrack();
        t->AddRef();
        tracks.push_back(t);
        if (withChannel) {
            EXPECT_TRUE(t->MakeEngineAndSourceChannel());
        }
        return t;
    }
    static kodo::testing::SourceChannelReport Report()
    {
        // Takes the first channel the engine lists, so the report speaks for the right track only
        // while a single track with a channel is alive. With no channel it returns an empty
        // report, as front() of an empty list is undefined.
        const auto channels = kodo::testing::SourceChannels();
        return channels.empty() ? kodo::testing::SourceChannelReport{} : channels.front();
    }
    // The source-channel calls the journal saw, without the set-up's.
    static std::vector<std::string> ChannelCalls(const corekit::testing::CallJournal& journal)
    {
        // Keeps the journal's order and cuts off the interface name, which leaves texts such as
        // SetParams(3,5,8): the parameter, its value and the size of the record. rfind with
        // position 0 tests only the start of the string.
        std::vector<std::string> calls;
        for (const std::string& call : journal.Calls())
            if (call.rfind("kodo::IVyrVideoSourceChannel::", 0) == 0)
                calls.push_back(call.substr(std::strlen("kodo::IVyrVideoSourceChannel::")));
        return calls;
    }

    // The fixture keeps a reference on each of its codecs for its whole
    // life: the track's readers take references of their own, and the last
    // release must never come from them.
    ShareSendOptions()
    {
        h264.AddRef();
        other.AddRef();
    }

    TypedCodec h264{zeq::ZeqCodecType_H264};
    // The type 101 differs from the 100 that the layer type line prints for H.264. That is enough
    // for the option to accept several layers.
    TypedCodec other{static_cast<zeq::ZeqCodecType>(101)};
};

// The table below is built from both strings during static initialization, so they have to stay
// defined above it. A line must match exactly: kTags ends the lines of accepted calls and of some
// refusals, but not those about a null pointer or about an error returned by the channel.
const std::string kPrefix = "CZeqLocalVideoTrackBase::SetOption(";
const std::string kTags = ",[ScreenShare][share]";

// The bytes of v as they lie in this machine's memory. They serve as option input in the table and
// as the expected content of a record the channel kept.
std::vector<uint8_t> Word(uint32_t v)
{
    std::vector<uint8_t> b(4);
    std::memcpy(b.data(), &v, 4);
    return b;
}

// None is a case of its own: the track's codec pointer stays null, and asking for several layers
// then answers ZEQ_E_POINTER instead of judging a type.
enum class Codec { None, H264, Other };

// The members up to refuseStopSend describe the situation and the call, those from result on what
// must follow. Rows fill them by position, so a member put in the middle shifts the whole table.
struct SendCase {
    const char* what;
    zeq::ZeqTrackOption option;
    std::vector<uint8_t> value; // its count is the size, unless `size` is set
    // Kept apart from `value` because some rows need the two to disagree: "Cid 0" passes a real
    // byte with size 0, and the null rows give a size without any bytes.
    int size;                   // -1: the count of `value`
    // A flag of its own, since data() of an empty vector is not guaranteed to be null.
    bool nullValue;
    bool channel;
    zeq::ZeqTrackState state;
    Codec codec;
    int32_t refusedParam; // the stand-in refuses this parameter once with 77; -1 none
    // StopSend has no parameter id, so refusedParam cannot describe its refusal.
    bool refuseStopSend;
    ZEQRESULT result;
    // Compared as a whole: an empty list demands that no call reached the channel, which shows
    // that a refusal came before the engine was asked.
    std::vector<std::string> calls; // the channel calls, in order
    std::string line;               // one exact line, "" for none checked
    // Reads the track before it is dropped. For a refused option it tells whether the value was
    // stored anyway: the quality is 6 although the channel answered 77, while 1080p stays off.
    std::function<bool(SendOptionsTrack*)> after;
};

// For rows that have no member of the track to check.
const auto kAny = [](SendOptionsTrack*) { return true; };
constexpr zeq::ZeqTrackState kStopped = zeq::ZeqTrackState_Stopped;
constexpr zeq::ZeqTrackState kLive = zeq::ZeqTrackState_Live;

// Options differ in what a missing channel means. Quality, layer type, entropy mode, IDR period,
// sending and dynamic performance answer ZEQ_E_POINTER; hardware, landscape, CVO, 90p, 1080p,
// strategy and Cid answer ZEQ_S_OK. They differ in storing too: the quality is kept even when the
// channel refuses it, while CVO and 1080p stay off. An IDR period of 30 is sent as value 1 with a
// four-byte record, and a period of 0 as value 0 with the record still attached. When StopSend is
// refused, the sending flag is on and the bitrate still 900.
const std::vector<SendCase> kSendCases = {
    // Video quality: the type and the flag in an 8-byte block.
    {"quality",
     zeq::ZeqTrackOption_VideoQuality,
     {5, 0, 0, 0, 1, 9, 9, 9},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {"SetParams(3,5,8)"},
     kPrefix + "ZeqTrackOption_VideoQuality), eVideoQualityType = 5, flag = 1" + kTags,
     [](SendOptionsTrack* t) { return t->Quality() == 5; }},
    {"quality without channel",
     zeq::ZeqTrackOption_VideoQuality,
     {5, 0, 0, 0, 1, 0, 0, 0},
     -1,
     false,
     false,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_E_POINTER,
     {},
     kPrefix + "ZeqTrackOption_VideoQuality), Invalid pointer, m_pVideoSourceChannel = NULL",
     [](SendOptionsTrack* t) { return t->Quality() == 5; }},
    {"quality refused",
     zeq::ZeqTrackOption_VideoQuality,
     {6, 0, 0, 0, 0, 0, 0, 0},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     3,
     false,
     77,
     {"SetParams(3,6,8)"},
     kPrefix + "ZeqTrackOption_VideoQuality), m_pVideoSourceChannel->SetParams(VYR_VIDEO_MEETING_QUALITY, "
               "eVideoQualityType, &sQuality, 8) return 77",
     [](SendOptionsTrack* t) { return t->Quality() == 6; }},
    {"quality size",
     zeq::ZeqTrackOption_VideoQuality,
     {5, 0, 0, 0},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_E_INVALIDARG,
     {},
     kPrefix + "ZeqTrackOption_VideoQuality), Invalid argument, uSize = 8",
     [](SendOptionsTrack* t) { return t->Quality() == 4; }},
    {"quality null",
     zeq::ZeqTrackOption_VideoQuality,
     {},
     8,
     true,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_E_INVALIDARG,
     {},
     kPrefix + "ZeqTrackOption_VideoQuality), Invalid argument, pValue = NULL",
     kAny},
    // Layer type: 0 the point-to-point switch on, 1 several layers.
    {"layer type 0",
     zeq::ZeqTrackOption_VideoEncodeLayerType,
     Word(0),
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {"SetParams(0,1,0)"},
     kPrefix + "ZeqTrackOption_VideoEncodeLayerType), uLayerType = 0, bP2P = 1" + kTags,
     kAny},
    {"layer type 2",
     zeq::ZeqTrackOption_VideoEncodeLayerType,
     Word(2),
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {"SetParams(0,0,0)"},
     "",
     kAny},
    {"layer type 1, H.264",
     zeq::ZeqTrackOption_VideoEncodeLayerType,
     Word(1),
     -1,
     false,
     true,
     kStopped,
     Codec::H264,
     -1,
     false,
     ZEQ_E_FAIL,
     {},
     kPrefix + "ZeqTrackOption_VideoEncodeLayerType), Codec can't support multi layer, wCodecType = 100" + kTags,
     kAny},
    {"layer type 1, other codec",
     zeq::ZeqTrackOption_VideoEncodeLayerType,
     Word(1),
     -1,
     false,
     true,
     kStopped,
     Codec::Other,
     -1,
     false,
     ZEQ_S_OK,
     {"SetParams(0,0,0)"},
     "",
     kAny},
    {"layer type 1, no codec",
     zeq::ZeqTrackOption_VideoEncodeLayerType,
     Word(1),
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_E_POINTER,
     {},
     kPrefix + "ZeqTrackOption_VideoEncodeLayerType), Invalid pointer, this->m_pCodec = NULL",
     kAny},
    {"layer type without channel",
     zeq::ZeqTrackOption_VideoEncodeLayerType,
     Word(0),
     -1,
     false,
     false,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_E_POINTER,
     {},
     "",
     kAny},
    // Entropy mode.
    {"CAVLC",
     zeq::ZeqTrackOption_VideoEncoderCabacSupport,
     {0},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {"SetParams(16,0,0)"},
     kPrefix + "ZeqTrackOption_VideoEncoderCabacSupport), bCabacSupport = 0" + kTags,
     kAny},
    {"entropy without channel",
     zeq::ZeqTrackOption_VideoEncoderCabacSupport,
     {1},
     -1,
     false,
     false,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_E_POINTER,
     {},
     "",
     kAny},
    {"entropy size",
     zeq::ZeqTrackOption_VideoEncoderCabacSupport,
     {1, 0},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_E_INVALIDARG,
     {},
     kPrefix + "ZeqTrackOption_VideoEncoderCabacSupport), Invalid argument, uSize = 1",
     kAny},
    // IDR period: on with the interval as the record.
    {"IDR every 30",
     zeq::ZeqTrackOption_VideoEncodeIdrPeriod,
     Word(30),
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {"SetParams(6,1,4)"},
     kPrefix + "ZeqTrackOption_VideoEncodeIdrPeriod), uIdrPeriod = 30" + kTags,
     kAny},
    {"IDR period 0",
     zeq::ZeqTrackOption_VideoEncodeIdrPeriod,
     Word(0),
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {"SetParams(6,0,4)"},
     "",
     kAny},
    {"IDR without channel",
     zeq::ZeqTrackOption_VideoEncodeIdrPeriod,
     Word(30),
     -1,
     false,
     false,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_E_POINTER,
     {},
     "",
     kAny},
    {"IDR refused",
     zeq::ZeqTrackOption_VideoEncodeIdrPeriod,
     Word(30),
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     6,
     false,
     77,
     {"SetParams(6,1,4)"},
     kPrefix + "ZeqTrackOption_VideoEncodeIdrPeriod), m_pVideoSourceChannel->SetParams(VYR_PERIAD_INTRA_CODING, "
               "bEnable, &uIdrPeriod, 4) return 77",
     kAny},
    // Hardware encoding: the stand-in has none.
    {"hardware",
     zeq::ZeqTrackOption_EnableHardwareVideoCapencoder,
     {1},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {"SetParams(30,0,0)"},
     kPrefix + "ZeqTrackOption_EnableHardwareVideoCapencoder), try HW ? 0" + kTags,
     [](SendOptionsTrack* t) { return !t->HardwareAccelerator(); }},
    {"hardware without channel",
     zeq::ZeqTrackOption_EnableHardwareVideoCapencoder,
     {1},
     -1,
     false,
     false,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {},
     "",
     kAny},
    // Stabilisation: stored; 0 only while stopped.
    {"stabilization stopped",
     zeq::ZeqTrackOption_VideoStabilization,
     {1},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {},
     "",
     [](SendOptionsTrack* t) { return t->Stabilization(); }},
    {"stabilization live",
     zeq::ZeqTrackOption_VideoStabilization,
     {1},
     -1,
     false,
     true,
     kLive,
     Codec::None,
     -1,
     false,
     ZEQ_S_FALSE,
     {},
     "",
     [](SendOptionsTrack* t) { return t->Stabilization(); }},
    {"stabilization without channel",
     zeq::ZeqTrackOption_VideoStabilization,
     {1},
     -1,
     false,
     false,
     zeq::ZeqTrackState_Init,
     Codec::None,
     -1,
     false,
     ZEQ_S_FALSE,
     {},
     "",
     [](SendOptionsTrack* t) { return t->Stabilization(); }},
    // Simulcast: the state comes before the size.
    {"simulcast live, wrong size",
     zeq::ZeqTrackOption_EnableSimulcastAVC,
     {1, 1},
     -1,
     false,
     true,
     kLive,
     Codec::None,
     -1,
     false,
     ZEQ_E_FAIL,
     {},
     kPrefix + "ZeqTrackOption_EnableSimulcastAVC), can't change while live, m_bEnalbeSimulcastAVC = 0" + kTags,
     [](SendOptionsTrack* t) { return !t->Simulcast(); }},
    {"simulcast stopped",
     zeq::ZeqTrackOption_EnableSimulcastAVC,
     {1},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {},
     kPrefix + "ZeqTrackOption_EnableSimulcastAVC), m_bEnalbeSimulcastAVC = 1" + kTags,
     [](SendOptionsTrack* t) { return t->Simulcast(); }},
    {"simulcast without channel",
     zeq::ZeqTrackOption_EnableSimulcastAVC,
     {1},
     -1,
     false,
     false,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_E_INVALIDARG,
     {},
     kPrefix + "ZeqTrackOption_EnableSimulcastAVC), Invalid argument, m_pVideoSourceChannel = NULL",
     [](SendOptionsTrack* t) { return t->Simulcast(); }},
    // Landscape forcing without a processing object.
    {"landscape",
     zeq::ZeqTrackOption_LandscapeForce,
     {1},
     -1,
     false,
     false,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {},
     kPrefix + "ZeqTrackOption_LandscapeForce) = 1" + kTags,
     [](SendOptionsTrack* t) { return t->LandscapeForce(); }},
    // Orientation.
    // The engine writes no orientation: its refusal, and the flag stays off.
    {"CVO",
     zeq::ZeqTrackOption_EnableCVO,
     {1},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     kodo::VYR_E_NOTIMPL,
     {"SetParams(31,1,0)"},
     "",
     [](SendOptionsTrack* t) { return !t->CVO(); }},
    {"CVO without channel",
     zeq::ZeqTrackOption_EnableCVO,
     {1},
     -1,
     false,
     false,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {},
     "",
     [](SendOptionsTrack* t) { return t->CVO(); }},
    {"CVO refused",
     zeq::ZeqTrackOption_EnableCVO,
     {1},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     31,
     false,
     77,
     {"SetParams(31,1,0)"},
     kPrefix + "ZeqTrackOption_EnableCVO), m_pVideoSourceChannel->SetParams(VYR_ENABLE_CVO, m_bEnableCVO, NULL, 0) "
               "return 77",
     [](SendOptionsTrack* t) { return !t->CVO(); }},
    // 90p and 1080p: no record, the size of a 64-bit value.
    {"90p off",
     zeq::ZeqTrackOption_Disable90P,
     {1},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {"SetParams(32,1,8)"},
     kPrefix + "ZeqTrackOption_Disable90P), bDisable90P = 1" + kTags,
     kAny},
    {"90p without channel",
     zeq::ZeqTrackOption_Disable90P,
     {1},
     -1,
     false,
     false,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {},
     "",
     kAny},
    {"1080p",
     zeq::ZeqTrackOption_Enable1080P,
     {1},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {"SetParams(34,1,8)"},
     "",
     [](SendOptionsTrack* t) { return t->Enable1080P(); }},
    {"1080p without channel",
     zeq::ZeqTrackOption_Enable1080P,
     {1},
     -1,
     false,
     false,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {},
     "",
     [](SendOptionsTrack* t) { return !t->Enable1080P(); }},
    {"1080p refused",
     zeq::ZeqTrackOption_Enable1080P,
     {1},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     34,
     false,
     77,
     {"SetParams(34,1,8)"},
     "",
     [](SendOptionsTrack* t) { return !t->Enable1080P(); }},
    // Strategy: the record as it came.
    {"strategy",
     zeq::ZeqTrackOption_VideoStrategy,
     {2, 0, 0, 0, 7, 0, 0, 0},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     kodo::VYR_E_NOTIMPL,
     {"SetParams(48,0,8)"},
     "",
     kAny},
    {"strategy without channel",
     zeq::ZeqTrackOption_VideoStrategy,
     {2, 0, 0, 0, 7, 0, 0, 0},
     -1,
     false,
     false,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {},
     "",
     kAny},
    {"strategy refused",
     zeq::ZeqTrackOption_VideoStrategy,
     {2, 0, 0, 0, 7, 0, 0, 0},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     48,
     false,
     77,
     {"SetParams(48,0,8)"},
     "",
     kAny},
    // Sending: the same value does nothing; off while stopped waits for the start.
    {"sending unchanged",
     zeq::ZeqTrackOption_SendingData,
     {1},
     -1,
     false,
     true,
     kLive,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {},
     "",
     [](SendOptionsTrack* t) { return t->Sending() && t->InstantBitrate() == 900; }},
    {"sending off, stopped",
     zeq::ZeqTrackOption_SendingData,
     {0},
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {},
     kPrefix + "ZeqTrackOption_SendingData), m_bSendingData = 0, m_eState = 2" + kTags,
     [](SendOptionsTrack* t) { return !t->Sending() && t->InstantBitrate() == 900; }},
    {"sending off, live",
     zeq::ZeqTrackOption_SendingData,
     {0},
     -1,
     false,
     true,
     kLive,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {"StopSend"},
     "",
     [](SendOptionsTrack* t) { return !t->Sending() && t->InstantBitrate() == 0; }},
    {"sending off, live, refused",
     zeq::ZeqTrackOption_SendingData,
     {0},
     -1,
     false,
     true,
     kLive,
     Codec::None,
     -1,
     true,
     77,
     {"StopSend"},
     kPrefix + "ZeqTrackOption_SendingData), m_pVideoSourceChannel->StopSend() return 77",
     [](SendOptionsTrack* t) { return t->Sending() && t->InstantBitrate() == 900; }},
    {"sending off without channel",
     zeq::ZeqTrackOption_SendingData,
     {0},
     -1,
     false,
     false,
     kLive,
     Codec::None,
     -1,
     false,
     ZEQ_E_POINTER,
     {},
     "",
     [](SendOptionsTrack* t) { return !t->Sending(); }},
    // Dynamic performance.
    {"dynamic performance",
     zeq::ZeqTrackOption_DynamicPerf,
     Word(4),
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {"SetParams(37,4,0)"},
     "",
     kAny},
    {"dynamic performance without channel",
     zeq::ZeqTrackOption_DynamicPerf,
     Word(4),
     -1,
     false,
     false,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_E_POINTER,
     {},
     "",
     kAny},
    // The Cid: the pointer before the size, 1 to 127 bytes, the call id to the channel.
    {"Cid 1",
     zeq::ZeqTrackOption_Cid,
     std::vector<uint8_t>(1, 'c'),
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {"SetCid(0)"},
     "",
     kAny},
    {"Cid 127",
     zeq::ZeqTrackOption_Cid,
     std::vector<uint8_t>(127, 'c'),
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {"SetCid(0)"},
     "",
     kAny},
    {"Cid 128",
     zeq::ZeqTrackOption_Cid,
     std::vector<uint8_t>(128, 'c'),
     -1,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_E_INVALIDARG,
     {},
     kPrefix + "ZeqTrackOption_Cid), Invalid argument, uSize = 128" + kTags,
     kAny},
    {"Cid 0",
     zeq::ZeqTrackOption_Cid,
     {'c'},
     0,
     false,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_E_INVALIDARG,
     {},
     kPrefix + "ZeqTrackOption_Cid), Invalid argument, uSize = 0" + kTags,
     kAny},
    {"Cid null",
     zeq::ZeqTrackOption_Cid,
     {},
     200,
     true,
     true,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_E_INVALIDARG,
     {},
     kPrefix + "ZeqTrackOption_Cid), Invalid argument, pValue = NULL",
     kAny},
    {"Cid without channel",
     zeq::ZeqTrackOption_Cid,
     std::vector<uint8_t>(5, 'c'),
     -1,
     false,
     false,
     kStopped,
     Codec::None,
     -1,
     false,
     ZEQ_S_OK,
     {},
     "",
     kAny},
};

// Every row gets a fresh track. The conditions come first, then the log is cleared and the journal
// opened, and only then is the option called, so the set-up shows in neither of them.
TEST_F(ShareSendOptions, OptionsAsOneTable)
{
    for (const SendCase& c : kSendCases) {
        SCOPED_TRACE(c.what);
        SendOptionsTrack* t = MakeSendTrack(c.channel);
        // Set by hand before the call, because simulcast, stabilization and sending answer or act
        // differently for a live and a stopped track.
        t->SetState(c.state);
        // A mark for the sending rows: 900 survives when nothing was stopped or the stop was
        // refused, and becomes 0 when the channel did stop.
        t->SetInstantBitrate(900);
        if (c.codec != Codec::None)
            t->PlaceCodec(c.codec == Codec::H264 ? static_cast<zeq::IZeqMediaCodec*>(&h264) : &other);
        // Armed once the track is built. The refusal works a single time, so a matching call
        // during the set-up would use it up.
        if (c.refusedParam >= 0)
            kodo::testing::FailNextSourceParam(c.refusedParam, 77);
        if (c.refuseStopSend)
            kodo::testing::FailNextStopSend(77);
        std::vector<uint8_t> value = c.value;
        // Only a negative size stands for the byte count. A 0 in the row is a real size and is
        // passed on as such.
        const auto size = static_cast<uint32_t>(c.size >= 0 ? c.size : static_cast<int>(value.size()));
        capture.Clear();
        corekit::testing::CallJournal journal;
        EXPECT_EQ(t->LayerSetOption(c.option, c.nullValue ? nullptr : value.data(), size), c.result);
        EXPECT_EQ(ChannelCalls(journal), c.calls);
        if (!c.line.empty()) {
            EXPECT_TRUE(HasLine(c.line, t)) << c.line;
        }
        EXPECT_TRUE(c.after(t));
        // Takes back a refusal the option did not use up, so it cannot strike in a later row. With
        // an answer of 0 nothing is left armed that could fail a call.
        kodo::testing::FailNextSourceParam(0, 0);
        kodo::testing::FailNextStopSend(0);
        Drop(t);
    }
}

// What the stand-in keeps of the calls: the values widened as given and
// the records.
TEST_F(ShareSendOptions, TheChannelKeepsWhatTheOptionsSent)
{
    SendOptionsTrack* t = MakeSendTrack(true);
    // Byte 4 is the flag, and the 9s behind it must not be passed on: the record kept is 5, 0, 0,
    // 0, 2, 0, 0, 0. The flag arrives as 2, so it is copied and not reduced to 0 or 1.
    uint8_t quality[8] = {5, 0, 0, 0, 2, 9, 9, 9};
    ASSERT_EQ(t->LayerSetOption(zeq::ZeqTrackOption_VideoQuality, quality, 8), ZEQ_S_OK);
    // With 2 instead of 1 the test can tell a widened byte from one turned into true or false; the
    // channel must hold 2.
    uint8_t flag = 2;
    ASSERT_EQ(t->LayerSetOption(zeq::ZeqTrackOption_Disable90P, &flag, 1), ZEQ_S_OK);
    uint32_t interval = 30;
    ASSERT_EQ(t->LayerSetOption(zeq::ZeqTrackOption_VideoEncodeIdrPeriod, &interval, 4), ZEQ_S_OK);
    // The engine has no video strategies: refused, nothing kept.
    zeq::ZeqVideoStrategyParam strategy{3, 11};
    ASSERT_EQ(t->LayerSetOption(zeq::ZeqTrackOption_VideoStrategy, &strategy, 8), kodo::VYR_E_NOTIMPL);
    const auto params = Report().params;
    EXPECT_EQ(params.at(3).value, 5);
    EXPECT_EQ(params.at(3).data, (std::vector<uint8_t>{5, 0, 0, 0, 2, 0, 0, 0}));
    EXPECT_EQ(params.at(32).value, 2);
    // The table shows a size of 8 for this call, yet no record comes with it, so there are no
    // bytes to keep.
    EXPECT_TRUE(params.at(32).data.empty());
    // The value only says that the period is on; the 30 itself is in the record.
    EXPECT_EQ(params.at(6).value, 1);
    EXPECT_EQ(params.at(6).data, Word(30));
    // Asks with count because at() throws for an id that is missing, and missing is the expected
    // result after the refusal.
    EXPECT_EQ(params.count(48), 0u);
    // Sending on again while live starts the channel.
    t->SetState(zeq::ZeqTrackState_Live);
    uint8_t off = 0;
    uint8_t on = 1;
    // Off has to come first. A new track already counts as sending, so switching it on at once
    // would be the unchanged case and would not reach StartSend.
    ASSERT_EQ(t->LayerSetOption(zeq::ZeqTrackOption_SendingData, &off, 1), ZEQ_S_OK);
    ASSERT_EQ(t->LayerSetOption(zeq::ZeqTrackOption_SendingData, &on, 1), ZEQ_S_OK);
    EXPECT_TRUE(Report().sending);
    // Exactly one start shows that neither the set-up nor the change to live started the channel.
    EXPECT_EQ(Report().startSends, 1);
    // Can be armed before the switch to off, since that one calls StopSend and leaves the refusal
    // for the StartSend after it.
    kodo::testing::FailNextStartSend(66);
    ASSERT_EQ(t->LayerSetOption(zeq::ZeqTrackOption_SendingData, &off, 1), ZEQ_S_OK);
    EXPECT_EQ(t->LayerSetOption(zeq::ZeqTrackOption_SendingData, &on, 1), 66);
    EXPECT_TRUE(HasLine(kPrefix + "ZeqTrackOption_SendingData), m_pVideoSourceChannel->StartSend() return 66", t));
    // Leaves the live state again before the fixture takes the track down.
    t->SetState(zeq::ZeqTrackState_Stopped);
}

// The Cid hands the track's call id to the channel, not the text.
TEST_F(ShareSendOptions, CidGivesTheChannelTheCallId)
{
    SendOptionsTrack* t = MakeSendTrack(true);
    // An identity with a bit set above the low 32 and 0xBC below. The channel must be given 0xBC
    // alone. The table's Cid rows show SetCid(0) because no identity was set there.
    uint64_t identity = 0x2000000BCull;
    ASSERT_EQ(t->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, 8), ZEQ_S_OK);
    char cid[] = "abc";
    capture.Clear();
    EXPECT_EQ(t->SetOption(zeq::ZeqTrackOption_Cid, cid, 3), ZEQ_S_OK);
    EXPECT_EQ(Report().cid, 0xBCu);
    std::ostringstream line;
    // The line holds the address of the text, known only at run time, so it is put together here.
    // The cast to a void pointer makes the stream print that address and not the characters.
    line << kPrefix << "ZeqTrackOption_Cid), pValue = " << static_cast<const void*>(cid) << ", uSize = 3" << kTags;
    EXPECT_TRUE(HasLine(line.str(), t)) << line.str();
}

// The engine sees the limits of the application's capability and nothing
// else; a count of identifiers beyond the field is held to it.
TEST_F(ShareSendOptions, TheCapabilityCopy)
{
    SendOptionsTrack* t = MakeSendTrack(true);
    zeq::_tagVideoEncodeCapability capability;
    // Fills every byte, reserved areas included. Whatever is copied without being set below would
    // turn up as 0xEE in the engine's record.
    std::memset(&capability, 0xEE, sizeof capability);
    capability.ProfileLevelID = 0x42e01f;
    capability.MaxMBPS = 108000;
    capability.MaxFS = 3600;
    capability.MaxFPS = 30;
    capability.MaxBitRate = 1500000;
    capability.MaxNalUnitSize = 1200;
    capability.MaxDPB = 3600;
    for (uint8_t i = 0; i < 8; ++i)
        capability.VIDs[i] = static_cast<uint8_t>(i + 1);
    // Two more than VIDs can hold. The count that reaches the engine must be 8, the size of the
    // field.
    capability.nNumVids = 10;
    capability.uMaxWidth = 1280;
    capability.uMaxHeight = 720;
    capability.uTier = 1;
    capability.uProfile = 66;
    capability.uLevel = 31;
    ASSERT_EQ(t->LayerSetOption(zeq::ZeqTrackOption_VideoEncodeMaxCapability, &capability, 80), ZEQ_S_OK);
    const std::vector<uint8_t> sent = Report().params.at(20).data;
    // Also guards the memcpy and the offsets used below, which need all 80 bytes.
    ASSERT_EQ(sent.size(), 80u);
    zeq::_tagVideoEncodeCapability engine;
    std::memcpy(&engine, sent.data(), sizeof engine);
    EXPECT_EQ(engine.ProfileLevelID, 0x42e01fu);
    EXPECT_EQ(engine.MaxMBPS, 108000u);
    EXPECT_EQ(engine.MaxFS, 3600u);
    EXPECT_EQ(engine.MaxFPS, 30u);
    EXPECT_EQ(engine.MaxBitRate, 1500000u);
    EXPECT_EQ(engine.MaxNalUnitSize, 1200u);
    EXPECT_EQ(engine.MaxDPB, 3600u);
    EXPECT_EQ(std::vector<uint8_t>(engine.VIDs, engine.VIDs + 8), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(engine.nNumVids, 8u);
    // bMAvatar, the feedback byte and uMaxNumRef were left at 0xEE by the test, so a 0 in the copy
    // shows that the application's bytes were not handed on.
    EXPECT_EQ(engine.bMAvatar, 0);
    EXPECT_EQ(engine.uEngineFeedback, 0);
    EXPECT_EQ(engine.uMaxWidth, 1280u);
    EXPECT_EQ(engine.uMaxHeight, 720u);
    EXPECT_EQ(engine.uMaxNumRef, 0);
    EXPECT_EQ(engine.uTier, 1);
    EXPECT_EQ(engine.uProfile, 66u);
    EXPECT_EQ(engine.uLevel, 31);
    // The bytes from 62 to the end at 80 are 18, and 42 and 43 are two more. The test set none of
    // them, so each held 0xEE and must have become 0.
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 62, sent.end()), std::vector<uint8_t>(18, 0));
    EXPECT_EQ(std::vector<uint8_t>(sent.begin() + 42, sent.begin() + 44), std::vector<uint8_t>(2, 0));
    // Three identifiers: the rest of the field is not looked at.
    capability.nNumVids = 3;
    ASSERT_EQ(t->LayerSetOption(zeq::ZeqTrackOption_VideoEncodeMaxCapability, &capability, 80), ZEQ_S_OK);
    const std::vector<uint8_t> three = Report().params.at(20).data;
    // VIDs starts at byte 28, behind seven four-byte limits. With a count of 3 the copy has 1, 2,
    // 3 and then zeros, although the application's record still holds 4 to 8 in the other places.
    EXPECT_EQ(
        std::vector<uint8_t>(three.begin() + 28, three.begin() + 36), (std::vector<uint8_t>{1, 2, 3, 0, 0, 0, 0, 0}));
    // The engine answers the capability as it was set.
    zeq::_tagVideoEncodeCapability read{};
    int64_t value = 0;
    // Reads back the parameter the option wrote, 20. The count of 3 shows that the second record
    // has replaced the first one.
    ASSERT_EQ(t->SourceChannel()->GetParams(20, value, &read, sizeof read), 0);
    EXPECT_EQ(read.nNumVids, 3u);
    EXPECT_EQ(read.MaxFS, 3600u);
}

// Hardware encoding is kept only when the engine takes it; without a video
// engine hook it is off.
TEST_F(ShareSendOptions, HardwareEncodingFollowsTheEngine)
{
    SendOptionsTrack* t = MakeSendTrack(true);
    uint8_t on = 1;
    // This switch belongs to the engine as a whole and not to the track, so it is set back to
    // false further down, before other tests run.
    kodo::testing::SetHardwareH264Support(true);
    // The stand-in's channel encodes with OpenH264 only: it refuses, and
    // the refusal is the answer, and the flag stays off.
    EXPECT_EQ(t->LayerSetOption(zeq::ZeqTrackOption_EnableHardwareVideoCapencoder, &on, 1), kodo::VYR_E_NOTIMPL);
    EXPECT_FALSE(t->HardwareAccelerator());
    // A refused parameter leaves no entry at all. That differs from the end of this test, where
    // the same id is present with value 0 because the channel accepted "off".
    EXPECT_EQ(Report().params.count(30), 0u) << "the channel kept nothing";
    EXPECT_TRUE(HasLine(kPrefix + "ZeqTrackOption_EnableHardwareVideoCapencoder), try HW ? 1" + kTags, t));
    kodo::testing::SetHardwareH264Support(false);
    // Without a hook the option falls back to off: the caller asks for on, the channel is sent 0,
    // and the answer is still ZEQ_S_OK.
    zeq::setKodoHook(nullptr);
    EXPECT_EQ(t->LayerSetOption(zeq::ZeqTrackOption_EnableHardwareVideoCapencoder, &on, 1), ZEQ_S_OK);
    EXPECT_FALSE(t->HardwareAccelerator());
    EXPECT_EQ(Report().params.at(30).value, 0);
    // The hook is global, so a new one is put in place for the tests that follow. The checks above
    // are expectations and not assertions, so a failed one does not skip this line.
    zeq::setKodoHook(new zeq::CZeqKodoHook());
}

// Options the layer does not handle are the video layer's answer (each
// asked twice in a row, so none that keeps a state of its own between the
// two calls, like the window-less renderer switch).
TEST_F(ShareSendOptions, OtherOptionsAreTheVideoLayers)
{
    SendOptionsTrack* t = MakeSendTrack(true);
    // A negative id and a very large one stand beside the others, and each is tried with four
    // sizes, so the comparison also covers calls the video layer may refuse.
    for (int option : {21, 86, 13, 35, 91, -1, 37, 1000}) {
        SCOPED_TRACE(option);
        for (uint32_t size : {0u, 1u, 4u, 8u}) {
            // Eight bytes cover the largest size tried, and a fresh buffer for each size keeps one
            // round from changing the input of the next.
            uint8_t value[8] = {1, 0, 0, 0, 0, 0, 0, 0};
            const auto o = static_cast<zeq::ZeqTrackOption>(option);
            // The order in which the two arguments are evaluated is unspecified, so either layer
            // may be asked first. The answers have to agree in both orders.
            EXPECT_EQ(t->LayerSetOption(o, value, size), t->VideoLayerSetOption(o, value, size));
        }
    }
}

} // namespace
