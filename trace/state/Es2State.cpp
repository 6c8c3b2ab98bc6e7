#include "state/Es2State.h"

#include <algorithm>
#include <utility>
#include <vector>

int Es2CapabilityIndex(uint32_t cap)
{
    for (int i = 0; i < 9; ++i)
        if (kEs2Capabilities[i] == cap)
            return i;
    return -1;
}

SEs2State::SEs2State()
{
    capabilities[Es2CapabilityIndex(gltoken::DITHER)] = 1;  // GL_DITHER starts enabled
}

void AdoptOrphanedBindings(const SEs2State& group, SEs2State& context)
{
    // Only the attachments: the program runs what it was linked with when this context used it.
    if (const uint32_t inUse = context.currentProgram.name; inUse != 0) {
        const SEs2Program* now = group.programs.Get(inUse);
        if (!now)
            now = group.deletedPrograms.Get(inUse);
        if (now) {
            context.currentProgram.vertexShader = now->vertexShader;
            context.currentProgram.fragmentShader = now->fragmentShader;
        }
    }
    // The orphans made since the context's state was stored, oldest key first: a binding holds the
    // first texture deleted under its name after it.
    std::vector<std::pair<uint32_t, uint32_t>> made;
    for (const auto& entry : group.orphanedTextures)
        if (!context.orphanedTextures.Contains(entry.key))
            made.emplace_back(entry.key, entry.record);
    if (made.empty())
        return;
    std::sort(made.begin(), made.end());
    bool adopted2D[32] = {}, adoptedCube[32] = {};
    for (const auto& [key, name] : made) {
        for (uint32_t u = 0; u < 32; ++u) {
            if (!adopted2D[u] && context.texture2DBinding[u] == name) {
                context.texture2DBinding[u] = key;
                adopted2D[u] = true;
            }
            if (!adoptedCube[u] && context.textureCubeBinding[u] == name) {
                context.textureCubeBinding[u] = key;
                adoptedCube[u] = true;
            }
        }
    }
}

void MoveTextureBinding(SEs2State& s, uint32_t old, uint32_t texture)
{
    if (old == texture)
        return;
    if (texture != 0)
        ++s.textureBinders[texture];
    if (old == 0)
        return;
    if (unsigned int* count = s.textureBinders.Get(old); count && --*count == 0)
        s.textureBinders.Erase(old);
    if (objects::IsOrphanKey(old) && !s.textureBinders.Contains(old) &&
        !objects::Attached(std::as_const(s), objects::kTexture, old)) {
        s.textures.Erase(old);
        s.orphanedTextures.Erase(old);
    }
}
