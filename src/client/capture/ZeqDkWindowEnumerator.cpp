#include "ZeqDkWindowEnumerator.h"

#include <new>

#include "ZeqDkModule.h"
#include "ZeqWindowCallback.h"

namespace zeq {

IZeqWindowEnumerator* ZeqCreateWindowEnumerator() { return new CZeqDkWindowEnumerator(); }

bool CZeqDkWindowEnumerator::EnumWindows(IZeqWindowCallback* callback, Option option)
{
    if (!callback)
        return false;
    CZeqWindowCallback adapter(callback);
    EnumWindowsOption eOption = EnumWindowsOption_Shareable;
    if (option == Option_All)
        eOption = EnumWindowsOption_All;
    else if (option == Option_Visible)
        eOption = EnumWindowsOption_Visible;
    return CZeqDkModule::EnumWindows(&adapter, eOption) == 0;
}

void CZeqDkWindowEnumerator::Destroy() { delete this; }

} // namespace zeq
