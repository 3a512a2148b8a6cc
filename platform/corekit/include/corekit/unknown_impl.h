#pragma once
#include <atomic>
#include <cstdint>

namespace corekit {

// Holds the reference count of a COM-like object. The count starts at 0: the
// creator takes the first reference.
class CZeqUnknownImpl {
public:
    CZeqUnknownImpl();
    virtual ~CZeqUnknownImpl();

    CZeqUnknownImpl(const CZeqUnknownImpl&) = delete;
    CZeqUnknownImpl& operator=(const CZeqUnknownImpl&) = delete;

    // Both return the count after the change.
    int64_t IncrementRef() { return m_lRef.fetch_add(1, std::memory_order_seq_cst) + 1; }
    int64_t DecrementRef() { return m_lRef.fetch_sub(1, std::memory_order_seq_cst) - 1; }
    int64_t RefCount() const { return m_lRef.load(std::memory_order_seq_cst); }
    // A reference for a caller that holds none, such as a callback thread:
    // refused (false, nothing changed) once the count has reached 0, since
    // the object is then being destroyed.
    bool IncrementRefUnlessZero()
    {
        int64_t count = m_lRef.load(std::memory_order_seq_cst);
        while (count > 0) {
            if (m_lRef.compare_exchange_weak(count, count + 1, std::memory_order_seq_cst))
                return true;
        }
        return false;
    }
    // The first reference of an object whose count has reached 0 and which
    // is kept for reuse instead of being destroyed: nobody else can hold it,
    // so the count is set rather than raised. Returns 1.
    int64_t ReviveRef()
    {
        m_lRef.store(1, std::memory_order_relaxed);
        return 1;
    }

private:
    std::atomic<int64_t> m_lRef{0};
};

} // namespace corekit
