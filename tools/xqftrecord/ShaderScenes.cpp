// A vertex shader shared by two programs and deleted while both hold it: it lives on, delete
// pending, until the last program lets it go, by a detach or by the program's own deletion (at once
// when the program is not in use, else when another is made current).
#include "Scenes.h"

using namespace scene;

namespace {

constexpr uint32_t kW = 48, kH = 32;

const char* const kShiftedVertex =
    "attribute vec4 a_position;\nattribute vec4 a_color;\nvarying vec4 v_color;\n"
    "void main() { gl_Position = a_position + vec4(0.0, 0.1, 0.0, 0.0); v_color = a_color; }\n";
const char* const kSwappedFragment =
    "precision mediump float;\nvarying vec4 v_color;\nvoid main() { gl_FragColor = v_color.bgra; }\n";

GLuint Shader(CRecorder& r, GLenum type, const char* source)
{
    const GLuint shader = REC_GL_NAMED(r, glCreateShader, "shader")(type);
    r.ShaderSource(shader, {source});
    GL(glCompileShader)(Name{"shader", shader});
    return shader;
}

GLuint Linked(CRecorder& r, GLuint vertex, GLuint fragment)
{
    const GLuint program = REC_GL_NAMED(r, glCreateProgram, "program")();
    GL(glAttachShader)(Name{"program", program}, Name{"shader", vertex});
    GL(glAttachShader)(Name{"program", program}, Name{"shader", fragment});
    GL(glBindAttribLocation)(Name{"program", program}, GLuint(0), Text{"a_position"});
    GL(glBindAttribLocation)(Name{"program", program}, GLuint(1), Text{"a_color"});
    GL(glLinkProgram)(Name{"program", program});
    return program;
}

void Draw(CRecorder& r, GLuint program, float x0, float x1, float shade)
{
    GL(glUseProgram)(Name{"program", program});
    ColorQuad(r, Quad(x0, -0.8f, x1, 0.8f), 0.9f, shade, 0.1f);
}

// Programs a (vertex + plain fragment) and b (vertex + swapped fragment) share the vertex shader.
// Frame 1 deletes it and swaps it in a for another (shifted) one; frame 2 swaps it back into a and
// deletes b's fragment shader; frame 3 deletes b while in use, draws with it and makes a current (b
// and its fragment shader go), links a program d of a's two shaders and draws with it, detaches the
// vertex shader from a, deletes a's fragment shader, then a and d, not in use (both shaders go with
// d), and makes a program anew, which frames 4 and 5 draw with.
void SharedShader(CRecorder& r)
{
    const SWindow w = Open(r, kW, kH);
    const GLuint vertex = Shader(r, GL_VERTEX_SHADER, kColorVertex);
    const GLuint shifted = Shader(r, GL_VERTEX_SHADER, kShiftedVertex);
    const GLuint plain = Shader(r, GL_FRAGMENT_SHADER, kColorFragment);
    const GLuint swapped = Shader(r, GL_FRAGMENT_SHADER, kSwappedFragment);
    const GLuint a = Linked(r, vertex, plain);
    const GLuint b = Linked(r, vertex, swapped);
    const auto swap = [&r, a](GLuint out, GLuint in) {
        GL(glDetachShader)(Name{"program", a}, Name{"shader", out});
        GL(glAttachShader)(Name{"program", a}, Name{"shader", in});
        GL(glLinkProgram)(Name{"program", a});
    };
    GLuint remade = 0;
    for (int f = 1; f <= 5; ++f) {
        GL(glClearColor)(0.1f, 0.1f * f, 0.2f, 1.0f);
        GL(glClear)(GLbitfield(GL_COLOR_BUFFER_BIT));
        const float shade = 0.15f * f;
        if (f == 1) {
            Draw(r, a, -0.9f, -0.1f, shade);
            Draw(r, b, 0.1f, 0.9f, shade);
            GL(glDeleteShader)(Name{"shader", vertex});
            swap(vertex, shifted);
        } else if (f == 2) {
            Draw(r, a, -0.9f, -0.1f, shade);
            Draw(r, b, 0.1f, 0.9f, shade);
            swap(shifted, vertex);
            GL(glDeleteShader)(Name{"shader", swapped});
        } else if (f == 3) {
            Draw(r, a, -0.9f, -0.1f, shade);
            GL(glUseProgram)(Name{"program", b});
            GL(glDeleteProgram)(Name{"program", b});
            ColorQuad(r, Quad(0.1f, -0.8f, 0.9f, 0.8f), 0.9f, shade, 0.1f);
            GL(glUseProgram)(Name{"program", a});
            const GLuint d = Linked(r, vertex, plain);
            Draw(r, d, -0.3f, 0.3f, 1.0f);
            GL(glDetachShader)(Name{"program", a}, Name{"shader", vertex});
            GL(glDeleteShader)(Name{"shader", plain});
            GL(glUseProgram)(Name{"program", 0u});
            GL(glDeleteProgram)(Name{"program", a});
            GL(glDeleteProgram)(Name{"program", d});
            // The next frame starts in a program of its own, with the colour it draws in (a generic
            // value a restore sends with the program in use).
            remade = Linked(r, Shader(r, GL_VERTEX_SHADER, kColorVertex), Shader(r, GL_FRAGMENT_SHADER, kColorFragment));
            GL(glUseProgram)(Name{"program", remade});
            GL(glVertexAttrib4f)(GLuint(1), 0.9f, 0.75f, 0.1f, 1.0f);
        } else {
            Draw(r, remade, -0.5f, 0.5f, shade);
        }
        r.SwapBuffers(w.surface);
    }
}

} // namespace

const std::vector<SScene>& ShaderScenes()
{
    static const std::vector<SScene> scenes = {
        {"shared-shader",
         "a vertex shader shared by two programs, deleted, detached from one; the programs deleted in use and not",
         &SharedShader},
    };
    return scenes;
}
