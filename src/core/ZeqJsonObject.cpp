#include "ZeqJsonObject.h"

#include "ZeqJsonValue.h"

namespace json {

namespace {

const Value& SharedNull()
{
    static const Value kNull;
    return kNull;
}

std::string KeyText(const char* key) { return key ? std::string(key) : std::string(); }

} // namespace

Object::Object() = default;
Object::Object(const Object& other) = default;
Object::Object(Object&& other) noexcept = default;
Object::~Object() = default;

// The copy is taken before the old members go, so that a member of this
// very object can be assigned to it.
Object& Object::operator=(const Object& other)
{
    if (this != &other) {
        Members copy(other.m_mapMembers);
        m_mapMembers.swap(copy);
    }
    return *this;
}

Object& Object::operator=(Object&& other) noexcept
{
    if (this != &other) {
        Members taken(std::move(other.m_mapMembers));
        m_mapMembers.swap(taken);
    }
    return *this;
}

Object::iterator Object::begin() { return m_mapMembers.begin(); }
Object::iterator Object::end() { return m_mapMembers.end(); }
Object::const_iterator Object::begin() const { return m_mapMembers.begin(); }
Object::const_iterator Object::end() const { return m_mapMembers.end(); }

Value& Object::operator[](const std::string& key) { return m_mapMembers[key]; }

Value& Object::operator[](const char* key) { return m_mapMembers[KeyText(key)]; }

const Value& Object::operator[](const std::string& key) const
{
    const auto it = m_mapMembers.find(key);
    return it == m_mapMembers.end() ? SharedNull() : it->second;
}

const Value& Object::operator[](const char* key) const { return (*this)[KeyText(key)]; }

Object::iterator Object::find(const std::string& key) { return m_mapMembers.find(key); }
Object::const_iterator Object::find(const std::string& key) const { return m_mapMembers.find(key); }

size_t Object::size() const { return m_mapMembers.size(); }

void Object::Clear() { m_mapMembers.clear(); }

void Object::Erase(const std::string& key) { m_mapMembers.erase(key); }

bool Object::HasKey(const std::string& key) const { return m_mapMembers.find(key) != m_mapMembers.end(); }

int Object::HasKeys(const std::vector<std::string>& keys) const
{
    for (size_t i = 0; i < keys.size(); ++i) {
        if (!HasKey(keys[i]))
            return static_cast<int>(i);
    }
    return -1;
}

int Object::HasKeys(const char** keys, int count) const
{
    for (int i = 0; i < count; ++i) {
        if (!keys || !keys[i] || !HasKey(keys[i]))
            return i;
    }
    return -1;
}

} // namespace json
