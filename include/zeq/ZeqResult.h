#pragma once
#include <cstdint>

// Every operation of the library reports its outcome as one 32-bit code.
// Layout of the library's own codes: 0x46 tag (bits 31-24), module (23-16),
// code (15-0) whose top four bits are the class: 0 success with information,
// 4 error.
typedef int32_t ZEQRESULT;

#define ZEQ_S_OK ((ZEQRESULT)0)
#define ZEQ_S_FALSE ((ZEQRESULT)0x46000001)
#define ZEQ_E_FAIL ((ZEQRESULT)0x46004001)
#define ZEQ_E_OUTOFMEMORY ((ZEQRESULT)0x46004002)
#define ZEQ_E_INVALIDARG ((ZEQRESULT)0x46004003)
#define ZEQ_E_NOTIMPL ((ZEQRESULT)0x46004004)
#define ZEQ_E_NOINTERFACE ((ZEQRESULT)0x46004005)
#define ZEQ_E_POINTER ((ZEQRESULT)0x46004006)
#define ZEQ_E_NOTINIT ((ZEQRESULT)0x46004008)
#define ZEQ_E_ALREADYEXIST ((ZEQRESULT)0x46004009)
#define ZEQ_E_INVALIDSTATUS ((ZEQRESULT)0x46004102)
#define ZEQ_E_NOTFOUND ((ZEQRESULT)0x46004103)

// The plain test: anything but 0 is a failure (ZEQ_S_FALSE included).
#define ZEQ_FAILED(r) ((ZEQRESULT)(r) != 0)
#define ZEQ_SUCCEEDED(r) ((ZEQRESULT)(r) == 0)

// The mask test: only the error class (bits 15-12) fails, so "nothing done"
// (ZEQ_S_FALSE) counts as success.
#define ZEQ_MASK_FAILED(r) ((((uint32_t)(ZEQRESULT)(r)) & 0xF000u) != 0)
#define ZEQ_MASK_SUCCEEDED(r) (!ZEQ_MASK_FAILED(r))
