/*
 * Maps a trace's recorded object names to the host's in tables that the maps' Table() functions
 * return as the live ones, and swaps whole sets of those tables in and out so that each share
 * group, and for vertex arrays each host context, works on its own. BindNameMapGroup parks the
 * bound group's tables in g_keptGroups and brings back those of the group bound next, or empties
 * the live ones for a group not seen before. Uniform locations are kept per host program and
 * looked up through the program that the current host context last put in use. ResetNameMaps
 * returns all of this to its state before any group is bound.
 */
#include "NameMaps.h"

#include "host/HostUnpack.h"

#include "host/HostCurrent.h"
#include "host/HostExtensions.h"

#include <map>

namespace {
// The program of the latest glUseProgram played, per host context: GL keeps the program in use per
// context, so two contexts of one share group look their locations up in programs of their own.
std::map<const void*, uint32_t> g_currentUniformPrograms;
// The ES 2.0 token: points at its one byte once the entry points were loaded.
uint8_t g_es2TokenValue = 2;
uint8_t* g_es2Token = nullptr;
} // namespace

// Searches from the last entry back, so when two recorded names share one host name the one stored
// last is returned; 0 when no entry has `host`.
uint32_t ProgramNameMap::FindRecorded(uint32_t host)
{
    const CObjectTable<uint32_t>& table = Table();
    for (int32_t i = table.Count() - 1; i >= 0; --i)
        if (table.At(i) == host)
            return table.KeyAt(i);
    return 0;
}

CObjectTable<SHostShader>& ShaderNameMap::Table()
{
    static CObjectTable<SHostShader> table;
    return table;
}

void ShaderNameMap::Set(uint32_t recorded, uint32_t host, uint32_t attached, uint8_t deletePending)
{
    Table()[recorded] = SHostShader{attached, deletePending, host};
}

// A `host` of 0 ends the search at once and returns 0, so no recorded shader is ever found for the
// host name 0.
uint32_t ShaderNameMap::FindRecorded(uint32_t host)
{
    const CObjectTable<SHostShader>& table = Table();
    for (int32_t i = 0; host != 0 && i < table.Count(); ++i)
        if (table.At(i).host == host)
            return table.KeyAt(i);
    return 0;
}

// Drops one attachment without going below 0; a shader whose deletion is pending is erased once no
// attachment is left.
void ShaderNameMap::Release(uint32_t recorded)
{
    SHostShader* e = Table().Get(recorded);
    if (!e)
        return;
    if (e->attached > 0)
        --e->attached;
    if (e->deletePending && e->attached == 0)
        Erase(recorded);
}

void ShaderNameMap::SetEntry(uint32_t recorded, SHostShader value) { Table()[recorded] = value; }

SHostShader ShaderNameMap::Get(uint32_t recorded)
{
    const SHostShader* value = std::as_const(Table()).Get(recorded);
    return value ? *value : SHostShader{};
}

void ShaderNameMap::Erase(uint32_t recorded) { Table().Erase(recorded); }

CObjectTable<CObjectTable<uint32_t>>& UniformLocationMap::Table()
{
    static CObjectTable<CObjectTable<uint32_t>> table;
    return table;
}

void UniformLocationMap::SetCurrentProgram(uint32_t hostProgram)
{
    g_currentUniformPrograms[HostCurrentContext()] = hostProgram;
}

uint32_t UniformLocationMap::CurrentProgram()
{
    const auto it = g_currentUniformPrograms.find(HostCurrentContext());
    return it == g_currentUniformPrograms.end() ? 0 : it->second;
}

void UniformLocationMap::ForgetContext(const void* hostContext) { g_currentUniformPrograms.erase(hostContext); }

// The location is stored as unsigned: a host location of -1 is kept as 0xFFFFFFFF and comes back
// from Get as -1.
void UniformLocationMap::Set(uint32_t hostProgram, uint32_t recordedLocation, int32_t hostLocation)
{
    Table()[hostProgram][recordedLocation] = uint32_t(hostLocation);
}

// Goes through the current context's program: -1 when no program is current, the program has no
// table or the recorded location is not in it.
int32_t UniformLocationMap::Get(uint32_t recordedLocation)
{
    const CObjectTable<uint32_t>* program = std::as_const(Table()).Get(CurrentProgram());
    const uint32_t* location = program ? program->Get(recordedLocation) : nullptr;
    return location ? int32_t(*location) : -1;
}

// Indexing creates an empty table for a program that had none, so the program then has an entry
// that maps nothing.
void UniformLocationMap::ResetProgram(uint32_t hostProgram) { Table()[hostProgram].Reset(); }

void UniformLocationMap::Reset() { Table().Reset(); }

// The token is set only when loading succeeds, so a failed load is tried again on the next call.
void SEs1ExtensionState::LoadExtensionsOnce()
{
    if (token)
        return;
    const uint8_t api = kEsVersion1;
    if (LoadHostExtensions(&api))
        token = std::make_unique<uint8_t>(api);
}

// g_es2Token points at a byte of this file, so ResetNameMaps can clear it without freeing
// anything.
void LoadEs2ExtensionsOnce()
{
    if (g_es2Token)
        return;
    if (LoadHostExtensions(&g_es2TokenValue))
        g_es2Token = &g_es2TokenValue;
}

bool Es2ExtensionsLoaded() { return g_es2Token != nullptr; }

namespace {

// The maps of one share group while another group's are live.
struct SNameMapSet
{
    CObjectTable<uint32_t> framebuffers, renderbuffers, textures, programs, buffers;
    CObjectTable<uint32_t> es1Buffers, es1Textures;
    CObjectTable<SHostShader> shaders;
    CObjectTable<CObjectTable<uint32_t>> uniforms;
};

std::map<uint64_t, SNameMapSet> g_keptGroups;
uint64_t g_boundGroup = 0;  // 0: none bound, the live maps belong to the next group bound
std::map<uint64_t, CObjectTable<uint32_t>> g_keptVertexArrays;  // by host context
uint64_t g_boundContext = 0;  // the same for the vertex-array map

void EmptyVertexArrayMap()
{
    VertexArrayNameMap::Reset();
    VertexArrayNameMap::Set(0, 0);
}

void SwapWithLive(SNameMapSet& set)
{
    std::swap(set.framebuffers, FramebufferNameMap::Table());
    std::swap(set.renderbuffers, RenderbufferNameMap::Table());
    std::swap(set.textures, TextureNameMap::Table());
    std::swap(set.programs, ProgramNameMap::Table());
    std::swap(set.buffers, BufferNameMap::Table());
    std::swap(set.es1Buffers, Es1BufferNameMap::Table());
    std::swap(set.es1Textures, Es1TextureNameMap::Table());
    std::swap(set.shaders, ShaderNameMap::Table());
    std::swap(set.uniforms, UniformLocationMap::Table());
}

// Empties the live maps (the ES 1.1 buffers' and textures' only with es1Buffers set), then 0 -> 0 in those where
// the default object is named 0.
void EmptyLiveMaps(bool es1Buffers)
{
    FramebufferNameMap::Reset();
    RenderbufferNameMap::Reset();
    TextureNameMap::Reset();
    ShaderNameMap::Table().Reset();
    ProgramNameMap::Reset();
    UniformLocationMap::Reset();
    BufferNameMap::Reset();
    if (es1Buffers) {
        Es1BufferNameMap::Reset();
        Es1TextureNameMap::Reset();
    }
    FramebufferNameMap::Set(0, 0);
    RenderbufferNameMap::Set(0, 0);
    TextureNameMap::Set(0, 0);
    ProgramNameMap::Set(0, 0);
    BufferNameMap::Set(0, 0);
}

} // namespace

// Example: with group 1 bound, binding 2 for the first time swaps 1's tables into g_keptGroups[1],
// leaving fresh empty tables live, which EmptyLiveMaps fills with 0 -> 0; binding 1 again parks
// 2's tables and swaps 1's back. When nothing was bound, the live tables are kept as they are and
// become the new group's.
void BindNameMapGroup(uint64_t group)
{
    if (group == g_boundGroup)
        return;
    const bool owned = g_boundGroup != 0;
    if (owned)
        SwapWithLive(g_keptGroups[g_boundGroup]);
    const auto kept = g_keptGroups.find(group);
    if (kept != g_keptGroups.end()) {
        SwapWithLive(kept->second);
        // After the swap the kept entry holds the tables that were live, which belong to no group,
        // so it is dropped.
        g_keptGroups.erase(kept);
    } else if (owned) {
        EmptyLiveMaps(true);
    }
    g_boundGroup = group;
}

// Dropping the bound group empties the live tables and leaves none bound, so the next group bound
// takes them as they are.
void DropNameMapGroup(uint64_t group)
{
    g_keptGroups.erase(group);
    if (group != 0 && group == g_boundGroup) {
        EmptyLiveMaps(true);
        g_boundGroup = 0;
    }
}

// The same parking and restoring as for share groups, for the one vertex-array map, keyed by host
// context.
void BindVertexArrayMapContext(uint64_t context)
{
    if (context == g_boundContext)
        return;
    const bool owned = g_boundContext != 0;
    if (owned)
        std::swap(g_keptVertexArrays[g_boundContext], VertexArrayNameMap::Table());
    const auto kept = g_keptVertexArrays.find(context);
    if (kept != g_keptVertexArrays.end()) {
        std::swap(kept->second, VertexArrayNameMap::Table());
        g_keptVertexArrays.erase(kept);
    } else if (owned) {
        EmptyVertexArrayMap();
    }
    g_boundContext = context;
}

void DropVertexArrayMapContext(uint64_t context)
{
    g_keptVertexArrays.erase(context);
    if (context != 0 && context == g_boundContext) {
        EmptyVertexArrayMap();
        g_boundContext = 0;
    }
}

// EmptyLiveMaps(false) leaves the ES 1.1 buffer and texture tables as they are; ResetEs1Names
// empties those. Clearing g_es2Token lets LoadEs2ExtensionsOnce load the extensions again.
void ResetNameMaps()
{
    g_es2Token = nullptr;
    g_keptGroups.clear();
    g_boundGroup = 0;
    g_keptVertexArrays.clear();
    g_boundContext = 0;
    EmptyVertexArrayMap();
    g_currentUniformPrograms.clear();
    EmptyLiveMaps(false);
    Es1UnpackRowsNote() = SUnpackRows();
}

void ResetEs1Names(SEs1ExtensionState& state)
{
    state.vertexArrays.Reset();
    Es1BufferNameMap::Reset();
    Es1TextureNameMap::Reset();
}
