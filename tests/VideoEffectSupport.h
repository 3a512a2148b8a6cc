/*
 * Helps video effect tests own effects, observe their parameter changes and see which portrait
 * filters are requested. A test has an effect written into a reference holder, which gives that
 * reference back on scope exit. Observers append each notification to their own list and, when
 * given one, add their name to a shared list, so the order across several observers can be
 * compared. The hook notes each request in the call journal, then lets the base class carry it
 * out.
 */
#pragma once
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ZeqKodoHook.h"
#include "corekit/testing.h"
#include "zeq/IZeqVideoEffect.h"
#include "zeq/ZeqPortraitEffectRecords.h"

namespace zeqtest {

// One reference on an effect, released when it goes.
class EffectRef {
public:
    EffectRef() = default;
    // Takes over the caller's reference: there is no AddRef here, so the caller must not release
    // it as well.
    explicit EffectRef(zeq::IZeqVideoEffect* effect) : m_effect(effect) {}
    EffectRef(const EffectRef&) = delete;
    EffectRef& operator=(const EffectRef&) = delete;
    ~EffectRef() { Reset(); }

    void Reset()
    {
        if (m_effect)
            m_effect->Release();
        m_effect = nullptr;
    }
    // For calls that return an effect through a pointer. Use it on an empty holder or after Reset,
    // since a write through it replaces m_effect without releasing the old one.
    zeq::IZeqVideoEffect** Out() { return &m_effect; }
    zeq::IZeqVideoEffect* get() const { return m_effect; }
    zeq::IZeqVideoEffect* operator->() const { return m_effect; }
    explicit operator bool() const { return m_effect != nullptr; }

private:
    zeq::IZeqVideoEffect* m_effect = nullptr;
};

// Records what an effect receives from OnEffectParamChange.
class RecordingEffectObserver : public zeq::IZeqVideoEffectObserver {
public:
    struct Change {
        int type = 0;
        int size = 0;
        zeq::ZeqPortraitEffectParam record{};
        // For comparing addresses only; the data behind it need not outlive the notification.
        const void* pointer = nullptr;
    };

    explicit RecordingEffectObserver(std::string name = "", std::vector<std::string>* order = nullptr)
        : m_name(std::move(name)), m_order(order)
    {}

    void OnEffectParamChange(zeq::ZeqVideoEffectType type, void* pParam, int size) override
    {
        Change change;
        change.type = static_cast<int>(type);
        change.size = size;
        change.pointer = pParam;
        // The copy is made only when the size matches exactly; otherwise record stays zeroed while
        // size and pointer still show what arrived.
        if (pParam && size == static_cast<int>(sizeof(change.record)))
            change.record = *static_cast<const zeq::ZeqPortraitEffectParam*>(pParam);
        changes.push_back(change);
        if (m_order)
            m_order->push_back(m_name);
    }

    std::vector<Change> changes;

private:
    std::string m_name;
    // Not owned and may be null; it must outlive the observer's last notification.
    std::vector<std::string>* m_order;
};

// The video engine hook with the portrait filter creations recorded in the
// call journal, as "kodo.<Name>(<value>)"; the filters are the stand-in's.
class FilterRecordingKodoHook : public zeq::CZeqKodoHook {
public:
    int32_t KodoVyrCreatePortraitFilter(kodo::IVyrPortraitFilter** filter, uint32_t value) override
    {
        corekit::testing::RecordCall("kodo.CreatePortraitFilter(" + std::to_string(value) + ")");
        return zeq::CZeqKodoHook::KodoVyrCreatePortraitFilter(filter, value);
    }
    int32_t KodoVyrCreatePortraitFilterCoreML(kodo::IVyrPortraitFilter** filter, uint32_t value) override
    {
        corekit::testing::RecordCall("kodo.CreatePortraitFilterCoreML(" + std::to_string(value) + ")");
        return zeq::CZeqKodoHook::KodoVyrCreatePortraitFilterCoreML(filter, value);
    }
};

} // namespace zeqtest
