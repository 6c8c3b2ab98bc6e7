#pragma once
// What a draw or a clear does to the images of the framebuffer it writes, asked of a tracked state
// of either API: the rules the start-image walk (StartImages.cpp) and the dead-work walk
// (DeadWork.cpp) share, so that both judge a clear whole and a draw blending alike.
#include "state/Es1State.h"
#include "state/Es2State.h"
#include "state/FramebufferObjects.h"
#include "values/GlTokens.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <utility>

namespace imagerules {

// Bits of glClear's mask, not enums of the name table.
inline constexpr uint32_t kColorBufferBit = 0x4000, kDepthBufferBit = 0x0100, kStencilBufferBit = 0x0400;

inline bool On(const SEs2State& s, uint32_t cap)
{
    const int at = Es2CapabilityIndex(cap);
    return at >= 0 && s.capabilities[at] != 0;
}
inline bool On(const SEs1State& s, uint32_t cap)
{
    const auto at = std::find(std::begin(kEs1Capabilities), std::end(kEs1Capabilities), cap);
    return at != std::end(kEs1Capabilities) && s.capabilities[at - std::begin(kEs1Capabilities)] != 0;
}
template <class State>
bool ScissorOn(const State& s)
{
    return On(s, gltoken::SCISSOR_TEST);
}
template <class State>
bool EveryColourWritten(const State& s)
{
    return s.colorMask[0] && s.colorMask[1] && s.colorMask[2] && s.colorMask[3];
}
template <class State>
bool SomeColourWritten(const State& s)
{
    return s.colorMask[0] || s.colorMask[1] || s.colorMask[2] || s.colorMask[3];
}
// Whether a draw's colours depend on what the target held: blending, or ES 1.1's logic operation.
inline bool MixesColours(const SEs2State& s) { return On(s, gltoken::BLEND); }
inline bool MixesColours(const SEs1State& s) { return On(s, gltoken::BLEND) || On(s, gltoken::COLOR_LOGIC_OP); }
// Whether a clear writes every bit of an 8-bit stencil buffer, and whether it writes any.
inline bool EveryStencilBitWritten(const SEs2State& s)
{
    return (s.stencilWriteMask[0] & 0xFF) == 0xFF && (s.stencilWriteMask[1] & 0xFF) == 0xFF;
}
inline bool EveryStencilBitWritten(const SEs1State& s) { return (s.stencilWriteMask & 0xFF) == 0xFF; }
inline bool SomeStencilBitWritten(const SEs2State& s)
{
    return ((s.stencilWriteMask[0] | s.stencilWriteMask[1]) & 0xFF) != 0;
}
inline bool SomeStencilBitWritten(const SEs1State& s) { return (s.stencilWriteMask & 0xFF) != 0; }

inline uint32_t ActiveUnit(const SEs2State& s) { return std::min<uint32_t>(s.activeTexture - gltoken::TEXTURE0, 31); }
inline uint32_t ActiveUnit(const SEs1State& s)
{
    return std::min<uint32_t>(s.activeTexture - gltoken::TEXTURE0, kEs1Units - 1);
}

// Calls f with each texture bound on a unit, unit by unit, its 2D texture before its cube map. A
// walk asks this at every draw and most of the 32 units hold nothing: eight are passed at a time.
template <class F>
void ForEachBoundTexture(const SEs2State& s, F&& f)
{
    for (uint32_t first = 0; first < 32; first += 8) {
        uint32_t any = 0;
        for (uint32_t u = first; u < first + 8; ++u)
            any |= s.texture2DBinding[u] | s.textureCubeBinding[u];
        if (any == 0)
            continue;
        for (uint32_t u = first; u < first + 8; ++u) {
            if (s.texture2DBinding[u])
                f(s.texture2DBinding[u]);
            if (s.textureCubeBinding[u])
                f(s.textureCubeBinding[u]);
        }
    }
}

// The texture `target` names on the active unit, and the face of a cube face target.
inline uint32_t TargetTexture(const SEs2State& s, uint32_t target, uint32_t& face)
{
    const uint32_t u = ActiveUnit(s);
    face = 0;
    if (target == gltoken::TEXTURE_2D)
        return s.texture2DBinding[u];
    if (target >= gltoken::TEXTURE_CUBE_MAP_POSITIVE_X && target <= gltoken::TEXTURE_CUBE_MAP_NEGATIVE_Z) {
        face = target - gltoken::TEXTURE_CUBE_MAP_POSITIVE_X;
        return s.textureCubeBinding[u];
    }
    return target == gltoken::TEXTURE_CUBE_MAP ? s.textureCubeBinding[u] : 0;
}
inline uint32_t TargetTexture(const SEs1State& s, uint32_t target, uint32_t& face)
{
    face = 0;
    return target == gltoken::TEXTURE_2D ? s.texture2DBinding[ActiveUnit(s)] : 0;
}

// The cube face an attachment names (0 for a 2D texture).
inline uint32_t AttachedFace(const SEs2Attachment& a)
{
    return a.target >= gltoken::TEXTURE_CUBE_MAP_POSITIVE_X && a.target <= gltoken::TEXTURE_CUBE_MAP_NEGATIVE_Z
               ? a.target - gltoken::TEXTURE_CUBE_MAP_POSITIVE_X
               : 0;
}

// The bound framebuffer object; null for the window's.
template <class State>
const SEs2Framebuffer* BoundFramebuffer(const State& s)
{
    return s.framebufferBinding ? std::as_const(s.framebuffers).Get(s.framebufferBinding) : nullptr;
}

} // namespace imagerules
