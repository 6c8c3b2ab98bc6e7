#include "HostLib.h"

#include "Diagnostics.h"

#include <dlfcn.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
// Mesa's software rasteriser bins every frame into blocks of 64 KiB that it frees when the frame
// is drawn, and makes its larger buffers anew after a flush. With glibc's defaults the freed top of
// the heap goes back to the system at once, and blocks above its mapping threshold are unmapped,
// so each frame touches its memory page by page again: most of a replay's page faults. Keeping up
// to this much free heap, and serving blocks up to the mapping threshold from it, lets the next
// frame reuse the pages. Set once, before the first host library runs.
constexpr int kKeptFreeHeapBytes = 128 << 20;
constexpr int kMappedBlockBytes = 32 << 20;

void KeepFreedHeap()
{
    mallopt(M_TRIM_THRESHOLD, kKeptFreeHeapBytes);
    mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
}
} // namespace

HostLibSettings& HostLibSettings::Instance()
{
    static HostLibSettings* settings = [] {
        // Mesa renders in software unless the environment chose a driver: replays then give the
        // same pixels on every machine.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // Mesa's on-disk shader cache stays as the user has it (on unless turned off): a replay
        // then compiles only the shaders no earlier run compiled.
        KeepFreedHeap();
        return new HostLibSettings;  // lives to the end of the process
    }();
    return *settings;
}

SHostLib::SHostLib(CXQFTString name)
{
    const std::string full = name.CStr() ? name.CStr() : "";
    m_module = full.empty() ? nullptr : dlopen(full.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_module && full.size() > 1)
        m_module = dlopen(full.substr(0, full.size() - 1).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_module) {
        PlaybackLine("Host Library Loaded: %s", full.c_str());
    } else {
        m_failed = true;
    }
}

SHostLib::~SHostLib() { FreeModule(); }

void* SHostLib::GetProc(const char* name)
{
    void* proc = m_module && name ? dlsym(m_module, name) : nullptr;
    if (!proc) {
        m_failed = true;
        PlaybackLine("Error loading library %s", name ? name : "");
    }
    return proc;
}

void* SHostLib::FindProc(const char* name) const { return m_module && name ? dlsym(m_module, name) : nullptr; }

void SHostLib::FreeModule()
{
    if (m_module)
        dlclose(m_module);
    m_module = nullptr;
}
