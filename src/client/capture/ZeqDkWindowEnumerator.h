#pragma once
#include "zeq/IZeqWindowEnumerator.h"

namespace zeq {

// Lists the windows the screen-capture framework sees, through to the
// application's callback. No state; given back with Destroy.
class CZeqDkWindowEnumerator : public IZeqWindowEnumerator {
public:
    ~CZeqDkWindowEnumerator() override = default;
    bool EnumWindows(IZeqWindowCallback* callback, Option option) override;
    void Destroy() override;
};

} // namespace zeq
