// Hands a media engine, over the stand-in audio engine with its environment
// made, the values an application might: the audio options and audio engine
// info both ways, and the process-wide options both ways. Each step's first
// byte picks which; any number, any size, a buffer of exactly that size (or
// none). Info records that hold texts or lists are constructed objects when
// their size is asked for, as a caller must build them. What an input
// changes for the process is put back before the next one. ASan and UBSan
// catch what reads or writes outside what was given.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzInput.h"
#include "Quiesce.h"
#include "ZeqMediaEngine.h"
#include "corekit/trace.h"
#include "zeq/ZeqAudioEngineInfo.h"
#include "zeq/ZeqClientApi.h"

using zeqfuzz::Reader;
using zeqfuzz::Require;

namespace {

// The audio option the engine keeps itself, among the others.
constexpr int32_t kEngineOwnAudioOption = 1001;
// Few numbers, so that the stand-in's table of stored options stops
// growing: a store that keeps growing would read as a leak.
constexpr int32_t kAudioOptionNumbers = 12;

class QuietSink : public zeq::IZeqTraceSink {
public:
    void OnTraceMessage(unsigned long, const char*) override {}
};

struct Harness {
    zeq::CZeqMediaEngine* engine = nullptr;
    QuietSink sink;

    Harness()
    {
        corekit::set_external_trace_mask(-1);
        zeqfuzz::QuietFixture();
        engine = new zeq::CZeqMediaEngine(false, 11);
        engine->AddRef();
        Require(engine->InitAudioEnvironment() == ZEQ_S_OK);
    }
};

// Info records with members that own memory, one per kind that uses them.
struct InfoObjects {
    zeq::tagZeqAudioConcealmentInfo concealment;
    zeq::tagZeqAEAudioDataMetics data;
    zeq::_ZEQAudioTXMQEDataMetricsInfo tx;
    zeq::_ZEQAudioRXMQEDataMetricsInfo rx;

    // The object for `kind` when `length` is its size; else null.
    void* For(int32_t kind, uint32_t length)
    {
        void* object = nullptr;
        uint32_t size = 0;
        switch (kind) {
        case 7:
        case 8:
            object = &concealment, size = sizeof concealment;
            break;
        case 9:
            object = &data, size = sizeof data;
            break;
        case 15:
        case 19:
        case 20:
            object = &tx, size = sizeof tx;
            break;
        case 16:
            object = &rx, size = sizeof rx;
            break;
        default:
            break;
        }
        return length == size ? object : nullptr;
    }
};

// The process-wide option numbers, known and not.
constexpr int32_t kProcessOptions[] = {0,   1,   2,   3,   4,   5,   6,   7,   10,  11,  12,  13,  14,
                                       499, 500, 501, 502, 503, 504, 505, 506, 509, 510, 511, 512, 513,
                                       514, 515, 516, 517, 518, 519, 520, 521, 522, 523, 524, 525, 526};

// Sizes up to a little past the largest record (the picker option).
uint32_t TakeLength(Reader& in, uint8_t op)
{
    if (op & 0x10)
        return in.Take8() + in.Take8() + in.Take8() % 0x40;
    return in.Take8() % 20;
}

void SetProcessOption(Harness& h, int32_t option, std::vector<uint8_t>& buffer, void* value)
{
    // The trace sink is an object the caller owns: ours or none.
    if (option == zeq::ZeqOption_TraceSink)
        value = value ? &h.sink : nullptr;
    (void)ZeqSetMediaEngineOption(static_cast<zeq::ZeqMediaEngineOption>(option), value,
                                  static_cast<uint32_t>(buffer.size()));
}

void Step(Harness& h, Reader& in, InfoObjects& objects)
{
    const uint8_t op = in.Take8();
    const int32_t number = static_cast<int32_t>(in.Take8());
    const uint32_t length = TakeLength(in, op);
    std::vector<uint8_t> buffer = in.TakeBytes(length);
    void* value = (op & 0x20) || buffer.empty() ? nullptr : buffer.data();
    switch (op % 6) {
    case 0:
    case 1: {
        const int32_t option = (number & 0x80) ? kEngineOwnAudioOption : number % kAudioOptionNumbers;
        const auto audioOption = static_cast<zeq::ZeqAudioOption>(option);
        if (op % 6 == 0)
            (void)h.engine->SetOption(audioOption, value, length);
        else
            (void)h.engine->GetOption(audioOption, value, length);
        break;
    }
    case 2:
        (void)h.engine->SetAudioEngineInfo(value, static_cast<int>(length),
                                           static_cast<zeq::ZeqMediaInfo_AudioEngine>(number % 32 - 2));
        break;
    case 3: {
        const int32_t kind = number % 32 - 2;
        void* object = objects.For(kind, length);
        (void)h.engine->GetAudioEngineInfo(object && value ? object : value, static_cast<int>(length),
                                           static_cast<zeq::ZeqMediaInfo_AudioEngine>(kind));
        break;
    }
    case 4:
        SetProcessOption(h, kProcessOptions[number % (sizeof kProcessOptions / sizeof kProcessOptions[0])], buffer,
                         value);
        break;
    default: {
        uint32_t size = length;
        const auto option = static_cast<zeq::ZeqMediaEngineOption>(
            kProcessOptions[number % (sizeof kProcessOptions / sizeof kProcessOptions[0])]);
        (void)ZeqGetMediaEngineOption(option, value, (op & 0x40) ? nullptr : &size);
        break;
    }
    }
}

// What the process options of an input changed, back as the process had it.
void RestoreProcessOptions()
{
    (void)ZeqSetMediaEngineOption(zeq::ZeqOption_TraceSink, nullptr, 0);
    uint8_t off = 0;
    for (zeq::ZeqMediaEngineOption flag :
         {zeq::ZeqOption_IOSCaptureVPIO, zeq::ZeqOption_IOSSessionControlDisable, zeq::ZeqOption_DRAVAECMode})
        (void)ZeqSetMediaEngineOption(flag, &off, 1);
    uint32_t noDump = 0;
    (void)ZeqSetMediaEngineOption(zeq::ZeqOption_DataDumpFlag, &noDump, sizeof noDump);
    corekit::set_external_trace_mask(-1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Harness& h = zeqfuzz::TheHarness<Harness>();
    Reader in{data, size};
    InfoObjects objects;
    for (int steps = 0; steps < 64 && in.More(); ++steps)
        Step(h, in, objects);
    RestoreProcessOptions();
    zeqfuzz::Quiesce();
    return 0;
}
