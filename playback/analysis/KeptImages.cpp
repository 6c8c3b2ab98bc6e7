#include "KeptImages.h"
#include "HostImages.h"
#include "StartImageTable.h"
#include "SurfacePaint.h"

#include "apicall/EsVersion.h"
#include "host/HostFreeUnit.h"
#include "host/HostReadBack.h"
#include "host/HostTables.h"
#include "host/HostUnpack.h"

#include <GLES/gl.h>
#include <GLES2/gl2.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

// ---- the store ----

void CKeptImages::SetBudget(size_t bytes)
{
    m_budget = bytes;
    MakeRoom(0);
}

size_t CKeptImages::BoundedBudget(uint64_t mib, uint64_t freeBytes, size_t held)
{
    const uint64_t asked = mib << 20, room = (freeBytes + held) / 2;
    return size_t(std::min(asked, room));
}

uint64_t CKeptImages::FreeMemory()
{
    const long pages = sysconf(_SC_AVPHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? uint64_t(pages) * uint64_t(page) : 0;
}

void CKeptImages::Clear()
{
    m_frames.clear();
    m_bytes = 0;
}

uint32_t CKeptImages::Nearest(uint32_t low, uint32_t frame) const
{
    auto it = m_frames.upper_bound(frame);
    if (it == m_frames.begin())
        return 0;
    --it;
    return it->first >= low ? it->first : 0;
}

const SKeptFrame* CKeptImages::Use(uint32_t frame)
{
    const auto it = m_frames.find(frame);
    if (it == m_frames.end())
        return nullptr;
    it->second.used = ++m_clock;
    return &it->second;
}

void CKeptImages::Drop(uint32_t frame)
{
    if (const auto it = m_frames.find(frame); it != m_frames.end()) {
        m_bytes -= it->second.bytes;
        m_frames.erase(it);
    }
}

bool CKeptImages::Keep(uint32_t frame, SKeptFrame images)
{
    Drop(frame);
    if (images.bytes > m_budget)
        return false;
    MakeRoom(images.bytes);
    images.used = ++m_clock;
    m_bytes += images.bytes;
    m_frames.emplace(frame, std::move(images));
    return true;
}

void CKeptImages::MakeRoom(size_t bytes)
{
    while (!m_frames.empty() && m_bytes + bytes > m_budget) {
        auto oldest = std::min_element(m_frames.begin(), m_frames.end(),
                                       [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        m_bytes -= oldest->second.bytes;
        m_frames.erase(oldest);
    }
}

// ---- which images, and their bytes ----

namespace {

constexpr int32_t kLargestSide = 16384;

// The bytes a GPU-made image takes when kept; 0 when it cannot be kept. `generated`: levels were
// generated from the texture's level 0 (the mark its first face holds), which a kept image leaves
// as the restore made them.
size_t ImageBytes(const STexImage& image, int32_t level, bool generated)
{
    const bool plain = (image.format == GL_RGBA || image.format == GL_RGB) && image.type == GL_UNSIGNED_BYTE;
    if (!image.gpuMade || level != 0 || generated || !plain || image.compressed || image.width <= 0 ||
        image.height <= 0 || image.width > kLargestSide || image.height > kLargestSide)
        return 0;
    return size_t(image.width) * size_t(image.height) * (image.format == GL_RGBA ? 4 : 3);
}

// Whether levels were generated from the texture's level 0 (the mark its first face holds).
bool Generated(const SEs2State& s, uint32_t texture)
{
    const auto* levels = std::as_const(s.textures).Get(texture);
    const STexImage* base = levels ? BaseImageOf(*levels) : nullptr;
    return base && base->mipmapsGenerated;
}
bool Generated(const SEs1State& s, uint32_t texture)
{
    const auto* levels = std::as_const(s.textures).Get(texture);
    const STexImage* base = levels ? levels->Get(0) : nullptr;
    return base && base->mipmapsGenerated;
}

// The bytes the surface's colours take when kept; 0 without a size, or at a size no surface has.
size_t SurfaceBytes(const SKeepNeeds& needs)
{
    const int32_t w = needs.surfaceWidth, h = needs.surfaceHeight;
    return w <= 0 || h <= 0 || w > kLargestSide || h > kLargestSide ? 0 : size_t(w) * size_t(h) * 4;
}

// Calls fn(image, bytes) with every GPU-made image of a kind a kept start sends; false when one
// cannot be kept (bytes 0), or when the frame needs one of a kind no kept start sends
// (StartImageTable.h): a frame that does not need those is kept without them, where the kind
// allows, and without the images of a kind a kept start sends only where needed when it does not
// need those. A texture that lives on only under an orphan key (deleted while a framebuffer or
// another context's unit held it) has no host name to read or send it by: it cannot be.
template <class State, class Fn>
bool ForKept(const State& s, const SStartSurfaces& surfaces, const SKeepNeeds& needs, Fn&& fn)
{
    bool keepable = true;
    ForEachStartImage(s, surfaces, [&](const SStartImage& image) {
        if (!keepable || !image.gpuMade)
            return;
        const SImageKindRule& rule = RuleOf(image.kind);
        if (rule.owner == EImageOwner::Texture && objects::IsOrphanKey(image.name)) {
            keepable = false;
        } else if (!rule.keepable || (rule.owner == EImageOwner::Surface && image.name != needs.surface)) {
            // Another surface's colours than the one the frame draws into are not read back.
            keepable = rule.leftOutUnneeded && !needs.unsendable;
        } else if (rule.leftOutUnneeded && !needs.optional) {
            return;
        } else if (rule.owner == EImageOwner::Surface) {
            const size_t bytes = image.face == kColorHalf ? SurfaceBytes(needs) : 0;
            keepable = bytes != 0 && fn(image, bytes);
        } else {
            const size_t bytes = image.image ? ImageBytes(*image.image, image.level, Generated(s, image.name)) : 0;
            keepable = bytes != 0 && fn(image, bytes);
        }
    });
    return keepable;
}

template <class State>
size_t SizeOf(const State& s, const SStartSurfaces& surfaces, const SKeepNeeds& needs)
{
    size_t total = 0;
    const bool keepable = ForKept(s, surfaces, needs, [&](const SStartImage&, size_t bytes) {
        total += bytes;
        return true;
    });
    return keepable ? total : 0;
}

constexpr const char* kReading = "Read-back of the kept images of frame";
constexpr const char* kSending = "Kept images sent for frame";

template <class State>
bool ReadImages(const State& s, const SStartSurfaces& surfaces, const SKeepNeeds& needs, uint8_t api,
                const SImageFramebuffers& fbo, uint32_t frame, SKeptFrame& out)
{
    if (!fbo.Complete())
        return false;
    SEs2Host& gl = *SEs2Host::Instance();
    if (HostImageErrors(kReading, frame))
        return false;  // the host is not where the frame's start left it
    GLint framebuffer = 0;
    XQF_HOST(gl, glGetIntegerv)(GL_FRAMEBUFFER_BINDING, &framebuffer);
    GLuint reader = 0;
    fbo.gen(1, &reader);
    fbo.bind(GL_FRAMEBUFFER, reader);
    out = SKeptFrame();
    out.api = api;
    PopulatedBytes rgba;
    // Images of other kinds are left out: the size said the frame needs none.
    SKeepNeeds sent = needs;
    sent.unsendable = false;
    const bool read = ForKept(s, surfaces, sent, [&](const SStartImage& start, size_t bytes) {
        if (!start.image) {
            // The surface's colours, read from framebuffer 0.
            SKeptImage kept{0, 0, GL_RGBA, needs.surfaceWidth, needs.surfaceHeight, {}};
            fbo.bind(GL_FRAMEBUFFER, 0);
            kept.pixels.resize(ReadBackBytes(kept.width, kept.height));
            const bool surfaceRead =
                ReadHostRgba(gl, 0, 0, kept.width, kept.height, kept.pixels.data(), kept.pixels.size());
            fbo.bind(GL_FRAMEBUFFER, reader);
            if (!surfaceRead || kept.pixels.size() < bytes)
                return false;
            out.bytes += kept.pixels.size();
            out.images.push_back(std::move(kept));
            return true;
        }
        const STexImage& image = *start.image;
        const GLuint host = HostTextureName(api, image.texture);
        if (host == 0)
            return false;
        const GLenum target = image.target ? image.target : GL_TEXTURE_2D;
        fbo.attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, host, 0);
        if (fbo.status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            return false;
        SKeptImage kept{image.texture, target, image.format, image.width, image.height, {}};
        const size_t pixels = size_t(image.width) * size_t(image.height);
        // RGBA rows are read straight into the kept pixels: a read costs its own bytes once.
        PopulatedBytes& into = image.format == GL_RGBA ? kept.pixels : rgba;
        into.resize(ReadBackBytes(image.width, image.height));
        if (!ReadHostRgba(gl, 0, 0, image.width, image.height, into.data(), into.size()))
            return false;
        if (image.format != GL_RGBA) {
            kept.pixels.resize(pixels * 3);
            for (size_t i = 0; i < pixels; ++i)
                std::memcpy(&kept.pixels[3 * i], &rgba[4 * i], 3);
        }
        out.bytes += kept.pixels.size();
        out.images.push_back(std::move(kept));
        return true;
    });
    fbo.bind(GL_FRAMEBUFFER, GLuint(framebuffer));
    fbo.remove(1, &reader);
    return !HostImageErrors(kReading, frame) && read && !out.images.empty();
}

} // namespace

size_t CKeptImages::KeptSize(const SEs2State& s, const SStartSurfaces& surfaces, const SKeepNeeds& needs)
{
    return SizeOf(s, surfaces, needs);
}
size_t CKeptImages::KeptSize(const SEs1State& s, const SStartSurfaces& surfaces, const SKeepNeeds& needs)
{
    return SizeOf(s, surfaces, needs);
}

bool CKeptImages::ReadBack(const SEs2State& s, const SStartSurfaces& surfaces, const SKeepNeeds& needs,
                           uint32_t frame, SKeptFrame& out)
{
    return ReadImages(s, surfaces, needs, kEsVersion2, ImageFramebuffers(kEsVersion2), frame, out);
}

bool CKeptImages::ReadBack(const SEs1State& s, const SStartSurfaces& surfaces, const SKeepNeeds& needs,
                           uint32_t frame, SKeptFrame& out)
{
    return ReadImages(s, surfaces, needs, kEsVersion1, ImageFramebuffers(kEsVersion1), frame, out);
}

bool CKeptImages::Send(const SKeptFrame& frame, uint32_t number)
{
    SEs2Host& gl = *SEs2Host::Instance();
    if (HostImageErrors(kSending, number))
        return false;
    const bool cube = frame.api == kEsVersion2;  // ES 1.1 has no cube maps
    GLint unit = GL_TEXTURE0, texture2D = 0, textureCube = 0;
    XQF_HOST(gl, glGetIntegerv)(GL_ACTIVE_TEXTURE, &unit);
    // On a free unit (HostFreeUnit.h) no binding is put back; else the active unit's are.
    const bool freeUnit = cube && ActivateFreeTextureUnit(gl);
    if (!freeUnit) {
        XQF_HOST(gl, glGetIntegerv)(GL_TEXTURE_BINDING_2D, &texture2D);
        if (cube)
            XQF_HOST(gl, glGetIntegerv)(GL_TEXTURE_BINDING_CUBE_MAP, &textureCube);
    }
    // The restore left the frame's own row length and skips on the host: the kept rows are packed.
    const SUnpackRows unpack = Es2HostUnpackRows(gl);
    SetEs2HostUnpackRows(gl, SUnpackRows{1});
    bool sent = true;
    const SKeptImage* surface = nullptr;
    for (const SKeptImage& image : frame.images) {
        if (image.target == 0) {
            surface = &image;
            continue;
        }
        const GLuint host = HostTextureName(frame.api, image.texture);
        const GLenum bind = image.target == GL_TEXTURE_2D ? GL_TEXTURE_2D : GL_TEXTURE_CUBE_MAP;
        if (host == 0 || (bind == GL_TEXTURE_CUBE_MAP && !cube)) {
            sent = false;
            continue;
        }
        XQF_HOST(gl, glBindTexture)(bind, host);
        XQF_HOST(gl, glTexSubImage2D)(image.target, 0, 0, 0, image.width, image.height, image.format,
                                      GL_UNSIGNED_BYTE, image.pixels.data());
    }
    XQF_HOST(gl, glBindTexture)(GL_TEXTURE_2D, GLuint(texture2D));
    if (cube)
        XQF_HOST(gl, glBindTexture)(GL_TEXTURE_CUBE_MAP, GLuint(textureCube));
    XQF_HOST(gl, glActiveTexture)(GLenum(unit));
    SetEs2HostUnpackRows(gl, unpack);
    // The surface's colours go up last, drawn over the whole surface (what the draw changes put back).
    if (surface && (surface->pixels.size() < size_t(surface->width) * size_t(surface->height) * 4 ||
                    !PaintSurfaceImageOfEitherApi(surface->pixels.data(), uint32_t(surface->width),
                                                   uint32_t(surface->height))))
        sent = false;
    return !HostImageErrors(kSending, number) && sent;
}
