#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "ScreenCaptureTestSupport.h"
#include "zeq/IZeqScreenSourceEnumerator.h"

namespace zeqtest {

// The unique name of a share source.
inline std::string SourceName(zeq::IZeqScreenSource* source)
{
    if (!source)
        return "(null)";
    char name[64] = {};
    // Goes in as the room in `name`, terminator included: a TestScreenSource cuts its name to 63
    // characters here.
    int length = sizeof name;
    return source->GetUniqueName(name, length) == ZEQ_S_OK ? std::string(name) : "(none)";
}

// What a source enumerator's observer was told: "event:name" per call
// ("0:101", "4:(null)"), and optionally what the list held at each call.
class RecordingSourceObserver : public zeq::IZeqScreenSourceEnumeratorEventObserver {
public:
    ZEQRESULT OnScreenSourceEvent(zeq::IZeqScreenSourceEnumerator* enumerator, zeq::ZeqScreenSourceEvent event,
                                  zeq::IZeqScreenSource* source) override
    {
        std::string seen;
        // The list is read before the lock is taken, so m_mutex is not held while the enumerator's
        // own code runs.
        if (readList && enumerator) {
            int count = 0;
            static_cast<void>(enumerator->GetNumber(count));
            // Count first, then the names: sources 101 and 102 give "2 101 102". A source that
            // cannot be fetched leaves its name out but stays in the count.
            seen = std::to_string(count);
            for (int i = 0; i < count; ++i) {
                zeq::IZeqScreenSource* held = nullptr;
                if (enumerator->GetSource(i, &held) == ZEQ_S_OK) {
                    seen += " " + SourceName(held);
                    held->Release();
                }
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::to_string(static_cast<int>(event)) + ":" + SourceName(source));
        // Added even when the list was not read, so that entry i of Lists() goes with entry i of
        // Calls().
        m_lists.push_back(seen);
        return ZEQ_S_OK;
    }
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    std::vector<std::string> Lists() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_lists;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
        m_lists.clear();
    }
    // Read without the lock, so set it before callbacks can arrive.
    bool readList = false;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
    std::vector<std::string> m_lists;
};

// The names of an enumerator's list, in order.
inline std::vector<std::string> ListedNames(zeq::IZeqScreenSourceEnumerator* enumerator)
{
    std::vector<std::string> names;
    int count = 0;
    if (enumerator->GetNumber(count) != ZEQ_S_OK)
        return names;
    for (int i = 0; i < count; ++i) {
        zeq::IZeqScreenSource* source = nullptr;
        if (enumerator->GetSource(i, &source) == ZEQ_S_OK) {
            names.push_back(SourceName(source));
            source->Release();
        }
    }
    return names;
}

inline int32_t TellSourceEvent(int32_t frameworkType, int32_t event, uint64_t id, bool withSource = true)
{
    auto fn = DeskcastControl<deskcast::testing::TellSourceEventFn>("DeskcastTesting_TellSourceEvent");
    // -2 when the framework is not loaded or lacks this control.
    return fn ? fn(frameworkType, event, id, withSource ? 1 : 0) : -2;
}

} // namespace zeqtest
