/*
 * Groups media tracks around one sync controller and keeps one of them as the sync source. Members
 * sit in lists indexed by priority, and the source is the front member of the lowest-numbered list
 * that has any. Adding and removing first query the track for its sync interface and priority,
 * then change the lists and the source role under the mutex. When a member becomes the source, the
 * controller's common timestamp is reset. Each list entry owns one reference on its member, given
 * up on removal or in the destructor.
 */
#include "ZeqMediaSyncBox.h"

#include <algorithm>
#include <new>

#include "ZeqMediaSyncController.h"
#include "ZeqMutexGuard.h"
#include "ZeqTrace.h"
#include "zeq/IZeqMediaTrack.h"

namespace zeq {

namespace {

// What a member reports, 128 (out of range) when it writes nothing.
int32_t ReadPriority(IZeqMediaSyncObject* pMember)
{
    int32_t priority = CZeqMediaSyncBox::kPriorityCount;
    (void)pMember->GetSyncPriority(priority);
    return priority;
}

// The priority is used directly as an index into the table, so this check has to come before any
// access: 0 to 127 pass, -1 and 128 do not.
bool IsValidPriority(int32_t priority) { return priority >= 0 && priority < CZeqMediaSyncBox::kPriorityCount; }

} // namespace

CZeqMediaSyncBox::CZeqMediaSyncBox()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSyncBox::CZeqMediaSyncBox begin" << zeq::self(this));
    // A failed allocation leaves the pointer null, which a constructor cannot return as an error;
    // CreateZeqMediaSyncBox asks HasController afterwards. The reference taken here is released in
    // the destructor.
    m_monoSyncController = new (std::nothrow) CZeqMediaSyncController();
    if (m_monoSyncController)
        m_monoSyncController->AddRef();
    ZEQ_TRACE_INFO_LINE("CZeqMediaSyncBox::CZeqMediaSyncBox end m_monoSyncController"
                        << static_cast<const void*>(m_monoSyncController) << zeq::self(this));
}

CZeqMediaSyncBox::~CZeqMediaSyncBox()
{
    ZEQ_TRACE_DETAIL_LINE("CZeqMediaSyncBox::~CZeqMediaSyncBox begin" << zeq::self(this));
    for (std::unique_ptr<MemberList>& list : m_priorityTable) {
        if (!list)
            continue;
        // Each member is detached from the controller and loses the source role before its
        // reference goes, since that reference may be the last one. The controller itself is
        // released after all lists are gone.
        for (IZeqMediaSyncObject* pMember : *list) {
            (void)pMember->SetSyncController(nullptr);
            (void)pMember->SetSyncSource(false);
            pMember->Release();
        }
        list.reset();
    }
    ZEQ_TRACE_INFO_LINE("CZeqMediaSyncBox::~CZeqMediaSyncBox end" << zeq::self(this));
    if (m_monoSyncController)
        m_monoSyncController->Release();
}

ZEQRESULT CZeqMediaSyncBox::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaSyncBox, IZeqMediaSyncBox)
    return QueryUnknown(static_cast<IZeqMediaSyncBox*>(this), iid, ppInterface);
}

ZEQRESULT CZeqMediaSyncBox::GetLabel(uint32_t& uLabel)
{
    uLabel = m_uLabel;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSyncBox::SetLabel(uint32_t uLabel)
{
    m_uLabel = uLabel;
    ZEQ_TRACE_INFO_LINE("CZeqMediaSyncBox::SetLabel uLabel = " << uLabel << zeq::self(this));
    return ZEQ_S_OK;
}

// On ZEQ_S_OK the caller owns one reference through pMember and must release it or leave it to a
// list. On failure pMember is null and there is nothing to release, though priority may hold the
// refused value. `where` only names the calling method in the trace lines.
ZEQRESULT CZeqMediaSyncBox::QueryMember(IZeqMediaTrack* pTrack, const char* where, IZeqMediaSyncObject*& pMember,
                                        int32_t& priority)
{
    pMember = nullptr;
    if (!pTrack) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSyncBox::" << where << ", invalid track handle" << zeq::self(this));
        return ZEQ_E_POINTER;
    }
    void* pView = nullptr;
    if (pTrack->QueryInterface(IID_IZeqMediaSyncObject, &pView) != ZEQ_S_OK || !pView) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSyncBox::" << where << ", query Sync interface fail, handle = " << pTrack
                                                  << zeq::self(this));
        return ZEQ_E_INVALIDARG;
    }
    IZeqMediaSyncObject* pQueried = static_cast<IZeqMediaSyncObject*>(pView);
    priority = ReadPriority(pQueried);
    if (!IsValidPriority(priority)) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSyncBox::" << where << ", impossible priority: " << priority
                                                  << ", handle = " << pTrack << zeq::self(this));
        pQueried->Release();
        return ZEQ_E_INVALIDARG;
    }
    pMember = pQueried;
    return ZEQ_S_OK;
}

// Creates the list on first use and reserves one more slot, so that AddTrack's later push_back
// needs no allocation after the source role has already moved. Running out of memory becomes false
// here instead of an exception. The priority must already be checked, and the mutex held.
bool CZeqMediaSyncBox::MakeRoom(int32_t priority)
{
    try {
        std::unique_ptr<MemberList>& list = m_priorityTable[priority];
        if (!list)
            list = std::make_unique<MemberList>();
        list->reserve(list->size() + 1);
        return true;
    } catch (const std::bad_alloc&) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSyncBox::AddTrack, out of memory, priority: " << priority << zeq::self(this));
        return false;
    }
}

// The scan runs from index 0 upward, so a lower number outranks a higher one, and within a list
// the earliest added member wins. With members at 3 and 7, the front of list 3 is returned. A list
// stays allocated after its last member leaves, hence the test for empty as well as null. Null
// means the box has no members.
IZeqMediaSyncObject* CZeqMediaSyncBox::findKing() const
{
    for (const std::unique_ptr<MemberList>& list : m_priorityTable) {
        if (list && !list->empty())
            return list->front();
    }
    return nullptr;
}

// Goes with each appointment of a source, so that the common timestamp of the previous one is not
// carried over.
void CZeqMediaSyncBox::ResetControllerTime()
{
    if (m_monoSyncController)
        (void)m_monoSyncController->ResetCommonTimestamp();
}

void CZeqMediaSyncBox::TraceMember(const char* text, IZeqMediaTrack* pTrack)
{
    // The getters' results are ignored; a getter that writes nothing leaves a 0 in the trace line
    // rather than an indeterminate value.
    ZeqTrackType type = static_cast<ZeqTrackType>(0);
    ZeqTrackRole role = static_cast<ZeqTrackRole>(0);
    uint32_t label = 0;
    (void)pTrack->GetMediaType(type);
    (void)pTrack->GetTrackRole(role);
    (void)pTrack->GetTrackLabel(label);
    ZEQ_TRACE_INFO_LINE(text << type << ", role = " << role << ", lable = " << label << ", handle = " << pTrack
                             << zeq::self(this));
}

ZEQRESULT CZeqMediaSyncBox::AddTrack(IZeqMediaTrack* pTrack)
{
    IZeqMediaSyncObject* pMember = nullptr;
    int32_t priority = 0;
    const ZEQRESULT rv = QueryMember(pTrack, "AddTrack", pMember, priority);
    if (rv != ZEQ_S_OK)
        return rv;

    CRkMutexGuard guard(m_mutex);
    if (!MakeRoom(priority)) {
        pMember->Release();
        return ZEQ_E_OUTOFMEMORY;
    }
    MemberList& list = *m_priorityTable[priority];
    // Members are compared by their sync interface pointer. For a duplicate only the reference
    // just queried is given back; the one the list holds stays.
    if (std::find(list.begin(), list.end(), pMember) != list.end()) {
        ZEQ_TRACE_WARNING_LINE("CZeqMediaSyncBox::AddTrack, already exist, handle = " << pTrack << zeq::self(this));
        pMember->Release();
        return ZEQ_E_FAIL;
    }

    // Read before the new member is listed, or the search could return the newcomer itself. With
    // the source at 5, a newcomer at 5 or 9 becomes a non-source, while one at 2 takes the role
    // over. On a tie the newcomer is appended behind the source, so findKing keeps giving the same
    // member.
    IZeqMediaSyncObject* pKing = findKing();
    if (!pKing) {
        (void)pMember->SetSyncSource(true);
        ResetControllerTime();
        ZEQ_TRACE_INFO_LINE("CZeqMediaSyncBox::AddTrack, set first track to source, handle = " << pMember
                                                                                               << zeq::self(this));
    } else if (priority >= ReadPriority(pKing)) {
        (void)pMember->SetSyncSource(false);
        ZEQ_TRACE_INFO_LINE("CZeqMediaSyncBox::AddTrack, set track to non-source, handle = " << pMember
                                                                                             << zeq::self(this));
    } else {
        (void)pKing->SetSyncSource(false);
        (void)pMember->SetSyncSource(true);
        ResetControllerTime();
        ZEQ_TRACE_INFO_LINE("CZeqMediaSyncBox::AddTrack, switch source from " << pKing << " to " << pMember
                                                                              << zeq::self(this));
    }
    (void)pMember->SetSyncController(m_monoSyncController);

    // The list keeps the queried reference.
    m_priorityTable[priority]->push_back(pMember);
    TraceMember("CZeqMediaSyncBox::AddTrack, add a track, type = ", pTrack);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSyncBox::RemoveTrack(IZeqMediaTrack* pTrack)
{
    IZeqMediaSyncObject* pQueried = nullptr;
    int32_t priority = 0;
    const ZEQRESULT rv = QueryMember(pTrack, "RemoveTrack", pQueried, priority);
    if (rv != ZEQ_S_OK)
        return rv;

    CRkMutexGuard guard(m_mutex);
    // Null when no track has been added at this priority; a list that was merely emptied is still
    // there and fails the search below instead.
    MemberList* list = m_priorityTable[priority].get();
    if (!list) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSyncBox::RemoveTrack, invalid priority: " << priority << ", handle = " << pTrack
                                                                                 << zeq::self(this));
        pQueried->Release();
        return ZEQ_E_FAIL;
    }
    if (std::find(list->begin(), list->end(), pQueried) == list->end()) {
        ZEQ_TRACE_ERROR_LINE("CZeqMediaSyncBox::RemoveTrack, sync object NOT exist, handle = " << pTrack
                                                                                               << zeq::self(this));
        pQueried->Release();
        return ZEQ_E_FAIL;
    }

    // The list's reference keeps the member alive until it is unlinked.
    IZeqMediaSyncObject* const pMember = pQueried;
    pQueried->Release();
    (void)pMember->SetSyncController(nullptr);
    (void)pMember->SetSyncSource(false);
    // Must be read while the member is still listed: after the erase findKing would already give
    // the successor, and the change of source would go unnoticed.
    IZeqMediaSyncObject* const pKing = findKing();
    TraceMember("CZeqMediaSyncBox::RemoveTrack, remove a track, type = ", pTrack);
    // Looked up again: the calls above went out to the member.
    const auto it = std::find(list->begin(), list->end(), pMember);
    if (it != list->end()) {
        // The entry goes before its reference, so the list does not hold a pointer to a member
        // that the release may destroy.
        list->erase(it);
        pMember->Release();
    }

    // Only the pointer values are compared, as pMember may no longer exist. Removing the source at
    // 2 with another member at 5 promotes the latter; removing the one at 5 leaves source and
    // timestamp alone. If nobody is left, the next AddTrack appoints the source.
    if (pKing == pMember) {
        if (IZeqMediaSyncObject* pNewKing = findKing()) {
            (void)pNewKing->SetSyncSource(true);
            ResetControllerTime();
            ZEQ_TRACE_INFO_LINE("CZeqMediaSyncBox::RemoveTrack, set track to source, handle = " << pNewKing
                                                                                                << zeq::self(this));
        }
    }
    return ZEQ_S_OK;
}

ZEQRESULT CZeqMediaSyncBox::GetStatistics(_tagSyncStatistics& stats)
{
    return m_monoSyncController ? m_monoSyncController->GetStatistics(stats) : ZEQ_E_POINTER;
}

ZEQRESULT CZeqMediaSyncBox::ResetTempStatistics()
{
    return m_monoSyncController ? m_monoSyncController->ResetTempStatistics() : ZEQ_E_POINTER;
}

ZEQRESULT CreateZeqMediaSyncBox(IZeqMediaSyncBox** ppBox)
{
    if (!ppBox) {
        ZEQ_TRACE_ERROR_LINE("zeq::CreateZeqMediaSyncBox, invalid out-pointer");
        return ZEQ_E_POINTER;
    }
    CZeqMediaSyncBox* pBox = new (std::nothrow) CZeqMediaSyncBox();
    if (!pBox) {
        ZEQ_TRACE_ERROR_LINE("zeq::CreateZeqMediaSyncBox, out of memory");
        return ZEQ_E_OUTOFMEMORY;
    }
    // This reference passes to the caller with *ppBox, or is given back below if the box has no
    // controller. *ppBox is written only on success.
    pBox->AddRef();
    if (!pBox->HasController()) {
        ZEQ_TRACE_ERROR_LINE("zeq::CreateZeqMediaSyncBox, no sync controller"
                             << zeq::kv("box", static_cast<const void*>(pBox)));
        pBox->Release();
        return ZEQ_E_OUTOFMEMORY;
    }
    *ppBox = pBox;
    return ZEQ_S_OK;
}

} // namespace zeq
