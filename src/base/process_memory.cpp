#include "base/process_memory.h"

#include <dlfcn.h>
#include <malloc.h>

namespace {

// The allocator is linked into the programs, not into the libraries: its calls are looked up in
// the process, so that code running in a process without it (a test, a sanitizer build) uses
// the C runtime's heap as it is.
template <class F>
F Find(const char* name) {
    return reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
}

using MiCollect = void (*)(bool);
using TcRelease = void (*)();

}  // namespace

void ProcessMemory::SetUp() {
    // mimalloc keeps its defaults: small OS pages, segments committed as they fill. Large pages
    // committed at once cost a first scan after the machine was idle about 40% more: a virtual
    // machine's host takes back free 2 MiB blocks after a few seconds, and each fresh large page
    // must then be supplied and cleared whole (bench/README.md, the heap's set-up).
}

void ProcessMemory::ReturnFreed() {
    if (auto collect = Find<MiCollect>("mi_collect")) {
        collect(true);
    } else if (auto release = Find<TcRelease>("MallocExtension_ReleaseFreeMemory")) {
        release();
    } else {
        malloc_trim(0);
    }
}

const char* ProcessMemory::Allocator() {
    if (Find<MiCollect>("mi_collect") != nullptr) return "mimalloc";
    if (Find<TcRelease>("MallocExtension_ReleaseFreeMemory") != nullptr) return "tcmalloc";
    return "glibc";
}
