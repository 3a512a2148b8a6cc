#pragma once
#include "zeq/ZeqShareFramework.h"

namespace zeq {

// The application's receiver of listed windows; false ends the listing.
// Takes exactly what the framework hands over.
class IZeqWindowCallback {
public:
    virtual bool OnEnumWindow(const TavWindowInfo& window) = 0;

protected:
    virtual ~IZeqWindowCallback() = default;
};

// Lists the windows of the screen; not reference counted: the application
// gives it back with Destroy.
class IZeqWindowEnumerator {
public:
    enum Option : int32_t {
        Option_All = 0,
        Option_Visible = 1,
        Option_Shareable = 2, // and every other value
    };
    virtual ~IZeqWindowEnumerator() = default;
    // Calls `callback` once per window before it returns; false for a null
    // callback, without the framework or when the framework fails.
    virtual bool EnumWindows(IZeqWindowCallback* callback, Option option) = 0;
    virtual void Destroy() = 0;
};

// A new window enumerator; never null.
IZeqWindowEnumerator* ZeqCreateWindowEnumerator();

} // namespace zeq
