#pragma once
#include <cstdint>
#include <set>
#include <thread>
#include <vector>

#include "zeq/ZeqShareFramework.h"

namespace deskcast {

class ShareCapturer;

// A capturer for share types 1 to 4, null for any other.
zeq::IShareCaptureEngine* CreateCapturer(zeq::ZeqShareType type);
// 0, or 0x46004003 for an object that is not a live capturer.
int32_t DestroyCapturer(zeq::IShareCaptureEngine* engine);

// The library's frame-buffer factory; null before ShareEngineInit.
zeq::ShareFrameBufferFactory* CurrentFrameFactory();

// Keeps a capture thread that could not be joined where it ran (its
// capturer was destroyed from inside a sink call) until the framework is
// unloaded or the next capturer is destroyed.
void KeepOrphanThread(std::thread thread);
void JoinOrphanThreads();

// Only with the scene's mutex held: the live capturers in creation order,
// and how many were ever made.
std::vector<ShareCapturer*>& LiveCapturersLocked();
int& CreatedCapturersLocked();

// The picker's exclusion rule: 1 adds, -1 removes, 0 clears; 0, or
// 0x46004003 for another change.
int32_t UpdateExclusion(std::set<uint32_t>& set, int change, uint32_t value);

// A test's function run at the start of a capturer's Start or Stop (before
// the capturer takes the scene's mutex): 0 for Start, 1 for Stop.
using CallHook = void (*)(void* context);
void SetCallHook(int call, CallHook hook, void* context);
void RunCallHook(int call);

} // namespace deskcast
