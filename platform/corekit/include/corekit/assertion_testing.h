#pragma once
#include <string>

// Test controls of the corekit stand-in's assertion reporting. Not for
// production callers.
namespace corekit {
namespace testing {

// Reports made through rk_assertion_report since the start or the last reset.
int AssertionReportCount();
// The text of the latest report; empty when there was none.
std::string LastAssertionReport();
void ResetAssertionReports();

} // namespace testing
} // namespace corekit
