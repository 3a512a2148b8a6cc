#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "ZeqTrace.h"
#include "corekit/rido.h"

namespace zeq {

// Counts the calls of one traced function. Only the first 150 calls are
// traced; the count stops there.
class CZeqCallCounter {
public:
    static constexpr uint32_t kTracedCalls = 150;
    // Joins the process-wide list of counters that ResetAll walks.
    CZeqCallCounter() noexcept;
    CZeqCallCounter(const CZeqCallCounter&) = delete;
    CZeqCallCounter& operator=(const CZeqCallCounter&) = delete;

    [[nodiscard]] bool Take();

    // Every counter made so far back to no call: tests that share one
    // process each see the first 150 calls again.
    static void ResetAll() noexcept;

private:
    std::atomic<uint32_t> m_nCalls{0};
    CZeqCallCounter* m_pNext = nullptr;
    static std::atomic<CZeqCallCounter*> s_pFirst;
};

// "namespace::Class::Method" out of a compiler signature text such as
// "ZEQRESULT zeq::CZeqX::Method(int)".
[[nodiscard]] std::string ZeqQualifiedName(const char* signature);

} // namespace zeq

// Traces the entry and exit of the enclosing function for its first 150
// calls (module "COREKIT"). The texts are built only for a traced call;
// `argsStream` is a trace stream expression such as
// "" << zeq::kv("dwReserved", dwReserved).
#define ZEQ_FUNC_TRACER(functionText, argsStream)                                            \
    static ::zeq::CZeqCallCounter zeqFuncCalls_;                                             \
    const bool zeqFuncTraced_ = zeqFuncCalls_.Take();                                        \
    ::corekit::CRkRidoFuncTracer zeqFuncTracer_(zeqFuncTraced_, "COREKIT",                   \
                                                zeqFuncTraced_ ? std::string(functionText)   \
                                                               : std::string(),              \
                                                zeqFuncTraced_ ? ZEQ_TRACE_TEXT(argsStream) \
                                                               : std::string())
