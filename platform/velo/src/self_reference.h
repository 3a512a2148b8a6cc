#pragma once

namespace velo {

// A reference an object of the stack keeps on itself while it delivers a
// call into the application: the application may let the last other holder
// go from inside that call.
template <class T>
class SelfReference {
public:
    explicit SelfReference(T& object) : m_object(object) { m_object.AddRef(); }
    ~SelfReference() { m_object.Release(); }
    SelfReference(const SelfReference&) = delete;
    SelfReference& operator=(const SelfReference&) = delete;

private:
    T& m_object;
};

} // namespace velo
