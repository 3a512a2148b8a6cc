#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "ZeqUnknown.h"
#include "corekit/mutex.h"
#include "zeq/IZeqMediaSyncBox.h"
#include "zeq/IZeqMediaSyncObject.h"

namespace zeq {

class CZeqMediaSyncController;

// One lip-sync group. Hands its single controller to every member and elects
// the member with the lowest sync priority (the earliest added among equals)
// as the sync source; the controller forgets its common time whenever the
// source changes.
class CZeqMediaSyncBox : public IZeqMediaSyncBox, public CZeqUnknown {
public:
    static constexpr int kPriorityCount = 128;

    CZeqMediaSyncBox();
    ~CZeqMediaSyncBox() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetLabel(uint32_t& uLabel) override;
    ZEQRESULT SetLabel(uint32_t uLabel) override;
    ZEQRESULT AddTrack(IZeqMediaTrack* pTrack) override;
    ZEQRESULT RemoveTrack(IZeqMediaTrack* pTrack) override;
    ZEQRESULT GetStatistics(_tagSyncStatistics& stats) override;
    ZEQRESULT ResetTempStatistics() override;

    // False when the controller could not be made; such a box is unusable.
    [[nodiscard]] bool HasController() const { return m_monoSyncController != nullptr; }

private:
    using MemberList = std::vector<IZeqMediaSyncObject*>;

    // The checks before the lock: a track, its sync interface (one
    // reference, handed back through pMember) and a priority of 0 to 127.
    // A refusal is traced under `where` and keeps no reference.
    [[nodiscard]] ZEQRESULT QueryMember(IZeqMediaTrack* pTrack, const char* where, IZeqMediaSyncObject*& pMember,
                                        int32_t& priority);
    // Makes sure the priority's list exists and can take one more member.
    [[nodiscard]] bool MakeRoom(int32_t priority);
    IZeqMediaSyncObject* findKing() const;
    void TraceMember(const char* text, IZeqMediaTrack* pTrack);
    void ResetControllerTime();

    uint32_t m_uLabel = 0xFFFFFFFF;
    // Indexed by sync priority; a list, once made, lives as long as the box.
    std::array<std::unique_ptr<MemberList>, kPriorityCount> m_priorityTable;
    CZeqMediaSyncController* m_monoSyncController = nullptr;
    corekit::CRkMutexThreadRecursive m_mutex;
};

// Makes a sync box with one reference for the caller: ZEQ_E_POINTER for a
// null out-pointer, ZEQ_E_OUTOFMEMORY when the box or its controller cannot
// be made (the out-pointer is then left as it was).
[[nodiscard]] ZEQRESULT CreateZeqMediaSyncBox(IZeqMediaSyncBox** ppBox);

} // namespace zeq
