#pragma once

namespace corekit {

// Hands the text of a failed assertion to the framework's crash and
// assertion reporting. It never stops the process: the caller goes on along
// its failure path.
void rk_assertion_report(const char* text);

// A failed assertion: writes "<file>:<line> Assert failed: <expression>" at
// level 0 under the module name "COREKIT" (the file without its folders;
// nothing is written while the trace mask is negative), then reports the
// same text through rk_assertion_report in every case.
void rk_assertion_failed(const char* file, int line, const char* expression);

} // namespace corekit

// Evaluates `expr` once; a false result is reported as a failed assertion of
// this line. The whole expression is true when `expr` held.
#define RK_VERIFY(expr) ((expr) ? true : (::corekit::rk_assertion_failed(__FILE__, __LINE__, #expr), false))
