#pragma once
#include <cstddef>
#include <vector>

namespace json {

class Value;

// A sequence of values.
class Array {
public:
    using Elements = std::vector<Value>;
    using iterator = Elements::iterator;
    using const_iterator = Elements::const_iterator;

    Array();
    Array(const Array& other);
    Array(Array&& other) noexcept;
    ~Array();
    Array& operator=(const Array& other);
    Array& operator=(Array&& other) noexcept;

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    // The index must be below size().
    Value& operator[](unsigned long index);
    const Value& operator[](unsigned long index) const;

    size_t size() const;
    void Clear();
    void push_back(const Value& value);
    void push_back(Value&& value);
    // Inserts before the element at `index`; an index at or past the end
    // appends.
    void insert(unsigned long index, const Value& value);

    // The first element equal to `value`, or end().
    iterator find(const Value& value);
    const_iterator find(const Value& value) const;
    bool HasValue(const Value& value) const;

private:
    Elements m_vecElements;
};

} // namespace json
