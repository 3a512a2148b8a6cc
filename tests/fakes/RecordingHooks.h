#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "ZeqAudioInterfaceHook.h"
#include "ZeqKodoHook.h"
#include "zeq/ZeqShareFramework.h"

namespace zeqtest {

// A video-engine hook that records start and stop in the call journal and
// answers them with settable results; everything else goes to the real
// video engine stand-in.
class RecordingKodoHook : public zeq::CZeqKodoHook {
public:
    explicit RecordingKodoHook(std::atomic<int>* destroyed = nullptr) : m_pDestroyed(destroyed) {}
    ~RecordingKodoHook() override;

    int32_t init() override { return initResult; }
    int32_t KodoVyrInit(uint32_t reserved) override;
    int32_t KodoVyrUninit() override;

    int32_t initResult = 0;
    int32_t vyrInitResult = 0;
    int32_t vyrUninitResult = 0;

private:
    std::atomic<int>* m_pDestroyed;
};

// An audio-module hook that records the module's start and stop, together
// with whether the process-wide configuration helper exists at that moment.
class RecordingAudioHook : public zeq::CZeqAudioInterfaceHook {
public:
    int32_t InitAudioModule(int32_t reserved) override;
    int32_t UninitAudioModule() override;
};

// A replacement table of the screen-capture framework whose every entry
// records its call and answers 1000 + its loader slot number.
ZeqDkMockFuncStru MakeRecordingDkTable();
// Calls of the recording table's ShareEngineInit / ShareEngineUninit, and
// the factory the last ShareEngineInit received.
int RecordingDkInitCount();
int RecordingDkUninitCount();
zeq::ShareFrameBufferFactory* RecordingDkFactory();
void ResetRecordingDk();

} // namespace zeqtest
