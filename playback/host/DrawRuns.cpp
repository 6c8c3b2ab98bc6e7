#include "DrawRuns.h"

#include "HostInt.h"
#include "HostShaderSettle.h"
#include "ShaderRunCost.h"
#include "Playback.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace {

struct SProgramRuns
{
    double fragment = 0;  // statements a run of its fragment shader costs
    double vertex = 0;
};

// Host programs as they were linked last, by share group and name: contexts that share nothing give
// programs of their own the same names. A name the host hands out again is linked again before it
// draws. The costs of sources met, as the same few come back with every restore.
using ProgramKey = std::pair<const void*, uint32_t>;
std::map<ProgramKey, SProgramRuns>& Programs()
{
    static std::map<ProgramKey, SProgramRuns> programs;
    return programs;
}

double SourceRuns(const std::string& source)
{
    static std::unordered_map<std::string, double> known;
    if (const auto found = known.find(source); found != known.end())
        return found->second;
    if (known.size() >= 4096)
        known.clear();
    return known[source] = ShaderRunStatements(source);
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
        GLint type = 0, length = 0;
        XQF_HOST(gl, glGetShaderiv)(shaders[i], GL_SHADER_TYPE, &type);
        XQF_HOST(gl, glGetShaderiv)(shaders[i], GL_SHADER_SOURCE_LENGTH, &length);
        if (length <= 1)
            continue;
        std::string source(size_t(length), '\0');
        GLsizei written = 0;
        XQF_HOST(gl, glGetShaderSource)(shaders[i], length, &written, source.data());
        source.resize(size_t(std::clamp<GLsizei>(written, 0, length)));
        (type == GL_FRAGMENT_SHADER ? runs.fragment : runs.vertex) = SourceRuns(source);
    }
    return runs;
}

// The pixels a draw can cover: the viewport, within the scissor box while the test is on, and
// within the window surface while its framebuffer is bound.
double CoveredPixels(SEs2Host& gl, const CPlayback& playback)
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
    if (playback.SurfaceWidth() != 0 && playback.SurfaceHeight() != 0 &&
        uint32_t(HostInt(gl, GL_FRAMEBUFFER_BINDING)) == playback.DefaultFramebuffer()) {
        x0 = std::max<int64_t>(x0, 0);
        y0 = std::max<int64_t>(y0, 0);
        x1 = std::min<int64_t>(x1, playback.SurfaceWidth());
        y1 = std::min<int64_t>(y1, playback.SurfaceHeight());
    }
    return x1 > x0 && y1 > y0 ? double(x1 - x0) * double(y1 - y0) : 0;
}

} // namespace

void NoteLinkedProgram(SEs2Host& gl, uint32_t program)
{
    Programs()[{CurrentEs2ShareGroup(), program}] = MeasureProgram(gl, program);
}

bool DrawRunsFit(SEs2Host& gl, SRefusedCall call, const CPlayback& playback, uint64_t vertices)
{
    const GLuint program = GLuint(HostInt(gl, GL_CURRENT_PROGRAM));
    if (program == 0)
        return true;
    const ProgramKey key{CurrentEs2ShareGroup(), program};
    auto found = Programs().find(key);
    if (found == Programs().end())
        found = Programs().emplace(key, MeasureProgram(gl, program)).first;
    const SProgramRuns runs = found->second;
    if (runs.fragment == 0 && runs.vertex == 0)
        return true;
    const double pixels = runs.fragment > 0 ? CoveredPixels(gl, playback) : 0;
    const double bound = double(playback.DrawRunMillions()) * 1e6;
    if (DrawRunStatements(runs.fragment, pixels, runs.vertex, double(vertices)) <= bound)
        return true;
    Refuse(call, nullptr, "%s",
           DrawRunRefusal(runs.fragment, pixels, runs.vertex, double(vertices), playback.DrawRunMillions()).c_str());
    return false;
}
