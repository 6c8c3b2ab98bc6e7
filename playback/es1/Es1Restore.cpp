#include "Es1Restore.h"
#include "Es1Play.h"

#include "host/HostChecks.h"
#include "host/HostCurrent.h"
#include "host/HostExtensions.h"
#include "host/HostTables.h"
#include "host/HostUnpack.h"
#include "host/PaddedUpload.h"
#include "HeldObjects.h"
#include "maps/NameMaps.h"
#include "state/PixelSize.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include <algorithm>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

void Capability(SEs1Host& gl, GLenum cap, uint8_t on)
{
    if (on)
        es1play::Es1Enable(gl, cap);
    else
        XQF_HOST(gl, glDisable)(cap);
}

// A buffer name the restore defines or binds reaches later replayed calls as itself: the host's
// glGenBuffers never hands out a name that binding made, so the player's own pairs never meet it.
void Bind(SEs1Host& gl, GLenum target, uint32_t name)
{
    if (name != 0)
        Es1BufferNameMap::Set(name, name);
    XQF_HOST(gl, glBindBuffer)(target, name);
}

// Clip planes and light positions are taken in eye coordinates through the model-view matrix the
// host has: each is sent under the matrix its call had, so that the host makes the eye-space value
// GL made then, and the host's matrix and matrix mode are put back.
class CCallModelView
{
public:
    explicit CCallModelView(SEs1Host& gl) : m_gl(gl), m_matrixMode(HostInt(gl, GL_MATRIX_MODE))
    {
        XQF_HOST(gl, glMatrixMode)(GL_MODELVIEW);
        XQF_HOST(gl, glGetFloatv)(GL_MODELVIEW_MATRIX, m_matrix);
    }
    void Load(const SEs1Matrix& m) { XQF_HOST(m_gl, glLoadMatrixf)(m.data()); }
    ~CCallModelView()
    {
        XQF_HOST(m_gl, glLoadMatrixf)(m_matrix);
        XQF_HOST(m_gl, glMatrixMode)(m_matrixMode ? GLenum(m_matrixMode) : GL_MODELVIEW);
    }

private:
    SEs1Host& m_gl;
    GLint m_matrixMode;
    GLfloat m_matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

void SendParameters(SEs1Host& gl, const STexImage& level0)
{
    XQF_HOST(gl, glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GLint(level0.minFilter));
    XQF_HOST(gl, glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GLint(level0.magFilter));
    XQF_HOST(gl, glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GLint(level0.wrapS));
    XQF_HOST(gl, glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GLint(level0.wrapT));
    XQF_HOST(gl, glTexParameteri)(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GLint(level0.generateMipmap));
}

void UploadLevel(SEs1Host& gl, const STexImage& image, uint32_t number)
{
    const SharedBytes joined = image.data.Joined(image.capturedSize);
    const uint8_t* bytes = joined.get();
    const SRefusedCall call{number, image.compressed ? "Restore of glCompressedTexImage2D" : "Restore of glTexImage2D"};
    if ((image.compressed || image.format != 0 || image.internalFormat != 0) &&
        !ImageSizeFits(gl, call, GL_TEXTURE_2D, image.width, image.height))
        return;  // a size the host cannot take: not sent
    if (image.compressed) {
        // A compressed level without all its bytes is not uploaded (as one without data).
        if (bytes && image.capturedSize >= image.size && image.size > 0)
            XQF_HOST(gl, glCompressedTexImage2D)(GL_TEXTURE_2D, image.level, image.format, image.width, image.height,
                                                 image.border, GLsizei(image.size), bytes);
        return;
    }
    if (image.format == 0 && image.internalFormat == 0)
        return;  // a level that only holds the texture's parameters: never specified
    const GLint alignment = ValidUnpackAlignment(image.unpackAlignment);
    const int64_t needed = GetImageSize(image.format, image.type, image.width, image.height, alignment, image.border);
    // A type of 0 is a level made on the device's side (a copy), not an upload.
    if (image.type != 0 &&
        !ImageBytesAllowed(call, "pixels", needed, bytes ? image.capturedSize : 0))
        return;
    if (needed < 0)
        bytes = nullptr;  // a level of type 0 is made without data
    const CPaddedUpload upload(bytes, image.capturedSize, uint64_t(std::max<int64_t>(needed, 0)));
    XQF_HOST(gl, glPixelStorei)(GL_UNPACK_ALIGNMENT, alignment);
    XQF_HOST(gl, glTexImage2D)(GL_TEXTURE_2D, image.level, GLint(image.internalFormat), image.width, image.height,
                               image.border, image.format, image.type, upload.Data());
}

// First: the buffers and textures an earlier pass made under recorded names the frame's start does
// not hold go from the host and from their maps, as in a fresh process (the frame's own calls may
// make those names, and a texture made again must not keep an old one's levels and parameters). A
// held buffer the player made under a host name of its own goes too: step 5 makes it again under
// its recorded name.
template <class Map, class Keep, class Delete>
void DropUnheld(Keep keep, Delete del)
{
    std::vector<uint32_t> gone;
    const auto& map = std::as_const(Map::Table());
    for (int32_t i = 0; i < map.Count(); ++i)
        if (map.KeyAt(i) != 0 && !keep(map.KeyAt(i), map.At(i)))
            gone.push_back(map.KeyAt(i));
    for (uint32_t recorded : gone) {
        const GLuint host = Map::Get(recorded);
        if (host != 0)
            del(1, &host);
        Map::Erase(recorded);
    }
}

void DropUnheldObjects(SEs1Host& gl, const SEs1State& s)
{
    DropUnheld<Es1BufferNameMap>(
        [&](uint32_t name, uint32_t host) { return host == name && std::as_const(s.buffers).Contains(name); },
        XQF_HOST(gl, glDeleteBuffers));
    DropUnheld<Es1TextureNameMap>(
        [&](uint32_t name, uint32_t) {
            return std::as_const(s.textures).Contains(name) ||
                   std::find(std::begin(s.texture2DBinding), std::end(s.texture2DBinding), name) !=
                       std::end(s.texture2DBinding);
        },
        XQF_HOST(gl, glDeleteTextures));
}

// Levels glGenerateMipmapOES made after level 0's upload are made again from it (a host without the
// extension keeps the uploaded levels only).
void GenerateLevels(SEs1Host& gl, const STexImage* level0)
{
    if (!level0 || !level0->mipmapsGenerated || level0->width <= 0 || level0->height <= 0)
        return;
    if (!gl.ext.glGenerateMipmapOES) {
        const uint8_t api = kEsVersion1;  // the call that made them may lie before this frame
        LoadHostExtensions(&api);
    }
    if (auto generate = reinterpret_cast<void (*)(GLenum)>(gl.ext.glGenerateMipmapOES))
        generate(GL_TEXTURE_2D);
}

// Step 1: every texture under its recorded name. One the host does not hold as the snapshot has it
// is made anew and filled, each level under its own recorded unpack alignment (the snapshot's is
// set afterwards); a held one gets its parameters only.
void Textures(SEs1Host& gl, const SEs1State& snapshot, const SEs1State* current, uint32_t call, bool sent)
{
    for (const auto& [name, levels] : std::as_const(snapshot.textures)) {
        const bool onHost = name == 0 || Es1TextureNameMap::Get(name) != 0;  // 0: the context's own
        if (onHost && TextureHeld(current ? &current->textures : nullptr, name, levels, sent)) {
            XQF_HOST(gl, glBindTexture)(GL_TEXTURE_2D, name);
            if (const STexImage* level0 = levels.Get(0))
                SendParameters(gl, *level0);
            continue;
        }
        if (name != 0)
            XQF_HOST(gl, glDeleteTextures)(1, &name);  // GL passes over a name without an object
        Es1TextureNameMap::Note(name);
        XQF_HOST(gl, glBindTexture)(GL_TEXTURE_2D, name);
        for (const auto& entry : levels) {
            const STexImage& image = entry.record;
            if (image.level == 0 && !image.compressed)
                XQF_HOST(gl, glTexParameteri)(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GLint(image.generateMipmap));
            UploadLevel(gl, image, call);
            if (image.level == 0)
                SendParameters(gl, image);
        }
        GenerateLevels(gl, levels.Get(0));
    }
}

bool HostHasPalette(SEs1Host& gl)
{
    auto getString = XQF_HOST(gl, glGetString);
    return HasExtension(reinterpret_cast<const char*>(getString(GL_EXTENSIONS)), "GL_OES_matrix_palette");
}

// Every unit the host has, also those the trace has not used by the frame: a later frame played
// before (or stopped by a draw budget) may have left a texture, a switch or an array on them, where
// the frame finds GL's defaults, which the snapshot holds.
uint32_t RestoredUnits(SEs1Host& gl, const SEs1State&)
{
    return std::min<uint32_t>(uint32_t(kEs1Units), uint32_t(std::max(HostInt(gl, GL_MAX_TEXTURE_UNITS), 1)));
}

// One stack of the current matrix mode: the host's popped back to its bottom entry, then each
// entry below the top loaded and pushed, bottom first, and the top loaded. A stack deeper than the
// host's keeps its bottom entries and its top.
void MatrixStack(SEs1Host& gl, GLenum depthQuery, GLenum maxQuery, const SEs1MatrixStack& stack)
{
    for (GLint depth = HostInt(gl, depthQuery); depth > 1; --depth)
        XQF_HOST(gl, glPopMatrix)();
    const size_t room = size_t(std::max(HostInt(gl, maxQuery), 1) - 1);
    const size_t pushed = std::min(stack.below.size(), room);
    for (size_t i = 0; i < pushed; ++i) {
        XQF_HOST(gl, glLoadMatrixf)(stack.below[i].data());
        XQF_HOST(gl, glPushMatrix)();
    }
    XQF_HOST(gl, glLoadMatrixf)(stack.top.data());
}

// Between steps 1 and 2: every matrix stack (the palette matrices, which have no stack, where the
// host has them). The matrix mode is left to the end of the restore, the active unit to step 2.
void Matrices(SEs1Host& gl, const SEs1State& snapshot)
{
    XQF_HOST(gl, glMatrixMode)(GL_MODELVIEW);
    MatrixStack(gl, GL_MODELVIEW_STACK_DEPTH, GL_MAX_MODELVIEW_STACK_DEPTH, snapshot.matrixStacks[0]);
    XQF_HOST(gl, glMatrixMode)(GL_PROJECTION);
    MatrixStack(gl, GL_PROJECTION_STACK_DEPTH, GL_MAX_PROJECTION_STACK_DEPTH, snapshot.matrixStacks[1]);
    XQF_HOST(gl, glMatrixMode)(GL_TEXTURE);
    const uint32_t units = RestoredUnits(gl, snapshot);
    for (uint32_t u = 0; u < units; ++u) {
        const uint64_t stack = 2 + uint64_t(snapshot.paletteStackBase) + u;
        if (stack >= uint64_t(kEs1MatrixStacks))
            break;
        XQF_HOST(gl, glActiveTexture)(GL_TEXTURE0 + u);
        MatrixStack(gl, GL_TEXTURE_STACK_DEPTH, GL_MAX_TEXTURE_STACK_DEPTH, snapshot.matrixStacks[stack]);
    }
    using CurrentPalette = void (*)(GLuint);
    const auto current = reinterpret_cast<CurrentPalette>(gl.ext.glCurrentPaletteMatrixOES);
    if (!current || !HostHasPalette(gl))
        return;
    XQF_HOST(gl, glMatrixMode)(GL_MATRIX_PALETTE_OES);
    const uint32_t palettes = std::min<uint32_t>({snapshot.paletteStackBase, uint32_t(kEs1MatrixStacks - 2),
                                                  uint32_t(std::max(HostInt(gl, GL_MAX_PALETTE_MATRICES_OES), 0))});
    for (uint32_t p = 0; p < palettes; ++p) {
        current(p);
        XQF_HOST(gl, glLoadMatrixf)(snapshot.matrixStacks[2 + p].top.data());
    }
    if (snapshot.currentPaletteMatrix < palettes)
        current(snapshot.currentPaletteMatrix);
}

// Last: the matrix mode (a host without the matrix palette keeps its own for that mode) and the
// viewport as tracked, an empty one too: the context's first make-current with a surface gave it
// that surface's size, and the host's context may hold another (an earlier pass set it).
void MatrixModeAndViewport(SEs1Host& gl, const SEs1State& snapshot)
{
    if (snapshot.matrixMode != GL_MATRIX_PALETTE_OES || HostHasPalette(gl))
        XQF_HOST(gl, glMatrixMode)(snapshot.matrixMode);
    const int32_t* v = snapshot.viewport;
    XQF_HOST(gl, glViewport)(v[0], v[1], v[2], v[3]);
}

// One unit's texture environment as tracked: a frame may draw under one an earlier frame set.
void TextureEnvironment(SEs1Host& gl, const SEs1State& snapshot, uint32_t u)
{
    for (size_t p = 0; p < std::size(kEs1TexEnvParams); ++p)
        XQF_HOST(gl, glTexEnvi)(GL_TEXTURE_ENV, kEs1TexEnvParams[p], GLint(snapshot.texEnv[u][p]));
    XQF_HOST(gl, glTexEnvf)(GL_TEXTURE_ENV, GL_RGB_SCALE, snapshot.texEnvScale[u][0]);
    XQF_HOST(gl, glTexEnvf)(GL_TEXTURE_ENV, GL_ALPHA_SCALE, snapshot.texEnvScale[u][1]);
    XQF_HOST(gl, glTexEnvfv)(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, snapshot.texEnvColor[u]);
}

// Step 2, over the units both the snapshot and the host have (the others keep what the host has).
// The point sprites' coordinate replacement only where the host has point sprites.
void Units(SEs1Host& gl, const SEs1State& snapshot)
{
    const uint32_t units = RestoredUnits(gl, snapshot);
    auto getString = XQF_HOST(gl, glGetString);
    const bool sprites =
        HasExtension(reinterpret_cast<const char*>(getString(GL_EXTENSIONS)), "GL_OES_point_sprite");
    for (uint32_t u = 0; u < units; ++u) {
        XQF_HOST(gl, glActiveTexture)(GL_TEXTURE0 + u);
        Es1TextureNameMap::Note(snapshot.texture2DBinding[u]);
        XQF_HOST(gl, glBindTexture)(GL_TEXTURE_2D, snapshot.texture2DBinding[u]);
        const float* tc = snapshot.currentTexCoord[u];
        XQF_HOST(gl, glMultiTexCoord4f)(GL_TEXTURE0 + u, tc[0], tc[1], tc[2], tc[3]);
        Capability(gl, GL_TEXTURE_2D, snapshot.texture2DEnabled[u]);
        TextureEnvironment(gl, snapshot, u);
        if (sprites)
            XQF_HOST(gl, glTexEnvi)(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES,
                                    snapshot.coordReplace[u] ? GL_TRUE : GL_FALSE);
    }
    const uint32_t active = snapshot.activeTexture - GL_TEXTURE0;
    XQF_HOST(gl, glActiveTexture)(active < units ? snapshot.activeTexture : GL_TEXTURE0);
}

// One array of the default vertex-array record pointed where it was: into its buffer at its offset,
// or at its recorded client address, which each draw points at the draw's captured block (an
// enabled client array left at the host's null would have every draw of the frame refused). `slot`
// is the array's place in the draws' walk (Es1ClientArrays.cpp), under which its stride is noted.
template <class Setter>
void DefaultPointer(SEs1Host& gl, const SEs1ClientArray& a, Setter set, uint32_t slot)
{
    if (!set)
        return;
    Bind(gl, GL_ARRAY_BUFFER, a.buffer);
    const void* where = reinterpret_cast<const void*>(uintptr_t(uint32_t(a.pointer)));
    if constexpr (std::is_invocable_v<Setter, GLenum, GLsizei, const void*>)
        set(a.type, a.stride, where);
    else
        set(a.size, a.type, a.stride, where);
    NoteArrayStride(kEs1ArrayStrides + slot, a.stride);
}

void DefaultPointers(SEs1Host& gl, const SEs1State& snapshot, const SEs1VertexArray& va, bool palette,
                     bool pointSizes, uint32_t units)
{
    using Sized = void (*)(GLint, GLenum, GLsizei, const void*);
    DefaultPointer(gl, va.color, XQF_HOST(gl, glColorPointer), 0);
    DefaultPointer(gl, va.normal, XQF_HOST(gl, glNormalPointer), 1);
    DefaultPointer(gl, va.vertex, XQF_HOST(gl, glVertexPointer), 2);
    if (pointSizes)
        DefaultPointer(gl, va.pointSize, XQF_HOST(gl, glPointSizePointerOES), 3);
    if (palette && gl.ext.glMatrixIndexPointerOES && gl.ext.glWeightPointerOES) {
        DefaultPointer(gl, va.matrixIndex, reinterpret_cast<Sized>(gl.ext.glMatrixIndexPointerOES), 4);
        DefaultPointer(gl, va.weight, reinterpret_cast<Sized>(gl.ext.glWeightPointerOES), 5);
    }
    for (uint32_t u = 0; u < units && u < uint32_t(kEs1Units); ++u) {
        XQF_HOST(gl, glClientActiveTexture)(GL_TEXTURE0 + u);
        DefaultPointer(gl, va.texCoord[u], XQF_HOST(gl, glTexCoordPointer), 6 + u);
    }
    Bind(gl, GL_ARRAY_BUFFER, snapshot.arrayBufferBinding);
}

// The client-array switches of the default vertex-array record (those of the matrix palette and
// point sizes where the host has them) and no texture-coordinate array, whose switches are not
// tracked: what a frame's draws find enabled then follows the frame, not what the host played last
// (a pass that stopped after a frame's last draw leaves arrays on that the frame switches off
// later). The arrays' pointers as recorded, the client active unit as tracked. A frame that starts
// with an object of the extension bound gets its switches from RestoreEs1VertexArrays.
void ClientArrays(SEs1Host& gl, const SEs1State& snapshot)
{
    const uint32_t units = RestoredUnits(gl, snapshot);
    const uint32_t clientActive = snapshot.clientActiveTexture - GL_TEXTURE0;
    const GLenum clientActiveTexture = clientActive < units ? snapshot.clientActiveTexture : GL_TEXTURE0;
    if (snapshot.vertexArrayBinding != 0) {
        XQF_HOST(gl, glClientActiveTexture)(clientActiveTexture);
        return;
    }
    const char* extensions = reinterpret_cast<const char*>(XQF_HOST(gl, glGetString)(GL_EXTENSIONS));
    const bool palette = HasExtension(extensions, "GL_OES_matrix_palette");
    const bool pointSizes = HasExtension(extensions, "GL_OES_point_size_array");
    const SEs1VertexArray defaults;
    const SEs1VertexArray* bound = snapshot.vertexArrays.Get(0);
    const SEs1VertexArray& arrays = bound ? *bound : defaults;
    for (int i = 0; i < 6; ++i) {
        const GLenum cap = kEs1ClientStates[i];
        if ((cap == GL_MATRIX_INDEX_ARRAY_OES || cap == GL_WEIGHT_ARRAY_OES) && !palette)
            continue;
        if (cap == GL_POINT_SIZE_ARRAY_OES && !pointSizes)
            continue;
        if (arrays.enabled[i])
            XQF_HOST(gl, glEnableClientState)(cap);
        else
            XQF_HOST(gl, glDisableClientState)(cap);
    }
    for (uint32_t u = 0; u < units; ++u) {
        XQF_HOST(gl, glClientActiveTexture)(GL_TEXTURE0 + u);
        XQF_HOST(gl, glDisableClientState)(GL_TEXTURE_COORD_ARRAY);
    }
    DefaultPointers(gl, snapshot, arrays, palette, pointSizes, units);
    XQF_HOST(gl, glClientActiveTexture)(clientActiveTexture);
}

// Step 3. A host without the matrix palette refuses its capability: it is left out there.
void Capabilities(SEs1Host& gl, const SEs1State& snapshot)
{
    const bool palette = HostHasPalette(gl);
    for (int i = 0; i < 35; ++i)
        if (kEs1Capabilities[i] != GL_MATRIX_PALETTE_OES || palette)
            Capability(gl, kEs1Capabilities[i], snapshot.capabilities[i]);
}

// Steps 5 and 6: every buffer again (no skip test), then the bindings.
void Buffers(SEs1Host& gl, SEs1State& snapshot, uint32_t call)
{
    const auto& buffers = std::as_const(snapshot.buffers);
    for (int32_t i = 0; i < buffers.Count(); ++i) {
        const SEs1Buffer& b = buffers.At(i);
        // A buffer only written into, never defined, has no target: it is made, not filled.
        const bool defined = b.target == GL_ARRAY_BUFFER || b.target == GL_ELEMENT_ARRAY_BUFFER;
        const GLenum target = defined ? b.target : GL_ARRAY_BUFFER;
        Bind(gl, target, buffers.KeyAt(i));
        if (!defined || b.usage == 0 ||
            !BufferPaddingAllowed({call, "Restore of glBufferData"}, buffers.KeyAt(i), b.data.get(), b.size,
                                  b.capturedSize))
            continue;
        const CPaddedUpload upload(b.data.get(), b.capturedSize, b.size);
        XQF_HOST(gl, glBufferData)(target, GLsizeiptr(b.size), upload.Data(), b.usage);
    }
    es1play::Es1BufferContentsChanged();  // the draws' index ranges found before hold no more
    Bind(gl, GL_ARRAY_BUFFER, snapshot.arrayBufferBinding);
    Bind(gl, GL_ELEMENT_ARRAY_BUFFER, snapshot.vertexArrays[snapshot.vertexArrayBinding].elementArrayBuffer);
}

void ClipPlanes(SEs1Host& gl, const SEs1State& snapshot)
{
    const GLint n = std::min(HostInt(gl, GL_MAX_CLIP_PLANES), 6);
    CCallModelView modelView(gl);
    for (GLint i = 0; i < n; ++i) {
        modelView.Load(snapshot.clipPlaneModelView[i]);
        XQF_HOST(gl, glClipPlanef)(GL_CLIP_PLANE0 + GLenum(i), snapshot.clipPlaneEquations[i]);
    }
}

// The tracked lights 1 to 7 start all zero, where GL starts them as a white-less, unattenuated,
// non-spot light. Sent as tracked, an untouched spot cutoff of 0 and constant attenuation of 0 would
// turn a light the trace enables without setting them into one that lights nothing: a parameter
// still all zero there is sent as GL's default. For the colours this changes only the alpha, which
// no lit colour uses; for the others zero is a degenerate value no application sets on purpose.
const GLfloat kLightDefaults[10][4] = {
    {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}, {0, 0, -1, 0},
    {0, 0, 0, 0}, {180, 0, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
};

void Lights(SEs1Host& gl, const SEs1State& snapshot)
{
    const GLint n = std::min(HostInt(gl, GL_MAX_LIGHTS), 8);
    CCallModelView modelView(gl);
    for (GLint i = 0; i < n; ++i)
        for (int p = 0; p < 10; ++p) {
            const float* v = snapshot.lights[i][p];
            const bool untouched = i > 0 && v[0] == 0 && v[1] == 0 && v[2] == 0 && v[3] == 0;
            if (p == 3 || p == 4)  // the position and spot direction
                modelView.Load(untouched ? kEs1Identity : snapshot.lightModelView[i][p - 3]);
            XQF_HOST(gl, glLightfv)(GL_LIGHT0 + GLenum(i), kEs1LightParams[p], untouched ? kLightDefaults[p] : v);
        }
}

// ---- objects of the framebuffer-object extension ----

// The name an attachment hands the host: its own when the restore made that object, else 0. An
// application that deletes a texture or renderbuffer attached to a framebuffer not bound keeps it
// attached there (GL detaches it from the bound framebuffer only), but the tracked state dropped it
// with its images: the host has no object under that name, and attaching the name would raise
// GL_INVALID_OPERATION. The attachment point is left empty instead, as it is until the application
// attaches another.
uint32_t MadeTexture(const SEs1State& s, uint32_t name)
{
    if (name == 0 || std::as_const(s.textures).Contains(name))
        return name;
    for (uint32_t u = 0; u < kEs1Units; ++u)
        if (s.texture2DBinding[u] == name)
            return name;  // bound on a unit: step 2 made it
    return 0;
}

uint32_t MadeRenderbuffer(const SEs1State& s, uint32_t name)
{
    const SEs2Renderbuffer* r = std::as_const(s.renderbuffers).Get(name);
    return r && (r->bound & 0xFF) != 0 ? name : 0;
}

// Clears the `unwritten` values (glClear's bits) of renderbuffer `name` through a framebuffer of the
// restore's own. The depth mask and clear values are set by the restore after; the scissor test is
// put back here.
void ClearUnwritten(SEs1Host& gl, const SEs1State& s, uint32_t name, GLbitfield unwritten)
{
    using BindObject = void (*)(GLenum, GLuint);
    using Objects = void (*)(GLsizei, GLuint*);
    using Renderbuffer = void (*)(GLenum, GLenum, GLenum, GLuint);
    using Status = GLenum (*)(GLenum);
    auto gen = reinterpret_cast<Objects>(gl.ext.glGenFramebuffersOES);
    auto remove = reinterpret_cast<void (*)(GLsizei, const GLuint*)>(gl.ext.glDeleteFramebuffersOES);
    auto bind = reinterpret_cast<BindObject>(gl.ext.glBindFramebufferOES);
    auto attach = reinterpret_cast<Renderbuffer>(gl.ext.glFramebufferRenderbufferOES);
    auto status = reinterpret_cast<Status>(gl.ext.glCheckFramebufferStatusOES);
    if (unwritten == 0 || !gen || !remove || !bind || !attach || !status)
        return;
    GLuint fb = 0;
    gen(1, &fb);
    bind(GL_FRAMEBUFFER_OES, fb);
    if (unwritten & GL_DEPTH_BUFFER_BIT)
        attach(GL_FRAMEBUFFER_OES, GL_DEPTH_ATTACHMENT_OES, GL_RENDERBUFFER_OES, name);
    if (unwritten & GL_STENCIL_BUFFER_BIT)
        attach(GL_FRAMEBUFFER_OES, GL_STENCIL_ATTACHMENT_OES, GL_RENDERBUFFER_OES, name);
    if (status(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES) {
        XQF_HOST(gl, glDisable)(GL_SCISSOR_TEST);
        XQF_HOST(gl, glDepthMask)(GL_TRUE);
        XQF_HOST(gl, glStencilMask)(~0u);
        XQF_HOST(gl, glClearDepthf)(0.0f);
        XQF_HOST(gl, glClearStencil)(0);
        XQF_HOST(gl, glClear)(unwritten);
        const auto scissor = std::find(std::begin(kEs1Capabilities), std::end(kEs1Capabilities), GL_SCISSOR_TEST);
        if (scissor != std::end(kEs1Capabilities) && s.capabilities[scissor - std::begin(kEs1Capabilities)])
            XQF_HOST(gl, glEnable)(GL_SCISSOR_TEST);
    }
    bind(GL_FRAMEBUFFER_OES, 0);
    remove(1, &fb);
}

// Under their recorded names, as the ES 1.1 player hands them over: first the framebuffers and
// renderbuffers a later pass made (`current` holds them, the start does not) go from the host; then
// the renderbuffers ever bound with their storage (the values the trace's draws never wrote of one
// the host held cleared), the framebuffers ever bound with their attachments (the textures are on
// the host since step 1; a held one's empty points detached), then both bindings. A host without
// the extension is left alone.
void FramebufferObjects(SEs1Host& gl, const SEs1State& s, const SEs1State* current, uint32_t call)
{
    bool any = s.framebufferBinding != 0 || s.renderbufferBinding != 0;
    for (const auto& entry : s.framebuffers)
        any = any || entry.key != 0;
    for (const auto& entry : s.renderbuffers)
        any = any || entry.key != 0;
    const std::vector<uint32_t> framebuffersGone = MadeLater(current ? &current->framebuffers : nullptr, s.framebuffers);
    const std::vector<uint32_t> renderbuffersGone =
        MadeLater(current ? &current->renderbuffers : nullptr, s.renderbuffers);
    any = any || !framebuffersGone.empty() || !renderbuffersGone.empty();
    if (any && !gl.ext.glBindFramebufferOES) {
        const uint8_t api = kEsVersion1;  // the calls that made them may all lie before this frame
        LoadHostExtensions(&api);
    }
    using BindObject = void (*)(GLenum, GLuint);
    using DeleteObjects = void (*)(GLsizei, const GLuint*);
    using Storage = void (*)(GLenum, GLenum, GLsizei, GLsizei);
    using Texture2D = void (*)(GLenum, GLenum, GLenum, GLuint, GLint);
    using Renderbuffer = void (*)(GLenum, GLenum, GLenum, GLuint);
    using Status = GLenum (*)(GLenum);
    auto bindFramebuffer = reinterpret_cast<BindObject>(gl.ext.glBindFramebufferOES);
    auto bindRenderbuffer = reinterpret_cast<BindObject>(gl.ext.glBindRenderbufferOES);
    auto deleteFramebuffers = reinterpret_cast<DeleteObjects>(gl.ext.glDeleteFramebuffersOES);
    auto deleteRenderbuffers = reinterpret_cast<DeleteObjects>(gl.ext.glDeleteRenderbuffersOES);
    auto storage = reinterpret_cast<Storage>(gl.ext.glRenderbufferStorageOES);
    auto texture = reinterpret_cast<Texture2D>(gl.ext.glFramebufferTexture2DOES);
    auto renderbuffer = reinterpret_cast<Renderbuffer>(gl.ext.glFramebufferRenderbufferOES);
    auto status = reinterpret_cast<Status>(gl.ext.glCheckFramebufferStatusOES);
    if (!bindFramebuffer || !bindRenderbuffer || !storage || !texture || !renderbuffer || !deleteFramebuffers ||
        !deleteRenderbuffers || !status)
        return;
    if (!framebuffersGone.empty())
        deleteFramebuffers(GLsizei(framebuffersGone.size()), framebuffersGone.data());
    if (!renderbuffersGone.empty())
        deleteRenderbuffers(GLsizei(renderbuffersGone.size()), renderbuffersGone.data());
    // `current` null: the host holds nothing of the frame's (its tables are not read then).
    const auto heldRenderbuffer = [&](uint32_t name) { return current && current->renderbuffers.Contains(name); };
    const auto heldFramebuffer = [&](uint32_t name) { return current && current->framebuffers.Contains(name); };
    for (const auto& entry : s.renderbuffers) {
        const SEs2Renderbuffer& r = entry.record;
        if (entry.key == 0 || (r.bound & 0xFF) == 0)
            continue;
        bindRenderbuffer(GL_RENDERBUFFER_OES, entry.key);
        if (r.internalFormat == 0 ||
            !RenderbufferBytesAllowed({call, "Restore of glRenderbufferStorageOES"}, r.internalFormat,
                                      int64_t(int32_t(r.width)), int64_t(int32_t(r.height)), 0))
            continue;
        storage(GL_RENDERBUFFER_OES, r.internalFormat, GLsizei(r.width), GLsizei(r.height));
        if (heldRenderbuffer(entry.key))
            ClearUnwritten(gl, s, entry.key, UnwrittenHalves(r));
    }
    for (const auto& entry : s.framebuffers) {
        const SEs2Framebuffer& f = entry.record;
        if (entry.key == 0 || (f.bound & 0xFF) != 1)
            continue;
        bindFramebuffer(GL_FRAMEBUFFER_OES, entry.key);
        const bool wasHeld = heldFramebuffer(entry.key);
        SetAttachmentPoints(f, [&](GLenum point, const SEs2Attachment& a) {
            if (a.type == GL_RENDERBUFFER_OES)
                renderbuffer(GL_FRAMEBUFFER_OES, point, GL_RENDERBUFFER_OES, MadeRenderbuffer(s, a.name));
            else if (a.type == GL_TEXTURE)
                texture(GL_FRAMEBUFFER_OES, point, a.target ? a.target : GL_TEXTURE_2D, MadeTexture(s, a.name),
                        GLint(a.level));
            else if (wasHeld)
                renderbuffer(GL_FRAMEBUFFER_OES, point, GL_RENDERBUFFER_OES, 0);
        });
    }
    bindRenderbuffer(GL_RENDERBUFFER_OES, s.renderbufferBinding);
    bindFramebuffer(GL_FRAMEBUFFER_OES, s.framebufferBinding);
}

// After step 3, as GL takes a material while colour material is off: with it on the host passes
// over the ambient and diffuse, which follow the current colour sent later, as GL has them then.
// One set of values, for both faces, as tracked.
void Material(SEs1Host& gl, const SEs1State& s)
{
    for (int p = 0; p < 4; ++p)
        XQF_HOST(gl, glMaterialfv)(GL_FRONT_AND_BACK, kEs1MaterialParams[p], s.material[p]);
    XQF_HOST(gl, glMaterialf)(GL_FRONT_AND_BACK, GL_SHININESS, s.material[4][0]);
}

// The tracked maximum starts at the reference device's own: one never set (or set to that) is the
// host's own maximum, GL's initial value, or the host would cut its points at another device's size.
void Points(SEs1Host& gl, const SEs1State& s)
{
    static const SEs1State initial;
    XQF_HOST(gl, glPointSize)(s.pointSize);
    XQF_HOST(gl, glPointParameterf)(GL_POINT_SIZE_MIN, s.pointParams[0][0]);
    float largest = s.pointParams[1][0];
    if (largest == initial.pointParams[1][0]) {
        GLfloat aliased[2] = {}, smooth[2] = {};
        XQF_HOST(gl, glGetFloatv)(GL_ALIASED_POINT_SIZE_RANGE, aliased);
        XQF_HOST(gl, glGetFloatv)(GL_SMOOTH_POINT_SIZE_RANGE, smooth);
        largest = std::max(aliased[1], smooth[1]);
    }
    XQF_HOST(gl, glPointParameterf)(GL_POINT_SIZE_MAX, largest);
    XQF_HOST(gl, glPointParameterf)(GL_POINT_FADE_THRESHOLD_SIZE, s.pointParams[2][0]);
    XQF_HOST(gl, glPointParameterfv)(GL_POINT_DISTANCE_ATTENUATION, s.pointParams[3]);
}

// After the framebuffer objects, whose clears of unwritten values set the stencil write mask.
void Stencil(SEs1Host& gl, const SEs1State& s)
{
    XQF_HOST(gl, glStencilFunc)(s.stencilFunc, s.stencilRef, s.stencilValueMask);
    XQF_HOST(gl, glStencilOp)(s.stencilFail, s.stencilPassDepthFail, s.stencilPassDepthPass);
    XQF_HOST(gl, glStencilMask)(s.stencilWriteMask);
}

// The scissor box as tracked, an empty one too (as the viewport), whatever an earlier pass set.
void ScissorBox(SEs1Host& gl, const SEs1State& s)
{
    XQF_HOST(gl, glScissor)(s.scissorBox[0], s.scissorBox[1], s.scissorBox[2], s.scissorBox[3]);
}

} // namespace

void RestoreEs1State(SEs1State& snapshot, uint32_t call, SEs1State* current, bool groupSent)
{
    SEs1Host& gl = *SEs1Host::Instance();
    const SEs1State& s = snapshot;
    DropUnheldObjects(gl, s);
    ScissorBox(gl, s);
    Textures(gl, s, current, call, groupSent);
    Matrices(gl, s);
    Units(gl, s);
    Capabilities(gl, s);
    Material(gl, s);
    XQF_HOST(gl, glAlphaFunc)(s.alphaFunc, s.alphaRef);
    // The wireframe analysis draws lines of the width the application set.
    XQF_HOST(gl, glLineWidth)(s.lineWidth);
    Buffers(gl, snapshot, call);
    FramebufferObjects(gl, s, current, call);
    Stencil(gl, s);
    ClientArrays(gl, s);
    XQF_HOST(gl, glBlendFunc)(s.blendSrc, s.blendDst);
    XQF_HOST(gl, glClearColor)(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
    XQF_HOST(gl, glClearDepthf)(s.clearDepth);
    XQF_HOST(gl, glClearStencil)(s.clearStencil);
    ClipPlanes(gl, s);
    XQF_HOST(gl, glColor4f)(s.currentColor[0], s.currentColor[1], s.currentColor[2], s.currentColor[3]);
    XQF_HOST(gl, glColorMask)(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
    XQF_HOST(gl, glCullFace)(s.cullFaceMode);
    XQF_HOST(gl, glDepthFunc)(s.depthFunc);
    XQF_HOST(gl, glDepthMask)(s.depthMask);
    XQF_HOST(gl, glDepthRangef)(s.depthRangeNear, s.depthRangeFar);
    for (int i = 0; i < 4; ++i)
        XQF_HOST(gl, glFogf)(kEs1FogParams[i], s.fogParams[i]);
    XQF_HOST(gl, glFogfv)(GL_FOG_COLOR, s.fogColor);
    XQF_HOST(gl, glFrontFace)(s.frontFace);
    for (int i = 0; i < 5; ++i)
        XQF_HOST(gl, glHint)(kEs1Hints[i], s.hints[i]);
    XQF_HOST(gl, glLightModelf)(GL_LIGHT_MODEL_TWO_SIDE, s.lightModelTwoSide ? 1.0f : 0.0f);
    XQF_HOST(gl, glLightModelfv)(GL_LIGHT_MODEL_AMBIENT, s.lightModelAmbient);
    Lights(gl, s);
    XQF_HOST(gl, glNormal3f)(s.currentNormal[0], s.currentNormal[1], s.currentNormal[2]);
    XQF_HOST(gl, glShadeModel)(s.shadeModel);
    XQF_HOST(gl, glLogicOp)(s.logicOp);
    Points(gl, s);
    XQF_HOST(gl, glPolygonOffset)(s.polygonOffsetFactor, s.polygonOffsetUnits);
    XQF_HOST(gl, glSampleCoverage)(s.sampleCoverageValue, s.sampleCoverageInvert);
    MatrixModeAndViewport(gl, s);
    // The frame's pixel store, whatever an earlier pass left: the alignments on the host, the row
    // length and skips in the player's note.
    ReportRefusedAlignments(call, s.packAlignment, s.unpackAlignment);
    XQF_HOST(gl, glPixelStorei)(GL_PACK_ALIGNMENT, ValidUnpackAlignment(s.packAlignment));
    XQF_HOST(gl, glPixelStorei)(GL_UNPACK_ALIGNMENT, ValidUnpackAlignment(s.unpackAlignment));
    Es1UnpackRowsNote() = UnpackRowsOf(s, 0);
}

// ---- vertex-array objects of the extension ----

namespace {

using ClientPointer = void (*)(GLint size, GLenum type, GLsizei stride, const void* pointer);
using TypedPointer = void (*)(GLenum type, GLsizei stride, const void* pointer);

// Points a buffer-backed array at its recorded offset; an array without a buffer is pointed at each
// draw's captured block by the player, so nothing is sent for it.
bool FromBuffer(SEs1Host& gl, const SEs1ClientArray& a, const void* setter)
{
    if (a.buffer == 0 || !setter)
        return false;
    Bind(gl, GL_ARRAY_BUFFER, a.buffer);
    return true;
}
const void* Offset(const SEs1ClientArray& a) { return reinterpret_cast<const void*>(uintptr_t(uint32_t(a.pointer))); }
// `slot` is the array's place in the draws' walk (Es1ClientArrays.cpp), under which its stride is noted.
void ArrayFromBuffer(SEs1Host& gl, const SEs1ClientArray& a, ClientPointer set, uint32_t slot)
{
    if (!FromBuffer(gl, a, reinterpret_cast<const void*>(set)))
        return;
    set(a.size, a.type, a.stride, Offset(a));
    NoteArrayStride(kEs1ArrayStrides + slot, a.stride);
}
void ArrayFromBuffer(SEs1Host& gl, const SEs1ClientArray& a, TypedPointer set, uint32_t slot)
{
    if (!FromBuffer(gl, a, reinterpret_cast<const void*>(set)))
        return;
    set(a.type, a.stride, Offset(a));
    NoteArrayStride(kEs1ArrayStrides + slot, a.stride);
}

// What one object holds, into the object bound on the host. The palette arrays only where the host
// offers the matrix palette (it refuses their switches otherwise).
void FillVertexArray(SEs1Host& gl, const SEs1VertexArray& va)
{
    const bool palette = gl.ext.glMatrixIndexPointerOES && gl.ext.glWeightPointerOES;
    ArrayFromBuffer(gl, va.color, XQF_HOST(gl, glColorPointer), 0);
    ArrayFromBuffer(gl, va.vertex, XQF_HOST(gl, glVertexPointer), 2);
    ArrayFromBuffer(gl, va.normal, XQF_HOST(gl, glNormalPointer), 1);
    ArrayFromBuffer(gl, va.pointSize, XQF_HOST(gl, glPointSizePointerOES), 3);
    if (palette) {
        ArrayFromBuffer(gl, va.matrixIndex, reinterpret_cast<ClientPointer>(gl.ext.glMatrixIndexPointerOES), 4);
        ArrayFromBuffer(gl, va.weight, reinterpret_cast<ClientPointer>(gl.ext.glWeightPointerOES), 5);
    }
    const GLint units = std::clamp(HostInt(gl, GL_MAX_TEXTURE_UNITS), 1, kEs1Units);
    for (GLint u = 0; u < units; ++u)
        if (va.texCoord[u].buffer != 0) {
            XQF_HOST(gl, glClientActiveTexture)(GL_TEXTURE0 + GLenum(u));
            ArrayFromBuffer(gl, va.texCoord[u], XQF_HOST(gl, glTexCoordPointer), 6 + uint32_t(u));
        }
    for (int i = 0; i < 6; ++i) {
        const bool paletteArray = kEs1ClientStates[i] == GL_MATRIX_INDEX_ARRAY_OES ||
                                  kEs1ClientStates[i] == GL_WEIGHT_ARRAY_OES;
        if (paletteArray && !palette)
            continue;
        if (va.enabled[i])
            XQF_HOST(gl, glEnableClientState)(kEs1ClientStates[i]);
        else
            XQF_HOST(gl, glDisableClientState)(kEs1ClientStates[i]);
    }
    Bind(gl, GL_ELEMENT_ARRAY_BUFFER, va.elementArrayBuffer);
}

} // namespace

void RestoreEs1VertexArrays(const SEs1State& snapshot, SEs1ExtensionState& names)
{
    SEs1Host& gl = *SEs1Host::Instance();
    bool others = snapshot.vertexArrayBinding != 0;
    for (const auto& entry : snapshot.vertexArrays)
        others = others || entry.key != 0;
    if (!others)
        return;
    names.LoadExtensionsOnce();  // the calls that made them may all lie before this frame
    using BindVertexArray = void (*)(GLuint);
    using GenVertexArrays = void (*)(GLsizei, GLuint*);
    auto bind = reinterpret_cast<BindVertexArray>(gl.ext.glBindVertexArrayOES);
    auto gen = reinterpret_cast<GenVertexArrays>(gl.ext.glGenVertexArraysOES);
    if (!bind || !gen)
        return;
    const GLint clientActive = HostInt(gl, GL_CLIENT_ACTIVE_TEXTURE);
    for (const auto& entry : snapshot.vertexArrays) {
        if (entry.key == 0)
            continue;
        const uint32_t* known = std::as_const(names.vertexArrays).Get(entry.key);
        GLuint host = known ? *known : 0;
        if (host == 0) {
            gen(1, &host);
            names.SetVertexArray(entry.key, host);
        }
        bind(host);
        FillVertexArray(gl, entry.record);
    }
    bind(names.GetVertexArray(snapshot.vertexArrayBinding));
    Bind(gl, GL_ARRAY_BUFFER, snapshot.arrayBufferBinding);  // not an object's: the snapshot's own
    XQF_HOST(gl, glClientActiveTexture)(clientActive ? GLenum(clientActive) : GL_TEXTURE0);
}
