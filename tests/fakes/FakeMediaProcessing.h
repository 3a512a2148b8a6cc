#pragma once
#include <cstdint>
#include <functional>

#include "zeq/IZeqMediaExternalProcessing.h"

// An application processing object that keeps what its last call was given,
// turns every byte of the buffer it is handed into `fill`, and answers with
// a chosen result or runs a chosen action in its place.
namespace zeqtest {

class FakeMediaProcessing : public zeq::IZeqMediaExternalProcessing {
public:
    ZEQRESULT OnMediaProcessing(zeq::ZeqMediaFormatType type, zeq::_tagAudioRawFormat* format, uint8_t* data,
                                uint32_t length, const void* context, uint32_t contextValue) override
    {
        ++calls;
        lastType = type;
        lastFormat = *format;
        lastData = data;
        lastLength = length;
        lastContext = context;
        lastContextValue = contextValue;
        for (uint32_t i = 0; i < length; ++i)
            data[i] = fill;
        if (action)
            return action();
        return result;
    }

    int calls = 0;
    zeq::ZeqMediaFormatType lastType = static_cast<zeq::ZeqMediaFormatType>(-1);
    zeq::_tagAudioRawFormat lastFormat{};
    const uint8_t* lastData = nullptr;
    uint32_t lastLength = 0;
    const void* lastContext = nullptr;
    uint32_t lastContextValue = 0;

    uint8_t fill = 0x5A;
    ZEQRESULT result = ZEQ_S_OK;
    std::function<ZEQRESULT()> action;
};

} // namespace zeqtest
