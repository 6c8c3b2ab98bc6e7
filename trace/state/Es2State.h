#pragma once
// The tracked OpenGL ES 2.0 state of one context: fixed-function state plus the object tables
// of what the traced application created. The trace keeps one running state and copies it at
// every frame cut; a copy shares the object tables until one side changes them (ObjectTable.h)
// and shares captured bytes always.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "XQFTString.h"
#include "state/FramebufferObjects.h"
#include "state/ObjectTable.h"
#include "state/SharedBytes.h"
#include "state/TexImage.h"
#include "values/GlTokens.h"

struct SEs2Buffer
{
    uint32_t name = 0;
    uint32_t target = 0;  // GL_ARRAY_BUFFER or GL_ELEMENT_ARRAY_BUFFER at glBufferData
    SharedBytes data;     // null, or valid for `capturedSize` bytes
    uint32_t size = 0;    // as the call declared it
    uint32_t capturedSize = 0;  // bytes held in data (<= size): a short capture keeps only what it carried
    uint32_t usage = 0;
};

struct SEs2Shader
{
    uint32_t name = 0;
    uint32_t type = 0;             // GL_VERTEX_SHADER or GL_FRAGMENT_SHADER
    // The text the glShaderSource call gave, its strings joined, living as long as the trace. One
    // text a trace records again is kept once: other shaders may point at the same characters.
    const char* source = nullptr;
    uint8_t compiled = 0;
    uint8_t deletePending = 0;
    uint32_t attached = 0;  // programs holding it: a deleted shader lives until the last lets it go
};

// Whether a glCreateShader made a shader: one that returned 0 failed on the device (with or without
// an error to read), and the tracked state and the replay both pass it over.
inline bool ShaderCreated(uint32_t returned)
{
    return returned != 0;
}

struct SEs2Program
{
    uint32_t name = 0;
    uint32_t vertexShader = 0;
    uint32_t fragmentShader = 0;
    uint8_t linked = 0;
    // The sources of the shaders attached at the last link: what the program runs, whatever its
    // shaders were given, detached or deleted since. Null for a stage that had no shader or source.
    const char* linkedVertexSource = nullptr;
    const char* linkedFragmentSource = nullptr;
};

struct SEs2Uniform
{
    uint32_t program = 0;
    int32_t location = 0;
    CXQFTString name;
    uint32_t components = 0;  // 1-4 for vectors; 4, 9, 16 for matrices
    uint32_t kind = 0;        // 0 integer, 1 float, 2 float matrix
    std::vector<float> floats;
    std::vector<int32_t> ints;
};

struct SEs2Attribute
{
    uint32_t index = 0;
    uint8_t boundByName = 0;  // set by glBindAttribLocation
    CXQFTString name;
    uint32_t components = 0;
    std::vector<float> values;
};

struct SEs2VertexAttribPointer
{
    uint32_t normalized = 0;
    uint32_t buffer = 0;   // GL_ARRAY_BUFFER binding at the glVertexAttribPointer call
    int32_t size = 0;
    uint32_t type = 0;
    int32_t stride = 0;
    uint64_t pointer = 0;  // recorded client pointer or buffer offset
};

struct SEs2VertexArray
{
    CObjectTable<SEs2VertexAttribPointer> pointers;  // key = attribute index
    uint32_t elementArrayBuffer = 0;
    // Objects other than the default one: attribute index -> enabled (only the first byte is used).
    // The default object's are SEs2State::vertexAttribArrayEnabled.
    CObjectTable<unsigned int> enabled;
};

// glEnable/glDisable capabilities, in the order of SEs2State::capabilities.
inline constexpr uint32_t kEs2Capabilities[9] = {
    gltoken::BLEND,
    gltoken::CULL_FACE,
    gltoken::DEPTH_TEST,
    gltoken::DITHER,
    gltoken::POLYGON_OFFSET_FILL,
    gltoken::SAMPLE_ALPHA_TO_COVERAGE,
    gltoken::SAMPLE_COVERAGE,
    gltoken::SCISSOR_TEST,
    gltoken::STENCIL_TEST,
};
// Index of a capability in kEs2Capabilities, or -1.
int Es2CapabilityIndex(uint32_t cap);

struct SEs2State
{
    SEs2State();
    SEs2State(const SEs2State&) = default;
    SEs2State& operator=(const SEs2State&) = default;

    uint32_t textureUnitCount = 1;
    uint32_t activeTexture = gltoken::TEXTURE0;
    uint32_t arrayBufferBinding = 0;
    uint32_t texture2DBinding[32] = {};
    uint32_t textureCubeBinding[32] = {};
    uint32_t blendEquationAlpha = gltoken::FUNC_ADD;
    uint32_t blendEquationRgb = gltoken::FUNC_ADD;
    float blendColor[4] = {0, 0, 0, 0};
    uint32_t blendSrcRgb = 1;  // GL_ONE
    uint32_t blendDstRgb = 0;  // GL_ZERO
    uint32_t blendSrcAlpha = 1;
    uint32_t blendDstAlpha = 0;
    CObjectTable<SEs2Buffer> buffers;
    float clearColor[4] = {0, 0, 0, 0};
    float clearDepth = 1.0f;
    int32_t clearStencil = 0;
    uint8_t colorMask[4] = {1, 1, 1, 1};
    uint32_t cullFaceMode = gltoken::BACK;
    uint32_t depthFunc = gltoken::LESS;
    uint8_t depthMask = 1;
    float depthRangeNear = 0.0f;
    float depthRangeFar = 1.0f;
    uint8_t capabilities[9] = {};
    CObjectTable<unsigned int> vertexAttribArrayEnabled;  // only the value's first byte is used
    CObjectTable<SEs2Framebuffer> framebuffers;
    uint32_t framebufferBinding = 0;
    uint32_t frontFace = gltoken::CCW;
    uint32_t generateMipmapHint = gltoken::DONT_CARE;
    int32_t packAlignment = 4;
    int32_t unpackAlignment = 4;
    // GL_UNPACK_ROW_LENGTH_EXT, GL_UNPACK_SKIP_ROWS_EXT, GL_UNPACK_SKIP_PIXELS_EXT
    int32_t unpackRowLength = 0;
    int32_t unpackSkipRows = 0;
    int32_t unpackSkipPixels = 0;
    float polygonOffsetFactor = 0.0f;
    float polygonOffsetUnits = 0.0f;
    float lineWidth = 1.0f;
    CObjectTable<SEs2Program> programs;
    SEs2Program currentProgram;
    uint8_t deleteUsedProgram = 0;
    uint8_t shaderCompilerReleased = 1;
    CObjectTable<SEs2Renderbuffer> renderbuffers;
    uint32_t renderbufferBinding = 0;
    float sampleCoverageValue = 1.0f;
    uint8_t sampleCoverageInvert = 0;
    int32_t scissorBox[4] = {0, 0, 0, 0};
    CObjectTable<SEs2Shader> shaders;
    // Pairs: front face first, then back face.
    uint32_t stencilFunc[2] = {gltoken::ALWAYS, gltoken::ALWAYS};
    int32_t stencilRef[2] = {0, 0};
    uint32_t stencilValueMask[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    uint32_t stencilWriteMask[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    uint32_t stencilFail[2] = {gltoken::KEEP, gltoken::KEEP};
    uint32_t stencilPassDepthFail[2] = {gltoken::KEEP, gltoken::KEEP};
    uint32_t stencilPassDepthPass[2] = {gltoken::KEEP, gltoken::KEEP};
    // texture name -> mip level -> cube face index (0 for 2D images)
    CObjectTable<CObjectTable<CObjectTable<STexImage>>> textures;
    // program name -> uniform location
    CObjectTable<CObjectTable<SEs2Uniform>> uniforms;
    // program name -> attribute index: glBindAttribLocation bindings
    CObjectTable<CObjectTable<SEs2Attribute>> boundAttributes;
    // program name -> attribute index: bindings in force since the last link
    CObjectTable<CObjectTable<SEs2Attribute>> linkedAttributes;
    // program name -> how many contexts of the share group have it in use: one deleted while another
    // context uses it lives on, holding its shaders, until the last lets it go
    CObjectTable<unsigned int> programUsers;
    // program name -> its record as a context deleted it while other contexts of the share group had
    // it in use: their program in use holds the shaders it held then (AdoptOrphanedBindings), until
    // the last lets it go
    CObjectTable<SEs2Program> deletedPrograms;
    // texture name or orphan key -> how many texture-unit bindings of the share group's contexts
    // name it: a texture deleted while a unit of another context binds it lives on there
    CObjectTable<unsigned int> textureBinders;
    // orphan key -> the name its texture had when a context deleted it while units of other contexts
    // bound it: those contexts' bindings of the name hold the orphan (AdoptOrphanedBindings)
    CObjectTable<unsigned int> orphanedTextures;
    // renderbuffer name or orphan key -> how many contexts of the share group bind it, and orphan key
    // -> the name it had: as for textures, one deleted while another context binds it lives on there
    CObjectTable<unsigned int> renderbufferBinders;
    CObjectTable<unsigned int> orphanedRenderbuffers;
    // buffer name or orphan key -> how many buffer bindings of the share group's contexts name it
    // (array bindings, element buffers and attribute arrays of every vertex-array object), and orphan
    // key -> the name it had
    CObjectTable<unsigned int> bufferBinders;
    CObjectTable<unsigned int> orphanedBuffers;
    // How many orphan keys the share group gave out: keys are not given twice (KeepOrphan)
    uint32_t orphansMade = 0;
    // attribute index -> generic value (glVertexAttrib*): the context's, whichever program is in use
    CObjectTable<SEs2Attribute> genericValues;
    int32_t viewport[4] = {0, 0, 0, 0};
    uint32_t vertexArrayBinding = 0;
    CObjectTable<SEs2VertexArray> vertexArrays;
    // The images of the surfaces the context drew into that a draw or clear wrote (the bits of
    // SEs2Renderbuffer::gpuMade): they keep it across frames (objects::MarkDrawnSurface).
    uint8_t surfaceMade = 0;
};

// A texture's first face of level 0: it holds the mark of the levels generated from level 0. Null
// when the texture has no level 0.
inline const STexImage* BaseImageOf(const CObjectTable<CObjectTable<STexImage>>& levels)
{
    const CObjectTable<STexImage>* faces = levels.Get(0);
    return faces ? faces->Get(0) : nullptr;
}

// The highest level of the chain glGenerateMipmap makes from a base image of that size.
inline uint8_t TopGeneratedLevel(const STexImage& base)
{
    uint8_t top = 0;
    for (int32_t size = std::max(base.width, base.height); size > 1 && top < 31; size /= 2)
        ++top;
    return top;
}

// Whether glGenerateMipmap on a texture of these levels leaves some an earlier, longer chain made
// above the one its base makes now, that no upload has given since: they keep what that chain made.
inline bool GenerateLeavesEarlierLevels(const CObjectTable<CObjectTable<STexImage>>& levels)
{
    const STexImage* base = BaseImageOf(levels);
    if (!base)
        return false;
    for (uint32_t level = TopGeneratedLevel(*base) + 1u; level <= base->generatedTop; ++level)
        if (!levels.Contains(level))
            return true;
    return false;
}

// The source the state holds for a shader; null for name 0, an unknown shader or one without source.
inline const char* ShaderSourceOf(const SEs2State& s, uint32_t shader)
{
    const SEs2Shader* held = shader != 0 ? s.shaders.Get(shader) : nullptr;
    return held ? held->source : nullptr;
}

// The attribute-array switches in force: the bound vertex-array object's (the default object's are
// the state's own table); an object without a record has none switched.
inline const CObjectTable<unsigned int>& EnabledAttribArrays(const SEs2State& s)
{
    static const CObjectTable<unsigned int> kNone;
    if (s.vertexArrayBinding == 0)
        return s.vertexAttribArrayEnabled;
    const SEs2VertexArray* bound = s.vertexArrays.Get(s.vertexArrayBinding);
    return bound ? bound->enabled : kNone;
}

// Gives `to` the objects of `from`'s share group: the tables contexts sharing objects hold in
// common. Everything else (bindings, switches, the program in use, attribute arrays and values,
// vertex-array objects) is a context's own. The tables are shared until either side changes them.
inline void CopySharedObjects(const SEs2State& from, SEs2State& to)
{
    to.buffers = from.buffers;
    to.framebuffers = from.framebuffers;
    to.programs = from.programs;
    to.renderbuffers = from.renderbuffers;
    to.shaders = from.shaders;
    to.textures = from.textures;
    to.uniforms = from.uniforms;
    to.boundAttributes = from.boundAttributes;
    to.linkedAttributes = from.linkedAttributes;
    to.programUsers = from.programUsers;
    to.deletedPrograms = from.deletedPrograms;
    to.textureBinders = from.textureBinders;
    to.orphanedTextures = from.orphanedTextures;
    to.renderbufferBinders = from.renderbufferBinders;
    to.orphanedRenderbuffers = from.orphanedRenderbuffers;
    to.bufferBinders = from.bufferBinders;
    to.orphanedBuffers = from.orphanedBuffers;
    to.orphansMade = from.orphansMade;
}

// Before `context` (a context's state as it was stored) takes `group`'s tables: a unit, the
// renderbuffer binding or a buffer binding naming what another context deleted since then binds the object that lives
// on under an orphan key, and the program in use holds the shaders another context attached to it
// since (or left it with when it deleted it).
void AdoptOrphanedBindings(const SEs2State& group, SEs2State& context);

// Level 0 of the texture bound to GL_TEXTURE_2D on the active unit becomes `image` (a pbuffer's
// colour, SurfaceTexImage), keeping the texture's sampling parameters; the levels generated from
// the image it replaces stay as they were made. False outside the tracked units.
bool TakeSurfaceImage(SEs2State& s, STexImage image);

// A unit's binding moves from texture `old` to `texture` (names or orphan keys): the share group's
// count of bindings follows, and an orphan no unit or attachment holds any more goes.
void MoveTextureBinding(SEs2State& s, uint32_t old, uint32_t texture);
// The same for the renderbuffer binding, and for a buffer binding (an attribute array's too).
void MoveRenderbufferBinding(SEs2State& s, uint32_t old, uint32_t renderbuffer);
void MoveBufferBinding(SEs2State& s, uint32_t old, uint32_t buffer);
// The buffer bindings of a context that name `from` (the array binding, and the element buffer and
// attribute arrays of every vertex-array object) name `to` instead; the count is the caller's.
void RenameBufferBindings(SEs2State& s, uint32_t from, uint32_t to);

// A deleted `name` of `table` that bindings of other contexts of the share group still name
// (`binders` counts them): its record moves to a fresh orphan key, which `orphaned` maps to the name
// and those bindings take up on their return (AdoptOrphanedBindings). Returns the key, or 0 when no
// binding is left.
template <class Table>
uint32_t OrphanBound(SEs2State& s, Table& table, CObjectTable<unsigned int>& binders,
                     CObjectTable<unsigned int>& orphaned, uint32_t name)
{
    const unsigned int* others = std::as_const(binders).Get(name);
    if (!others)
        return 0;
    const unsigned int count = *others;
    const uint32_t kept = objects::KeepOrphan(table, name, &s.orphansMade);
    binders[kept] = count;
    binders.Erase(name);
    orphaned[kept] = name;
    return kept;
}
