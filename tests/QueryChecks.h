#pragma once
#include <gtest/gtest.h>

#include "zeq/IZeqUnknown.h"

namespace zeqtest {

// For objects that answer IID_IZeqUnknown alone: the id yields `view` with
// one more reference, any other id ZEQ_E_NOINTERFACE with a null out, a null
// out ZEQ_E_POINTER; the count ends where it started.
inline void ExpectAnswersOnlyUnknown(zeq::IZeqUnknown* object, zeq::IZeqUnknown* view)
{
    const uint32_t before = object->GetRefCount();
    void* out = nullptr;
    ASSERT_EQ(object->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    EXPECT_EQ(out, view);
    EXPECT_EQ(object->GetRefCount(), before + 1);
    static_cast<zeq::IZeqUnknown*>(out)->Release();
    for (const _tagUUID* iid :
         {&zeq::IID_IZeqVideoSamplePackage, &zeq::IID_IZeqRTPPackObject, &zeq::IID_IZeqMediaEngine}) {
        out = reinterpret_cast<void*>(1);
        EXPECT_EQ(object->QueryInterface(*iid, &out), ZEQ_E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }
    EXPECT_EQ(object->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(object->GetRefCount(), before);
}

// For notifiers, queried through their notifier interface `view`: the ids of
// IZeqMediaEventNotifier and IZeqUnknown yield `view` with one more
// reference; a null out is ZEQ_E_INVALIDARG for the notifier's id and
// ZEQ_E_POINTER for any other; a foreign id is ZEQ_E_NOINTERFACE with a null
// out. The count ends where it started.
inline void ExpectAnswersAsNotifier(zeq::IZeqUnknown* view)
{
    const uint32_t before = view->GetRefCount();
    for (const _tagUUID* iid : {&zeq::IID_IZeqMediaEventNotifier, &zeq::IID_IZeqUnknown}) {
        void* out = nullptr;
        ASSERT_EQ(view->QueryInterface(*iid, &out), ZEQ_S_OK);
        EXPECT_EQ(out, static_cast<void*>(view));
        EXPECT_EQ(view->GetRefCount(), before + 1);
        view->Release();
    }
    EXPECT_EQ(view->QueryInterface(zeq::IID_IZeqMediaEventNotifier, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(view->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    void* out = &out;
    EXPECT_EQ(view->QueryInterface(zeq::IID_IZeqMediaDevice, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(view->QueryInterface(zeq::IID_IZeqMediaDevice, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(view->GetRefCount(), before);
}

} // namespace zeqtest
