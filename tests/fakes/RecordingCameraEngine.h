#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kodo/IVyrVideoCapEngine.h"

namespace zeqtest {

// A camera-capture engine that records the options set on it and answers
// `answer`. It lives on the test's stack: references are only counted.
class RecordingCameraEngine : public kodo::IVyrVideoCapEngine {
public:
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    int32_t AppendVideoDeliverer(kodo::IVyrVideoDeliverer*) override { return answer; }
    int32_t RemoveVideoDeliverer(kodo::IVyrVideoDeliverer*) override { return answer; }
    int32_t SetSink(kodo::IVyrVideoCapEngineSink*) override { return answer; }
    int32_t StartCapture(bool) override { return answer; }
    int32_t StopCapture() override { return answer; }
    int32_t TakePhoto() override { return answer; }
    int32_t SetOption(kodo::VyrCapEngineOption id, void* value, size_t size) override
    {
        std::string entry = "SetOption(" + std::to_string(static_cast<int>(id)) + "," + std::to_string(size);
        if (value && size == 1)
            entry += "," + std::to_string(int{*static_cast<uint8_t*>(value)});
        options.push_back(entry + ")");
        return answer;
    }
    int32_t GetOption(kodo::VyrCapEngineOption, void*, size_t) override { return answer; }
    int32_t SetCid(uint32_t) override { return answer; }

    uint32_t refs = 0;
    int32_t answer = 0;
    std::vector<std::string> options;
};

} // namespace zeqtest
