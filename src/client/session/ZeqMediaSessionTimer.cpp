#include "ZeqMediaSession.h"

namespace zeq {

void CZeqMediaSession::OnTimer(corekit::CRkTimerWrapperID* /*timer*/) {}

} // namespace zeq
