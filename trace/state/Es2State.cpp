#include "state/Es2State.h"
#include "state/GpuWrites.h"

#include <algorithm>
#include <iterator>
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

bool TakeSurfaceImage(SEs2State& s, STexImage image)
{
    const uint32_t unit = s.activeTexture - gltoken::TEXTURE0;
    if (unit >= std::size(s.texture2DBinding))
        return false;
    image.target = image.normalizedTarget = gltoken::TEXTURE_2D;
    image.texture = s.texture2DBinding[unit];
    image.level = 0;
    STexImage& slot = s.textures[image.texture][0][0];
    image.minFilter = slot.minFilter;
    image.magFilter = slot.magFilter;
    image.wrapS = slot.wrapS;
    image.wrapT = slot.wrapT;
    image.mipmapsGenerated = slot.mipmapsGenerated ? kMipmapsStale : 0;
    image.generatedTop = slot.generatedTop;
    if (IGpuWriteListener* l = GpuWriteListener())
        l->GpuWritesUnseen(image.texture);  // the pbuffer's draws write it from now on
    slot = std::move(image);
    return true;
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
    // first object deleted under its name after it.
    const auto made = [](const CObjectTable<unsigned int>& group, const CObjectTable<unsigned int>& known) {
        std::vector<std::pair<uint32_t, uint32_t>> keys;
        for (const auto& entry : group)
            if (!known.Contains(entry.key))
                keys.emplace_back(entry.key, entry.record);
        std::sort(keys.begin(), keys.end());
        return keys;
    };
    bool adopted2D[32] = {}, adoptedCube[32] = {};
    for (const auto& [key, name] : made(group.orphanedTextures, context.orphanedTextures)) {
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
    for (const auto& [key, name] : made(group.orphanedRenderbuffers, context.orphanedRenderbuffers))
        if (context.renderbufferBinding == name) {
            context.renderbufferBinding = key;
            break;
        }
    // A binding that took an older orphan names its key, which no later orphan's name matches.
    for (const auto& [key, name] : made(group.orphanedBuffers, context.orphanedBuffers))
        RenameBufferBindings(context, name, key);
}

void RenameBufferBindings(SEs2State& s, uint32_t from, uint32_t to)
{
    if (s.arrayBufferBinding == from)
        s.arrayBufferBinding = to;
    for (int32_t v = 0; v < s.vertexArrays.Count(); ++v) {
        const SEs2VertexArray& va = std::as_const(s.vertexArrays).At(v);
        bool names = va.elementArrayBuffer == from;
        for (int32_t i = 0; !names && i < va.pointers.Count(); ++i)
            names = va.pointers.At(i).buffer == from;
        if (!names)
            continue;  // untouched, so that a table shared with a snapshot is not copied
        SEs2VertexArray& w = s.vertexArrays.At(v);
        if (w.elementArrayBuffer == from)
            w.elementArrayBuffer = to;
        for (int32_t i = 0; i < w.pointers.Count(); ++i)
            if (std::as_const(w.pointers).At(i).buffer == from)
                w.pointers.At(i).buffer = to;
    }
}

namespace {
// One binding moves from `old` to `now` in `binders`' count; true when `old` is an orphan key no
// binding names any more (an attachment may still hold it).
bool MoveCount(CObjectTable<unsigned int>& binders, uint32_t old, uint32_t now)
{
    if (old == now)
        return false;
    if (now != 0)
        ++binders[now];
    if (old == 0)
        return false;
    if (unsigned int* count = binders.Get(old); count && --*count == 0)
        binders.Erase(old);
    return objects::IsOrphanKey(old) && !std::as_const(binders).Contains(old);
}
}  // namespace

void MoveTextureBinding(SEs2State& s, uint32_t old, uint32_t texture)
{
    if (MoveCount(s.textureBinders, old, texture) && !objects::Attached(std::as_const(s), objects::kTexture, old)) {
        s.textures.Erase(old);
        s.orphanedTextures.Erase(old);
    }
}

void MoveBufferBinding(SEs2State& s, uint32_t old, uint32_t buffer)
{
    if (MoveCount(s.bufferBinders, old, buffer)) {
        s.buffers.Erase(old);
        s.orphanedBuffers.Erase(old);
    }
}

void MoveRenderbufferBinding(SEs2State& s, uint32_t old, uint32_t renderbuffer)
{
    if (MoveCount(s.renderbufferBinders, old, renderbuffer) &&
        !objects::Attached(std::as_const(s), objects::kRenderbuffer, old)) {
        s.renderbuffers.Erase(old);
        s.orphanedRenderbuffers.Erase(old);
    }
}
