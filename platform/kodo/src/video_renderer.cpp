// The renderers of the video engine stand-in. There is no real window to
// paint: a renderer keeps what a renderer keeps (its pictures, colour,
// scaling, draw lock, the last picture) and counts what reaches it, so that
// tests can read it back through kodo/testing.h.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <list>
#include <map>
#include <mutex>

#include "kodo/IVyrVideoRenderer.h"
#include "kodo/IVyrVideoRendererEffect.h"
#include "kodo/IVyrVideoRendererStatistics.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"

namespace kodo {

namespace {

class CRendererCore;

// Every live renderer, in the order they were made.
struct Registry {
    // Guards the list and the two failure fields. LiveRenderers and RequestDCFrom release it
    // before they call Report, AskSink or Unref on a renderer.
    std::mutex mutex;
    std::list<CRendererCore*> renderers;
    // Creations still to be refused, shared by both create functions; zero or less means creations
    // go through.
    int failures = 0;
    int32_t failureCode = VYR_E_FAIL;
};

Registry& Renderers()
{
    // A function-local static is built on the first call, and the language makes that safe when
    // several threads call at once.
    static Registry registry;
    return registry;
}

// The state and count every renderer has, apart from its interfaces.
class CRendererCore {
public:
    // Listed with a count of 0: nobody finds it before its maker holds it.
    CRendererCore(const void* self, void* window, bool windowLess) : m_pSelf(self)
    {
        m_report.window = window;
        m_report.windowLess = windowLess;
        Registry& registry = Renderers();
        std::lock_guard<std::mutex> lock(registry.mutex);
        registry.renderers.push_back(this);
    }
    // A copy would be missing from the registry and would release m_pLast in its destructor
    // without holding a reference of its own.
    CRendererCore(const CRendererCore&) = delete;
    CRendererCore& operator=(const CRendererCore&) = delete;

    // A reference for a caller that found the renderer in the registry;
    // false once the last reference is gone.
    bool TryAddRef()
    {
        // The count may rise only from a non-zero value, so a plain increment will not do.
        // Example: this thread reads 1, another thread's Unref takes it to 0, the exchange fails
        // and reloads 0 into `count`, and the loop ends with false. A spurious failure of the weak
        // exchange just costs another turn.
        uint32_t count = m_count.load();
        while (count != 0) {
            if (m_count.compare_exchange_weak(count, count + 1))
                return true;
        }
        return false;
    }

    // Returns a snapshot: the kept fields are copied under the lock, and the fields about the last
    // picture are filled in on the copy alone. With no last picture they stay as m_report has
    // them.
    testing::RendererReport Report()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        testing::RendererReport report = m_report;
        report.renderer = m_pSelf;
        if (m_pLast) {
            // Zeroed first because the result of GetFormat is ignored; a call that writes nothing
            // then reports zeros instead of stray memory.
            video_frame_struct_ format{};
            (void)m_pLast->GetFormat(&format);
            report.lastRawType = format.eRawType;
            report.lastWidth = format.iWidth;
            report.lastHeight = format.iHeight;
        }
        return report;
    }

    // The address of the IVyrVideoRenderer part, which is the pointer the create functions hand
    // out. With several base classes it can differ from the CRendererCore address in the registry,
    // so RequestDCFrom has to compare against this one.
    const void* Self() const { return m_pSelf; }
    // The answer for a renderer that has no sink; CWindowLessRenderer overrides it.
    virtual int32_t AskSink() { return VYR_E_FAIL; }

    uint32_t Ref() { return m_count.fetch_add(1) + 1; }
    // The last reference leaves the registry before the object goes, so a
    // test that finds it there never meets a dying renderer.
    uint32_t Unref()
    {
        // fetch_sub yields the old value, so exactly one thread computes 0 here and does the
        // deleting. When the result is not 0, another thread may delete the object at any moment,
        // so no member may be touched after this line.
        const uint32_t count = m_count.fetch_sub(1) - 1;
        if (count == 0) {
            {
                // Taking the registry mutex also waits for a walk in progress, whose TryAddRef may
                // still be reading m_count. The inner block ends the lock before the delete, so
                // the sample's Release in the destructor runs without it.
                Registry& registry = Renderers();
                std::lock_guard<std::mutex> lock(registry.mutex);
                registry.renderers.remove(this);
            }
            delete this;
        }
        // Reads the local copy, since the object may already be gone.
        return count;
    }

protected:
    // Protected so that outside code cannot delete a renderer past its count, and virtual because
    // Unref deletes through the CRendererCore type. It needs no lock: by then the count is 0 and
    // the registry no longer lists the object.
    virtual ~CRendererCore()
    {
        if (m_pLast)
            m_pLast->Release();
    }

    int32_t Keep(IVyrVideoSample* sample)
    {
        if (!sample)
            return VYR_E_INVALIDARG;
        // The new reference comes before the old one is released, so delivering the same sample
        // twice in a row cannot drop its count to 0 in between.
        sample->AddRef();
        std::lock_guard<std::mutex> lock(m_mutex);
        // Release runs under m_mutex, which is not recursive, so a sample must not call back into
        // the renderer from there.
        if (m_pLast)
            m_pLast->Release();
        m_pLast = sample;
        // ClearStream resets `frames` but leaves `framesTotal`. Three deliveries, a clear and two
        // more give frames 2 and framesTotal 5.
        ++m_report.frames;
        ++m_report.framesTotal;
        return VYR_OK;
    }
    void DropLast()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pLast)
            m_pLast->Release();
        m_pLast = nullptr;
    }

    // Guards m_report and m_pLast, and also the pictures, draw locks, rectangles and sink of the
    // derived classes. It is never held together with the registry's mutex here, so the two have
    // no lock order to keep.
    std::mutex m_mutex;
    testing::RendererReport m_report;

private:
    const void* const m_pSelf;
    // Starts at 0, which makes TryAddRef refuse the object while its derived parts are still being
    // built; HandOut raises it to 1.
    std::atomic<uint32_t> m_count{0};
    // Holds one reference while not null, taken in Keep and given back by Keep, DropLast or the
    // destructor.
    IVyrVideoSample* m_pLast = nullptr;
};

// The window renderer's operations for both kinds of renderer.
template <class Primary>
class CRendererBase : public Primary, public CRendererCore {
public:
    CRendererBase(void* window, bool windowLess)
        : CRendererCore(static_cast<const IVyrVideoRenderer*>(this), window, windowLess)
    {}

    int32_t DeliverImage(IVyrVideoSample* sample) override { return Keep(sample); }
    int32_t DeliverEnd() override
    {
        // Only the picture goes; the frame counters keep their values.
        DropLast();
        return VYR_OK;
    }
    int32_t AddRenderPicture(uint32_t id, const VyrRenderPicInfo& info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An id that is already present has its description replaced, and that is no error.
        m_pictures[id] = info;
        return VYR_OK;
    }
    int32_t RemoveRenderPicture(uint32_t id) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // erase returns how many entries went, so an unknown id, or a second removal of the same
        // one, is an invalid argument.
        return m_pictures.erase(id) ? VYR_OK : VYR_E_INVALIDARG;
    }
    int32_t GetRenderPictureDesc(uint32_t id, VyrRenderPicInfo* info) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_pictures.find(id);
        if (!info || it == m_pictures.end())
            return VYR_E_INVALIDARG;
        *info = it->second;
        return VYR_OK;
    }
    int32_t SetBKColor(void* colour) override
    {
        if (!colour)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        // Reads exactly four bytes, so `colour` must point to at least that many; memcpy puts no
        // alignment demand on the pointer.
        std::memcpy(&m_uBackground, colour, sizeof(m_uBackground));
        return VYR_OK;
    }
    int32_t ClearStream() override
    {
        // Must come before the lock below, because DropLast takes the same non-recursive mutex and
        // would otherwise block on itself.
        DropLast();
        std::lock_guard<std::mutex> lock(m_mutex);
        m_report.frames = 0;
        ++m_report.clears;
        return VYR_OK;
    }
    int32_t LockDraw() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Draw locks nest, and each needs its own UnlockDraw. After two locks and one unlock the
        // count is 1 and ReDraw still fails. They do not hold back DeliverImage, which never looks
        // at the count.
        ++m_iDrawLocks;
        return VYR_OK;
    }
    int32_t UnlockDraw() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // An unlock without a matching lock is refused, which keeps the count from going negative
        // and upsetting the zero test in ReDraw.
        if (m_iDrawLocks == 0)
            return VYR_E_FAIL;
        --m_iDrawLocks;
        return VYR_OK;
    }
    int32_t GetRenderCount(uint32_t* count) override
    {
        if (!count)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        *count = static_cast<uint32_t>(m_report.framesTotal);
        return VYR_OK;
    }
    int32_t ReDraw() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_iDrawLocks != 0)
            return VYR_E_FAIL;
        ++m_report.redraws;
        return VYR_OK;
    }
    int32_t SetAspectRatioMode(int32_t mode) override
    {
        // Valid modes run from 0 to kVyrAspectRatioModes - 1; a refused mode leaves the old one in
        // place.
        if (mode < 0 || mode >= kVyrAspectRatioModes)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_report.aspectMode = mode;
        return VYR_OK;
    }
    int32_t GetAspectRatioMode(int32_t* mode) override
    {
        if (!mode)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        *mode = m_report.aspectMode;
        return VYR_OK;
    }
    int32_t SetMirror(bool mirror) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The same field that the effect view sets, so the last writer wins; only the effect route
        // counts in mirrorEffectSets.
        m_report.mirror = mirror;
        return VYR_OK;
    }
    int32_t SetRectForUserScalingMode(const VyrRenderRect& source, const VyrRenderRect& target) override
    {
        // Both sizes are checked before either rectangle is stored, so a bad target cannot leave a
        // new source paired with the old target. Positions are not checked.
        if (source.width <= 0 || source.height <= 0 || target.width <= 0 || target.height <= 0)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_source = source;
        m_target = target;
        return VYR_OK;
    }

protected:
    // The answer of QueryInterface for the views every renderer has.
    int32_t QueryRenderer(const VyrInterfaceId& iid, void** ppInterface)
    {
        // The output is cleared before the id is looked at, so an unsupported id leaves the caller
        // with null. Each successful branch adds one reference to the renderer's count, which the
        // caller gives back through the returned interface.
        if (!ppInterface)
            return VYR_E_INVALIDARG;
        *ppInterface = nullptr;
        if (iid == VYRIID_IVyrVideoRendererEffect) {
            Ref();
            *ppInterface = static_cast<IVyrVideoRendererEffect*>(&m_effectView);
            return VYR_OK;
        }
        if (iid == VYRIID_IVyrVideoRendererStatistics) {
            Ref();
            *ppInterface = static_cast<IVyrVideoRendererStatistics*>(&m_statisticsView);
            return VYR_OK;
        }
        if (iid != VYRIID_IVyrVideoRenderer && iid != VYRIID_IVyrVideoDeliverer)
            return VYR_E_NOTIMPL;
        // The cast below matters because the output is untyped: the caller reads the address as
        // the interface, so it must be that base's address and not just `this`.
        Ref();
        *ppInterface = static_cast<IVyrVideoRenderer*>(this);
        return VYR_OK;
    }

private:
    // The effect view shares the renderer's count; its one effect is the
    // horizontal mirror, which the report shows as `mirror`.
    class EffectView final : public IVyrVideoRendererEffect {
    public:
        explicit EffectView(CRendererBase& owner) : m_owner(owner) {}
        // A reference taken through the view keeps the whole renderer alive, and with it the view,
        // which is a member of it.
        uint32_t AddRef() override { return m_owner.Ref(); }
        uint32_t Release() override { return m_owner.Unref(); }
        int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) override
        {
            return m_owner.QueryRenderer(iid, ppInterface);
        }
        int32_t ClearAllEffects() override
        {
            std::lock_guard<std::mutex> lock(m_owner.m_mutex);
            ++m_owner.m_report.effectClears;
            // Clearing effects also undoes a mirror that was set through SetMirror.
            m_owner.m_report.mirror = false;
            return VYR_OK;
        }
        int32_t SetEffect(int32_t effect, const void* value) override
        {
            // The effect is checked before the value, so an unknown effect gives VYR_E_NOTIMPL
            // even with a null value.
            if (effect != kVyrRendererEffectHorizontalMirror)
                return VYR_E_NOTIMPL;
            if (!value)
                return VYR_E_INVALIDARG;
            // The value is read as eight bytes, so a caller passing a smaller type would have
            // bytes beyond it read. Any non-zero content turns the mirror on.
            uint64_t on = 0;
            std::memcpy(&on, value, sizeof on);
            std::lock_guard<std::mutex> lock(m_owner.m_mutex);
            ++m_owner.m_report.mirrorEffectSets;
            m_owner.m_report.mirror = on != 0;
            return VYR_OK;
        }

    private:
        CRendererBase& m_owner;
    };

    // The statistic is the pictures drawn since the renderer was made.
    class StatisticsView final : public IVyrVideoRendererStatistics {
    public:
        explicit StatisticsView(CRendererBase& owner) : m_owner(owner) {}
        uint32_t AddRef() override { return m_owner.Ref(); }
        uint32_t Release() override { return m_owner.Unref(); }
        int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) override
        {
            return m_owner.QueryRenderer(iid, ppInterface);
        }
        // GetRenderCount does the null check and the locking, and the number it gives survives
        // ClearStream.
        int32_t GetStatistic(uint32_t* value) override { return m_owner.GetRenderCount(value); }

    private:
        CRendererBase& m_owner;
    };

    // The views only store the reference while being built, so passing the unfinished renderer
    // does no harm here.
    EffectView m_effectView{*this};
    StatisticsView m_statisticsView{*this};
    std::map<uint32_t, VyrRenderPicInfo> m_pictures;
    uint32_t m_uBackground = 0;
    int m_iDrawLocks = 0;
    VyrRenderRect m_source{};
    VyrRenderRect m_target{};
};

class CWindowRenderer final : public CRendererBase<IVyrVideoRenderer>, public IVyrVideoRendererWinProfile {
public:
    explicit CWindowRenderer(void* window) : CRendererBase(window, false) {}

    // One override serves both interface bases, so references taken through either land in the
    // same count.
    uint32_t AddRef() override { return Ref(); }
    uint32_t Release() override { return Unref(); }
    int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) override
    {
        // Only the extra interface is handled here; a null output falls through to QueryRenderer,
        // which rejects it.
        if (ppInterface && iid == VYRIID_IVyrVideoRendererWinProfile) {
            Ref();
            *ppInterface = static_cast<IVyrVideoRendererWinProfile*>(this);
            return VYR_OK;
        }
        return QueryRenderer(iid, ppInterface);
    }

    int32_t OnDisplayChanged() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.displayChanges;
        return VYR_OK;
    }
    int32_t OnPositionChanged() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.positionChanges;
        return VYR_OK;
    }
};

class CWindowLessRenderer final : public CRendererBase<IVyrVideoRenderWindowLess>, public IVyrWindowLessVideoRenderer {
public:
    CWindowLessRenderer() : CRendererBase(nullptr, true) {}

    uint32_t AddRef() override { return Ref(); }
    uint32_t Release() override { return Unref(); }
    int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) override
    {
        if (ppInterface && iid == VYRIID_IVyrWindowLessVideoRenderer) {
            Ref();
            *ppInterface = static_cast<IVyrWindowLessVideoRenderer*>(this);
            return VYR_OK;
        }
        return QueryRenderer(iid, ppInterface);
    }

    int32_t SetWindowLessRenderSink(IVyrWindowLessVideoRenderSink* sink) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The pointer is stored without taking a reference, so the sink must stay alive for as
        // long as it is set; passing null detaches it.
        m_pSink = sink;
        m_report.hasSink = sink != nullptr;
        return VYR_OK;
    }
    int32_t RenderWithDC(void* dc, const VyrRect* rect, bool flag) override
    {
        if (!dc || !rect)
            return VYR_E_INVALIDARG;
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.dcRenders;
        m_report.lastDC = dc;
        // The rectangle is copied, so the caller's may go away after the call.
        m_report.lastRect = *rect;
        m_report.lastFlag = flag;
        return VYR_OK;
    }

    // The sink is called without the renderer's lock: it answers by drawing
    // through RenderWithDC.
    int32_t AskSink() override
    {
        IVyrWindowLessVideoRenderSink* sink = nullptr;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // The copy is called after the lock is gone, so a sink replaced meanwhile may still
            // get this one request and has to outlive it.
            sink = m_pSink;
        }
        return sink ? sink->RequestDC() : VYR_E_FAIL;
    }

private:
    IVyrWindowLessVideoRenderSink* m_pSink = nullptr;
};

// A failure the test asked for, or 0.
int32_t InjectedFailure()
{
    Registry& registry = Renderers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    if (registry.failures <= 0)
        return VYR_OK;
    // Each refused creation uses up one. With a count of 2, the next two creations of either kind
    // fail and the third succeeds.
    --registry.failures;
    return registry.failureCode;
}

// Hands out `made` with one reference for the caller.
template <class R>
int32_t HandOut(R* made, IVyrVideoRenderer** renderer)
{
    // Lifts the count from 0 to 1, and from here on LiveRenderers and RequestDCFrom can find the
    // renderer.
    made->AddRef();
    *renderer = made;
    return VYR_OK;
}

} // namespace

namespace testing {

std::vector<RendererReport> LiveRenderers()
{
    // Works in two steps: references are taken under the registry lock, then the reports are made
    // without it. The references keep the renderers alive in between, and the reports come in
    // order of creation.
    std::vector<CRendererCore*> held;
    {
        Registry& registry = Renderers();
        std::lock_guard<std::mutex> lock(registry.mutex);
        for (CRendererCore* renderer : registry.renderers)
            if (renderer->TryAddRef())
                held.push_back(renderer);
    }
    std::vector<RendererReport> reports;
    for (CRendererCore* renderer : held) {
        reports.push_back(renderer->Report());
        // This may be the last reference, in which case Unref locks the registry itself; with the
        // lock still held above, that would deadlock.
        renderer->Unref();
    }
    return reports;
}

int32_t RequestDCFrom(const void* renderer)
{
    CRendererCore* found = nullptr;
    {
        Registry& registry = Renderers();
        std::lock_guard<std::mutex> lock(registry.mutex);
        // The address is compared first so that TryAddRef runs only on the match; the other way
        // round, each renderer passed over would keep a reference nobody gives back.
        for (CRendererCore* candidate : registry.renderers)
            if (candidate->Self() == renderer && candidate->TryAddRef()) {
                found = candidate;
                break;
            }
    }
    if (!found)
        return VYR_E_FAIL;
    // The reference taken above keeps the renderer alive even if the sink drops the caller's own
    // reference during the call.
    const int32_t answer = found->AskSink();
    found->Unref();
    return answer;
}

void FailNextRendererCreations(int count, int32_t code)
{
    Registry& registry = Renderers();
    std::lock_guard<std::mutex> lock(registry.mutex);
    // Replaces any count still pending instead of adding to it, so a count of 0 cancels the
    // failures.
    registry.failures = count;
    registry.failureCode = code;
}

} // namespace testing
} // namespace kodo

extern "C" int32_t KodoVyrCreateVideoRenderer(void* window, kodo::IVyrVideoRenderer** renderer)
{
    if (!renderer)
        return kodo::VYR_E_INVALIDARG;
    *renderer = nullptr;
    // Arguments are checked before InjectedFailure, so a call with a bad argument does not use up
    // a requested failure. The output is already null by now, and stays so on every error from
    // here.
    if (!window)
        return kodo::VYR_E_INVALIDARG;
    if (const int32_t failure = kodo::InjectedFailure())
        return failure;
    return kodo::HandOut(new kodo::CWindowRenderer(window), renderer);
}

extern "C" int32_t KodoVyrCreateWindowLessVideoRenderer(kodo::IVyrVideoRenderer** renderer)
{
    if (!renderer)
        return kodo::VYR_E_INVALIDARG;
    *renderer = nullptr;
    // Any non-zero code is returned to the caller as it is, before a renderer is made, so nothing
    // has to be undone.
    if (const int32_t failure = kodo::InjectedFailure())
        return failure;
    return kodo::HandOut(new kodo::CWindowLessRenderer(), renderer);
}
