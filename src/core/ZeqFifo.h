#pragma once
#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace zeq {

// A first-in first-out list over one vector that keeps its room: taking the
// front moves an index instead of shifting the rest, and the room of taken
// entries is used again, so that a list in steady use allocates nothing.
// Entries are trivially copyable values (pointers and small records).
template <class T>
class CZeqFifo {
public:
    [[nodiscard]] bool empty() const { return m_uHead == m_items.size(); }
    [[nodiscard]] size_t size() const { return m_items.size() - m_uHead; }
    [[nodiscard]] const T& front() const { return m_items[m_uHead]; }
    [[nodiscard]] const T* begin() const { return m_items.data() + m_uHead; }
    [[nodiscard]] const T* end() const { return m_items.data() + m_items.size(); }

    T pop_front()
    {
        const T item = m_items[m_uHead++];
        if (m_uHead == m_items.size())
            clear();
        return item;
    }

    // True when a push_back needs no reserve_one first.
    [[nodiscard]] bool has_room() const { return m_items.size() < m_items.capacity(); }

    // Room for one more push_back that cannot fail; false when memory runs
    // out. The taken front is reclaimed once it is at least half the list,
    // so that each entry is moved at most once per take.
    [[nodiscard]] bool reserve_one() { return has_room() || make_room(); }

    // Only after reserve_one.
    void push_back(const T& item) { m_items.push_back(item); }
    template <class... Args>
    void emplace_back(Args&&... args)
    {
        m_items.emplace_back(std::forward<Args>(args)...);
    }

    void clear()
    {
        m_items.clear();
        m_uHead = 0;
    }

private:
    // The rare part of reserve_one, out of the way of the inlined check.
    [[nodiscard]] bool make_room()
    {
        if (m_uHead > 0 && m_uHead * 2 >= m_items.size()) {
            m_items.erase(m_items.begin(), m_items.begin() + static_cast<std::ptrdiff_t>(m_uHead));
            m_uHead = 0;
            return true;
        }
        try {
            m_items.reserve(std::max<size_t>(8, m_items.capacity() * 2));
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    std::vector<T> m_items;
    size_t m_uHead = 0;
};

} // namespace zeq
