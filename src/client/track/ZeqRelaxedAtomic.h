#pragma once
#include <atomic>

namespace zeq {

// A value that threads other than its writer read now and then, where no
// order with other memory matters (a track's state, a flag): reads and
// writes are whole and relaxed, and the member reads like a plain one.
template <class T>
class CZeqRelaxedAtomic {
public:
    constexpr CZeqRelaxedAtomic(T value) noexcept : m_value(value) {}
    CZeqRelaxedAtomic(const CZeqRelaxedAtomic&) = delete;
    CZeqRelaxedAtomic& operator=(const CZeqRelaxedAtomic&) = delete;

    operator T() const noexcept { return m_value.load(std::memory_order_relaxed); }
    CZeqRelaxedAtomic& operator=(T value) noexcept
    {
        m_value.store(value, std::memory_order_relaxed);
        return *this;
    }
    // For the few readers that must also see what the writer did before
    // the store: a release store and the acquire load that pairs with it.
    void StoreRelease(T value) noexcept { m_value.store(value, std::memory_order_release); }
    T LoadAcquire() const noexcept { return m_value.load(std::memory_order_acquire); }

private:
    std::atomic<T> m_value;
};

} // namespace zeq
