#pragma once
#include <string>

namespace corekit {

// Brings the utility framework up and down. Calls nest: only the first init
// and the matching last cleanup do the work.
void RkRidoInit();
void RkRidoCleanup();

// Writes an entry line when made and an exit line when destroyed, at
// information level and only when the trace mask wants that level:
//   "Enter: <function><args>"  and  "Leave: <function>"
// A tracer made disabled writes nothing.
class CRkRidoFuncTracer {
public:
    CRkRidoFuncTracer(bool enabled, const char* module, std::string function, const std::string& args);
    ~CRkRidoFuncTracer();
    CRkRidoFuncTracer(const CRkRidoFuncTracer&) = delete;
    CRkRidoFuncTracer& operator=(const CRkRidoFuncTracer&) = delete;

private:
    bool m_bEnabled;
    const char* m_pszModule;
    std::string m_function;
};

} // namespace corekit
