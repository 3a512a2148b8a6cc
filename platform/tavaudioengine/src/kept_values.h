#pragma once
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

namespace tavaudioengine {
namespace detail {

// Values an engine was told by name, answered back on request; a name
// never set answers its default.
class CKeptValues {
public:
    void Store(const std::string& name, int64_t value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_values[name] = value;
    }
    int64_t Load(const std::string& name, int64_t defaultValue) const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_values.find(name);
        return it == m_values.end() ? defaultValue : it->second;
    }

private:
    mutable std::mutex m_mutex;
    std::map<std::string, int64_t> m_values;
};

} // namespace detail
} // namespace tavaudioengine
