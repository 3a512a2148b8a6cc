#pragma once
#include "ZeqTrace.h"

// Lines of the screen-capture front end carry ",[ScreenShare]" behind their
// text; milestone lines begin with "[CheckPoint][ScreenShare]" instead.
// Both end with the object's this-suffix.
#define ZEQ_SHARE_LINE(level, stream) ZEQ_TRACE(level, stream << ",[ScreenShare]" << ::zeq::self(this))
#define ZEQ_SHARE_MILESTONE(level, stream) ZEQ_TRACE(level, "[CheckPoint][ScreenShare]" << stream << ::zeq::self(this))
