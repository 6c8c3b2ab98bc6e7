// The ES 2.0 shader and program calls played by hand: host objects paired with the recorded names
// (a shader deleted while attached lives on until no program holds it), sources joined into one string, and the
// host's compile and link failures said where they happen.
#include "Es2Play.h"
#include "host/HostProgramHold.h"
#include "host/HostShaderSettle.h"
#include "host/DrawRuns.h"
#include "host/ShaderLoopGuard.h"
#include "host/ShaderSourceCheck.h"
#include "values/DataHolders.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace es2play {

namespace {

// The host's log of a shader or program, on one line and bounded (a log may run to pages).
template <class InfoLog>
std::string HostLog(InfoLog infoLog, GLuint object)
{
    char text[512] = {};
    GLsizei length = 0;
    infoLog(object, GLsizei(sizeof text), &length, text);
    std::string log(text, size_t(std::clamp<GLsizei>(length, 0, GLsizei(sizeof text) - 1)));
    std::string line;
    for (char c : log)
        if (c == '\n' || c == '\r')
            line += "; ";
        else
            line += c;
    while (!line.empty() && (line.back() == ' ' || line.back() == ';'))
        line.pop_back();
    return line.empty() ? "no log" : line;
}

// A compile or link the host refused is said where it happens, with the host's log: the calls that
// use the shader or program later fail for this reason (the device took them: the trace records no
// error). A link failure is an ERROR, as in the restore; a compile failure a warning, since the
// shader may never be linked. Nothing is asked about a name the host does not know.
template <class Call>
void ReportCompile(Call& p, GLuint shader)
{
    if (!XQF_HOST(p.gl, glIsShader)(shader))
        return;
    GLint compiled = 1;
    XQF_HOST(p.gl, glGetShaderiv)(shader, GL_COMPILE_STATUS, &compiled);
    if (!compiled)
        WarnCall(p, "shader %u did not compile on the host: %s", p.template Item<"shader">(),
                 HostLog(XQF_HOST(p.gl, glGetShaderInfoLog), shader).c_str());
}

template <class Call>
void ReportLink(Call& p, GLuint program)
{
    if (!XQF_HOST(p.gl, glIsProgram)(program))
        return;
    GLint linked = 1;
    XQF_HOST(p.gl, glGetProgramiv)(program, GL_LINK_STATUS, &linked);
    if (!linked)
        CallFailed(p, "program %u did not link on the host: %s", p.template Item<"program">(),
                   HostLog(XQF_HOST(p.gl, glGetProgramInfoLog), program).c_str());
}

// The host shaders a host program holds (a program holds one of each type).
std::vector<GLuint> HostShadersOf(SEs2Host& gl, GLuint program)
{
    GLuint shaders[8] = {};
    GLsizei count = 0;
    if (program != 0 && XQF_HOST(gl, glIsProgram)(program))
        XQF_HOST(gl, glGetAttachedShaders)(program, GLsizei(std::size(shaders)), &count, shaders);
    return std::vector<GLuint>(shaders, shaders + std::clamp<GLsizei>(count, 0, GLsizei(std::size(shaders))));
}

bool Holds(SEs2Host& gl, GLuint program, GLuint shader)
{
    const std::vector<GLuint> held = HostShadersOf(gl, program);
    return shader != 0 && std::find(held.begin(), held.end(), shader) != held.end();
}

// The host let go of a deleted program's shaders: one program fewer holds each.
void ReleaseShaders(const std::vector<GLuint>& hostShaders)
{
    for (GLuint shader : hostShaders)
        ShaderNameMap::Release(ShaderNameMap::FindRecorded(shader));
}

GLuint HostProgramInUse(SEs2Host& gl) { return GLuint(HostInt(gl, GL_CURRENT_PROGRAM)); }

} // namespace

XQF_CASE(glCreateShader)
{
    const uint32_t recorded = p.args.ReturnU32();
    if (!ShaderCreated(recorded)) {
        WarnCall(p, "it returned 0 (the create failed on the device); the call is not played");
        return EEnd::Done;
    }
    if (ShaderNameMap::Get(recorded).host != 0)
        return LiveName(p, nullptr, recorded);
    ShaderNameMap::Set(recorded, XQF_HOST(p.gl, glCreateShader)(p.Item<"type">()), 0, 0);
    return EEnd::CheckHostError;
}

XQF_CASE(glShaderSource)
{
    const GLsizei count = p.Item<"count">();
    auto* strings = p.Item<"string">().data;
    const size_t held = strings ? strings->ElementCount() : 0;
    if (count < 0 || size_t(count) > held)
        return RefuseShort(p, "string", held, uint64_t(std::max(count, 0)), "strings");
    // The text the tracked state keeps for the shader, which a restore compiles: each string cut to
    // its length, handed over as the restore hands it.
    auto* call = dynamic_cast<xqft::es2::CEs2_glShaderSource_v1*>(&p.call);
    const char* source = call ? call->Source().data() : nullptr;
    if (!source)
        source = "";
    if (!HostShaderSource(p.gl, p, p.Item<"shader">(), ShaderNameMap::Get(p.Item<"shader">()).host, source))
        return EEnd::Fail;
    return EEnd::CheckHostError;
}

XQF_CASE(glShaderBinary)
{
    const GLsizei count = p.Item<"count">();
    auto* names = p.Item<"shaders">().data;
    const size_t held = names ? names->ElementCount() : 0;
    if (count < 0 || size_t(count) > held)
        return RefuseShort(p, "shaders", held, uint64_t(std::max(count, 0)), "names");
    const auto* binary = p.Item<"binary">().data;
    const GLsizei length = p.Item<"length">();
    const uint8_t* bytes = binary ? binary->GetData() : nullptr;
    if (length > 0 && (bytes ? binary->size : 0) < uint64_t(length))
        return RefuseShort(p, "binary", bytes ? binary->size : 0, uint64_t(length));
    std::vector<GLuint> hosts(static_cast<size_t>(count));
    for (GLsizei i = 0; i < count; ++i)
        hosts[size_t(i)] = ShaderNameMap::Get((*names)[size_t(i)].value).host;
    XQF_HOST(p.gl, glShaderBinary)(count, hosts.data(), p.Item<"binaryformat">(), bytes, length);
    return EEnd::CheckHostError;
}

XQF_CASE(glCompileShader)
{
    const GLuint host = ShaderNameMap::Get(p.Item<"shader">()).host;
    CompileHostShader(p.gl, host);
    ReportCompile(p, host);
    return EEnd::CheckHostError;
}

XQF_CASE(glDeleteShader)
{
    SHostShader e = ShaderNameMap::Get(p.Item<"shader">());
    if (e.attached == 0) {
        ShaderNameMap::Erase(p.Item<"shader">());
    } else {
        e.deletePending = 1;
        ShaderNameMap::SetEntry(p.Item<"shader">(), e);
    }
    XQF_HOST(p.gl, glDeleteShader)(e.host);
    return EEnd::CheckHostError;
}

XQF_CASE(glCreateProgram)
{
    const uint32_t recorded = p.args.ReturnU32();
    if (ProgramNameMap::Get(recorded) != 0)
        return LiveName(p, nullptr, recorded);
    ProgramNameMap::Set(recorded, XQF_HOST(p.gl, glCreateProgram)());
    return EEnd::CheckHostError;
}

// A shader is counted once for each program that holds it, however often attached: attaching it
// again, or detaching it from a program without it, changes nothing.
XQF_CASE(glAttachShader)
{
    SHostShader e = ShaderNameMap::Get(p.Item<"shader">());
    const GLuint program = ProgramNameMap::Get(p.Item<"program">());
    const bool held = Holds(p.gl, program, e.host);
    XQF_HOST(p.gl, glAttachShader)(program, e.host);
    if (!held && Holds(p.gl, program, e.host)) {
        ++e.attached;
        ShaderNameMap::SetEntry(p.Item<"shader">(), e);
    }
    return EEnd::CheckHostError;
}

XQF_CASE(glDetachShader)
{
    const SHostShader e = ShaderNameMap::Get(p.Item<"shader">());
    const GLuint program = ProgramNameMap::Get(p.Item<"program">());
    const bool held = Holds(p.gl, program, e.host);
    XQF_HOST(p.gl, glDetachShader)(program, e.host);
    if (held && !Holds(p.gl, program, e.host))
        ShaderNameMap::Release(p.Item<"shader">());
    return EEnd::CheckHostError;
}

XQF_CASE(glBindAttribLocation)
{
    const auto* name = p.Item<"name">().data;
    if (!name || !name->Text())
        return Refuse(p, "name", "was recorded without its text");
    XQF_HOST(p.gl, glBindAttribLocation)(ProgramNameMap::Get(p.Item<"program">()), p.Item<"index">(), name->Text());
    return EEnd::CheckHostError;
}

XQF_CASE(glLinkProgram)
{
    const GLuint host = ProgramNameMap::Get(p.Item<"program">());
    XQF_HOST(p.gl, glLinkProgram)(host);
    const std::string guarded = NoteLinkedProgram(p.gl, host);
    NoteEs2HostProgramChanged();
    ReportLink(p, host);
    if (!guarded.empty())
        WarnCall(p, "program %u: the host runs %s, whose turns the playback cannot bound, at most %d turns each time "
                 "(a counter added to the source it compiles); the device may have run more",
                 p.Item<"program">(), guarded.c_str(), kGuardTurns);
    return EEnd::CheckHostError;
}

XQF_CASE(glUseProgram)
{
    const GLuint host = ProgramNameMap::Get(p.Item<"program">());
    // A program the host did not link failed where it was linked or restored, on its ERROR line: the
    // host would refuse it here too (GL_INVALID_OPERATION), the same failure said again. The host
    // keeps the program it has; the uniforms set for this one find no location in it.
    GLint linked = GL_TRUE;
    if (host != 0 && XQF_HOST(p.gl, glIsProgram)(host))
        XQF_HOST(p.gl, glGetProgramiv)(host, GL_LINK_STATUS, &linked);
    if (!linked) {
        WarnCall(p, "program %u did not link on the host; it is not made current", p.Item<"program">());
        UniformLocationMap::SetCurrentProgram(host);
        return EEnd::Done;
    }
    // A program deleted while in use goes once another takes its place, and lets its shaders go.
    const GLuint before = HostProgramInUse(p.gl);
    GLint deleted = GL_FALSE;
    if (before != 0 && before != host)
        XQF_HOST(p.gl, glGetProgramiv)(before, GL_DELETE_STATUS, &deleted);
    if (before != host && AppProgramDeleteWaits(before))
        deleted = GL_TRUE;
    const std::vector<GLuint> released = deleted == GL_TRUE ? HostShadersOf(p.gl, before) : std::vector<GLuint>();
    UseAppProgram(p.gl, host);
    // It goes only when no context uses it any more: another context of the group may still.
    if (!released.empty() && !XQF_HOST(p.gl, glIsProgram)(before))
        ReleaseShaders(released);
    UniformLocationMap::SetCurrentProgram(host);
    return EEnd::CheckHostError;
}

XQF_CASE(glDeleteProgram)
{
    // The host lets go of the program's shaders now, or, while a context uses it, when the last
    // one using it takes another (glUseProgram).
    const GLuint host = ProgramNameMap::Get(p.Item<"program">());
    const std::vector<GLuint> shaders = HostShadersOf(p.gl, host);
    DeleteAppProgram(p.gl, host);
    NoteEs2HostProgramChanged();
    if (!XQF_HOST(p.gl, glIsProgram)(host))
        ReleaseShaders(shaders);
    ProgramNameMap::Erase(p.Item<"program">());
    return EEnd::CheckHostError;
}

XQF_CASE(glGetProgramiv)
{
    GLint ignored = 0;
    XQF_HOST(p.gl, glGetProgramiv)(ProgramNameMap::Get(p.Item<"program">()), p.Item<"pname">(), &ignored);
    return EEnd::CheckHostError;
}

XQF_CASE(glGetUniformLocation)
{
    const GLuint program = ProgramNameMap::Get(p.Item<"program">());
    const auto* name = p.Item<"name">().data;
    if (!name || !name->Text())
        return Refuse(p, "name", "was recorded without its text");
    // A program the host could not link has no uniforms, and some host libraries fault on the
    // lookup; the lookup would find nothing, so the pass goes on without it.
    GLint linked = 1;
    if (XQF_HOST(p.gl, glIsProgram)(program))
        XQF_HOST(p.gl, glGetProgramiv)(program, GL_LINK_STATUS, &linked);
    if (!linked) {
        WarnCall(p, "program %u did not link on the host; the call is not played", p.Item<"program">());
        return EEnd::Done;
    }
    p.playback.CheckEs2Error();
    const GLint location = XQF_HOST(p.gl, glGetUniformLocation)(program, name->Text());
    const GLboolean isProgram = XQF_HOST(p.gl, glIsProgram)(program);
    p.playback.CheckEs2Error();
    if (isProgram == GL_TRUE)
        UniformLocationMap::Set(program, p.args.ReturnU32(), location);
    return EEnd::CheckHostError;
}

} // namespace es2play
