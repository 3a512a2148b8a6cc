#pragma once
#include "zeq/IZeqWindowEnumerator.h"
#include "zeq/ZeqShareFramework.h"

namespace zeq {

// Hands each window the framework lists to the application's callback,
// unchanged, and its answer back. Lives on the stack of one listing.
class CZeqWindowCallback final : public WindowCallback {
public:
    explicit CZeqWindowCallback(IZeqWindowCallback* pCallback) : m_pCallback(pCallback) {}
    bool OnEnumWindow(const TavWindowInfo& window) override { return m_pCallback->OnEnumWindow(window); }

private:
    IZeqWindowCallback* m_pCallback;
};

} // namespace zeq
