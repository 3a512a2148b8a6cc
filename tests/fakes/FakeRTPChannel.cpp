#include "fakes/FakeRTPChannel.h"

namespace zeqtest {

// Out of line, so that the compiler does not see a delete of the channels
// that tests keep on the stack through the inlined last Release.
FakeRTPChannel::~FakeRTPChannel() = default;

} // namespace zeqtest
