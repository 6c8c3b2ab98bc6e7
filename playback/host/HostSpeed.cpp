/*
 * Works out the host renderer's shader throughput in operations per second, once per process.
 * HostOperationsPerSecond first looks for a figure kept for this renderer key in a text file in
 * the user's cache folder. Failing that, it draws a costly square on a pbuffer context of its own,
 * and keeps that figure for later runs. HostSpeedMeasuredHere swaps a cached figure for a fresh
 * measurement at most once. The figure and where it came from are shared under one mutex.
 */
#include "HostSpeed.h"

#include "HostCurrent.h"
#include "ShaderRunCost.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// The measuring draw: a square of kSide pixels, each running a loop of maths and texture reads as
// costly shaders do.
constexpr int kSide = 512;  // many tiles: a renderer of many threads runs them all
// Passes the square's corners straight through; attribute p is bound to location 0 before the
// link.
constexpr const char* kVertexSource = "attribute vec2 p;\nvoid main() { gl_Position = vec4(p, 0.0, 1.0); }\n";
// Sixteen rounds of sin, a texture read and a matrix multiply per pixel; the per-pixel operation
// count multiplied in at the end comes from ShaderRun on this same source, so the cost and the
// count change together.
constexpr const char* kFragmentSource =
    "precision highp float;\nuniform sampler2D s;\nuniform mat4 m;\nvoid main() {\n"
    "  vec4 c = vec4(gl_FragCoord.xy / 64.0, 0.5, 1.0);\n"
    "  for (int i = 0; i < 16; i++) {\n"
    "    c = sin(c) * 0.9 + c.yzwx * 0.1;\n"
    "    c += texture2D(s, c.xy) * 0.01 + vec4(length(c.xyz));\n"
    "    c = m * c;\n"
    "  }\n  gl_FragColor = c;\n}\n";
// Figures no host runs: a cache line outside them is not believed.
constexpr double kSlowest = 1e5, kFastest = 1e14;
// At most this much of the cache file is read; anything after it is ignored.
constexpr size_t kMostCacheBytes = 64 * 1024;
// Cache lines kept, counting the new one.
constexpr size_t kMostRenderers = 32;

// XDG_CACHE_HOME is used only when it is absolute, else HOME/.cache; an empty result, when neither
// is absolute, turns the cache off.
std::string CachePath()
{
    const char* cache = std::getenv("XDG_CACHE_HOME");
    const char* home = std::getenv("HOME");
    if (cache && *cache == '/')
        return std::string(cache) + "/xqftrace/host-speed";
    return home && *home == '/' ? std::string(home) + "/.cache/xqftrace/host-speed" : std::string();
}

// A missing or unreadable file reads nothing (gcount 0) and gives an empty string.
std::string ReadCache(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string text(kMostCacheBytes, '\0');
    in.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(std::max<std::streamsize>(in.gcount(), 0)));
    return text;
}

void WriteCache(const std::string& path, const std::string& text)
{
    // A folder that cannot be made leaves the figure unkept: the next run measures again.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    // Written under a per-process name and then renamed over the cache, so concurrent processes
    // never interleave lines and a reader sees either the old file or the new one whole.
    const std::string part = path + ".part" + std::to_string(::getpid());
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out)
            return (void)std::remove(part.c_str());
    }
    // A failed rename leaves the old cache as it was and removes the partial file.
    if (std::rename(part.c_str(), path.c_str()) != 0)
        std::remove(part.c_str());
}

// The renderer a figure holds for: the host library's renderer and version, and the processors
// and threads a software renderer spreads over.
std::string RendererKey(SEs2Host& gl)
{
    // A renderer that answers null is written as "?".
    const auto text = [&](GLenum name) {
        const auto* s = reinterpret_cast<const char*>(XQF_HOST(gl, glGetString)(name));
        return std::string(s ? s : "?");
    };
    // LP_NUM_THREADS changes how a software renderer spreads its work, so it is part of the key,
    // cut to 16 characters.
    const char* threads = std::getenv("LP_NUM_THREADS");
    std::string key = text(GL_RENDERER) + " | " + text(GL_VERSION) + " | " +
                      std::to_string(std::thread::hardware_concurrency()) + " cpus | " +
                      (threads ? std::string(threads).substr(0, 16) : std::string("-"));
    // Tabs and line breaks would split the tab-separated, one-line-per-renderer cache format, so
    // they become spaces and the key matches in KeptHostSpeed.
    std::replace_if(key.begin(), key.end(), [](char c) { return c == '\n' || c == '\t' || c == '\r'; }, ' ');
    return key;
}

// No compile status is checked; a failed compile shows up as the link failure read afterwards.
GLuint Compiled(SEs2Host& gl, GLenum type, const char* source)
{
    const GLuint shader = XQF_HOST(gl, glCreateShader)(type);
    XQF_HOST(gl, glShaderSource)(shader, 1, &source, nullptr);
    XQF_HOST(gl, glCompileShader)(shader);
    return shader;
}

// Draws the measuring square on the current context: the operations a second, 0 when it failed.
double MeasureOnCurrent(SEs2Host& gl)
{
    const GLuint shaders[2] = {Compiled(gl, GL_VERTEX_SHADER, kVertexSource),
                               Compiled(gl, GL_FRAGMENT_SHADER, kFragmentSource)};
    const GLuint program = XQF_HOST(gl, glCreateProgram)();
    for (GLuint shader : shaders)
        XQF_HOST(gl, glAttachShader)(program, shader);
    // Location 0 matches the attribute pointer and enable set up below.
    XQF_HOST(gl, glBindAttribLocation)(program, 0, "p");
    XQF_HOST(gl, glLinkProgram)(program);
    GLint linked = GL_FALSE;
    XQF_HOST(gl, glGetProgramiv)(program, GL_LINK_STATUS, &linked);
    // A fixed scatter of byte values, so texture reads differ from pixel to pixel.
    std::vector<uint8_t> texels(64 * 64 * 4);
    for (size_t i = 0; i < texels.size(); ++i)
        texels[i] = uint8_t(i * 2654435761u >> 24);
    GLuint texture = 0, buffer = 0;
    XQF_HOST(gl, glGenTextures)(1, &texture);
    XQF_HOST(gl, glBindTexture)(GL_TEXTURE_2D, texture);
    XQF_HOST(gl, glTexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    XQF_HOST(gl, glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    XQF_HOST(gl, glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    XQF_HOST(gl, glTexParameteri)(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // Four corners drawn as a triangle strip cover the whole viewport.
    const float square[] = {-1, -1, 1, -1, -1, 1, 1, 1};
    XQF_HOST(gl, glGenBuffers)(1, &buffer);
    XQF_HOST(gl, glBindBuffer)(GL_ARRAY_BUFFER, buffer);
    XQF_HOST(gl, glBufferData)(GL_ARRAY_BUFFER, sizeof square, square, GL_STATIC_DRAW);
    XQF_HOST(gl, glVertexAttribPointer)(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    XQF_HOST(gl, glEnableVertexAttribArray)(0);
    XQF_HOST(gl, glViewport)(0, 0, kSide, kSide);
    XQF_HOST(gl, glUseProgram)(program);
    // A turn of the pixel's colour, so that texture reads land apart from pixel to pixel.
    const float turn[16] = {0.6f, 0.8f, 0, 0, -0.8f, 0.6f, 0, 0, 0, 0, 0.6f, 0.8f, 0, 0, -0.8f, 0.6f};
    XQF_HOST(gl, glUniformMatrix4fv)(XQF_HOST(gl, glGetUniformLocation)(program, "m"), 1, GL_FALSE, turn);
    double fastest = 0;
    // An unlinked program draws nothing, leaving fastest at 0, so the function returns 0.
    if (linked == GL_TRUE) {
        using Clock = std::chrono::steady_clock;
        // Kept out of the timing, as is its glFinish.
        XQF_HOST(gl, glDrawArrays)(GL_TRIANGLE_STRIP, 0, 4);  // the first draw builds the code
        XQF_HOST(gl, glFinish)();
        const Clock::time_point start = Clock::now();
        // The fastest of several draws: other work on the machine slows some of them.
        for (int draw = 0; draw < 32 && (draw < 3 || Clock::now() - start < std::chrono::milliseconds(150)); ++draw) {
            const Clock::time_point before = Clock::now();
            XQF_HOST(gl, glDrawArrays)(GL_TRIANGLE_STRIP, 0, 4);
            XQF_HOST(gl, glFinish)();
            const double seconds = std::chrono::duration<double>(Clock::now() - before).count();
            // A zero duration is skipped rather than counted as an infinite rate.
            if (seconds > 0)
                fastest = std::max(fastest, 1 / seconds);
        }
    }
    XQF_HOST(gl, glDeleteBuffers)(1, &buffer);
    XQF_HOST(gl, glDeleteTextures)(1, &texture);
    XQF_HOST(gl, glDeleteProgram)(program);
    for (GLuint shader : shaders)
        XQF_HOST(gl, glDeleteShader)(shader);
    // Draws per second times operations per pixel times 512 × 512 pixels; for example, 100 draws/s
    // at 200 operations gives 100 × 200 × 262144 ≈ 5.24e9.
    return fastest * ShaderRun(kFragmentSource, true).operations * kSide * kSide;
}

// Measures on a context and pbuffer of its own on the current display, then makes the context,
// surfaces and display current again that were.
double Measure(SEs2Host& gl)
{
    SEglHost& egl = *SEglHost::Instance();
    // With no current display nothing is measured; 0 makes the caller fall back to its assumed
    // figure.
    const EGLDisplay display = XQF_HOST(egl, eglGetCurrentDisplay)();
    if (display == EGL_NO_DISPLAY)
        return 0;
    const EGLSurface draw = XQF_HOST(egl, eglGetCurrentSurface)(EGL_DRAW);
    const EGLSurface read = XQF_HOST(egl, eglGetCurrentSurface)(EGL_READ);
    const EGLContext context = XQF_HOST(egl, eglGetCurrentContext)();
    const EGLint attribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                              EGL_RED_SIZE,        8,                  EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    // Only the first matching config is taken.
    if (!XQF_HOST(egl, eglChooseConfig)(display, attribs, &config, 1, &count) || count < 1)
        return 0;
    const EGLint size[] = {EGL_WIDTH, kSide, EGL_HEIGHT, kSide, EGL_NONE};
    const EGLSurface pbuffer = XQF_HOST(egl, eglCreatePbufferSurface)(display, config, size);
    const EGLint version[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
    // Shares with no context, so no application objects are touched by the measurement.
    const EGLContext own = XQF_HOST(egl, eglCreateContext)(display, config, EGL_NO_CONTEXT, version);
    double figure = 0;
    if (pbuffer != EGL_NO_SURFACE && own != EGL_NO_CONTEXT &&
        HostMakeCurrent(display, pbuffer, pbuffer, own) == EGL_SUCCESS) {
        figure = MeasureOnCurrent(gl);
        // Put back only when the own context was made current; the own context and pbuffer are
        // destroyed after this, so they are no longer current by then.
        HostMakeCurrent(display, draw, read, context);
    }
    if (own != EGL_NO_CONTEXT)
        XQF_HOST(egl, eglDestroyContext)(display, own);
    if (pbuffer != EGL_NO_SURFACE)
        XQF_HOST(egl, eglDestroySurface)(display, pbuffer);
    return figure;
}

} // namespace

// Lines read "figure<TAB>renderer". The first line whose renderer is exactly this key and whose
// figure parses whole and lies within [kSlowest, kFastest] wins; a figure field longer than 32
// characters is skipped.
double KeptHostSpeed(std::string_view text, std::string_view renderer)
{
    while (!text.empty()) {
        // A last line with no newline ends at the text's end.
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const size_t tab = line.find('\t');
        if (tab == std::string_view::npos || line.substr(tab + 1) != renderer || tab > 32)
            continue;
        const std::string figure(line.substr(0, tab));
        char* stop = nullptr;
        const double value = std::strtod(figure.c_str(), &stop);
        // "2.5e+09" parses to its end and is returned; "2.5e9x" stops short of it and the line is
        // skipped.
        if (stop == figure.c_str() + figure.size() && std::isfinite(value) && value >= kSlowest && value <= kFastest)
            return value;
    }
    return 0;
}

// The new figure goes first, with six significant digits, then up to kMostRenderers - 1 older
// lines of other renderers; old lines for this renderer and lines with no tab are dropped.
std::string WithHostSpeed(std::string_view text, std::string_view renderer, double figure)
{
    char line[64];
    std::snprintf(line, sizeof line, "%.6g\t", figure);
    std::string out = line + std::string(renderer) + "\n";
    size_t kept = 1;
    while (!text.empty() && kept < kMostRenderers) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view other = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        const size_t tab = other.find('\t');
        if (tab == std::string_view::npos || other.substr(tab + 1) == renderer)
            continue;
        out += std::string(other) + "\n";
        ++kept;
    }
    return out;
}

namespace {

// The process's figure, and whether it came from the cache rather than from a measure here.
std::mutex g_speedLock;
// Zero means not yet known.
double g_speed = 0;
bool g_speedFromCache = false;

} // namespace

// Once set, including to the fallback below, the figure is returned without reading or measuring
// again.
double HostOperationsPerSecond(SEs2Host& gl)
{
    const std::lock_guard<std::mutex> hold(g_speedLock);
    if (g_speed > 0)
        return g_speed;
    const std::string key = RendererKey(gl);
    const std::string path = CachePath();
    if (!path.empty())
        g_speed = KeptHostSpeed(ReadCache(path), key);
    if (g_speed > 0) {
        g_speedFromCache = true;
        return g_speed;
    }
    g_speed = Measure(gl);
    // An out-of-range measurement is replaced by kAssumedOperationsPerSecond and never written to
    // the cache.
    if (!(g_speed >= kSlowest && g_speed <= kFastest))
        return g_speed = kAssumedOperationsPerSecond;
    if (!path.empty())
        WriteCache(path, WithHostSpeed(ReadCache(path), key, g_speed));
    return g_speed;
}

// Re-measures only when the figure came from the cache, and clears that flag first so it never
// tries twice; a failed measurement keeps the cached figure.
double HostSpeedMeasuredHere(SEs2Host& gl)
{
    const std::lock_guard<std::mutex> hold(g_speedLock);
    if (!g_speedFromCache)
        return g_speed;
    g_speedFromCache = false;
    const double fresh = Measure(gl);
    if (!(fresh >= kSlowest && fresh <= kFastest))
        return g_speed;
    g_speed = fresh;
    if (const std::string path = CachePath(); !path.empty())
        WriteCache(path, WithHostSpeed(ReadCache(path), RendererKey(gl), fresh));
    return g_speed;
}
