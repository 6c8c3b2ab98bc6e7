#pragma once
// Every image the host holds at a frame's start, and how the start knows what it holds. Each kind
// of image is one row of kImageKinds: what it is, whether it holds colours or depth and stencil
// values, whether a kept start can read it back and send it, and whether the host can check a
// first draw over it as covering it. ForEachStartImage lists the images of a tracked state by those
// kinds; the start-image walk (StartImages.cpp), the kept images (KeptImages.cpp) and the cover
// check ask this table, so that a kind added here is followed by all of them.
//
// How an image is known at a frame start (EStartKnown): one the trace uploaded is sent as recorded;
// one nothing wrote holds what new storage holds; one the GPU made holds pixels no record has: a
// kept start sends it where it can be read back, else only a replay from a start that does not hold
// it makes it, unless the frame clears it whole before it reads it (then it is not needed).
// The surface kinds are the images of each EGL surface by its handle: a frame that makes another
// surface current draws into that surface's images, not the ones it started on. A pbuffer is held by
// no tracked state, so a frame drawn into one (or naming it in any call the host plays) is rebuilt by
// replay whatever its images (UnheldSurfaces.h). A texture level a pbuffer's colour gave
// (eglBindTexImage) is a texture level the GPU made: kept, it is sent as pixels.
#include "state/Es1State.h"
#include "state/Es2State.h"
#include "state/FramebufferObjects.h"
#include "state/TexImage.h"
#include "apicall/EsVersion.h"
#include "host/DepthStencilFormats.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <utility>
#include <vector>

enum class EImageKind : uint8_t
{
    TextureLevel,        // a level of a 2D texture of colours
    CubeFace,            // a level of one face of a cube map
    GeneratedLevels,     // the levels glGenerateMipmap made above level 0 of a texture (of a face)
    DepthTexture,        // a level of a depth or packed depth-stencil texture
    ColorRenderbuffer,   // a renderbuffer of colours
    DepthRenderbuffer,   // the depth values of a renderbuffer (the depth half of a packed one)
    StencilRenderbuffer, // the stencil values of a renderbuffer (the stencil half of a packed one)
    SurfaceColor,        // the colours of the window or pbuffer surface a context draws into
    SurfaceDepth,        // its depth values
    SurfaceStencil,      // its stencil values
    Count
};

enum class EStartKnown : uint8_t
{
    Uploaded,     // the trace holds its pixels: the restore sends them
    NeverWritten, // nothing wrote it: it holds what new storage holds
    Kept,         // the GPU made it: read back where a rebuild passed the frame's start, and sent
    Rebuilt,      // the GPU made it: only a replay from an earlier start makes it
    ClearedFirst, // the GPU made it, and the frame clears it whole before it reads it
};

// The objects an image belongs to: images are the same when these and their place are.
enum class EImageOwner : uint8_t
{
    Texture,
    Renderbuffer,
    Surface,
};

struct SImageKindRule
{
    EImageKind kind;
    const char* what;
    EImageOwner owner;
    bool values;    // depth or stencil values: no framebuffer reads them back
    bool keepable;  // a kept start reads it back and sends it (when of a plain format, see KeptImages)
    // A kept start goes without it when the frame does not need it (it clears it whole before reading
    // it): one it cannot send then makes no start unkeepable, one it can is not read back. Else a
    // start holding one it cannot send is never kept.
    bool leftOutUnneeded;
    bool coverable; // a first draw over it that reads nothing of it is checked on the host (SCoverDraw)
};

// Columns: kind, what, owner, values, keepable, left out unneeded, coverable.
inline constexpr SImageKindRule kImageKinds[] = {
    {EImageKind::TextureLevel, "texture level", EImageOwner::Texture, false, true, false, true},
    {EImageKind::CubeFace, "cube face", EImageOwner::Texture, false, true, false, true},
    {EImageKind::GeneratedLevels, "generated levels", EImageOwner::Texture, false, false, false, false},
    {EImageKind::DepthTexture, "depth texture", EImageOwner::Texture, true, false, true, false},
    {EImageKind::ColorRenderbuffer, "colour renderbuffer", EImageOwner::Renderbuffer, false, false, true, false},
    {EImageKind::DepthRenderbuffer, "depth renderbuffer", EImageOwner::Renderbuffer, true, false, true, false},
    {EImageKind::StencilRenderbuffer, "stencil renderbuffer", EImageOwner::Renderbuffer, true, false, true, false},
    {EImageKind::SurfaceColor, "surface colour", EImageOwner::Surface, false, true, true, false},
    {EImageKind::SurfaceDepth, "surface depth", EImageOwner::Surface, true, false, true, false},
    {EImageKind::SurfaceStencil, "surface stencil", EImageOwner::Surface, true, false, true, false},
};

consteval bool KindsInOrder()
{
    for (size_t i = 0; i < std::size(kImageKinds); ++i)
        if (size_t(kImageKinds[i].kind) != i)
            return false;
    return std::size(kImageKinds) == size_t(EImageKind::Count);
}
static_assert(KindsInOrder(), "one row per image kind, in the order of EImageKind");

constexpr const SImageKindRule& RuleOf(EImageKind kind)
{
    return kImageKinds[size_t(kind)];
}

// The place of the levels generated above level 0 among a texture's levels.
inline constexpr int32_t kGeneratedLevels = -1;
// The place of a renderbuffer's or surface's halves among its images (SStartImage::face).
inline constexpr uint32_t kColorHalf = 0, kDepthHalf = 1, kStencilHalf = 2;

// One image of a start.
struct SStartImage
{
    uint8_t api = 0; // kEsVersion1 or kEsVersion2
    EImageKind kind = EImageKind::TextureLevel;
    uint32_t name = 0; // the texture or renderbuffer (or orphan key); the EGL surface's handle
    int32_t level = 0;
    uint32_t face = 0; // a cube face; a renderbuffer's or surface's half (kColorHalf ...)
    bool gpuMade = false;        // the GPU wrote it: no record holds its pixels
    bool written = false;        // an upload or the GPU wrote it
    bool packed = false;         // a depth-stencil texture, whose halves are one image
    const STexImage* image = nullptr; // a texture's image
};

// The kind of a texture's image.
inline EImageKind TextureImageKind(const STexImage& image, bool cube)
{
    return HoldsDepths(image) ? EImageKind::DepthTexture : cube ? EImageKind::CubeFace : EImageKind::TextureLevel;
}

namespace startimages {

// Which halves a renderbuffer of this format holds (SEs2Renderbuffer's bits); a format holding
// neither depth nor stencil holds colours.
inline uint8_t FormatHalves(uint32_t internalFormat)
{
    const bool depth = FormatHoldsDepth(internalFormat), stencil = FormatHoldsStencil(internalFormat);
    if (!depth && !stencil)
        return SEs2Renderbuffer::kColorMade;
    return uint8_t((depth ? SEs2Renderbuffer::kDepthMade : 0) | (stencil ? SEs2Renderbuffer::kStencilMade : 0));
}

template <class Fn>
void Renderbuffers(uint8_t api, const CObjectTable<SEs2Renderbuffer>& renderbuffers, Fn&& fn)
{
    constexpr std::pair<uint8_t, EImageKind> kHalves[] = {{SEs2Renderbuffer::kColorMade, EImageKind::ColorRenderbuffer},
                                                          {SEs2Renderbuffer::kDepthMade, EImageKind::DepthRenderbuffer},
                                                          {SEs2Renderbuffer::kStencilMade, EImageKind::StencilRenderbuffer}};
    for (const auto& entry : renderbuffers) {
        const SEs2Renderbuffer& r = entry.record;
        const uint8_t halves = r.internalFormat ? FormatHalves(r.internalFormat) : 0;
        for (uint32_t half = 0; half < 3; ++half) {
            const auto [bit, kind] = kHalves[half];
            // A half the format lacks that a draw marked all the same is followed: it errs towards
            // a rebuild.
            if ((halves & bit) || (r.gpuMade & bit))
                fn(SStartImage{api, kind, entry.key, 0, half, (r.gpuMade & bit) != 0, false, false, nullptr});
        }
    }
}

template <class Fn>
void Surface(uint8_t api, uint32_t surface, uint8_t made, Fn&& fn)
{
    constexpr std::pair<uint8_t, EImageKind> kHalves[] = {{SEs2Renderbuffer::kColorMade, EImageKind::SurfaceColor},
                                                          {SEs2Renderbuffer::kDepthMade, EImageKind::SurfaceDepth},
                                                          {SEs2Renderbuffer::kStencilMade, EImageKind::SurfaceStencil}};
    for (uint32_t half = 0; half < 3; ++half) {
        const auto [bit, kind] = kHalves[half];
        fn(SStartImage{api, kind, surface, 0, half, (made & bit) != 0, false, false, nullptr});
    }
}

} // namespace startimages

// The surfaces whose images a start holds, by EGL handle: the window surfaces of the tracked EGL
// state and the surfaces current for drawing and reading. Contexts mark what their draws wrote into
// the surfaces they draw into, not which surface: each is taken as written where a draw of any
// context wrote into one (`made`, SEs2Renderbuffer::gpuMade's bits), erring towards a rebuild.
struct SStartSurfaces
{
    std::vector<uint32_t> handles;
    uint8_t made = 0;
};

template <class Fn>
void ForEachStartSurfaceImage(uint8_t api, const SStartSurfaces& surfaces, Fn&& fn)
{
    for (uint32_t surface : surfaces.handles)
        startimages::Surface(api, surface, surfaces.made, fn);
}

// Calls fn(const SStartImage&) with every image the state holds: each level and face of its
// textures (and the levels generated above level 0), each half of its renderbuffers, and the images
// of the start's surfaces.
template <class Fn>
void ForEachStartImage(const SEs2State& s, const SStartSurfaces& surfaces, Fn&& fn)
{
    for (const auto& texture : s.textures) {
        const STexImage* base = BaseImageOf(texture.record);
        const uint8_t generated = base ? base->mipmapsGenerated : 0;
        for (const auto& level : texture.record)
            for (const auto& face : level.record) {
                const STexImage& image = face.record;
                const bool cube = image.normalizedTarget == gltoken::TEXTURE_CUBE_MAP || face.key != 0;
                SStartImage i{kEsVersion2, TextureImageKind(image, cube), texture.key, int32_t(level.key), face.key,
                              image.gpuMade != 0, true, image.format == gltoken::DEPTH_STENCIL_OES, &image};
                fn(i);
                // Levels generated from a base the GPU made, or from one changed since, hold
                // pixels no upload holds either.
                if (level.key == 0 && generated) {
                    const bool made = generated == kMipmapsStale || image.gpuMade;
                    fn(SStartImage{kEsVersion2, EImageKind::GeneratedLevels, texture.key, kGeneratedLevels, face.key,
                                   made, true, false, nullptr});
                }
            }
    }
    startimages::Renderbuffers(kEsVersion2, s.renderbuffers, fn);
    ForEachStartSurfaceImage(kEsVersion2, surfaces, fn);
}

template <class Fn>
void ForEachStartImage(const SEs1State& s, const SStartSurfaces& surfaces, Fn&& fn)
{
    for (const auto& texture : s.textures)
        for (const auto& level : texture.record) {
            const STexImage& image = level.record;
            fn(SStartImage{kEsVersion1, TextureImageKind(image, false), texture.key, int32_t(level.key), 0,
                           image.gpuMade != 0, true, image.format == gltoken::DEPTH_STENCIL_OES, &image});
            const uint8_t generated = image.mipmapsGenerated;
            if (level.key == 0 && generated)
                fn(SStartImage{kEsVersion1, EImageKind::GeneratedLevels, texture.key, kGeneratedLevels, 0,
                               generated == kMipmapsStale || image.gpuMade, true, false, nullptr});
        }
    startimages::Renderbuffers(kEsVersion1, s.renderbuffers, fn);
    ForEachStartSurfaceImage(kEsVersion1, surfaces, fn);
}
