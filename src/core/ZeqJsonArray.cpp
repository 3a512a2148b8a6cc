#include "ZeqJsonArray.h"

#include <algorithm>

#include "ZeqJsonValue.h"

namespace json {

Array::Array() = default;
Array::Array(const Array& other) = default;
Array::Array(Array&& other) noexcept = default;
Array::~Array() = default;

// The copy is taken before the old elements go, so that an element of this
// very array can be assigned to it.
Array& Array::operator=(const Array& other)
{
    if (this != &other) {
        Elements copy(other.m_vecElements);
        m_vecElements.swap(copy);
    }
    return *this;
}

Array& Array::operator=(Array&& other) noexcept
{
    if (this != &other) {
        Elements taken(std::move(other.m_vecElements));
        m_vecElements.swap(taken);
    }
    return *this;
}

Array::iterator Array::begin() { return m_vecElements.begin(); }
Array::iterator Array::end() { return m_vecElements.end(); }
Array::const_iterator Array::begin() const { return m_vecElements.begin(); }
Array::const_iterator Array::end() const { return m_vecElements.end(); }

Value& Array::operator[](unsigned long index) { return m_vecElements[index]; }
const Value& Array::operator[](unsigned long index) const { return m_vecElements[index]; }

size_t Array::size() const { return m_vecElements.size(); }

void Array::Clear() { m_vecElements.clear(); }

void Array::push_back(const Value& value)
{
    Value copy(value);
    m_vecElements.push_back(std::move(copy));
}

void Array::push_back(Value&& value) { m_vecElements.push_back(std::move(value)); }

void Array::insert(unsigned long index, const Value& value)
{
    Value copy(value);
    const size_t at = std::min<size_t>(index, m_vecElements.size());
    m_vecElements.insert(m_vecElements.begin() + static_cast<std::ptrdiff_t>(at), std::move(copy));
}

Array::iterator Array::find(const Value& value) { return std::find(m_vecElements.begin(), m_vecElements.end(), value); }

Array::const_iterator Array::find(const Value& value) const
{
    return std::find(m_vecElements.begin(), m_vecElements.end(), value);
}

bool Array::HasValue(const Value& value) const { return find(value) != end(); }

} // namespace json
