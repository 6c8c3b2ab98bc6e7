// The ES 2.0 vertex arrays and draws played by hand: client arrays pointed at their captured blocks,
// and every block, index range and buffer checked against the vertices the draw reads before the
// host draws.
#include "Es2Play.h"
#include "egl/FreshSurfaces.h"
#include "host/DrawIndices.h"
#include "host/DrawRuns.h"
#include "host/HostChecks.h"

#include "data/TraceData.h"
#include "record/XqftError.h"
#include "values/DataHolders.h"

#include <GLES3/gl3.h> // GL_HALF_FLOAT, a vertex type the host takes

#include <algorithm>
#include <vector>

namespace es2play {

namespace {

// The draws' arguments, read by name. Only the layout from format version 7 lists the index offset:
// an older record drawn from an element buffer has none to read (CPlayArgs throws).
using SDrawArraysCall = playrows::TCallOf<SPlay, xqft::es2::CEs2_glDrawArrays_v1>;
using SDrawElementsCall = playrows::TCallOf<SPlay, xqft::es2::CEs2_glDrawElements_v7>;

size_t TypeSize(GLenum type)
{
    switch (type) {
    case GL_BYTE:
    case GL_UNSIGNED_BYTE: return 1;
    case GL_SHORT:
    case GL_UNSIGNED_SHORT: return 2;
    case GL_HALF_FLOAT: return 2;
    default: return 4;
    }
}

// The number of vertices a draw reads (first + count, or the largest index + 1); false with a
// refusal when the indices cannot be read in full.
bool VerticesRead(SPlay& p, bool elements, GLuint elementBuffer, uint64_t& vertices)
{
    if (!elements) {
        const SDrawArraysCall draw{p};
        const int64_t first = draw.Item<"first">(), count = draw.Item<"count">();
        vertices = count > 0 ? uint64_t(std::max<int64_t>(first, 0) + count) : 0;
        return true;
    }
    const SDrawElementsCall draw{p};
    const GLsizei count = draw.Item<"count">();
    const GLenum type = draw.Item<"type">();
    const uint64_t bytes = uint64_t(std::max(count, 0)) * IndexSize(type);
    if (elementBuffer) {
        // A range past the buffer gives no indices: the host refuses such a draw itself. Indices
        // that cannot be read leave the client blocks unchecked: the draw is refused.
        if (!ElementBufferVertices(p.gl, elementBuffer, type, count, uint32_t(draw.Item<"indicesOffset">()),
                                   vertices)) {
            Refuse(p, "indicesOffset", "the indices of the element buffer cannot be read here");
            return false;
        }
        return true;
    }
    const auto* block = draw.Item<"indices">().data;
    const uint32_t held = block && block->GetData() ? block->size : 0;
    if (held < bytes) {
        RefuseShort(p, "indices", held, bytes);
        return false;
    }
    std::vector<uint32_t> indices;
    WidenIndices(block ? block->GetData() : nullptr, held, type, count, indices);
    vertices = VerticesOf(indices);
    return true;
}

// Whether the program in use on the host reads attribute i: a linked program with an active
// attribute (a matrix takes a location per column) there. True without a linked program in use, as
// every enabled array is then taken as read.
bool ProgramReadsAttribute(SPlay& p, GLuint i)
{
    const GLuint program = GLuint(HostInt(p.gl, GL_CURRENT_PROGRAM));
    GLint linked = 0, count = 0, longest = 0;
    if (program != 0)
        XQF_HOST(p.gl, glGetProgramiv)(program, GL_LINK_STATUS, &linked);
    if (!linked)
        return true;
    XQF_HOST(p.gl, glGetProgramiv)(program, GL_ACTIVE_ATTRIBUTES, &count);
    XQF_HOST(p.gl, glGetProgramiv)(program, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, &longest);
    std::vector<char> name(size_t(std::max(longest, 1)) + 1);
    for (GLint k = 0; k < count; ++k) {
        GLint size = 0;
        GLenum type = 0;
        name[0] = 0;
        XQF_HOST(p.gl, glGetActiveAttrib)(program, GLuint(k), GLsizei(name.size()), nullptr, &size, &type, name.data());
        const GLint location = XQF_HOST(p.gl, glGetAttribLocation)(program, name.data());
        const GLint columns = type == GL_FLOAT_MAT2 ? 2 : type == GL_FLOAT_MAT3 ? 3 : type == GL_FLOAT_MAT4 ? 4 : 1;
        if (location >= 0 && GLint(i) >= location && GLint(i) < location + columns)
            return true;
    }
    return false;
}

// Whether attribute i, read from host buffer `buffer`, holds the vertices the draw reads. The
// vertices are counted once per draw (`counted`), and for an indexed draw only when the buffer
// cannot hold every vertex its index type addresses. The array-buffer binding is left as `bound`.
bool BufferArrayFits(SPlay& p, bool elements, GLuint elementBuffer, GLuint i, GLuint buffer, GLuint bound,
                     bool& counted, uint64_t& vertices)
{
    GLint size = 0, type = 0, stride = 0;
    void* pointer = nullptr;
    XQF_HOST(p.gl, glGetVertexAttribiv)(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
    XQF_HOST(p.gl, glGetVertexAttribiv)(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
    XQF_HOST(p.gl, glGetVertexAttribiv)(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
    XQF_HOST(p.gl, glGetVertexAttribPointerv)(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    const uint64_t element = uint64_t(std::max(size, 0)) * TypeSize(GLenum(type));
    const uint64_t offset = reinterpret_cast<uintptr_t>(pointer);
    const uint64_t held = HostArrayBufferSize(p.gl, buffer, bound);
    const uint64_t recordedStride = RecordedArrayStride(i, stride);
    if (!counted && elements &&
        ArrayReadEnd(offset, recordedStride, element, MaxVerticesOf(SDrawElementsCall{p}.Item<"type">())) <= held)
        return true;
    if (!counted) {
        counted = true;
        if (!VerticesRead(p, elements, elementBuffer, vertices))
            return false;
    }
    const uint64_t end = ArrayReadEnd(offset, recordedStride, element, vertices);
    // An array left on that the program does not read is not fetched: its buffer may be shorter
    // (a program's arrays of an earlier mesh). Asked only then, off the common path.
    if (end > held && !ProgramReadsAttribute(p, i))
        return true;
    return ArrayReadFits(p, end, held);
}

// The attributes a draw may read: those below the last one given a pointer in this context, within
// the host's limit, which is asked only past the 8 every ES 2.0 host has.
GLuint AttributesToWalk(SPlay& p)
{
    const GLuint noted = NotedAttributeEnd();
    if (noted <= 8)
        return noted;
    return std::min(noted, GLuint(std::max(HostInt(p.gl, GL_MAX_VERTEX_ATTRIBS), 0)));
}

// A client array as the application pointed it (the recorded placeholder and stride), put back
// after the draw read its captured block: the host's state then holds what the application's did.
struct SClientArray
{
    GLuint index = 0;
    GLint size = 0, type = 0, normalized = 0, stride = 0;
    int64_t noted = 0;
    void* pointer = nullptr;
};

// The client arrays the draw being played pointed at captured blocks, and the array-buffer binding
// then; one list for the thread, reused from draw to draw.
struct SRepointed
{
    std::vector<SClientArray> arrays;
    GLuint arrayBuffer = 0;
};

SRepointed& RepointedArrays()
{
    thread_local SRepointed repointed;
    return repointed;
}

// Points every enabled host attribute without a buffer at its captured block (stride 0), in
// attribute order; refuses the draw when a block or an attribute's buffer is shorter than the
// vertices read. `elementBuffer` is the host's element-array binding of an indexed draw. A client
// pointer needs the array-buffer binding at 0: it is moved only then, and put back after. The
// arrays it points are listed for PutBackClientArrays.
EEnd BindClientBlocks(SPlay& p, bool elements, GLuint elementBuffer)
{
    SRepointed& repointed = RepointedArrays();
    repointed.arrays.clear();
    if (!elements)
        XQF_HOST(p.gl, glGetError)();
    const GLuint attributes = AttributesToWalk(p);
    if (attributes == 0)
        return EEnd::CheckHostError;
    const xqft::es2::CCapturedBlocks* blocks = CapturedBlocksOf(&p.call);
    const uint32_t blockCount = blocks ? blocks->Count() : 0; // once: a count walks the run's headers
    const GLuint arrayBuffer = GLuint(HostInt(p.gl, GL_ARRAY_BUFFER_BINDING));
    repointed.arrayBuffer = arrayBuffer;
    bool unbound = false;
    uint64_t vertices = 0;
    bool counted = false;
    uint32_t k = 0;
    EEnd end = EEnd::CheckHostError;
    for (GLuint i = 0; i < attributes && end != EEnd::Fail; ++i) {
        GLint enabled = 0, buffer = 0;
        void* pointer = nullptr;
        XQF_HOST(p.gl, glGetVertexAttribiv)(i, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        if (!enabled)
            continue;
        XQF_HOST(p.gl, glGetVertexAttribiv)(i, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
        if (buffer != 0) {
            if (!BufferArrayFits(p, elements, elementBuffer, i, GLuint(buffer), unbound ? 0 : arrayBuffer, counted,
                                 vertices))
                end = EEnd::Fail;
            continue;
        }
        XQF_HOST(p.gl, glGetVertexAttribPointerv)(i, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
        if (!pointer)
            continue;
        GLint size = 0, type = 0, normalized = 0;
        XQF_HOST(p.gl, glGetVertexAttribiv)(i, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
        XQF_HOST(p.gl, glGetVertexAttribiv)(i, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
        XQF_HOST(p.gl, glGetVertexAttribiv)(i, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
        if (k >= blockCount) {
            if (!elements) {
                if (unbound)
                    XQF_HOST(p.gl, glBindBuffer)(GL_ARRAY_BUFFER, arrayBuffer);
                throw CXqftError(kSubscriptError);
            }
            XQF_HOST(p.gl, glDisableVertexAttribArray)(i);
            continue;
        }
        const xqft::es2::SCapturedBlock block = blocks->At(k++);
        if (!counted) {
            counted = true;
            if (!VerticesRead(p, elements, elementBuffer, vertices)) {
                end = EEnd::Fail;
                break;
            }
        }
        const uint64_t needed = vertices * uint64_t(std::max(size, 0)) * TypeSize(GLenum(type));
        if ((block.bytes ? block.size : 0) < needed) {
            end = Refuse(p, nullptr, "the client array of attribute %u holds %u bytes of the %llu the host reads", i,
                         block.bytes ? block.size : 0u, static_cast<unsigned long long>(needed));
            break;
        }
        if (arrayBuffer != 0 && !unbound) {
            XQF_HOST(p.gl, glBindBuffer)(GL_ARRAY_BUFFER, 0);
            unbound = true;
        }
        GLint stride = 0;
        XQF_HOST(p.gl, glGetVertexAttribiv)(i, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
        repointed.arrays.push_back({i, size, type, normalized, stride, int64_t(RecordedArrayStride(i, stride)), pointer});
        XQF_HOST(p.gl, glVertexAttribPointer)(i, size, GLenum(type), GLboolean(normalized), 0, block.bytes);
        NoteArrayStride(i, 0);
    }
    if (unbound)
        XQF_HOST(p.gl, glBindBuffer)(GL_ARRAY_BUFFER, arrayBuffer);
    return end;
}

// Points the client arrays BindClientBlocks moved back at the application's placeholders, with
// their strides (the array-buffer binding at 0 for it, as there).
void PutBackClientArrays(SPlay& p)
{
    SRepointed& repointed = RepointedArrays();
    if (repointed.arrays.empty())
        return;
    const GLuint arrayBuffer = repointed.arrayBuffer;
    if (arrayBuffer != 0)
        XQF_HOST(p.gl, glBindBuffer)(GL_ARRAY_BUFFER, 0);
    for (const SClientArray& a : repointed.arrays) {
        XQF_HOST(p.gl, glVertexAttribPointer)(a.index, a.size, GLenum(a.type), GLboolean(a.normalized), a.stride,
                                              a.pointer);
        NoteArrayStride(a.index, int32_t(a.noted));
    }
    if (arrayBuffer != 0)
        XQF_HOST(p.gl, glBindBuffer)(GL_ARRAY_BUFFER, arrayBuffer);
    repointed.arrays.clear();
}

EEnd DrawArrays(SPlay& play)
{
    SDrawArraysCall p{play};
    const GLenum mode = p.Item<"mode">();
    const GLint first = p.Item<"first">();
    const GLsizei count = p.Item<"count">();
    if (!DrawCountFits(p, mode, first, count) || !DrawRunsFit(p.gl, p, p.playback, uint64_t(count)) ||
        BindClientBlocks(p, false, 0) == EEnd::Fail)
        return EEnd::Fail;
    XQF_HOST(p.gl, glDrawArrays)(mode, first, count);
    PutBackClientArrays(p);
    return EEnd::CheckHostError;
}

EEnd DrawElements(SPlay& play)
{
    SDrawElementsCall p{play};
    const GLenum mode = p.Item<"mode">();
    if (!DrawCountFits(p, mode, 0, p.Item<"count">()) ||
        !DrawRunsFit(p.gl, p, p.playback, uint64_t(std::max(p.Item<"count">(), 0))))
        return EEnd::Fail;
    const GLuint elementBuffer = GLuint(HostInt(p.gl, GL_ELEMENT_ARRAY_BUFFER_BINDING));
    if (elementBuffer && !ElementRangeFits(p.gl, p, p.Item<"type">(), p.Item<"count">(),
                                           uint32_t(p.Item<"indicesOffset">())))
        return EEnd::Fail;
    if (BindClientBlocks(p, true, elementBuffer) == EEnd::Fail)
        return EEnd::Fail;
    const GLsizei count = p.Item<"count">();
    const GLenum type = p.Item<"type">();
    const void* indices = nullptr;
    if (elementBuffer) {
        indices = reinterpret_cast<const void*>(uintptr_t(uint32_t(p.Item<"indicesOffset">())));
    } else {
        // The index bytes were checked with the client blocks when any array is client-side.
        const auto* block = p.Item<"indices">().data;
        const uint64_t needed = uint64_t(std::max(count, 0)) * IndexSize(type);
        const uint32_t held = block && block->GetData() ? block->size : 0;
        if (held < needed)
            return RefuseShort(p, "indices", held, needed);
        indices = block ? block->GetData() : nullptr;
    }
    p.playback.CheckEs2Error();
    XQF_HOST(p.gl, glDrawElements)(mode, count, type, indices);
    p.playback.CheckEs2Error();
    PutBackClientArrays(p);
    return EEnd::CheckHostError;
}

} // namespace

XQF_CASE(glVertexAttribPointer)
{
    // With a buffer bound the pointer is an offset; else a placeholder the draws replace.
    XQF_HOST(p.gl, glVertexAttribPointer)(p.Item<"index">(), p.Item<"size">(), p.Item<"type">(),
                                          GLboolean(p.Item<"normalized">()), p.Item<"stride">(),
                                          reinterpret_cast<const void*>(uintptr_t(uint32_t(p.Item<"ptr">()))));
    NoteArrayStride(p.Item<"index">(), p.Item<"stride">());
    return EEnd::CheckHostError;
}

XQF_CASE(glDrawArrays) { return DrawArrays(p); }

XQF_CASE(glDrawElements) { return DrawElements(p); }

XQF_CASE(glViewport)
{
    GLint width = p.Item<"width">(), height = p.Item<"height">();
    if (HostInt(p.gl, GL_FRAMEBUFFER_BINDING) == GLint(p.playback.DefaultFramebuffer()))
        LowerViewportToSurface(width, height);
    XQF_HOST(p.gl, glViewport)(p.Item<"x">(), p.Item<"y">(), width, height);
    return EEnd::CheckHostError;
}

} // namespace es2play
