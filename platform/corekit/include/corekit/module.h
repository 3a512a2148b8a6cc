#pragma once
#include <cstdint>

namespace corekit {

// A library loaded at run time. "Loaded" means hModule is not null.
struct _ZEQ_HMODULE {
    uint8_t bLocal;
    void* hModule;
};

// Writes the directory of the shared object that contains `address` into
// `buffer` (zero-terminated). 0 on success, -1 when the address belongs to no
// object or the buffer is too small.
int zeq_get_module_path(const void* address, char* buffer, uint32_t size);

// Loads a library; a failed load answers a record with a null handle.
// `flags` 0 resolves every symbol at once; `bLocal` keeps its symbols out of
// the global namespace.
_ZEQ_HMODULE zeq_load_library_s(const char* path, int flags, bool bLocal);

// The address of an exported symbol, or null.
void* zeq_get_proc_address(const _ZEQ_HMODULE& module, const char* name);

// Unloads a library and clears the record; a record without handle is left
// alone.
void zeq_free_library_s(_ZEQ_HMODULE& module);

} // namespace corekit
