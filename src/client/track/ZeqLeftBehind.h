#pragma once

namespace zeq {

// What a sibling engine refused to let go of: the engine may call it at any
// moment for as long as it lives, so it is never freed. It is kept here,
// owned for the rest of the process, rather than dropped by its last owner.
// Threads: any; one mutex guards the list and is held across no call.
void ZeqKeepLeftBehind(const void* object);

} // namespace zeq
