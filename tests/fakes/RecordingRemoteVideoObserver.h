#pragma once
// An application's remote video observer that writes every call it gets as
// one line of text, with the track's label as the observer saw it.
#include <mutex>
#include <string>
#include <vector>

#include "zeq/IZeqRemoteVideoTrackObserver.h"

namespace zeqtest {

class RecordingRemoteVideoObserver : public zeq::IZeqRemoteVideoTrackObserver {
public:
    explicit RecordingRemoteVideoObserver(std::string name = "") : m_name(std::move(name)) {}

    ZEQRESULT OnKeyFrameLost(uint32_t uLabel, uint32_t uiSSRC, uint64_t dwTimestamp, bool bFir, bool& bMsync) override
    {
        Add("OnKeyFrameLost(" + N(uLabel) + "," + N(uiSSRC) + "," + N(dwTimestamp) + "," + N(bFir) + "," + N(bMsync) +
            ")");
        if (flipMsync)
            bMsync = !bMsync;
        return ZEQ_E_FAIL;
    }
    ZEQRESULT OnRenderBlocked(uint32_t uLabel, bool bBlocked, uint32_t uiCSI) override
    {
        return Add("OnRenderBlocked(" + N(uLabel) + "," + N(bBlocked) + "," + N(uiCSI) + ")");
    }
    ZEQRESULT OnDecodeSizeChanged(uint32_t uLabel, uint32_t w, uint32_t h) override
    {
        return Add("OnDecodeSizeChanged(" + N(uLabel) + "," + N(w) + "," + N(h) + ")");
    }
    ZEQRESULT OnRenderSizeChanged(uint32_t uLabel, uint32_t w, uint32_t h) override
    {
        return Add("OnRenderSizeChanged(" + N(uLabel) + "," + N(w) + "," + N(h) + ")");
    }
    ZEQRESULT OnVideoListenChannelError(uint32_t uLabel, uint32_t error, uint32_t detail) override
    {
        return Add("OnVideoListenChannelError(" + N(uLabel) + "," + N(error) + "," + N(detail) + ")");
    }
    ZEQRESULT OnRenderIndication(uint32_t uLabel) override { return Add("OnRenderIndication(" + N(uLabel) + ")"); }
    ZEQRESULT OnKeyFrameLostTimeout(uint32_t uLabel) override
    {
        return Add("OnKeyFrameLostTimeout(" + N(uLabel) + ")");
    }
    ZEQRESULT OnVideoOverlapShareFramePos(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
                                          int32_t& out) override
    {
        Add("OnVideoOverlapShareFramePos(" + N(a) + "," + N(b) + "," + N(c) + "," + N(d) + "," + N(e) + "," + N(f) +
            "," + N(g) + "," + N(out) + ")");
        out = outValue;
        return ZEQ_S_OK;
    }
    ZEQRESULT OnDetectFlickering(bool flag, zeq::ZeqSessionType type, uint64_t value, uint32_t count) override
    {
        return Add("OnDetectFlickering(" + N(flag) + "," + N(static_cast<int32_t>(type)) + "," + N(value) + "," +
                   N(count) + ")");
    }

    std::vector<std::string> Calls()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    // Calls whose text starts with `prefix`.
    std::vector<std::string> CallsOf(const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& c : Calls())
            if (c.compare(0, prefix.size(), prefix) == 0)
                out.push_back(c);
        return out;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

    bool flipMsync = false;
    int32_t outValue = 0;
    // Shared by several observers to see the order they were called in.
    std::vector<std::string>* journal = nullptr;

private:
    template <class T>
    static std::string N(T v)
    {
        return std::to_string(v);
    }
    ZEQRESULT Add(std::string call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (journal)
            journal->push_back(m_name + ":" + call);
        m_calls.push_back(std::move(call));
        return ZEQ_E_FAIL;
    }

    std::string m_name;
    std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

} // namespace zeqtest
