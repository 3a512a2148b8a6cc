#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>

#include "ZeqDkCameraScreenSource.h"
#include "ZeqDkScreenSource.h"
#include "ZeqDkScreenSourceFilter.h"
#include "kodo/IVyrVideoCapDevice.h"
#include "zeq/ZeqInterfaceIds.h"

namespace {

// A framework source of the test's own; references are only counted.
class TestShareSource : public zeq::IShareSource {
public:
    uint64_t GetSourceId() override { return id; }
    zeq::ShareSourceType GetSourceType() override { return type; }
    bool IsShared() override { return shared; }
    int32_t GetRect(zeq::TAVRect* out, int32_t flags) override
    {
        rectFlags = flags;
        *out = rect;
        return 0;
    }
    int32_t GetFriendlyName(char* buffer, int32_t length) override { return Copy(friendly, buffer, length); }
    int32_t GetDeviceId(char* buffer, int32_t length) override { return Copy(device, buffer, length); }
    uint64_t GetNativeHandle() override { return handle; }
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }

    uint64_t id = 12345;
    zeq::ShareSourceType type = zeq::ShareSourceTypeDesktop;
    bool shared = true;
    zeq::TAVRect rect{100, 50, 1380, 770};
    int32_t rectFlags = -1;
    std::string friendly = "Display 1";
    std::string device = "display-1";
    uint64_t handle = 0;
    bool fail = false;
    std::atomic<uint32_t> refs{0};

private:
    int32_t Copy(const std::string& text, char* buffer, int32_t length)
    {
        if (fail || !buffer || length <= 0)
            return -1;
        std::strncpy(buffer, text.c_str(), static_cast<size_t>(length));
        buffer[length - 1] = '\0';
        return 0;
    }
};

std::string UniqueName(zeq::IZeqScreenSource* source, int room, int* written = nullptr)
{
    std::string buffer(static_cast<size_t>(room), 'x');
    int length = room;
    EXPECT_EQ(source->GetUniqueName(&buffer[0], length), ZEQ_S_OK);
    if (written)
        *written = length;
    return buffer.c_str();
}

TEST(ScreenSourceTest, UniqueNamesAreTheIdentifierInDecimal)
{
    struct Row {
        uint64_t id;
        int room;
        std::string name;
        int length;
    };
    const Row rows[] = {
        {uint64_t{1} << 32, 64, "4294967296", 10},    {12345, 4, "123", 3}, {12345, 6, "12345", 5}, {7, 1, "", 0},
        {UINT64_MAX, 32, "18446744073709551615", 20},
    };
    for (const Row& row : rows) {
        TestShareSource framework;
        framework.id = row.id;
        zeq::CZeqDkScreenSource source(&framework);
        int length = 0;
        EXPECT_EQ(UniqueName(&source, row.room, &length), row.name) << row.id;
        EXPECT_EQ(length, row.length);
    }
    TestShareSource framework;
    zeq::CZeqDkScreenSource source(&framework);
    int length = 8;
    EXPECT_EQ(source.GetUniqueName(nullptr, length), ZEQ_E_INVALIDARG);
    char buffer[4] = "abc";
    length = 0;
    EXPECT_EQ(source.GetUniqueName(buffer, length), ZEQ_E_INVALIDARG);
    length = -3;
    EXPECT_EQ(source.GetUniqueName(buffer, length), ZEQ_E_INVALIDARG);
    EXPECT_STREQ(buffer, "abc") << "nothing written";
}

TEST(ScreenSourceTest, QueriesAskTheFrameworkSource)
{
    TestShareSource framework;
    {
        zeq::CZeqDkScreenSource source(&framework);
        EXPECT_EQ(framework.refs.load(), 1u) << "the source holds one reference";
        zeq::_tagRect rect{};
        EXPECT_EQ(source.GetRect(rect), ZEQ_S_OK);
        EXPECT_EQ(framework.rectFlags, 0);
        EXPECT_EQ(rect.x, 100);
        EXPECT_EQ(rect.y, 50);
        EXPECT_EQ(rect.width, 1280);
        EXPECT_EQ(rect.height, 720);
        bool shared = false;
        EXPECT_EQ(source.IsShared(shared), ZEQ_S_OK);
        EXPECT_TRUE(shared);
        char name[32] = {};
        int length = sizeof name;
        EXPECT_EQ(source.GetFriendlyName(name, length), ZEQ_S_OK);
        EXPECT_STREQ(name, "Display 1");
        EXPECT_EQ(length, 9);
        length = sizeof name;
        EXPECT_EQ(source.GetDeviceId(name, length), ZEQ_S_OK);
        EXPECT_STREQ(name, "display-1");
        EXPECT_EQ(length, static_cast<int>(sizeof name)) << "the device id leaves the length";
        EXPECT_EQ(source.GetSourceHandle(), reinterpret_cast<void*>(12345)) << "no native handle: the identifier";
        framework.handle = 0xABC;
        EXPECT_EQ(source.GetSourceHandle(), reinterpret_cast<void*>(0xABC));
        framework.fail = true;
        EXPECT_EQ(source.GetFriendlyName(name, length), ZEQ_E_FAIL);
        EXPECT_EQ(source.GetDeviceId(name, length), ZEQ_E_FAIL);
        struct TypeRow {
            int32_t framework;
            ZEQRESULT result;
            zeq::ZeqScreenSourceType type;
        };
        for (const TypeRow& row : {TypeRow{1, ZEQ_S_OK, zeq::ZeqScreenSourceType_Application},
                                   TypeRow{2, ZEQ_S_OK, zeq::ZeqScreenSourceType_Desktop},
                                   TypeRow{3, ZEQ_E_FAIL, zeq::ZeqScreenSourceType_Camera},
                                   TypeRow{0, ZEQ_E_FAIL, zeq::ZeqScreenSourceType_Camera}}) {
            framework.type = static_cast<zeq::ShareSourceType>(row.framework);
            zeq::ZeqScreenSourceType type = zeq::ZeqScreenSourceType_Camera;
            EXPECT_EQ(source.GetSourceType(type), row.result) << row.framework;
            EXPECT_EQ(type, row.type) << row.framework;
        }
    }
    EXPECT_EQ(framework.refs.load(), 0u) << "given back by the destructor";

    zeq::CZeqDkScreenSource empty(nullptr);
    char name[8] = "keep";
    int length = sizeof name;
    EXPECT_EQ(empty.GetUniqueName(name, length), ZEQ_S_OK);
    EXPECT_STREQ(name, "keep");
    EXPECT_EQ(empty.GetFriendlyName(name, length), ZEQ_E_FAIL);
    EXPECT_EQ(empty.GetDeviceId(name, length), ZEQ_E_FAIL);
    zeq::_tagRect rect{};
    bool shared = false;
    zeq::ZeqScreenSourceType type = zeq::ZeqScreenSourceType_Camera;
    EXPECT_EQ(empty.GetRect(rect), ZEQ_E_FAIL);
    EXPECT_EQ(empty.IsShared(shared), ZEQ_E_FAIL);
    EXPECT_EQ(empty.GetSourceType(type), ZEQ_E_FAIL);
    EXPECT_EQ(empty.GetSourceHandle(), nullptr);
}

// A camera of the test's own with its two names.
class TestCamera : public kodo::IVyrVideoCapDevice {
public:
    uint32_t AddRef() override { return ++refs; }
    uint32_t Release() override { return --refs; }
    int32_t GetCapability(int, kodo::VyrCameraCapability*) override { return -1; }
    uint32_t GetCapsTime() override { return 0; }
    int32_t SetSink(kodo::IVyrVideoCapEngineSink*) override { return 0; }
    int32_t GetUniqueName(char* buffer, int& length) override { return Copy("cam-unique", buffer, length); }
    int32_t GetFriendlyName(char* buffer, int& length) override { return Copy("Front Camera", buffer, length); }
    int32_t IsSameDevice(const char*, int) override { return -1; }
    int32_t GetCameraDeviceType(kodo::VyrCameraDeviceType&) override { return -1; }
    int32_t CanShowProperties() override { return -1; }
    int32_t ShowProperties(char*, int, void*) override { return -1; }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void**) override { return -1; }
    std::atomic<uint32_t> refs{0};

private:
    static int32_t Copy(const std::string& text, char* buffer, int& length)
    {
        if (static_cast<size_t>(length) <= text.size())
            return 7;
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        length = static_cast<int>(text.size());
        return 0;
    }
};

TEST(ScreenSourceTest, ACameraSourceAnswersWithItsDevicesNames)
{
    TestCamera camera;
    {
        zeq::CZeqDkCameraScreenSource source(&camera);
        EXPECT_EQ(camera.refs.load(), 1u);
        zeq::ZeqScreenSourceType type = zeq::ZeqScreenSourceType_Desktop;
        EXPECT_EQ(source.GetSourceType(type), ZEQ_S_OK);
        EXPECT_EQ(type, zeq::ZeqScreenSourceType_Camera);
        char name[32] = {};
        int length = sizeof name;
        EXPECT_EQ(source.GetUniqueName(name, length), 0);
        EXPECT_STREQ(name, "cam-unique");
        length = sizeof name;
        EXPECT_EQ(source.GetFriendlyName(name, length), 0);
        EXPECT_STREQ(name, "Front Camera");
        EXPECT_EQ(length, 12);
        length = 4;
        EXPECT_EQ(source.GetFriendlyName(name, length), 7) << "the device's answer unchanged";
        zeq::_tagRect rect{1, 2, 3, 4};
        bool shared = true;
        length = sizeof name;
        EXPECT_EQ(source.GetRect(rect), ZEQ_E_FAIL);
        EXPECT_EQ(rect.x, 1);
        EXPECT_EQ(source.GetDeviceId(name, length), ZEQ_E_FAIL);
        EXPECT_EQ(source.IsShared(shared), ZEQ_E_FAIL);
        EXPECT_TRUE(shared);
        EXPECT_EQ(source.GetSourceHandle(), nullptr);
    }
    EXPECT_EQ(camera.refs.load(), 0u);
    zeq::CZeqDkCameraScreenSource none(nullptr);
    char name[8];
    int length = sizeof name;
    EXPECT_EQ(none.GetUniqueName(name, length), ZEQ_E_FAIL);
    EXPECT_EQ(none.GetFriendlyName(name, length), ZEQ_E_FAIL);
}

// The interface queries of an object with one own interface besides
// IZeqUnknown.
template <class Object, class View>
void CheckQueries(Object& object, const _tagUUID& own)
{
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(object.QueryInterface(own, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<View*>(&object));
    EXPECT_EQ(object.GetRefCount(), 1u);
    EXPECT_EQ(object.QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<zeq::IZeqUnknown*>(static_cast<View*>(&object)));
    EXPECT_EQ(object.GetRefCount(), 2u);
    EXPECT_EQ(object.QueryInterface(zeq::IID_IZeqScreenCaptureEngine, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(object.QueryInterface(own, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(object.QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(object.QueryInterface(zeq::IID_IZeqScreenCaptureEngine, nullptr), ZEQ_E_POINTER);
}

TEST(ScreenSourceTest, InterfaceQueriesOfSourcesAndFilter)
{
    TestShareSource framework;
    zeq::CZeqDkScreenSource source(&framework);
    CheckQueries<zeq::CZeqDkScreenSource, zeq::IZeqScreenSource>(source, zeq::IID_IZeqScreenSource);
    zeq::CZeqDkCameraScreenSource camera(nullptr);
    CheckQueries<zeq::CZeqDkCameraScreenSource, zeq::IZeqScreenSource>(camera, zeq::IID_IZeqScreenSource);
    zeq::CZeqDkScreenSourceFilter filter;
    CheckQueries<zeq::CZeqDkScreenSourceFilter, zeq::IZeqScreenSourceFilter>(filter, zeq::IID_IZeqScreenSourceFilter);
}

TEST(ScreenSourceTest, TheFilterFiltersNothing)
{
    zeq::CZeqDkScreenSourceFilter filter;
    char name[8] = "keep";
    int length = sizeof name;
    bool filtered = true;
    void* inner = reinterpret_cast<void*>(1);
    EXPECT_EQ(filter.GetFilterName(name, length), ZEQ_E_FAIL);
    EXPECT_STREQ(name, "keep");
    EXPECT_EQ(filter.Filter(nullptr, filtered), ZEQ_E_FAIL);
    EXPECT_TRUE(filtered);
    EXPECT_EQ(filter.GetFilter(&inner), ZEQ_E_FAIL);
    EXPECT_EQ(inner, reinterpret_cast<void*>(1));
}

} // namespace
