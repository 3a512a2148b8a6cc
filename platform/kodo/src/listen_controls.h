#pragma once
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

#include "kodo/IVyrVideoListenChannel.h"
#include "kodo/ListenChannelStatistics.h"
#include "kodo/IVyrVideoSample.h"

namespace kodo {

class CListenChannel;

// The test controls a listen channel consults.
[[nodiscard]] bool TakeAddRenderFailure(int32_t& code);
[[nodiscard]] size_t ListenQueueLimit();
// The live channel whose IVyrVideoListenChannel view is `channel`, with a
// reference for the caller; null when there is none.
[[nodiscard]] CListenChannel* AcquireListenChannel(const void* channel);
// True, with the code, when the next SetOption or SetParams is refused.
[[nodiscard]] bool TakeSettingRefusal(int32_t& code);
// What the decoding side lacks for a listen parameter given `value`
// (listen_options.cpp); null: the parameter acts, is a record, or asks for
// what the engine does anyway.
[[nodiscard]] const char* MissingForListenParam(int32_t param, uint64_t value);
// A setting the decoding side cannot act on: a warning line
// "CListenChannel::<call>(<number>), unsupported <missing>", and
// VYR_E_NOTIMPL.
[[nodiscard]] int32_t RefuseListenSetting(const char* call, int32_t number, const char* missing);
// The answer armed for the next OCR request: true, with what to report.
struct OcrAnswer {
    uint32_t id;
    int32_t count;
    int32_t status;
    void* lines;
};
[[nodiscard]] bool TakeOcrAnswer(OcrAnswer& answer);
void RecordOcrRequest(const void* channel, uint64_t dataLength, int32_t flags);
// The record and value armed for the next statistics query: true, with
// them (listen_statistics.cpp).
[[nodiscard]] bool TakeStatisticsAnswer(VyrListenChannelStatistics& record, uint64_t& value);
void ResetStatisticsAnswer();
// corekit's clock in milliseconds: the test clock when it is set.
[[nodiscard]] uint64_t ListenNowMs();

// The listen channels of one engine object: made, found by handle and
// deleted here, and deleted all when the engine goes.
class CListenChannelSet {
public:
    CListenChannelSet() = default;
    ~CListenChannelSet() { DeleteAll(); }
    CListenChannelSet(const CListenChannelSet&) = delete;
    CListenChannelSet& operator=(const CListenChannelSet&) = delete;

    [[nodiscard]] int32_t Create(const void* engine, uint32_t label, int32_t threadMode, int32_t rawType, int32_t codec,
                                 int32_t appType, IVyrVideoSampleAllocator* allocator,
                                 IVyrVideoListenChannel** channel);
    [[nodiscard]] int32_t Delete(int32_t handle);
    void DeleteAll();

private:
    static void Drop(CListenChannel* channel);

    std::mutex m_mutex;
    std::vector<CListenChannel*> m_channels; // one reference each
};

} // namespace kodo
