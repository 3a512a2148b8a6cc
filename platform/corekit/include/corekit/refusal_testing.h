#pragma once
#include <cstdint>
#include <string>

// Refused registrations and removals, for every stand-in. Not for production
// callers.
//
// A stand-in's call that registers an application object (a deliverer, a
// sink, a transport, a hook, a processing object) or gives one back asks
// here before it does anything: a refusal armed for it makes the call answer
// the armed code and leave everything as it was, so that the engine keeps
// what it was asked to let go of (and may still call it) or never takes what
// it was given. Calls are named as the call journal names them: a refusal
// armed for the whole entry ("kodo::IVyrVideoSourceChannel::SetNotifySink(null)")
// or for its name without the values ("kodo::IVyrVideoCapEngine::RemoveVideoDeliverer")
// refuses the next call of that entry or name. The RTP stack, which does not
// journal its channels' calls, names them the same way:
// "velo::IRTPChannel::SetMediaDataRecvSink(null)",
// "velo::IRTPChannel::InsertRTPDataHook", "velo::IRTPChannel::RemoveRTPDataHook".
// The video engine refuses "kodo::IVyrVideoCapEngine::AppendVideoDeliverer",
// "...::RemoveVideoDeliverer", "...::SetSink(sink)" and "(null)",
// "kodo::IVyrVideoProvider::AppendDeliverer" and "...::RemoveDeliverer" (the
// processing objects'), "kodo::IVyrVideoSourceChannel::SetNotifySink(...)",
// "kodo::IVyrVideoProcessing::SetNotifySink(...)" and
// "kodo::IVyrEngine::DeleteVideoSourceChannel" and "...::DeleteVideoListenChannel",
// and a listen channel's "kodo::IVyrVideoListenChannel::RemoveRender" (its
// renderers' and deliverers' removal, not journaled); the audio engine its
// sinks'
// "ITavAudioEngine::AddAudioEngineSink" and "...::RemoveAudioEngineSink" (its
// other calls fail by name through its own FailNextEngineCall).
namespace corekit {
namespace testing {

// The next `count` calls named `call` answer `code` (which should be a
// failure of the stand-in's kind).
void RefuseNextCalls(const std::string& call, int32_t code, int count = 1);
// Disarms every refusal.
void ClearRefusals();
// Refusals armed and not yet used up.
int PendingRefusals();

// For the stand-ins: true, with the code, when the call journaled as `entry`
// is to be refused (the refusal is used up). Cheap while nothing is armed.
[[nodiscard]] bool TakeRefusal(const std::string& entry, int32_t& code);
// The same after writing `entry` into the call journal (when one lives).
[[nodiscard]] bool JournaledRefusal(const std::string& entry, int32_t& code);

} // namespace testing
} // namespace corekit
