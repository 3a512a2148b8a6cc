#pragma once
#include <cstddef>
#include <map>
#include <string>
#include <vector>

namespace json {

class Value;

// An ordered map from key to value. Keys sort by plain byte comparison, so a
// key sorts before a longer key that it begins.
class Object {
public:
    using Members = std::map<std::string, Value>;
    using iterator = Members::iterator;
    using const_iterator = Members::const_iterator;

    Object();
    Object(const Object& other);
    Object(Object&& other) noexcept;
    ~Object();
    Object& operator=(const Object& other);
    Object& operator=(Object&& other) noexcept;

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    // The member of that key, inserted as a null value if absent.
    Value& operator[](const std::string& key);
    Value& operator[](const char* key);
    // The member of that key; a missing key gives a shared null value.
    const Value& operator[](const std::string& key) const;
    const Value& operator[](const char* key) const;

    iterator find(const std::string& key);
    const_iterator find(const std::string& key) const;

    size_t size() const;
    void Clear();
    void Erase(const std::string& key);

    bool HasKey(const std::string& key) const;
    // -1 when every key is present (also for no keys at all), otherwise the
    // position of the first missing key.
    int HasKeys(const std::vector<std::string>& keys) const;
    int HasKeys(const char** keys, int count) const;

private:
    Members m_mapMembers;
};

} // namespace json
