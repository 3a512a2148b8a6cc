#pragma once
#include <utility>

namespace zeq {

// One reference on an object with AddRef and Release, given back when the
// holder goes. Adopt takes over a reference the caller already owns.
template <class T>
class CZeqObjectRef {
public:
    CZeqObjectRef() = default;
    explicit CZeqObjectRef(T* pObject) : m_pObject(pObject)
    {
        if (m_pObject)
            m_pObject->AddRef();
    }
    static CZeqObjectRef Adopt(T* pObject)
    {
        CZeqObjectRef held;
        held.m_pObject = pObject;
        return held;
    }
    CZeqObjectRef(CZeqObjectRef&& other) noexcept : m_pObject(std::exchange(other.m_pObject, nullptr)) {}
    CZeqObjectRef& operator=(CZeqObjectRef&& other) noexcept
    {
        if (this != &other) {
            Reset();
            m_pObject = std::exchange(other.m_pObject, nullptr);
        }
        return *this;
    }
    ~CZeqObjectRef() { Reset(); }
    CZeqObjectRef(const CZeqObjectRef&) = delete;
    CZeqObjectRef& operator=(const CZeqObjectRef&) = delete;

    T* Get() const { return m_pObject; }
    T* operator->() const { return m_pObject; }
    explicit operator bool() const { return m_pObject != nullptr; }
    // Hands the reference to the caller.
    T* Detach() { return std::exchange(m_pObject, nullptr); }
    void Reset()
    {
        if (T* held = std::exchange(m_pObject, nullptr))
            held->Release();
    }

private:
    T* m_pObject = nullptr;
};

} // namespace zeq
