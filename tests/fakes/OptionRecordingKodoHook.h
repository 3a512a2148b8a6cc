/*
 * Overrides chosen video-engine calls so that each leaves a line in the shared call journal and
 * gives an answer the test has set. Calls returning a code go through Note, path setters reach it
 * through NotePath, and yes-or-no questions go through Flag. Nothing set by one call changes the
 * answer of another.
 */
#pragma once
#include <cstdint>
#include <string>

#include "ZeqKodoHook.h"
#include "corekit/testing.h"

namespace zeqtest {

// A video-engine hook that records the calls the option table, the
// information functions and the renderer factory make (in the call
// journal, as "kodo.<Name>(<args>)") and answers them with `result` and the
// capability flags; everything else goes to the video engine stand-in.
class OptionRecordingKodoHook : public zeq::CZeqKodoHook {
public:
    int32_t KodoVyrSetDataDumpFlag(uint32_t flag) override
    {
        return Note("SetDataDumpFlag(" + std::to_string(flag) + ")");
    }
    int32_t KodoVyrSetDataDumpPath(const char* path, uint32_t length) override
    {
        return NotePath("SetDataDumpPath", path, length);
    }
    int32_t KodoVyrSetClientLogPath(const char* path, uint32_t length) override
    {
        return NotePath("SetClientLogPath", path, length);
    }
    int32_t KodoVyrSetFerunLibPath(const char* path, uint32_t length) override
    {
        return NotePath("SetFerunLibPath", path, length);
    }
    int32_t KodoVyrSetORVIKDirPath(const char* path, uint32_t length) override
    {
        return NotePath("SetORVIKDirPath", path, length);
    }
    int32_t KodoVyrGetORVIKDirPath(char* buffer, uint32_t length) override
    {
        // Writes one character and no terminator, so the caller sees the text "d" just when its
        // buffer was zeroed before. A nonzero result or a length of 0 leaves the buffer alone.
        if (result == 0 && length > 0)
            buffer[0] = 'd';
        return Note("GetORVIKDirPath(" + std::to_string(length) + ")");
    }
    int32_t KodoVyrSetSystemBufferPool(int32_t enable) override
    {
        return Note("SetSystemBufferPool(" + std::to_string(enable) + ")");
    }
    bool KodoVyrGetSystemBufferPool() override { return Flag("GetSystemBufferPool"); }
    bool KodoVyrSupportGestureFilter() override { return Flag("SupportGestureFilter"); }
    bool KodoIsSupportRetouchFilter() override { return Flag("IsSupportRetouchFilter"); }
    bool KodoVyrSupportMP4VBG() override { return Flag("SupportMP4VBG"); }
    bool KodoVyrCheckHardwareAcceleratorSupportAV1() override { return Flag("CheckHardwareAcceleratorSupportAV1"); }
    int32_t KodoVyrDeviceSupportCVOSend() override { return Note("DeviceSupportCVOSend") == 0 ? cvo : 0; }
    // One more than the send answer, so that a mix-up of the two directions shows: by default send
    // gives 1 and receive 2. A nonzero result turns both into 0.
    int32_t KodoVyrDeviceSupportCVORecv() override { return Note("DeviceSupportCVORecv") == 0 ? cvo + 1 : 0; }
    int32_t KodoVyrSetFerunSDKUnrecoverableErrorCallback(kodo::FerunUnrecoverableErrorCallback callback) override
    {
        return Note(std::string("SetFerunSDKUnrecoverableErrorCallback(") + (callback ? "set" : "null") + ")");
    }
    int32_t KodoVyrCreateVideoRenderer(void* window, kodo::IVyrVideoRenderer** out) override
    {
        *out = renderer;
        return Note(std::string("CreateVideoRenderer(") + (window ? "window" : "null") + ")");
    }

    int32_t result = 0;
    bool flag = true;
    int32_t cvo = 1;
    kodo::IVyrVideoRenderer* renderer = nullptr;

private:
    int32_t Note(const std::string& call)
    {
        corekit::testing::RecordCall("kodo." + call);
        return result;
    }
    int32_t NotePath(const char* name, const char* path, uint32_t length)
    {
        // Takes exactly length bytes, so "abcdef" with length 3 is noted as "(abc)". A null path
        // is noted as "()", just like an empty one.
        return Note(std::string(name) + "(" + std::string(path ? path : "", path ? length : 0) + ")");
    }
    // The noted name has no parentheses, and result plays no part in the answer.
    bool Flag(const char* name)
    {
        corekit::testing::RecordCall(std::string("kodo.") + name);
        return flag;
    }
};

} // namespace zeqtest
