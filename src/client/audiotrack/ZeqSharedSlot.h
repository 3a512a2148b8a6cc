#pragma once
#include <memory>

namespace zeq {

// A shared object that one thread replaces (a track's transport, made by
// Init and let go of by UnInit) while others use it: the engine's send
// thread, the statistics thread, the application's option calls. Every read
// takes a reference of its own, so the object outlives the reader's use
// even when the slot is emptied meanwhile; `slot->Call()` holds it for the
// length of the call.
template <class T>
class CZeqSharedSlot {
public:
    CZeqSharedSlot() = default;
    CZeqSharedSlot(const CZeqSharedSlot&) = delete;
    CZeqSharedSlot& operator=(const CZeqSharedSlot&) = delete;

    [[nodiscard]] std::shared_ptr<T> Load() const { return std::atomic_load(&m_object); }
    std::shared_ptr<T> operator->() const { return Load(); }
    explicit operator bool() const { return Load() != nullptr; }
    [[nodiscard]] T* get() const { return Load().get(); }
    void reset(T* object = nullptr) { Store(std::shared_ptr<T>(object)); }
    void Store(std::shared_ptr<T> object) { (void)std::atomic_exchange(&m_object, std::move(object)); }

private:
    std::shared_ptr<T> m_object;
};

} // namespace zeq
