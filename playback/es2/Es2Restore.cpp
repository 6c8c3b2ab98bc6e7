#include "Es2Restore.h"

#include "egl/FreshSurfaces.h"
#include "host/DepthStencilFormats.h"
#include "host/DrawIndices.h"
#include "host/HostChecks.h"
#include "host/HostCurrent.h"
#include "host/HostTables.h"
#include "host/HostUnpack.h"
#include "host/PaddedUpload.h"
#include "HeldObjects.h"
#include "maps/NameMaps.h"
#include "state/PixelSize.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <tuple>
#include <vector>

namespace {

void Capability(SEs2Host& gl, GLenum cap, uint8_t on)
{
    if (on)
        XQF_HOST(gl, glEnable)(cap);
    else
        XQF_HOST(gl, glDisable)(cap);
}

GLuint HostBuffer(SEs2Host& gl, uint32_t recorded)
{
    GLuint host = BufferNameMap::Get(recorded);
    if (host == kNoHostName) {
        XQF_HOST(gl, glGenBuffers)(1, &host);
        BufferNameMap::Set(recorded, host);
    }
    return host;
}

// The host texture of a recorded name, made and entered in the map when the map lacks it, bound
// to `target`.
GLuint BindHostTexture(SEs2Host& gl, uint32_t recorded, GLenum target)
{
    GLuint host = TextureNameMap::Get(recorded);
    if (host == 0) {
        XQF_HOST(gl, glGenTextures)(1, &host);
        TextureNameMap::Set(recorded, host);
    }
    XQF_HOST(gl, glBindTexture)(target, host);
    return host;
}

// The texture's sampling parameters live on its level 0 image (a cube's first face).
const STexImage* ParameterImage(const CObjectTable<CObjectTable<STexImage>>& levels)
{
    const auto* base = levels.Get(0);
    const STexImage* image = base ? base->Get(0) : nullptr;
    return image && image->target != 0 ? image : nullptr;
}

void SendParameters(SEs2Host& gl, GLenum target, const STexImage& image)
{
    XQF_HOST(gl, glTexParameteri)(target, GL_TEXTURE_MIN_FILTER, GLint(image.minFilter));
    XQF_HOST(gl, glTexParameteri)(target, GL_TEXTURE_MAG_FILTER, GLint(image.magFilter));
    XQF_HOST(gl, glTexParameteri)(target, GL_TEXTURE_WRAP_S, GLint(image.wrapS));
    XQF_HOST(gl, glTexParameteri)(target, GL_TEXTURE_WRAP_T, GLint(image.wrapT));
}

GLenum Normalized(const STexImage& image)
{
    return image.normalizedTarget ? image.normalizedTarget : image.target;
}

void UploadImage(SEs2Host& gl, const STexImage& image, uint32_t number)
{
    const SharedBytes joined = image.data.Joined(image.capturedSize);
    const uint8_t* bytes = joined.get();
    const SRefusedCall call{number, image.compressed ? "Restore of glCompressedTexImage2D" : "Restore of glTexImage2D"};
    if (!ImageSizeFits(gl, call, image.target, image.width, image.height))
        return;
    if (image.compressed) {
        // A compressed image without all its bytes is not uploaded (as one without data).
        if (bytes && image.capturedSize >= image.size && image.size > 0)
            XQF_HOST(gl, glCompressedTexImage2D)(image.target, image.level, image.format, image.width, image.height,
                                                 image.border, GLsizei(image.size), bytes);
        return;
    }
    const GLint alignment = ValidUnpackAlignment(image.unpackAlignment);
    const int64_t needed =
        GetImageSize(image.format, image.type, image.width, image.height, alignment, image.border);
    // A type of 0 is a level made on the device's side (a copy), not an upload.
    if (image.type != 0 && !ImageBytesAllowed(call, "pixels", needed, bytes ? image.capturedSize : 0))
        return;
    if (needed < 0)
        bytes = nullptr;  // a level of type 0 is made without data
    const CPaddedUpload upload(bytes, image.capturedSize, uint64_t(std::max<int64_t>(needed, 0)));
    XQF_HOST(gl, glPixelStorei)(GL_UNPACK_ALIGNMENT, alignment);
    XQF_HOST(gl, glTexImage2D)(image.target, image.level, GLint(image.format), image.width, image.height,
                               image.border, image.format, image.type, upload.Data());
}

// Step 1: every texture the host does not hold as the snapshot has it, made anew and filled, each
// image under its own recorded unpack alignment (the snapshot's alignment is set later, and an image
// recorded under alignment 1 would otherwise be read with other rows, past its bytes). An image of a
// size the host cannot take is not sent. A held texture gets its parameters only.
void Textures(SEs2Host& gl, SEs2State& snapshot, const SEs2State* current, uint32_t call, bool sent)
{
    XQF_HOST(gl, glActiveTexture)(snapshot.activeTexture);
    // The images hold their rows packed: no row length or skip of an earlier pass may move them.
    SetEs2HostPixelStore(gl, ValidUnpackAlignment(snapshot.packAlignment), SUnpackRows{});
    for (const auto& [name, levels] : std::as_const(snapshot.textures)) {
        const STexImage* parameters = ParameterImage(levels);
        GLuint host = TextureNameMap::Get(name);
        if (host != 0 && TextureHeld(current ? &current->textures : nullptr, name, levels, sent)) {
            if (parameters) {
                XQF_HOST(gl, glBindTexture)(Normalized(*parameters), host);
                SendParameters(gl, Normalized(*parameters), *parameters);
            }
            continue;
        }
        if (host != 0) {
            XQF_HOST(gl, glDeleteTextures)(1, &host);
            TextureNameMap::Erase(name);
        }
        for (const auto& level : levels)
            for (const auto& entry : level.record) {
                const STexImage& image = entry.record;
                // An image the trace named without ever defining it has no target: nothing to make
                // (the host would refuse it, and its error be charged to the frame).
                if (image.target == 0)
                    continue;
                BindHostTexture(gl, name, Normalized(image));
                if (&image == parameters)
                    SendParameters(gl, Normalized(image), image);
                UploadImage(gl, image, call);
            }
        // Levels glGenerateMipmap made after the base level's upload are made again from it.
        if (parameters && parameters->mipmapsGenerated && parameters->width > 0 && parameters->height > 0) {
            BindHostTexture(gl, name, Normalized(*parameters));
            XQF_HOST(gl, glGenerateMipmap)(Normalized(*parameters));
        }
    }
}

void Buffers(SEs2Host& gl, SEs2State& snapshot, const SEs2State* current, uint32_t call)
{
    for (const auto& [name, b] : std::as_const(snapshot.buffers)) {
        const SEs2Buffer* held = current ? std::as_const(current->buffers).Get(name) : nullptr;
        if (BufferHeld(held, b) && BufferNameMap::Get(name) != kNoHostName)
            continue;
        const GLuint host = HostBuffer(gl, name);
        XQF_HOST(gl, glBindBuffer)(b.target, host);
        if (!BufferPaddingAllowed({call, "Restore of glBufferData"}, name, b.data.get(), b.size, b.capturedSize))
            continue;
        const CPaddedUpload upload(b.data.get(), b.capturedSize, b.size);
        XQF_HOST(gl, glBufferData)(b.target, GLsizeiptr(b.size), upload.Data(), b.usage);
    }
    BufferContentsChanged();  // the draws' index ranges found before hold no more
}

// The depth and stencil halves of a renderbuffer the trace's draws never wrote hold what new storage
// holds on the host (zero), not what another pass drew into the host's object: a frame that reads
// them before writing them reads the direct run's values. The host keeps its values when storage is
// given again alike, so they are cleared, through a framebuffer of the restore's own. Sets the
// clear values, masks and scissor test: RestoreEs2State sets them after.
void ClearUnwritten(SEs2Host& gl, GLuint host, const SEs2Renderbuffer& r)
{
    const bool hasDepth = FormatHoldsDepth(r.internalFormat), hasStencil = FormatHoldsStencil(r.internalFormat);
    const GLbitfield unwritten = UnwrittenHalves(r);
    if (unwritten == 0)
        return;
    GLuint fb = 0;
    XQF_HOST(gl, glGenFramebuffers)(1, &fb);
    XQF_HOST(gl, glBindFramebuffer)(GL_FRAMEBUFFER, fb);
    if (hasDepth)
        XQF_HOST(gl, glFramebufferRenderbuffer)(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, host);
    if (hasStencil)
        XQF_HOST(gl, glFramebufferRenderbuffer)(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, host);
    if (XQF_HOST(gl, glCheckFramebufferStatus)(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        XQF_HOST(gl, glDisable)(GL_SCISSOR_TEST);
        XQF_HOST(gl, glDepthMask)(GL_TRUE);
        XQF_HOST(gl, glStencilMask)(0xFFFFFFFFu);
        XQF_HOST(gl, glClearDepthf)(0.0f);
        XQF_HOST(gl, glClearStencil)(0);
        XQF_HOST(gl, glClear)(unwritten);
    }
    XQF_HOST(gl, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
    XQF_HOST(gl, glDeleteFramebuffers)(1, &fb);
}

void Renderbuffers(SEs2Host& gl, SEs2State& snapshot, uint32_t call)
{
    for (const auto& entry : std::as_const(snapshot.renderbuffers)) {
        const SEs2Renderbuffer& r = entry.record;
        if (entry.key == 0)
            continue;
        GLuint host = RenderbufferNameMap::Get(entry.key);
        const bool held = host != kNoHostName;  // it may hold what a pass drew
        if (!held) {
            XQF_HOST(gl, glGenRenderbuffers)(1, &host);
            RenderbufferNameMap::Set(entry.key, host);
        }
        if ((r.bound & 0xFF) == 0)
            continue;
        XQF_HOST(gl, glBindRenderbuffer)(GL_RENDERBUFFER, host);
        if ((r.samples != 0 || r.internalFormat != 0) &&
            !RenderbufferBytesAllowed({call, "Restore of glRenderbufferStorage"}, r.internalFormat,
                                      int64_t(int32_t(r.width)), int64_t(int32_t(r.height)),
                                      int64_t(int32_t(r.samples))))
            continue;
        using Multisample = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);
        auto multisample = reinterpret_cast<Multisample>(gl.ext.glRenderbufferStorageMultisampleWZQ);
        if (r.samples != 0 && multisample)
            multisample(GL_RENDERBUFFER, GLsizei(r.samples), r.internalFormat, GLsizei(r.width), GLsizei(r.height));
        else if (r.samples != 0 || r.internalFormat != 0)
            XQF_HOST(gl, glRenderbufferStorage)(GL_RENDERBUFFER, r.internalFormat, GLsizei(r.width), GLsizei(r.height));
        if (held)
            ClearUnwritten(gl, host, r);
    }
}

void Framebuffers(SEs2Host& gl, SEs2State& snapshot)
{
    using TextureMultisample = void (*)(GLenum, GLenum, GLenum, GLuint, GLint, GLsizei);
    auto multisample = reinterpret_cast<TextureMultisample>(gl.ext.glFramebufferTexture2DMultisampleWZQ);
    for (const auto& entry : std::as_const(snapshot.framebuffers)) {
        const SEs2Framebuffer& f = entry.record;
        if (entry.key == 0)
            continue;
        GLuint host = FramebufferNameMap::Get(entry.key);
        const bool held = host != kNoHostName;  // a later pass may have attached images to it
        if (!held) {
            XQF_HOST(gl, glGenFramebuffers)(1, &host);
            FramebufferNameMap::Set(entry.key, host);
        }
        if ((f.bound & 0xFF) != 1)
            continue;
        XQF_HOST(gl, glBindFramebuffer)(GL_FRAMEBUFFER, host);
        SetAttachmentPoints(f, [&](GLenum point, const SEs2Attachment& a) {
            if (a.type == GL_RENDERBUFFER) {
                const GLuint h = RenderbufferNameMap::Get(a.name);
                if (h == kNoHostName)
                    return;
                XQF_HOST(gl, glFramebufferRenderbuffer)(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, h);
            } else if (a.type == GL_TEXTURE) {
                GLuint h = 0;
                if (!(point == GL_COLOR_ATTACHMENT0 && a.name == 0)) {
                    h = TextureNameMap::Get(a.name);
                    if (h == 0)
                        return;
                }
                const GLenum target = a.target ? a.target : GL_TEXTURE_2D;
                if (f.samples != 0 && multisample)
                    multisample(GL_FRAMEBUFFER, point, target, h, GLint(a.level), GLsizei(f.samples));
                else
                    XQF_HOST(gl, glFramebufferTexture2D)(GL_FRAMEBUFFER, point, target, h, GLint(a.level));
            } else if (held) {
                XQF_HOST(gl, glFramebufferRenderbuffer)(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, 0);
            } else {
                return;
            }
            XQF_HOST(gl, glCheckFramebufferStatus)(GL_FRAMEBUFFER);
        });
    }
}

// The textures and renderbuffers only attachments hold, and the objects only bindings of other
// contexts hold, were made under host names to attach or bind them: those names go now, as the
// objects have none in the trace, and what holds them keeps them alive.
// No framebuffer is bound meanwhile: deleting would detach them from the bound one. One a context
// binds (a unit, the renderbuffer binding) keeps its name while `kept` says so: deleting it would
// unbind it here, and it goes from a context that does not bind it (UnnameEs2Orphans).
template <class Kept>
void UnnameOrphans(SEs2Host& gl, Kept&& kept)
{
    XQF_HOST(gl, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
    const auto unname = [](auto map, auto del, const auto& keep) {
        using Map = decltype(map);
        std::vector<uint32_t> orphans;
        const auto& table = std::as_const(Map::Table());
        for (int32_t i = 0; i < table.Count(); ++i)
            if (objects::IsOrphanKey(table.KeyAt(i)) && !keep(table.KeyAt(i)))
                orphans.push_back(table.KeyAt(i));
        for (uint32_t key : orphans) {
            GLuint host = Map::Get(key);
            if (host != Map::kAbsent && host != 0)
                del(1, &host);
            Map::Erase(key);
        }
    };
    unname(TextureNameMap{}, XQF_HOST(gl, glDeleteTextures), kept);
    unname(RenderbufferNameMap{}, XQF_HOST(gl, glDeleteRenderbuffers), kept);
    unname(BufferNameMap{}, XQF_HOST(gl, glDeleteBuffers), kept);
}

// Whether `keys` holds `key`.
bool Holds(const std::vector<uint32_t>& keys, uint32_t key)
{
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// What one vertex-array object holds (the one bound on the host): its attribute arrays, their
// switches and its element buffer. A switch only the host's copy knows is turned off. An object other
// than the default one takes no client array: an offset left there without a buffer (its buffer
// deleted while the object was bound) is set through a scratch buffer deleted at once, which leaves
// the offset without a buffer as the program's delete did.
void FillVertexArray(SEs2Host& gl, const SEs2VertexArray& va, const CObjectTable<unsigned int>& enabled,
                     const CObjectTable<unsigned int>* held, bool named)
{
    for (const auto& entry : std::as_const(enabled))
        if ((entry.record & 0xFF) == 1)
            XQF_HOST(gl, glEnableVertexAttribArray)(entry.key);
        else
            XQF_HOST(gl, glDisableVertexAttribArray)(entry.key);
    if (held) {
        for (const auto& entry : *held)
            if (!enabled.Contains(entry.key))
                XQF_HOST(gl, glDisableVertexAttribArray)(entry.key);
    } else {
        // What the host's object holds is not known (an earlier pass may have enabled any array).
        GLint count = 0;
        XQF_HOST(gl, glGetIntegerv)(GL_MAX_VERTEX_ATTRIBS, &count);
        for (GLint index = 0; index < count; ++index)
            if (!enabled.Contains(uint32_t(index)))
                XQF_HOST(gl, glDisableVertexAttribArray)(GLuint(index));
    }
    for (const auto& entry : std::as_const(va.pointers)) {
        const SEs2VertexAttribPointer& ptr = entry.record;
        GLuint buffer = HostBuffer(gl, ptr.buffer);
        const bool scratch = named && buffer == 0 && ptr.pointer != 0;
        if (scratch)
            XQF_HOST(gl, glGenBuffers)(1, &buffer);
        XQF_HOST(gl, glBindBuffer)(GL_ARRAY_BUFFER, buffer);
        XQF_HOST(gl, glVertexAttribPointer)(entry.key, ptr.size, ptr.type, GLboolean(ptr.normalized), ptr.stride,
                                            reinterpret_cast<const void*>(uintptr_t(uint32_t(ptr.pointer))));
        if (scratch)
            XQF_HOST(gl, glDeleteBuffers)(1, &buffer);
        NoteArrayStride(entry.key, int32_t(ptr.stride));
    }
    XQF_HOST(gl, glBindBuffer)(GL_ELEMENT_ARRAY_BUFFER, HostBuffer(gl, va.elementArrayBuffer));
}

// The default vertex-array object, then every other one the snapshot holds (made on the host and
// entered in VertexArrayNameMap when the map lacks it), then the snapshot's binding. A host without
// vertex-array objects gets the default object's arrays alone, as it draws with nothing else.
void VertexArrays(SEs2Host& gl, SEs2State& snapshot, const SEs2State* current)
{
    bool others = false;
    for (const auto& entry : std::as_const(snapshot.vertexArrays))
        others = others || entry.key != 0;
    if (others)
        LoadEs2ExtensionsOnce();  // the calls that made them may all lie before this frame
    using BindVertexArray = void (*)(GLuint);
    using GenVertexArrays = void (*)(GLsizei, GLuint*);
    auto bind = reinterpret_cast<BindVertexArray>(gl.ext.glBindVertexArrayOES);
    auto gen = reinterpret_cast<GenVertexArrays>(gl.ext.glGenVertexArraysOES);
    if (bind)
        bind(0);
    FillVertexArray(gl, snapshot.vertexArrays[0], snapshot.vertexAttribArrayEnabled,
                    current ? &current->vertexAttribArrayEnabled : nullptr, false);
    if (bind && gen) {
        for (const auto& entry : std::as_const(snapshot.vertexArrays)) {
            if (entry.key == 0)
                continue;
            GLuint host = VertexArrayNameMap::Get(entry.key);
            if (host == 0) {
                gen(1, &host);
                VertexArrayNameMap::Set(entry.key, host);
            }
            bind(host);
            const SEs2VertexArray* held = current ? std::as_const(current->vertexArrays).Get(entry.key) : nullptr;
            FillVertexArray(gl, entry.record, entry.record.enabled, held ? &held->enabled : nullptr, true);
        }
    }
    if (bind)
        bind(VertexArrayNameMap::Get(snapshot.vertexArrayBinding));
}

// Step 0: an object an earlier pass made under a recorded name the frame's start does not hold goes
// from the host and from its map, as in a fresh process (the frame's own calls may make that name).
template <class Map, class Table, class Delete>
void DropUnheld(const Table& held, Delete del)
{
    std::vector<uint32_t> gone;
    const auto& map = std::as_const(Map::Table());
    for (int32_t i = 0; i < map.Count(); ++i)
        if (map.KeyAt(i) != 0 && !held.Contains(map.KeyAt(i)))
            gone.push_back(map.KeyAt(i));
    for (uint32_t recorded : gone) {
        GLuint host = Map::Get(recorded);
        if (host != Map::kAbsent && host != 0 && del)
            del(1, &host);
        Map::Erase(recorded);
    }
}

void DropUnheldObjects(SEs2Host& gl, const SEs2State& snapshot)
{
    DropUnheld<BufferNameMap>(snapshot.buffers, XQF_HOST(gl, glDeleteBuffers));
    DropUnheld<TextureNameMap>(snapshot.textures, XQF_HOST(gl, glDeleteTextures));
    DropUnheld<RenderbufferNameMap>(snapshot.renderbuffers, XQF_HOST(gl, glDeleteRenderbuffers));
    DropUnheld<FramebufferNameMap>(snapshot.framebuffers, XQF_HOST(gl, glDeleteFramebuffers));
    using DeleteVertexArrays = void (*)(GLsizei, const GLuint*);
    DropUnheld<VertexArrayNameMap>(snapshot.vertexArrays,
                                   reinterpret_cast<DeleteVertexArrays>(gl.ext.glDeleteVertexArraysOES));
}

} // namespace

std::vector<uint32_t> BoundOrphanKeys(const SEs2State& s, bool everyVertexArray)
{
    std::vector<uint32_t> keys;
    const auto add = [&keys](uint32_t key) {
        if (objects::IsOrphanKey(key))
            keys.push_back(key);
    };
    for (uint32_t u = 0; u < 32; ++u) {
        add(s.texture2DBinding[u]);
        add(s.textureCubeBinding[u]);
    }
    add(s.renderbufferBinding);
    add(s.arrayBufferBinding);
    for (const auto& [name, va] : s.vertexArrays) {
        if (!everyVertexArray && name != s.vertexArrayBinding)
            continue;
        add(va.elementArrayBuffer);
        for (const auto& entry : va.pointers)
            add(entry.record.buffer);
    }
    return keys;
}

void UnnameEs2Orphans(const SEs2State& snapshot)
{
    SEs2Host& gl = *SEs2Host::Instance();
    const std::vector<uint32_t> bound = BoundOrphanKeys(snapshot, false);
    UnnameOrphans(gl, [&](uint32_t key) { return Holds(bound, key); });
    XQF_HOST(gl, glBindFramebuffer)(GL_FRAMEBUFFER, FramebufferNameMap::Get(snapshot.framebufferBinding));
}

void RestoreEs2State(SEs2State& snapshot, uint32_t call, SEs2State* current, bool contextHeld,
                     const std::vector<uint32_t>* boundOrphans, bool groupSent)
{
    SEs2Host& gl = *SEs2Host::Instance();
    DropUnheldObjects(gl, snapshot);
    Textures(gl, snapshot, current, call, groupSent);

    // A unit binding an orphan without images still holds a texture object of its own.
    const auto bind = [&gl](GLenum target, uint32_t recorded) {
        if (objects::IsOrphanKey(recorded) && TextureNameMap::Get(recorded) == 0)
            BindHostTexture(gl, recorded, target);
        else
            XQF_HOST(gl, glBindTexture)(target, TextureNameMap::Get(recorded));
    };
    for (uint32_t u = 0; u < snapshot.textureUnitCount && u < 32; ++u) {
        XQF_HOST(gl, glActiveTexture)(GL_TEXTURE0 + u);
        bind(GL_TEXTURE_2D, snapshot.texture2DBinding[u]);
        bind(GL_TEXTURE_CUBE_MAP, snapshot.textureCubeBinding[u]);
    }
    XQF_HOST(gl, glActiveTexture)(snapshot.activeTexture);

    Buffers(gl, snapshot, current, call);
    // Before the fixed state: clearing what no draw wrote changes masks and clear values.
    Renderbuffers(gl, snapshot, call);

    XQF_HOST(gl, glBlendEquationSeparate)(snapshot.blendEquationRgb, snapshot.blendEquationAlpha);
    for (int i = 0; i < 9; ++i)
        Capability(gl, kEs2Capabilities[i], snapshot.capabilities[i]);
    XQF_HOST(gl, glBlendFuncSeparate)(snapshot.blendSrcRgb, snapshot.blendDstRgb, snapshot.blendSrcAlpha,
                                      snapshot.blendDstAlpha);
    XQF_HOST(gl, glBlendColor)(snapshot.blendColor[0], snapshot.blendColor[1], snapshot.blendColor[2],
                               snapshot.blendColor[3]);

    XQF_HOST(gl, glClearColor)(snapshot.clearColor[0], snapshot.clearColor[1], snapshot.clearColor[2],
                               snapshot.clearColor[3]);
    XQF_HOST(gl, glClearDepthf)(snapshot.clearDepth);
    XQF_HOST(gl, glClearStencil)(snapshot.clearStencil);
    XQF_HOST(gl, glColorMask)(snapshot.colorMask[0], snapshot.colorMask[1], snapshot.colorMask[2],
                              snapshot.colorMask[3]);
    XQF_HOST(gl, glCullFace)(snapshot.cullFaceMode);
    XQF_HOST(gl, glDepthFunc)(snapshot.depthFunc);
    XQF_HOST(gl, glDepthMask)(snapshot.depthMask);
    XQF_HOST(gl, glDepthRangef)(snapshot.depthRangeNear, snapshot.depthRangeFar);

    XQF_HOST(gl, glFrontFace)(snapshot.frontFace);
    XQF_HOST(gl, glHint)(GL_GENERATE_MIPMAP_HINT, snapshot.generateMipmapHint);
    ReportRefusedAlignments(call, snapshot.packAlignment, snapshot.unpackAlignment);
    SetEs2HostPixelStore(gl, ValidUnpackAlignment(snapshot.packAlignment),
                         UnpackRowsOf(snapshot, ValidUnpackAlignment(snapshot.unpackAlignment)));
    XQF_HOST(gl, glLineWidth)(snapshot.lineWidth);
    XQF_HOST(gl, glPolygonOffset)(snapshot.polygonOffsetFactor, snapshot.polygonOffsetUnits);
    XQF_HOST(gl, glSampleCoverage)(snapshot.sampleCoverageValue, snapshot.sampleCoverageInvert);
    // The boxes as tracked, empty ones too: the context's first make-current with a surface gave
    // them that surface's size, and the host's context may hold another (an earlier pass set it).
    XQF_HOST(gl, glScissor)(snapshot.scissorBox[0], snapshot.scissorBox[1], snapshot.scissorBox[2],
                            snapshot.scissorBox[3]);
    for (int face = 0; face < 2; ++face) {
        const GLenum f = face ? GL_BACK : GL_FRONT;
        XQF_HOST(gl, glStencilFuncSeparate)(f, snapshot.stencilFunc[face], snapshot.stencilRef[face],
                                            snapshot.stencilValueMask[face]);
    }
    XQF_HOST(gl, glStencilMaskSeparate)(GL_FRONT, snapshot.stencilWriteMask[0]);
    XQF_HOST(gl, glStencilMaskSeparate)(GL_BACK, snapshot.stencilWriteMask[1]);
    XQF_HOST(gl, glStencilOpSeparate)(GL_FRONT, snapshot.stencilFail[0], snapshot.stencilPassDepthFail[0],
                                      snapshot.stencilPassDepthPass[0]);
    XQF_HOST(gl, glStencilOpSeparate)(GL_BACK, snapshot.stencilFail[1], snapshot.stencilPassDepthFail[1],
                                      snapshot.stencilPassDepthPass[1]);
    // Lowered as the player lowers a viewport on a host surface smaller than the recorded one.
    int32_t viewport[4] = {snapshot.viewport[0], snapshot.viewport[1], snapshot.viewport[2], snapshot.viewport[3]};
    if (snapshot.framebufferBinding == 0)
        LowerViewportToSurface(viewport[2], viewport[3]);
    XQF_HOST(gl, glViewport)(viewport[0], viewport[1], viewport[2], viewport[3]);

    Framebuffers(gl, snapshot);
    // After the vertex-array objects take their buffers: those of an object not bound keep them
    // without names.
    VertexArrays(gl, snapshot, contextHeld ? current : nullptr);
    const std::vector<uint32_t> bound = BoundOrphanKeys(snapshot, false);
    UnnameOrphans(gl, [&](uint32_t key) { return Holds(bound, key) || (boundOrphans && Holds(*boundOrphans, key)); });
    XQF_HOST(gl, glBindBuffer)(GL_ARRAY_BUFFER, HostBuffer(gl, snapshot.arrayBufferBinding));
    XQF_HOST(gl, glBindFramebuffer)(GL_FRAMEBUFFER, FramebufferNameMap::Get(snapshot.framebufferBinding));
    XQF_HOST(gl, glBindRenderbuffer)(GL_RENDERBUFFER, RenderbufferNameMap::Get(snapshot.renderbufferBinding));

    SEs2State none;
    RestoreEs2Shaders(snapshot, current ? *current : none, call);
    RestoreEs2Programs(snapshot, current ? *current : none, call, current && contextHeld);
    DeleteEs2PendingShaders(snapshot);
}
