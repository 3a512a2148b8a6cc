#include "ZeqPackageAllocatorFactory.h"

#include <new>

#include "ZeqPackage.h"
#include "ZeqPackageAllocatorLite.h"
#include "ZeqPackageAllocatorLiteRelease.h"
#include "ZeqTrace.h"
#include "ZeqWaitingMutexGuard.h"

namespace zeq {

CZeqPackageAllocatorLite* CZeqPackageAllocatorFactory::sLifeMap[kMaxAlignment + 1] = {};
corekit::CRkMutexThreadRecursive CZeqPackageAllocatorFactory::sLifeMutex;
std::atomic<CZeqPackageAllocatorFactory*> CZeqPackageAllocatorFactory::m_instance{nullptr};
corekit::CRkMutexThreadRecursive CZeqPackageAllocatorFactory::m_Mutex;

namespace {

// Deletes the singleton when the library is unloaded.
struct CZeqFactoryUnloader {
    ~CZeqFactoryUnloader() { CZeqPackageAllocatorFactory::Release(); }
} g_factoryUnloader;

} // namespace

CZeqPackageAllocatorFactory* CZeqPackageAllocatorFactory::instance()
{
    if (CZeqPackageAllocatorFactory* existing = m_instance.load(std::memory_order_acquire))
        return existing;
    CZeqWaitingMutexGuard guard(m_Mutex);
    if (!guard.IsLocked()) {
        ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorFactory::instance, lock fail");
        return m_instance.load(std::memory_order_acquire);
    }
    CZeqPackageAllocatorFactory* factory = m_instance.load(std::memory_order_acquire);
    if (!factory) {
        factory = new (std::nothrow) CZeqPackageAllocatorFactory();
        m_instance.store(factory, std::memory_order_release);
    }
    return factory;
}

void CZeqPackageAllocatorFactory::Release()
{
    CZeqWaitingMutexGuard guard(m_Mutex);
    if (!guard.IsLocked()) {
        ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorFactory::Release, lock fail");
        return;
    }
    delete m_instance.exchange(nullptr, std::memory_order_acq_rel);
}

ZEQRESULT CZeqPackageAllocatorFactory::CreatePackageAllocator(uint32_t alignment,
                                                              IZeqMediaPackageAllocator** ppAllocator)
{
    if (alignment > kMaxAlignment || !ppAllocator) {
        ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorFactory::CreatePackageAllocator, invalid argument"
                             << kv("alignment", alignment) << kv("ppAllocator", static_cast<const void*>(ppAllocator))
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    CZeqWaitingMutexGuard guard(sLifeMutex);
    if (!guard.IsLocked()) {
        ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorFactory::CreatePackageAllocator, lock fail"
                             << kv("alignment", alignment) << self(this));
        return ZEQ_E_FAIL;
    }
    CZeqPackageAllocatorLite*& slot = sLifeMap[alignment];
    if (!slot) {
        slot = new (std::nothrow) CZeqPackageAllocatorLite(alignment);
        if (!slot) {
            ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorFactory::CreatePackageAllocator, out of memory"
                                 << kv("alignment", alignment) << self(this));
            return ZEQ_E_OUTOFMEMORY;
        }
    }
    slot->AddRef();
    *ppAllocator = slot;
    return ZEQ_S_OK;
}

void CZeqPackageAllocatorFactory::ForgetAllocator(const CZeqPackageAllocatorLite* allocator)
{
    const uint32_t alignment = allocator->GetAlignment();
    if (alignment <= kMaxAlignment && sLifeMap[alignment] == allocator)
        sLifeMap[alignment] = nullptr;
}

// A package the allocator cannot take back is deleted, which drops its
// blocks; it is never lost.
void CZeqPackageAllocatorFactory::HandOverDroppedPackage(CZeqPackage* package)
{
    {
        CZeqWaitingMutexGuard guard(sLifeMutex);
        if (!guard.IsLocked()) {
            ZEQ_TRACE_ERROR_LINE("CZeqPackageAllocatorFactory::HandOverDroppedPackage, lock fail, package deleted"
                                 << kv("package", static_cast<const void*>(package)));
            delete package;
            return;
        }
        const uint32_t alignment = package->GetAlignment();
        CZeqPackageAllocatorLite* allocator = alignment <= kMaxAlignment ? sLifeMap[alignment] : nullptr;
        if (allocator && allocator->releaseOwnPackage(package, true) == ZEQ_S_OK)
            return;
    }
    delete package;
}

} // namespace zeq

extern "C" {

ZEQRESULT ZeqCreateMediaPackageAllocator(uint32_t /*uReserved*/, zeq::IZeqMediaPackageAllocator** ppAllocator)
{
    zeq::CZeqPackageAllocatorFactory* factory = zeq::CZeqPackageAllocatorFactory::instance();
    if (!factory)
        return ZEQ_E_OUTOFMEMORY;
    return factory->CreatePackageAllocator(0, ppAllocator);
}

ZEQRESULT ZeqDestoryMediaPackageAllocator()
{
    zeq::CZeqPackageAllocatorFactory::Release();
    return ZEQ_S_OK;
}

} // extern "C"
