#include "ZeqFuncTracer.h"

#include <cstring>

namespace zeq {

std::atomic<CZeqCallCounter*> CZeqCallCounter::s_pFirst{nullptr};

CZeqCallCounter::CZeqCallCounter() noexcept : m_pNext(s_pFirst.load())
{
    while (!s_pFirst.compare_exchange_weak(m_pNext, this)) {
    }
}

void CZeqCallCounter::ResetAll() noexcept
{
    for (CZeqCallCounter* counter = s_pFirst.load(); counter; counter = counter->m_pNext)
        counter->m_nCalls.store(0);
}

bool CZeqCallCounter::Take()
{
    uint32_t calls = m_nCalls.load();
    while (calls < kTracedCalls) {
        if (m_nCalls.compare_exchange_weak(calls, calls + 1))
            return true;
    }
    return false;
}

std::string ZeqQualifiedName(const char* signature)
{
    if (!signature)
        return std::string();
    const char* open = std::strchr(signature, '(');
    const std::string head(signature, open ? static_cast<size_t>(open - signature) : std::strlen(signature));
    const size_t blank = head.rfind(' ');
    return blank == std::string::npos ? head : head.substr(blank + 1);
}

} // namespace zeq
