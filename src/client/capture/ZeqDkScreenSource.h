#pragma once
#include "ZeqUnknown.h"
#include "zeq/IZeqScreenSource.h"
#include "zeq/ZeqShareFramework.h"

namespace zeq {

// A desktop or an application of the screen-capture framework as a share
// source. It holds one reference of the framework source and asks it again
// on every query. Its unique name is the framework identifier in decimal.
class CZeqDkScreenSource : public CZeqUnknown, public IZeqScreenSource {
public:
    explicit CZeqDkScreenSource(IShareSource* pSource);
    ~CZeqDkScreenSource() override;

    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;
    ZEQ_IMPLEMENT_REFCOUNT()

    ZEQRESULT GetSourceType(ZeqScreenSourceType& type) override;
    ZEQRESULT GetUniqueName(char* name, int& length) override;
    ZEQRESULT GetFriendlyName(char* name, int& length) override;
    ZEQRESULT GetDeviceId(char* id, int& length) override;
    ZEQRESULT GetRect(_tagRect& rect) override;
    ZEQRESULT IsShared(bool& shared) override;
    void* GetSourceHandle() override;

    // The framework source (no reference added); null for none.
    IShareSource* GetShareSource() const { return m_pShareSource; }

private:
    IShareSource* m_pShareSource;
};

} // namespace zeq
