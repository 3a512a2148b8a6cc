#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <utility>

#include "ZeqTrace.h"
#include "zeq/ZeqHookInterfaces.h"

namespace zeq {

// The texts that name one hook interface and its default class in trace
// lines.
template <class T>
struct ZeqHookTraits;

template <>
struct ZeqHookTraits<IZeqAudioInterfaceHook> {
    static constexpr const char* kCreateName = "InterfaceHookFactory<zeq::IZeqAudioInterfaceHook>::Create";
    static constexpr const char* kSignature = "std::function<int32_t (IZeqAudioInterfaceHook *&)> "
                                              "zeq::setInjectHook(std::function<int32_t (IZeqAudioInterfaceHook *&)>)";
    static constexpr const char* kInterfaceName = "IZeqAudioInterfaceHook";
    static constexpr const char* kDefaultName = "CZeqAudioInterfaceHook";
};

template <>
struct ZeqHookTraits<IVeloHook> {
    static constexpr const char* kCreateName = "InterfaceHookFactory<zeq::IVeloHook>::Create";
    static constexpr const char* kSignature =
        "std::function<int32_t (IVeloHook *&)> zeq::setInjectHook(std::function<int32_t (IVeloHook *&)>)";
    static constexpr const char* kInterfaceName = "IVeloHook";
    static constexpr const char* kDefaultName = "VeloHook";
};

template <>
struct ZeqHookTraits<IZeqEngineSettingHook> {
    static constexpr const char* kCreateName = "InterfaceHookFactory<zeq::IZeqEngineSettingHook>::Create";
    static constexpr const char* kSignature = "std::function<int32_t (IZeqEngineSettingHook *&)> "
                                              "zeq::setInjectHook(std::function<int32_t (IZeqEngineSettingHook *&)>)";
    static constexpr const char* kInterfaceName = "IZeqEngineSettingHook";
    static constexpr const char* kDefaultName = "ZeqEngineSettingHook";
};

// The injection point of one hook interface: the application's factory, or
// nothing (then the default class D is made).
template <class T>
class CZeqInjectionPoint {
public:
    using Factory = std::function<int32_t(T*&)>;

    // Writes the installation line, installs `factory` and returns the one
    // installed before.
    Factory Install(Factory factory)
    {
        using Traits = ZeqHookTraits<T>;
        ZEQ_TRACE_MODULE(ZEQ_TRACE_INFO, "COREKIT",
                         Traits::kSignature << "<" << Traits::kInterfaceName << "," << Traits::kDefaultName << ">"
                                            << (factory ? " ptr" : " nullptr"));
        Factory previous = m_factory;
        m_factory = std::move(factory);
        return previous;
    }

    template <class D>
    int32_t Make(T*& out) const
    {
        if (m_factory)
            return m_factory(out);
        out = new (std::nothrow) D();
        return out ? ZEQ_S_OK : ZEQ_E_OUTOFMEMORY;
    }

private:
    Factory m_factory;
};

// Makes a hook object: the installed factory's, or one of the default class.
int32_t newInterface(IZeqAudioInterfaceHook*& out);
int32_t newInterface(IVeloHook*& out);
int32_t newInterface(IZeqEngineSettingHook*& out);

template <class T>
class InterfaceHookFactory {
public:
    // A hook object whose init answered 0, or an empty pointer (after the
    // error line) when none could be made or it refused.
    static std::shared_ptr<T> Create()
    {
        T* hook = nullptr;
        const int32_t made = newInterface(hook);
        if (made == 0 && hook && hook->init() == 0)
            return std::shared_ptr<T>(hook);
        delete hook;
        ZEQ_TRACE_MODULE(ZEQ_TRACE_ERROR, "COREKIT", ZeqHookTraits<T>::kCreateName << " Failed!");
        return std::shared_ptr<T>();
    }
};

} // namespace zeq
