/*
 * Takes the place of a video source channel, so a test can see what its caller sent and decide
 * what it gets back. Calls that need no more than a log entry go through Record, while those that
 * also keep data lock the mutex themselves and append to the same list. GetParams is the one call
 * that imitates real replies, using values the test sets beforehand. Calls and Params return
 * copies taken under the lock, so they can be read while other threads deliver.
 */
#pragma once
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "kodo/IVyrVideoSourceChannel.h"
#include "kodo/VyrShareSourceParams.h"

namespace zeqtest {

// A source channel that records every call and answers the encode
// control's query (parameter 7) and its frame-rate limit (0x10012) as the
// test says. It lives on the test's stack: references are only counted.
class RecordingSourceChannel : public kodo::IVyrVideoSourceChannel {
public:
    struct Param {
        int32_t id;
        int64_t value;
        // Copied during the call, so it stays valid after the caller's buffer is gone. Empty when
        // the call passed null.
        std::vector<uint8_t> data;
    };
    struct Stream {
        uint8_t did;
        std::vector<uint8_t> ids; // the 255 bytes the channel was shown
        uint8_t count;
        uint32_t value;
    };

    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    // Offers no other interface: clears the result and fails. `out` is written without a check, so
    // it must not be null.
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** out) override
    {
        *out = nullptr;
        return -1;
    }
    // The sample is neither kept nor referenced, so its lifetime stays with the caller.
    int32_t DeliverImage(kodo::IVyrVideoSample*) override { return Record("DeliverImage"); }
    int32_t DeliverEnd() override { return Record("DeliverEnd"); }
    int32_t SetNotifySink(kodo::IVyrVideoSourceChannelNotifySink*) override { return Record("SetNotifySink"); }
    int32_t SetCid(uint32_t) override { return Record("SetCid"); }
    int32_t InitZeqConfig(uint32_t, int32_t, int32_t) override { return Record("InitZeqConfig"); }
    int32_t SetParams(int32_t param, int64_t& value, void* data, uint32_t size) override
    {
        // Held to the end, which is why the text is appended directly: calling Record here would
        // lock the same non-recursive mutex twice.
        std::lock_guard<std::mutex> lock(mutex);
        Param kept{param, value, {}};
        if (data)
            kept.data.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
        params.push_back(kept);
        calls.push_back("SetParams(" + std::to_string(param) + ")");
        return answer;
    }
    int32_t GetParams(int32_t param, int64_t&, void* data, uint32_t size) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back("GetParams(" + std::to_string(param) + ")");
        // Both the number and the exact buffer size must match. The right parameter with another
        // size falls through to -1.
        if (param == kodo::VYR_ENCODE_CONTROL_SOURCE_INFO && size == sizeof sourceInfo) {
            uint32_t sourceType = 0;
            std::memcpy(&sourceType, data, sizeof sourceType);
            queriedSourceTypes.push_back(sourceType);
            // Fills bytes 4 to 15 only. The first four carry the caller's source type and stay as
            // they were.
            std::memcpy(static_cast<uint8_t*>(data) + 4, &sourceInfo.uWidth, 12);
            // The buffer is filled even when this is set to a failure.
            return sourceInfoAnswer;
        }
        if (param == kodo::VYR_SHARE_SPC_FPS && size == sizeof fpsLimit) {
            std::memcpy(data, &fpsLimit, sizeof fpsLimit);
            return 0;
        }
        return -1;
    }
    int32_t GetConfigParams(kodo::st_VyrSourceConfigParams*) override { return Record("GetConfigParams"); }
    int32_t SetConfigParams(kodo::st_VyrSourceConfigParams* params) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        config = *params;
        calls.push_back("SetConfigParams");
        return answer;
    }
    int32_t StartSend() override { return Record("StartSend"); }
    int32_t StopSend() override { return Record("StopSend"); }
    int32_t ForceKeyFrame(bool bInstant, uint32_t uResolutionIndex, uint32_t uTimestamp, int32_t reason) override
    {
        // to_string promotes the bool to int, so an instant request for index 0 at timestamp 9000
        // with reason 2 reads "ForceKeyFrame(1,0,9000,2)".
        return Record("ForceKeyFrame(" + std::to_string(bInstant) + "," + std::to_string(uResolutionIndex) + "," +
                      std::to_string(uTimestamp) + "," + std::to_string(reason) + ")");
    }
    int32_t UpdateUpLinkStat(kodo::VyrUpLinkStat* stat, int32_t reserved) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        uplink = *stat;
        uplinkReserved = reserved;
        calls.push_back("UpdateUpLinkStat");
        return answer;
    }
    int32_t UpdateStreamInfo(kodo::tagStreamInfo* info) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Reads 255 bytes whatever uVIDCount says, so pVIDs must point to at least that many. With
        // a count of 3, `ids` still has 255 entries.
        stream = Stream{
            info->uDID, std::vector<uint8_t>(info->pVIDs, info->pVIDs + 255), info->uVIDCount, info->uStreamValue};
        calls.push_back("UpdateStreamInfo");
        return answer;
    }
    int32_t UpdateSendingFilterInfo(int32_t type, uint32_t totalLen, uint8_t* infoData, uint32_t infoDataLen) override
    {
        // The pointer is logged as a number and the bytes behind it are not kept, so a test can
        // only match an address it knows.
        return Record("UpdateSendingFilterInfo(" + std::to_string(type) + "," + std::to_string(totalLen) + "," +
                      std::to_string(reinterpret_cast<uintptr_t>(infoData)) + "," + std::to_string(infoDataLen) + ")");
    }
    int32_t UpdateSendingBufferStatus(uint32_t used, uint32_t frames, uint32_t total, uint32_t did) override
    {
        return Record("UpdateSendingBufferStatus(" + std::to_string(used) + "," + std::to_string(frames) + "," +
                      std::to_string(total) + "," + std::to_string(did) + ")");
    }
    int32_t SetRTPChannel(velo::IRTPChannel*) override { return Record("SetRTPChannel"); }
    int32_t GetChannelId() override { return 1; }

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return calls;
    }
    std::vector<Param> Params()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return params;
    }
    // Empties the lists but keeps the answers and the last `config`, `uplink` and `stream`, so old
    // values there can outlive a Clear.
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.clear();
        params.clear();
        queriedSourceTypes.clear();
    }

    // Counted on the frame threads too (a processing object's delivery).
    std::atomic<uint32_t> refs{0};
    // The answer of every call but GetParams.
    int32_t answer = 0;
    // What parameter 7 answers: the width, height and frame rate, and the
    // result.
    kodo::VyrSourceResolution sourceInfo{0, 0, 0, 0.0f};
    int32_t sourceInfoAnswer = 0;
    int32_t fpsLimit = 0;

    std::mutex mutex;
    std::vector<std::string> calls;
    std::vector<Param> params;
    std::vector<uint32_t> queriedSourceTypes;
    kodo::st_VyrSourceConfigParams config{}; // the last one written
    kodo::VyrUpLinkStat uplink{};
    // Starts at -1 so that a reserved argument of 0 can be told from no call at all.
    int32_t uplinkReserved = -1;
    Stream stream{};

private:
    int32_t Record(const std::string& call)
    {
        std::lock_guard<std::mutex> lock(mutex);
        calls.push_back(call);
        return answer;
    }
};

} // namespace zeqtest
