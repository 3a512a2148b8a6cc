#pragma once
#include "zeq/ZeqResult.h"

namespace zeqcall {

// The library calls of a call's set-up and tear-down: the first that fails
// names itself in Failed() and Result().
class CallSteps {
public:
    [[nodiscard]] bool Check(ZEQRESULT result, const char* what)
    {
        if (result == ZEQ_S_OK)
            return true;
        if (m_result == ZEQ_S_OK) {
            m_result = result;
            m_szFailed = what;
        }
        return false;
    }
    // Undoes a step once: when `done`, clears it and checks what `undo`
    // answers.
    template <class Undo>
    void UndoOnce(bool& done, Undo&& undo, const char* what)
    {
        if (!done)
            return;
        done = false;
        (void)Check(undo(), what);
    }
    const char* Failed() const { return m_szFailed; }
    ZEQRESULT Result() const { return m_result; }

private:
    const char* m_szFailed = "";
    ZEQRESULT m_result = ZEQ_S_OK;
};

template <class T>
void ReleaseAndClear(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace zeqcall
