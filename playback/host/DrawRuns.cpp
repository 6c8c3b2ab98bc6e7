#include "DrawRuns.h"

#include "DrawIndices.h"
#include "HostInt.h"
#include "HostShaderSettle.h"
#include "HostSpeed.h"
#include "ShaderLoopGuard.h"
#include "ShaderRunCost.h"
#include "Playback.h"

#include <GLES2/gl2.h>
#include <GLES3/gl31.h>  // the level size queries of glGetTexLevelParameteriv

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// A compiled shader: the source the host compiled. Its run is read with the front end (the costliest
// part of the checks) at the first draw of a program it is linked into: most programs a toolkit
// links are never drawn with, or only by draws a replay leaves out.
struct SShaderRuns
{
    std::string source;
    bool fragment = false;
    std::vector<uint32_t> guarded;  // the lines of its loops the host runs bounded by a counter
};

struct SProgramRuns
{
    std::vector<std::pair<std::string, bool>> sources;  // its shaders' as linked, and whether of fragments
    bool measured = false;                                // the runs below read from them
    SShaderRun fragment;  // a run of its fragment shader
    SShaderRun vertex;
    std::string guarded;  // its loops the host runs bounded by a counter, in words
};

// Host shaders and programs by share group and name: contexts that share nothing give objects of
// their own the same names. A name the host hands out again is compiled or linked again before use.
using ObjectKey = std::pair<const void*, uint32_t>;
std::map<ObjectKey, SShaderRuns>& CompiledShaders()
{
    static std::map<ObjectKey, SShaderRuns> shaders;
    return shaders;
}

// The loops given a counter in the source each host shader was handed last, until it is compiled.
std::map<ObjectKey, std::vector<uint32_t>>& GuardedSources()
{
    static std::map<ObjectKey, std::vector<uint32_t>> guarded;
    return guarded;
}

std::map<ObjectKey, SProgramRuns>& Programs()
{
    static std::map<ObjectKey, SProgramRuns> programs;
    return programs;
}

// The runs of sources met, as the same few come back with every restore.
std::unordered_map<std::string, SShaderRun>& SourceRuns(bool fragment)
{
    static std::unordered_map<std::string, SShaderRun> known[2];
    return known[fragment ? 1 : 0];
}

const SShaderRun& SourceRun(const std::string& source, bool fragment)
{
    auto& of = SourceRuns(fragment);
    if (const auto found = of.find(source); found != of.end())
        return found->second;
    if (of.size() >= 4096)
        of.clear();
    return of[source] = ShaderRun(source, fragment);
}

// The source the host is to compile, and the run of that source kept for its compile: reading a
// shader with the front end is the costliest part of the check, and the guard has read it already.
const SGuardedSource& Guarded(const std::string& source, bool fragment)
{
    static std::unordered_map<std::string, SGuardedSource> known[2];
    auto& of = known[fragment ? 1 : 0];
    if (const auto found = of.find(source); found != of.end())
        return found->second;
    if (of.size() >= 4096)
        of.clear();
    const SGuardedSource& guarded = of[source] = GuardedShaderSource(source, fragment);
    if (guarded.run) {
        auto& runs = SourceRuns(fragment);
        if (runs.size() >= 4096)
            runs.clear();
        runs.try_emplace(guarded.source, *guarded.run);
    }
    return guarded;
}

std::string Lines(const std::vector<uint32_t>& lines)
{
    std::string text = lines.size() == 1 ? "loop at line " : "loops at lines ";
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i == 0 ? "" : i + 1 == lines.size() ? " and " : ", ") + std::to_string(lines[i]);
    return text;
}

// What the host holds as a shader's source now, and whether it is a fragment shader.
std::pair<std::string, bool> HostSource(SEs2Host& gl, GLuint shader)
{
    GLint type = 0, length = 0;
    XQF_HOST(gl, glGetShaderiv)(shader, GL_SHADER_TYPE, &type);
    XQF_HOST(gl, glGetShaderiv)(shader, GL_SHADER_SOURCE_LENGTH, &length);
    std::string source;
    if (length > 1) {
        source.assign(size_t(length), '\0');
        GLsizei written = 0;
        XQF_HOST(gl, glGetShaderSource)(shader, length, &written, source.data());
        source.resize(size_t(std::clamp<GLsizei>(written, 0, length)));
    }
    return {source, type == GL_FRAGMENT_SHADER};
}

SProgramRuns MeasureProgram(SEs2Host& gl, GLuint program)
{
    SProgramRuns runs;
    GLuint shaders[8] = {};
    GLsizei count = 0;
    if (program == 0 || !XQF_HOST(gl, glIsProgram)(program))
        return runs;
    XQF_HOST(gl, glGetAttachedShaders)(program, GLsizei(std::size(shaders)), &count, shaders);
    for (GLsizei i = 0; i < std::clamp<GLsizei>(count, 0, GLsizei(std::size(shaders))); ++i) {
        SShaderRuns compiled;
        if (const auto found = CompiledShaders().find({CurrentEs2ShareGroup(), shaders[i]});
            found != CompiledShaders().end()) {
            compiled = found->second;
        } else {  // compiled by no path of playback's: the source it holds is all there is
            const auto [source, fragment] = HostSource(gl, shaders[i]);
            compiled = {source, fragment, {}};
        }
        runs.sources.emplace_back(std::move(compiled.source), compiled.fragment);
        if (!compiled.guarded.empty())
            runs.guarded += std::string(runs.guarded.empty() ? "" : " and ") + "its " +
                            (compiled.fragment ? "fragment" : "vertex") + " shader's " + Lines(compiled.guarded);
    }
    return runs;
}

// The size of the framebuffer object bound for drawing, as the host has its attachments (the
// smallest of them); false for none, or when the host cannot tell.
bool FramebufferSize(SEs2Host& gl, int64_t& width, int64_t& height)
{
    using LevelParameter = void (*)(GLenum, GLint, GLenum, GLint*);
    static const auto level = reinterpret_cast<LevelParameter>(HostGlProc("glGetTexLevelParameteriv"));
    bool known = false;
    for (const GLenum attachment : {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT}) {
        GLint type = GL_NONE, name = 0, w = -1, h = -1;
        const auto query = [&](GLenum what, GLint* value) {
            XQF_HOST(gl, glGetFramebufferAttachmentParameteriv)(GL_FRAMEBUFFER, attachment, what, value);
        };
        query(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &type);
        if (type != GL_NONE)  // the name of no attachment is an error to ask
            query(GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &name);
        if (type == GL_RENDERBUFFER) {
            const GLint was = HostInt(gl, GL_RENDERBUFFER_BINDING);
            XQF_HOST(gl, glBindRenderbuffer)(GL_RENDERBUFFER, GLuint(name));
            XQF_HOST(gl, glGetRenderbufferParameteriv)(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
            XQF_HOST(gl, glGetRenderbufferParameteriv)(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
            XQF_HOST(gl, glBindRenderbuffer)(GL_RENDERBUFFER, GLuint(was));
        } else if (type == GL_TEXTURE && level) {
            GLint mip = 0, face = 0;
            query(GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_LEVEL, &mip);
            query(GL_FRAMEBUFFER_ATTACHMENT_TEXTURE_CUBE_MAP_FACE, &face);
            const GLenum target = face != 0 ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
            const GLint was = HostInt(gl, face != 0 ? GL_TEXTURE_BINDING_CUBE_MAP : GL_TEXTURE_BINDING_2D);
            XQF_HOST(gl, glBindTexture)(target, GLuint(name));
            level(face != 0 ? GLenum(face) : GL_TEXTURE_2D, mip, GL_TEXTURE_WIDTH, &w);
            level(face != 0 ? GLenum(face) : GL_TEXTURE_2D, mip, GL_TEXTURE_HEIGHT, &h);
            XQF_HOST(gl, glBindTexture)(target, GLuint(was));
        }
        if (w < 0 || h < 0)
            continue;
        width = known ? std::min<int64_t>(width, w) : w;
        height = known ? std::min<int64_t>(height, h) : h;
        known = true;
    }
    return known;
}

// The pixels a draw can cover: the viewport, within the scissor box while the test is on, and
// within what it draws into (the window surface, or the framebuffer object bound). `exact` asks the
// framebuffer object's size of the host, which costs a few queries and bindings.
double CoveredPixels(SEs2Host& gl, const CPlayback& playback, bool exact)
{
    using FGetIntegerv = void (*)(uint32_t, int32_t*);
    const auto get = hostcall::Typed<FGetIntegerv>(XQF_HOST_SLOT(gl, glGetIntegerv));
    int32_t box[4] = {};
    get(GL_VIEWPORT, box);
    int64_t x0 = box[0], y0 = box[1], x1 = x0 + std::max(box[2], 0), y1 = y0 + std::max(box[3], 0);
    if (XQF_HOST(gl, glIsEnabled)(GL_SCISSOR_TEST)) {
        int32_t scissor[4] = {};
        get(GL_SCISSOR_BOX, scissor);
        x0 = std::max<int64_t>(x0, scissor[0]);
        y0 = std::max<int64_t>(y0, scissor[1]);
        x1 = std::min<int64_t>(x1, int64_t(scissor[0]) + std::max(scissor[2], 0));
        y1 = std::min<int64_t>(y1, int64_t(scissor[1]) + std::max(scissor[3], 0));
    }
    int64_t width = 0, height = 0;
    const bool window = uint32_t(HostInt(gl, GL_FRAMEBUFFER_BINDING)) == playback.DefaultFramebuffer();
    if (window && playback.SurfaceWidth() != 0 && playback.SurfaceHeight() != 0) {
        width = playback.SurfaceWidth();
        height = playback.SurfaceHeight();
    }
    if ((width != 0 && height != 0) || (!window && exact && FramebufferSize(gl, width, height))) {
        x0 = std::max<int64_t>(x0, 0);
        y0 = std::max<int64_t>(y0, 0);
        x1 = std::min<int64_t>(x1, width);
        y1 = std::min<int64_t>(y1, height);
    }
    return x1 > x0 && y1 > y0 ? double(x1 - x0) * double(y1 - y0) : 0;
}

// Draws below this many operations pass without the host's speed measured: any host runs them in
// well under a second.
constexpr double kSurelyFast = 1e8;

} // namespace

bool HostShaderSource(SEs2Host& gl, const SRefusedCall& call, uint32_t recorded, uint32_t host, const char* source)
{
    if (!ShaderSourceAllowed(call, recorded, source))
        return false;
    GLint type = 0;
    XQF_HOST(gl, glGetShaderiv)(host, GL_SHADER_TYPE, &type);
    const SGuardedSource& guarded = Guarded(source, type == GL_FRAGMENT_SHADER);
    const char* text = guarded.source.c_str();
    XQF_HOST(gl, glShaderSource)(host, 1, &text, nullptr);
    GuardedSources()[{CurrentEs2ShareGroup(), host}] = guarded.lines;
    return true;
}

void CompileHostShader(SEs2Host& gl, uint32_t shader)
{
    XQF_HOST(gl, glCompileShader)(shader);
    const ObjectKey key{CurrentEs2ShareGroup(), shader};
    auto [source, fragment] = HostSource(gl, shader);
    const auto guarded = GuardedSources().find(key);
    CompiledShaders()[key] = {std::move(source), fragment,
                              guarded != GuardedSources().end() ? guarded->second : std::vector<uint32_t>()};
}

std::string NoteLinkedProgram(SEs2Host& gl, uint32_t program)
{
    SProgramRuns& runs = Programs()[{CurrentEs2ShareGroup(), program}];
    runs = MeasureProgram(gl, program);
    return runs.guarded;
}

bool DrawRunsFit(SEs2Host& gl, SRefusedCall call, const CPlayback& playback, uint64_t vertices)
{
    const GLuint program = GLuint(HostInt(gl, GL_CURRENT_PROGRAM));
    if (program == 0)
        return true;
    const ObjectKey key{CurrentEs2ShareGroup(), program};
    auto found = Programs().find(key);
    if (found == Programs().end())
        found = Programs().emplace(key, MeasureProgram(gl, program)).first;
    SProgramRuns& runs = found->second;
    if (!runs.measured) {
        for (const auto& [source, fragment] : runs.sources)
            (fragment ? runs.fragment : runs.vertex) = SourceRun(source, fragment);
        runs.sources.clear();
        runs.sources.shrink_to_fit();
        runs.measured = true;
    }
    for (const bool fragment : {true, false})
        if (const SShaderRun& run = fragment ? runs.fragment : runs.vertex; !run.Bounded()) {
            Refuse(call, nullptr, "%s", UnboundedRunRefusal(run, fragment).c_str());
            return false;
        }
    if (runs.fragment.operations == 0 && runs.vertex.operations == 0)
        return true;
    const uint32_t millions = playback.DrawRunMillions();
    double pixels = runs.fragment.operations > 0 ? CoveredPixels(gl, playback, false) : 0;
    const double floor = millions != 0 ? double(millions) * 1e6 : kSurelyFast;
    const auto total = [&] {
        return DrawRunOperations(runs.fragment.operations, pixels, runs.vertex.operations, double(vertices));
    };
    if (total() <= floor)
        return true;  // within the bound set, or cheap: not counted against the frame's bound
    if (runs.fragment.operations > 0)
        pixels = CoveredPixels(gl, playback, true);
    if (millions != 0) {
        if (total() <= floor)
            return true;
        Refuse(call, nullptr, "%s",
               DrawRunRefusal(runs.fragment.operations, pixels, runs.vertex.operations, double(vertices), floor, 0, 0)
                   .c_str());
        return false;
    }
    // The draws of a frame share the bound: what those before in the frame take is kept. A frame
    // ends at its eglSwapBuffers, an EGL call, which sets the frame of the EGL call played last.
    static struct
    {
        const void* playback = nullptr;
        uint32_t frame = UINT32_MAX;
        double seconds = 0;
    } spent;
    if (spent.playback != &playback || spent.frame != playback.CallFrame())
        spent = {&playback, playback.CallFrame(), 0};
    double perSecond = HostOperationsPerSecond(gl);
    double seconds = total() / perSecond;
    if (spent.seconds + seconds > kFrameSeconds) {
        // Refused only by a figure measured in this process (a cached one may be stale).
        const double fresh = HostSpeedMeasuredHere(gl);
        if (fresh != perSecond && fresh > 0) {
            spent.seconds *= perSecond / fresh;
            perSecond = fresh;
            seconds = total() / perSecond;
        }
    }
    if (spent.seconds + seconds <= kFrameSeconds) {
        spent.seconds += seconds;
        return true;
    }
    Refuse(call, nullptr, "%s",
           DrawRunRefusal(runs.fragment.operations, pixels, runs.vertex.operations, double(vertices),
                          DrawRunBound(perSecond), perSecond, spent.seconds)
               .c_str());
    return false;
}
