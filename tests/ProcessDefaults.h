#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

// Every test of the binary shares one process with the others, so whatever
// a test changes for the whole process (trace mask and sinks, the hooks, the
// screen-capture table, ZeqInit, the mock clock, injected failures, the
// stand-ins' test controls, the process-wide options) must be put back
// before the next test starts.
namespace zeqtest {

// Puts every such setting back to what the process started with. A library
// left initialised is uninitialised first, through the hooks it was started
// with.
void RestoreProcessDefaults();

// The settings that can be read back and differ from what the process
// started with, one text each; empty when nothing leaked. After each test
// of the binary a listener reports these as a failure and restores.
std::vector<std::string> ChangedProcessSettings();

// Restores the process defaults when it goes. As the first member of a
// fixture it goes after the fixture's other members (engines, captures,
// fakes), so that they are released through the hooks they were made with;
// as the first line of a test it covers that test alone.
class ProcessDefaultsGuard {
public:
    ProcessDefaultsGuard() = default;
    ~ProcessDefaultsGuard() { RestoreProcessDefaults(); }
    ProcessDefaultsGuard(const ProcessDefaultsGuard&) = delete;
    ProcessDefaultsGuard& operator=(const ProcessDefaultsGuard&) = delete;
};

// A fixture whose tests change process-wide settings.
class ProcessDefaultsTest : public ::testing::Test {
private:
    ProcessDefaultsGuard m_restore;
};

} // namespace zeqtest
