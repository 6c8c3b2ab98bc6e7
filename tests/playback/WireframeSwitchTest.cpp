// Our wireframe switch on Mesa: with the switch on, each draw of the triangle modes gives the image
// of its triangles' edges drawn as lines (the reference, drawn with the switch off), from client
// indices, from an element buffer of 32-bit indices, as arrays; other modes and the switch off pass
// through unchanged; the application's element-buffer binding is put back. Taken out, the layer
// leaves the library's own entry points and no switch.
#include "Es2TestHost.h"

#include "analysis/WireframeLines.h"
#include "host/WireframeSwitch.h"

#include <vector>

using namespace es2host;

namespace {

// Size of the viewport and of every read-back. Each image is 64 * 48 * 4 = 12288 RGBA bytes.
constexpr GLsizei kW = 64, kH = 48;

class WireframeSwitch : public CEs2HostTest
{
protected:
    // The base fixture may skip the test, for example when no host is available. Nothing below may
    // then touch `gl`.
    void SetUp() override
    {
        CEs2HostTest::SetUp();
        if (IsSkipped())
            return;
        // The test goes on only when the table's switch slot holds this layer's toggle, so every
        // toggle below drives the code under test.
        ASSERT_EQ(gl->Mirbex_ToggleWireframe, &ToggleOurWireframe) << "Mesa has no switch: ours is in place";
        // The fragment shader writes white, so Lit can count lit pixels by their red byte. The
        // point size of 1 makes each point in the pass-through case cover one pixel.
        const char* vs = "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); gl_PointSize = 1.0; }";
        const char* fs = "void main() { gl_FragColor = vec4(1.0); }";
        m_program = XQF_HOST(*gl, glCreateProgram)();
        // Each shader is deleted right after it is attached. GL keeps an attached shader alive
        // until its program goes, so the program still links.
        for (auto [type, source] :
             {std::pair{GLenum(GL_VERTEX_SHADER), vs}, std::pair{GLenum(GL_FRAGMENT_SHADER), fs}}) {
            const GLuint shader = XQF_HOST(*gl, glCreateShader)(type);
            XQF_HOST(*gl, glShaderSource)(shader, 1, &source, nullptr);
            XQF_HOST(*gl, glCompileShader)(shader);
            XQF_HOST(*gl, glAttachShader)(m_program, shader);
            XQF_HOST(*gl, glDeleteShader)(shader);
        }
        // Binding "p" to location 0 before linking makes it the attribute that
        // glVertexAttribPointer(0, ...) feeds.
        XQF_HOST(*gl, glBindAttribLocation)(m_program, 0, "p");
        XQF_HOST(*gl, glLinkProgram)(m_program);
        XQF_HOST(*gl, glUseProgram)(m_program);
        XQF_HOST(*gl, glViewport)(0, 0, kW, kH);
        // Vertices of a small fan, strip and triangles alike, in pixel-centred positions.
        const float points[] = {-0.8f, -0.8f, 0.7f, -0.7f, 0.6f, 0.75f, -0.5f, 0.6f, 0.1f, 0.05f, -0.9f, 0.1f};
        // The vertices are copied into a member. A client-side attribute pointer is read at each
        // draw, so the array must outlive SetUp, which the local `points` does not.
        m_vertices.assign(std::begin(points), std::end(points));
        XQF_HOST(*gl, glVertexAttribPointer)(0, 2, GL_FLOAT, GL_FALSE, 0, m_vertices.data());
        XQF_HOST(*gl, glEnableVertexAttribArray)(0);
    }
    // The switch is turned off even after a failed assertion, so the next test starts drawing
    // filled. The program is deleted only when there is a context table.
    void TearDown() override
    {
        ToggleOurWireframe(0);
        if (gl) {
            XQF_HOST(*gl, glUseProgram)(0);
            XQF_HOST(*gl, glDeleteProgram)(m_program);
        }
    }

    // Clears to opaque black, runs `draw`, and returns the whole viewport as RGBA bytes, rows read
    // bottom first as glReadPixels gives them.
    std::vector<uint8_t> Image(const std::function<void()>& draw)
    {
        XQF_HOST(*gl, glClearColor)(0, 0, 0, 1);
        XQF_HOST(*gl, glClear)(GL_COLOR_BUFFER_BIT);
        draw();
        std::vector<uint8_t> pixels(size_t(kW) * kH * 4);
        XQF_HOST(*gl, glReadPixels)(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    // The edges of the triangles of `vertices` read in `mode`, drawn as lines with the switch off.
    std::vector<uint8_t> Reference(GLenum mode, const std::vector<uint32_t>& vertices)
    {
        // TriangleLines expands the vertices, read in `mode`, into index pairs, one pair per
        // triangle edge. These are drawn as GL_LINES from client memory. The callers turn the
        // switch off first, so the reference is never wireframed itself.
        std::vector<uint32_t> lines;
        TriangleLines(mode, vertices.data(), vertices.size(), lines);
        return Image(
            [&] { XQF_HOST(*gl, glDrawElements)(GL_LINES, GLsizei(lines.size()), GL_UNSIGNED_INT, lines.data()); });
    }
    // Counts pixels whose red byte is nonzero, stepping one 4-byte RGBA pixel at a time. White
    // pixels count and the black clear does not.
    static size_t Lit(const std::vector<uint8_t>& image)
    {
        size_t n = 0;
        for (size_t i = 0; i < image.size(); i += 4)
            n += image[i] != 0;
        return n;
    }

    GLuint m_program = 0;
    std::vector<float> m_vertices;
};

TEST_F(WireframeSwitch, TrianglesBecomeTheLinesOfTheirEdges)
{
    // The same six indices are held twice: as bytes for the client-index fan draw, and as 32-bit
    // values for Reference.
    const std::vector<uint8_t> ubyte = {0, 1, 2, 3, 4, 5};
    const std::vector<uint32_t> all = {0, 1, 2, 3, 4, 5};
    struct SCase
    {
        const char* what;
        GLenum mode;
        // A strip drawn from first 1 with count 5 reads vertices 1 to 5, so the reference must be
        // built from exactly those.
        std::vector<uint32_t> vertices;  // as the draw reads them
        std::function<void()> draw;
    };
    const std::vector<SCase> cases = {
        {"triangles as arrays", GL_TRIANGLES, all, [&] { XQF_HOST(*gl, glDrawArrays)(GL_TRIANGLES, 0, 6); }},
        {"a strip from its second vertex", GL_TRIANGLE_STRIP, {1, 2, 3, 4, 5},
         [&] { XQF_HOST(*gl, glDrawArrays)(GL_TRIANGLE_STRIP, 1, 5); }},
        {"a fan of client bytes", GL_TRIANGLE_FAN, all,
         [&] { XQF_HOST(*gl, glDrawElements)(GL_TRIANGLE_FAN, 6, GL_UNSIGNED_BYTE, ubyte.data()); }},
    };
    // For each case the test draws filled, then with the switch on, then switches off again before
    // building the reference. The reference must light something, so two blank images cannot pass
    // as equal, and the wireframe must differ from the filled image.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> filled = Image(c.draw);
        ToggleOurWireframe(1);
        const std::vector<uint8_t> wire = Image(c.draw);
        ToggleOurWireframe(0);
        const std::vector<uint8_t> reference = Reference(c.mode, c.vertices);
        EXPECT_GT(Lit(reference), 0u);
        EXPECT_EQ(wire, reference);
        EXPECT_NE(wire, filled);
    }
}

TEST_F(WireframeSwitch, ElementBufferIndicesOf32BitsAndTheBindingPutBack)
{
    // The indices sit 4 bytes into the buffer. The draw passes byte offset 4 as its pointer, so
    // the switch has to honour an offset into a bound element buffer and not treat it as client
    // memory.
    const uint32_t indices[] = {5, 0, 1, 2, 3, 4};
    GLuint buffers[2] = {};
    XQF_HOST(*gl, glGenBuffers)(2, buffers);
    XQF_HOST(*gl, glBindBuffer)(GL_ELEMENT_ARRAY_BUFFER, buffers[0]);
    // Allocates 4 + 24 = 28 bytes with no data. Only bytes 4 to 27 are filled by glBufferSubData.
    XQF_HOST(*gl, glBufferData)(GL_ELEMENT_ARRAY_BUFFER, 4 + sizeof indices, nullptr, GL_STATIC_DRAW);
    XQF_HOST(*gl, glBufferSubData)(GL_ELEMENT_ARRAY_BUFFER, 4, sizeof indices, indices);
    ToggleOurWireframe(1);
    const std::vector<uint8_t> wire = Image(
        [&] { XQF_HOST(*gl, glDrawElements)(GL_TRIANGLE_STRIP, 6, GL_UNSIGNED_INT, reinterpret_cast<void*>(4)); });
    ToggleOurWireframe(0);
    // After the switched draw, the application's element buffer must still be bound, whatever the
    // switch bound while it drew.
    GLint bound = 0;
    XQF_HOST(*gl, glGetIntegerv)(GL_ELEMENT_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), buffers[0]);
    // Unbound before Reference. Otherwise its client index pointer would be read as an offset into
    // buffers[0].
    XQF_HOST(*gl, glBindBuffer)(GL_ELEMENT_ARRAY_BUFFER, 0);
    EXPECT_EQ(wire, Reference(GL_TRIANGLE_STRIP, {5, 0, 1, 2, 3, 4}));
    XQF_HOST(*gl, glDeleteBuffers)(2, buffers);
    // Any GL error raised on the way, by the switch or the test, stays pending until this read and
    // fails here.
    EXPECT_EQ(XQF_HOST(*gl, glGetError)(), GLenum(GL_NO_ERROR));
}

TEST_F(WireframeSwitch, OtherModesAndShortStripsPassThrough)
{
    struct SCase
    {
        const char* what;
        std::function<void()> draw;
        // Two vertices make no triangle, so the strip draws nothing with the switch on or off.
        // Both images must then be blank.
        bool blank;  // the switch on draws nothing
    };
    const std::vector<SCase> cases = {
        {"points", [&] { XQF_HOST(*gl, glDrawArrays)(GL_POINTS, 0, 6); }, false},
        {"a line strip", [&] { XQF_HOST(*gl, glDrawArrays)(GL_LINE_STRIP, 0, 6); }, false},
        {"lines by index", [&] {
             const uint16_t i[] = {0, 2, 1, 3};
             XQF_HOST(*gl, glDrawElements)(GL_LINES, 4, GL_UNSIGNED_SHORT, i);
         }, false},
        {"a two-vertex strip", [&] { XQF_HOST(*gl, glDrawArrays)(GL_TRIANGLE_STRIP, 0, 2); }, true},
    };
    // The switch must leave these draws pixel-identical, and only the short strip may light
    // nothing.
    for (const SCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> off = Image(c.draw);
        ToggleOurWireframe(1);
        const std::vector<uint8_t> on = Image(c.draw);
        ToggleOurWireframe(0);
        EXPECT_EQ(on, off);
        EXPECT_EQ(Lit(on) == 0, c.blank);
    }
}

// Removing the switch empties the slot. A later toggle then changes nothing the library draws.
// Installing again succeeds once, and a second install into the now-filled slot is refused.
TEST_F(WireframeSwitch, TakenOutTheLibraryDrawsAndTheSlotIsEmpty)
{
    RemoveWireframeSwitch(*gl);
    EXPECT_EQ(gl->Mirbex_ToggleWireframe, nullptr);
    const std::vector<uint8_t> filled = Image([&] { XQF_HOST(*gl, glDrawArrays)(GL_TRIANGLES, 0, 6); });
    ToggleOurWireframe(1);  // not in the table: no effect on the library's draws
    EXPECT_EQ(Image([&] { XQF_HOST(*gl, glDrawArrays)(GL_TRIANGLES, 0, 6); }), filled);
    ToggleOurWireframe(0);
    ASSERT_TRUE(InstallWireframeSwitch(*gl));
    EXPECT_FALSE(InstallWireframeSwitch(*gl)) << "a table with a switch gets none";
}

} // namespace
