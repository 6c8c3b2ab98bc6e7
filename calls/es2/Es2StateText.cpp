/*
 * Turns an SEs2State into readable text. Floats and Ints join number arrays into strings. The
 * hand-written line functions each print one kind of object through CStateLines, one line per
 * entry. A static TStateListing, built once from the included field rows together with Head, makes
 * the whole listing. DescribeEs2State asks that listing to describe the state.
 */
#include "Es2StateText.h"

#include "state/Es2State.h"
#include "state/StateLines.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Joins the values with single spaces, using %g (six significant digits), so {1, 0.5} gives "1
// 0.5". An empty vector gives an empty string.
std::string Floats(const std::vector<float>& v)
{
    std::string out;
    char b[32];
    for (float f : v) {
        snprintf(b, sizeof b, out.empty() ? "%g" : " %g", double(f));
        out += b;
    }
    return out;
}

// Same joining as Floats, but with std::to_string, so {3, -1} gives "3 -1". An empty vector gives
// an empty string.
std::string Ints(const std::vector<int32_t>& v)
{
    std::string out;
    for (int32_t i : v) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(i);
    }
    return out;
}

// ---- the hand-written lines ----------------------------------------------------------------------

void UnitLines(CStateLines& out, const SEs2State& s)
{
    // Checks all 32 units but prints a unit only when its 2D or cube binding is nonzero, so a
    // state with no bindings adds no lines.
    for (uint32_t u = 0; u < 32; ++u)
        if (s.texture2DBinding[u] || s.textureCubeBinding[u])
            out("  unit %u: 2d=%u cube=%u", u, s.texture2DBinding[u], s.textureCubeBinding[u]);
}

void AttribArrayLines(CStateLines& out, const SEs2State& s)
{
    // Only the low byte of each record is printed as the enabled value.
    for (const auto& e : s.vertexAttribArrayEnabled)
        out("attribArray %u: enabled=%u", e.key, e.record & 0xFF);
}

void VertexArrayLines(CStateLines& out, const SEs2State& s)
{
    for (const auto& va : s.vertexArrays) {
        out("vertexArray %u: elementBuffer=%u", va.key, va.record.elementArrayBuffer);
        for (const auto& e : va.record.enabled)
            out("  attribArray %u: enabled=%u", e.key, e.record & 0xFF);
        // The pointer is widened to unsigned long long so that it always matches %llX, whatever
        // the field's own width.
        for (const auto& p : va.record.pointers)
            out("  pointer %u: size=%d type=0x%X normalized=%u stride=%d buffer=%u pointer=0x%llX", p.key,
                p.record.size, p.record.type, p.record.normalized, p.record.stride, p.record.buffer,
                static_cast<unsigned long long>(p.record.pointer));
    }
}

void BufferLines(CStateLines& out, const SEs2State& s)
{
    // The data field shows only whether bytes are present; the sum covers just the captured size.
    for (const auto& b : s.buffers)
        out("buffer %u: target=0x%X size=%u captured=%u usage=0x%X data=%s sum=%s", b.key, b.record.target,
            b.record.size, b.record.capturedSize, b.record.usage, b.record.data ? "yes" : "no",
            BytesSum(b.record.data, b.record.capturedSize).c_str());
}

void FramebufferObjectLines(CStateLines& out, const SEs2State& s)
{
    DescribeFramebufferObjects(out, s.framebuffers, s.renderbuffers);
}

void ShaderLines(CStateLines& out, const SEs2State& s)
{
    // The source length is counted up to its terminating NUL; a null source counts as 0 chars.
    for (const auto& sh : s.shaders)
        out("shader %u: type=0x%X compiled=%u deletePending=%u attached=%u source=%zu chars", sh.key, sh.record.type,
            sh.record.compiled, sh.record.deletePending, sh.record.attached,
            sh.record.source ? strlen(sh.record.source) : size_t(0));
}

void ProgramLines(CStateLines& out, const SEs2State& s)
{
    for (const auto& p : s.programs)
        out("program %u: vertex=%u fragment=%u linked=%u", p.key, p.record.vertexShader, p.record.fragmentShader,
            p.record.linked);
}

// The bound attributes, the linked ones, then the generic values.
void AttributeLines(CStateLines& out, const SEs2State& s)
{
    // The list holds label and pointer pairs, so the two tables are walked in place, bound before
    // linked, without being copied.
    for (const auto& table :
         {std::make_pair("bound", &s.boundAttributes), std::make_pair("linked", &s.linkedAttributes)})
        for (const auto& p : *table.second)
            for (const auto& a : p.record)
                out("%s attribute %u/%u: name=%s byName=%u components=%u values=%s", table.first, p.key, a.key,
                    a.record.name.CStr(), a.record.boundByName, a.record.components, Floats(a.record.values).c_str());
    for (const auto& a : s.genericValues)
        out("generic attribute %u: components=%u values=%s", a.key, a.record.components, Floats(a.record.values).c_str());
}

void UniformLines(CStateLines& out, const SEs2State& s)
{
    for (const auto& p : s.uniforms)
        for (const auto& u : p.record)
            out("uniform %u/%u: name=%s kind=%u components=%u floats=%s ints=%s", p.key, u.key, u.record.name.CStr(),
                u.record.kind, u.record.components, Floats(u.record.floats).c_str(), Ints(u.record.ints).c_str());
}

void TextureLines(CStateLines& out, const SEs2State& s)
{
    for (const auto& t : s.textures)
        for (const auto& level : t.record)
            for (const auto& face : level.record) {
                // Textures nest three tables deep: texture, then level, then face, and each face's
                // image gives one line.
                const STexImage& i = face.record;
                out("texture %u level %u face %u: target=0x%X %dx%d format=0x%X/0x%X type=0x%X align=%d size=%u "
                    "captured=%u compressed=%u filters=0x%X/0x%X wrap=0x%X/0x%X data=%s sum=%s",
                    t.key, level.key, face.key, i.target, i.width, i.height, i.format, i.internalFormat, i.type,
                    i.unpackAlignment, i.size, i.capturedSize, i.compressed, i.minFilter, i.magFilter, i.wrapS, i.wrapT,
                    i.data ? "yes" : "no", BytesSum(i.data.Joined(i.capturedSize), i.capturedSize).c_str());
            }
}

// ---- the listing from the field rows --------------------------------------------------------------

// The listing's places in order; the ones with a head are lines made of the fields' fragments.
enum class EPlace : uint8_t
{
    // The enumerator order is the place order that Head is indexed by.
    Blend, Capabilities, Depth, StencilFront, StencilBack, Clear, Masks, Raster, Viewport, Scissor, Bindings,
    Units, AttribArrays, VertexArrays, Buffers, FramebufferObjects, Shaders, ProgramInUse, Programs, Attributes,
    Uniforms, Textures,
};

// Turns a place index into its heading. Places with no case here return an empty string; for
// example, 11 is Units and gives "".
const char* Head(int place)
{
    switch (EPlace(place)) {
    case EPlace::Blend: return "blend:";
    case EPlace::Capabilities: return "capabilities:";
    case EPlace::Depth: return "depth:";
    case EPlace::StencilFront: return "stencil front:";
    case EPlace::StencilBack: return "stencil back:";
    case EPlace::Clear: return "clear:";
    case EPlace::Masks: return "masks:";
    case EPlace::Raster: return "raster:";
    case EPlace::Viewport: return "viewport:";
    case EPlace::Scissor: return "scissor:";
    case EPlace::Bindings: return "bindings:";
    case EPlace::ProgramInUse: return "program in use:";
    default: return "";
    }
}

const TStateListing<SEs2State>& Listing()
{
    using State = SEs2State;
    // Built on the first call only, since a function-local static is initialised once. Its rows
    // come from the two included files.
    static const TStateListing<State> listing({
#include "state/TextParts.h"
#include "state/Es2Fields.def"
        }, Head);
    return listing;
}

} // namespace

// Each call formats through the one shared listing.
std::string DescribeEs2State(const SEs2State& s) { return Listing().Describe(s); }
