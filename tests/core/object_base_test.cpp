/*
 * Checks the shared reference count, interface lookup and destruction hook of the object base with
 * two small classes, then the mutex guard and the fixed default answers. A CTwoViews object
 * deletes itself on its last release and reports that through an int owned by the test, so the
 * tests follow its life by count and by that int. Objects start with a count of zero, so a test
 * takes a reference before it releases one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "ProcessDefaults.h"
#include "ZeqDefaultSlots.h"
#include "ZeqMutexGuard.h"
#include "ZeqUnknown.h"
#include "corekit/testing.h"

namespace {

using zeq::CZeqUnknown;
using zeq::IZeqUnknown;

class IFirst : public IZeqUnknown {
public:
    virtual int First() = 0;
};
class ISecond : public IZeqUnknown {
public:
    virtual int Second() = 0;
};

// Two interface views over one count; counts its destructions.
class CTwoViews : public IFirst, public ISecond, public CZeqUnknown {
public:
    // The int must outlive the object, because the destructor writes to it.
    explicit CTwoViews(int* destroyed) : m_destroyed(destroyed) {}
    ~CTwoViews() override { ++*m_destroyed; }

    // IFirst and ISecond each bring their own IZeqUnknown base, yet both must count on the single
    // CZeqUnknown; the tests below add through one view and read through the other.
    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        ZEQ_QI_OWN(zeq::IID_IZeqMediaSession, IFirst)
        ZEQ_QI_OWN(zeq::IID_IZeqMediaSyncBox, ISecond)
        return QueryUnknown(static_cast<IFirst*>(this), iid, ppInterface);
    }
    int First() override { return 1; }
    int Second() override { return 2; }

private:
    // Borrowed from the test, never freed here.
    int* m_destroyed;
};

TEST(ObjectBase, UnknownIdHasTheFixedBytes)
{
    const uint8_t expected[16] = {
        0x00, 0x00, 0x00, 0x00, 0x13, 0x20, 0x14, 0x01, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    EXPECT_EQ(std::memcmp(&zeq::IID_IZeqUnknown, expected, 16), 0);
    const uint8_t notifier[16] = {
        0xe9, 0x80, 0x82, 0x21, 0xe3, 0x33, 0x19, 0x47, 0xaa, 0xba, 0xd6, 0x36, 0x02, 0x4e, 0xc8, 0x54};
    EXPECT_EQ(std::memcmp(&zeq::IID_IZeqMediaEventNotifier, notifier, 16), 0);
    EXPECT_TRUE(zeq::IID_IZeqGamestateTrack != zeq::IID_IZeqUnknown);
}

TEST(ObjectBase, CountStartsAtZeroAndLastReleaseDestroysOnce)
{
    int destroyed = 0;
    auto* obj = new CTwoViews(&destroyed);
    // A new object belongs to nobody until the first AddRef.
    EXPECT_EQ(obj->InternalGetRefCount(), 0u);
    EXPECT_EQ(static_cast<IFirst*>(obj)->AddRef(), 1u);
    EXPECT_EQ(static_cast<ISecond*>(obj)->AddRef(), 2u);
    EXPECT_EQ(static_cast<IFirst*>(obj)->GetRefCount(), 2u);
    // Releasing through the view that did not take the first reference still lowers the common
    // count from 2 to 1.
    EXPECT_EQ(static_cast<ISecond*>(obj)->Release(), 1u);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(static_cast<IFirst*>(obj)->Release(), 0u);
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectBase, QueryInterfaceNullAndUnknownRules)
{
    int destroyed = 0;
    auto* obj = new CTwoViews(&destroyed);
    IFirst* first = obj;
    first->AddRef();

    // With a null out pointer the answer depends on the id: the unknown id and an unsupported id
    // give ZEQ_E_POINTER, while an interface the class lists itself gives ZEQ_E_INVALIDARG.
    EXPECT_EQ(first->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(first->QueryInterface(zeq::IID_IZeqGamestateTrack, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(first->QueryInterface(zeq::IID_IZeqMediaSession, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(first->GetRefCount(), 1u);

    // Starts as a non-null value so that the check for null proves the failed query cleared it.
    void* out = reinterpret_cast<void*>(0x1234);
    EXPECT_EQ(first->QueryInterface(zeq::IID_IZeqGamestateTrack, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(first->GetRefCount(), 1u);

    void* second = nullptr;
    ASSERT_EQ(first->QueryInterface(zeq::IID_IZeqMediaSyncBox, &second), ZEQ_S_OK);
    // The void pointer must be cast to the very interface asked for, since the ISecond view need
    // not have the same address as the IFirst view.
    EXPECT_EQ(static_cast<ISecond*>(second)->Second(), 2);
    EXPECT_EQ(first->GetRefCount(), 2u);
    static_cast<ISecond*>(second)->Release();

    first->Release();
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectBase, UnknownViewGivesObjectIdentity)
{
    int destroyed = 0;
    auto* obj = new CTwoViews(&destroyed);
    obj->InternalAddRef();
    void* viaFirst = nullptr;
    void* viaSecond = nullptr;
    ASSERT_EQ(static_cast<IFirst*>(obj)->QueryInterface(zeq::IID_IZeqUnknown, &viaFirst), ZEQ_S_OK);
    ASSERT_EQ(static_cast<ISecond*>(obj)->QueryInterface(zeq::IID_IZeqUnknown, &viaSecond), ZEQ_S_OK);
    // Clients compare unknown pointers to tell whether two views are one object, so both paths
    // must yield the same address.
    EXPECT_EQ(viaFirst, viaSecond);
    // One reference from InternalAddRef and one from each of the two queries.
    EXPECT_EQ(obj->InternalGetRefCount(), 3u);
    static_cast<IZeqUnknown*>(viaFirst)->Release();
    static_cast<IZeqUnknown*>(viaSecond)->Release();
    obj->InternalRelease();
    EXPECT_EQ(destroyed, 1);
}

TEST(ObjectBase, ReleaseHeldUnknownDropsTheHoldersReference)
{
    int destroyed = 0;
    auto* obj = new CTwoViews(&destroyed);
    obj->InternalAddRef();
    obj->InternalAddRef();
    CZeqUnknown* held = obj;
    zeq::ReleaseHeldUnknown(held);
    EXPECT_EQ(held, nullptr);
    EXPECT_EQ(destroyed, 0);
    // The raw pointer is still valid, as one of the two references remains after the first drop.
    held = obj;
    zeq::ReleaseHeldUnknown(held);
    EXPECT_EQ(destroyed, 1);
    zeq::ReleaseHeldUnknown(held); // empty holder: nothing happens
}

// A package-like class that is recycled instead of deleted.
class CRecycled : public IFirst, public CZeqUnknown {
public:
    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override
    {
        return QueryUnknown(static_cast<IFirst*>(this), iid, ppInterface);
    }
    int First() override { return 0; }
    // Leaves the object alive, which is why the test below can keep it on the stack.
    void OnReferenceDestory() override { ++recycled; }
    int recycled = 0;
};

TEST(ObjectBase, OnReferenceDestoryOverrideRunsInsteadOfDelete)
{
    CRecycled obj;
    obj.AddRef();
    EXPECT_EQ(obj.Release(), 0u);
    EXPECT_EQ(obj.recycled, 1);
}

// The mutex is recursive, so a try on the owning thread would succeed and prove nothing; the try
// has to come from a second thread. TryLock answers 0 when it took the lock, and the lock is given
// back at once.
bool LockableFromAnotherThread(corekit::CRkMutexThreadRecursive& mutex)
{
    bool taken = false;
    std::thread other([&] {
        taken = mutex.TryLock() == 0;
        if (taken)
            mutex.UnLock();
    });
    other.join();
    return taken;
}

TEST(MutexGuard, FailedLockUnlocksNothing)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::CRkMutexThreadRecursive mutex;
    {
        zeq::CRkMutexGuard outer(mutex);
        ASSERT_TRUE(outer.IsLocked());
        {
            // Queued after the outer guard has its lock, so the failure hits the next guard.
            corekit::testing::FailNextLocks(1);
            zeq::CRkMutexGuard failed(mutex);
            EXPECT_FALSE(failed.IsLocked());
        }
        // The failed guard must not have given back the outer guard's hold.
        EXPECT_FALSE(LockableFromAnotherThread(mutex));
        zeq::CRkMutexGuard recursive(mutex);
        EXPECT_TRUE(recursive.IsLocked());
    }
    // Both successful guards have left their scope, so no hold may remain.
    EXPECT_TRUE(LockableFromAnotherThread(mutex));
}

TEST(DefaultSlots, AnswerTheirFixedValues)
{
    EXPECT_EQ(zeq::NotImplementedSlot(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(zeq::EmptySuccessSlot(), ZEQ_S_OK);
    EXPECT_EQ(zeq::NothingDoneSlot(), ZEQ_S_FALSE);
    EXPECT_EQ(zeq::ReturnTrueSlot(), 1);
}

} // namespace
