// The ES 2.0 restore's programs, after its shaders: the host's copies of programs that changed are
// dropped, the frame's programs the host lacks are made and linked, and each program's state (bound
// attributes, uniforms, generic attribute values) is sent again. A program that cannot be restored
// is said so with an ERROR line and left unused; the others are restored all the same.
#include "Diagnostics.h"
#include "Es2Restore.h"

#include "Refusal.h"
#include "host/HostProgramHold.h"
#include "host/HostShaderSettle.h"
#include "host/DrawRuns.h"
#include "host/HostTables.h"
#include "maps/NameMaps.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace {

// Sets a uniform's recorded values at a host location: vectors of n = 1..4 components (integer or
// float), 2x2, 3x3 and 4x4 matrices. Only whole elements are sent; false when the record holds none
// (fewer values than one element, or a shape no setter has), and nothing is sent. A uniform only
// looked up has no values: the host keeps its own, as the device did.
bool SendUniform(SEs2Host& gl, GLint location, const SEs2Uniform& u)
{
    const uint32_t n = u.components;
    if (n == 0)
        return u.ints.empty() && u.floats.empty();
    if (u.kind == 0) {
        const GLsizei count = GLsizei(u.ints.size() / n);
        const GLint* v = u.ints.data();
        if (count == 0 || n > 4)
            return false;
        if (count > 1) {
            switch (n) {
            case 1: XQF_HOST(gl, glUniform1iv)(location, count, v); break;
            case 2: XQF_HOST(gl, glUniform2iv)(location, count, v); break;
            case 3: XQF_HOST(gl, glUniform3iv)(location, count, v); break;
            case 4: XQF_HOST(gl, glUniform4iv)(location, count, v); break;
            }
        } else {
            switch (n) {
            case 1: XQF_HOST(gl, glUniform1i)(location, v[0]); break;
            case 2: XQF_HOST(gl, glUniform2i)(location, v[0], v[1]); break;
            case 3: XQF_HOST(gl, glUniform3i)(location, v[0], v[1], v[2]); break;
            case 4: XQF_HOST(gl, glUniform4i)(location, v[0], v[1], v[2], v[3]); break;
            }
        }
        return true;
    }
    const GLsizei count = GLsizei(u.floats.size() / n);
    const GLfloat* v = u.floats.data();
    if (count == 0)
        return false;
    if (u.kind == 2) {
        switch (n) {
        case 4: XQF_HOST(gl, glUniformMatrix2fv)(location, count, GL_FALSE, v); return true;
        case 9: XQF_HOST(gl, glUniformMatrix3fv)(location, count, GL_FALSE, v); return true;
        case 16: XQF_HOST(gl, glUniformMatrix4fv)(location, count, GL_FALSE, v); return true;
        default: return false;
        }
    }
    if (u.kind != 1 || n > 4)
        return false;
    if (count > 1) {
        switch (n) {
        case 1: XQF_HOST(gl, glUniform1fv)(location, count, v); break;
        case 2: XQF_HOST(gl, glUniform2fv)(location, count, v); break;
        case 3: XQF_HOST(gl, glUniform3fv)(location, count, v); break;
        case 4: XQF_HOST(gl, glUniform4fv)(location, count, v); break;
        }
    } else {
        switch (n) {
        case 1: XQF_HOST(gl, glUniform1f)(location, v[0]); break;
        case 2: XQF_HOST(gl, glUniform2f)(location, v[0], v[1]); break;
        case 3: XQF_HOST(gl, glUniform3f)(location, v[0], v[1], v[2]); break;
        case 4: XQF_HOST(gl, glUniform4f)(location, v[0], v[1], v[2], v[3]); break;
        }
    }
    return true;
}

void GenericValue(SEs2Host& gl, GLuint index, const SEs2Attribute* a)
{
    if (!a || a->components < 1 || a->components > 4 || a->values.size() < a->components) {
        XQF_HOST(gl, glVertexAttrib4f)(index, 0, 0, 0, 1);
        return;
    }
    const std::vector<float>& v = a->values;
    switch (a->components) {
    case 1: XQF_HOST(gl, glVertexAttrib1f)(index, v[0]); break;
    case 2: XQF_HOST(gl, glVertexAttrib2f)(index, v[0], v[1]); break;
    case 3: XQF_HOST(gl, glVertexAttrib3f)(index, v[0], v[1], v[2]); break;
    case 4: XQF_HOST(gl, glVertexAttrib4f)(index, v[0], v[1], v[2], v[3]); break;
    }
}

// The context's generic attribute values: the frame's, and the default (0,0,0,1) where the host
// holds one the frame has not. An index past the host's attributes was refused when recorded.
// `current` null: what the host's context holds is not known (an earlier pass may have set any
// value in it), and every index the frame has no value for gets the default.
void GenericValues(SEs2Host& gl, const SEs2State& snapshot, const SEs2State* current)
{
    const CObjectTable<SEs2Attribute>& wanted = snapshot.genericValues;
    if (current && wanted.Count() == 0 && current->genericValues.Count() == 0)
        return;
    GLint count = 0;
    XQF_HOST(gl, glGetIntegerv)(GL_MAX_VERTEX_ATTRIBS, &count);
    for (const auto& entry : wanted)
        if (entry.key < uint32_t(count))
            GenericValue(gl, entry.key, &entry.record);
    if (!current) {
        for (GLint index = 0; index < count; ++index)
            if (!wanted.Get(uint32_t(index)))
                GenericValue(gl, GLuint(index), nullptr);
        return;
    }
    for (const auto& entry : current->genericValues)
        if (entry.key < uint32_t(count) && !wanted.Get(entry.key))
            GenericValue(gl, entry.key, nullptr);
}

void BindAttributes(SEs2Host& gl, GLuint host, const CObjectTable<SEs2Attribute>* table)
{
    if (!table)
        return;
    for (const auto& entry : *table)
        if (entry.record.boundByName)
            XQF_HOST(gl, glBindAttribLocation)(host, entry.record.index, entry.record.name.CStr());
}

// Whether the host program holds what a link needs: one vertex and one fragment shader, each
// compiled. Else an ERROR line: a program whose shaders no trace could pair is not linked, as some
// host libraries fault on linking it.
bool LinkReady(SEs2Host& gl, GLuint host, uint32_t recorded, uint32_t call)
{
    GLuint shaders[8] = {};
    GLsizei count = 0;
    XQF_HOST(gl, glGetAttachedShaders)(host, GLsizei(std::size(shaders)), &count, shaders);
    int vertex = 0, fragment = 0, uncompiled = 0;
    for (GLsizei i = 0; i < std::clamp<GLsizei>(count, 0, GLsizei(std::size(shaders))); ++i) {
        GLint type = 0, compiled = GL_FALSE;
        XQF_HOST(gl, glGetShaderiv)(shaders[i], GL_SHADER_TYPE, &type);
        XQF_HOST(gl, glGetShaderiv)(shaders[i], GL_COMPILE_STATUS, &compiled);
        vertex += type == GL_VERTEX_SHADER;
        fragment += type == GL_FRAGMENT_SHADER;
        uncompiled += compiled != GL_TRUE;
    }
    if (vertex == 1 && fragment == 1 && uncompiled == 0)
        return true;
    CallFailed({call, "Restore of glLinkProgram"},
               "program %u has %d vertex and %d fragment shaders attached, %d of them not compiled; a link needs "
               "one of each, compiled: it is not linked",
               recorded, vertex, fragment, uncompiled);
    return false;
}

// The shader has the same recorded source in both states: RestoreEs2Shaders kept its host shader. A
// shader sourced again in between was made anew there, and a program it is attached to on the host
// still holds (and was linked with) the old one.
bool SameSource(const SEs2State& snapshot, const SEs2State& current, uint32_t shader)
{
    if (shader == 0)
        return true;
    const SEs2Shader* now = std::as_const(snapshot.shaders).Get(shader);
    const SEs2Shader* held = std::as_const(current.shaders).Get(shader);
    return now && held ? now->source == held->source : now == held;
}

// Whether the host program holds the host shaders the map has for the recorded ones (a shader made
// again by the restore is not the one the program holds).
bool HoldsMappedShaders(SEs2Host& gl, GLuint host, const SEs2Program& p)
{
    GLuint shaders[8] = {};
    GLsizei count = 0;
    XQF_HOST(gl, glGetAttachedShaders)(host, GLsizei(std::size(shaders)), &count, shaders);
    const GLuint* end = shaders + std::clamp<GLsizei>(count, 0, GLsizei(std::size(shaders)));
    for (uint32_t shader : {p.vertexShader, p.fragmentShader})
        if (shader != 0 && std::find(static_cast<const GLuint*>(shaders), end, ShaderNameMap::Get(shader).host) == end)
            return false;
    return true;
}

bool SameText(const char* a, const char* b)
{
    return a == b || (a && b && std::strcmp(a, b) == 0);
}

// Whether the program runs other sources than its shaders hold now: one was given another source,
// or detached (and maybe deleted), or another attached, after the last link. Only a link whose
// sources are both known can be made again from them.
bool RunsOtherSources(const SEs2State& state, const SEs2Program& p)
{
    return p.linked && p.linkedVertexSource && p.linkedFragmentSource &&
           !(SameText(ShaderSourceOf(state, p.vertexShader), p.linkedVertexSource) &&
             SameText(ShaderSourceOf(state, p.fragmentShader), p.linkedFragmentSource));
}

// Whether the host's copy of a held program runs what the frame's program runs and holds no
// uniform value the frame's lacks: a link in between set the uniforms back to 0, and a value set
// after the frame's start is not the frame's.
bool SameLinkAndUniforms(const SEs2State& snapshot, const SEs2State& current, uint32_t name, const SEs2Program& p,
                         const SEs2Program& h)
{
    if (p.linked != h.linked || !SameText(p.linkedVertexSource, h.linkedVertexSource) ||
        !SameText(p.linkedFragmentSource, h.linkedFragmentSource))
        return false;
    const CObjectTable<SEs2Uniform>* held = std::as_const(current.uniforms).Get(name);
    const CObjectTable<SEs2Uniform>* wanted = std::as_const(snapshot.uniforms).Get(name);
    if (!held)
        return true;
    for (const auto& entry : *held) {
        const SEs2Uniform* w = wanted ? wanted->Get(entry.key) : nullptr;
        if (entry.record.components != 0 && (!w || w->components == 0))
            return false;
    }
    return true;
}

// The host programs the restore dropped, deleted once the frame's programs are made: a shader the
// frame has delete pending may be held by nothing else, and would go with them before the programs
// made anew could attach it.
using DroppedPrograms = std::vector<GLuint>;

// Unmaps the host's copy of a recorded program, if it has one, for deleting later (nothing is in use
// afterwards).
void DropProgram(SEs2Host& gl, uint32_t recorded, const char* message, DroppedPrograms& dropped)
{
    XQF_HOST(gl, glUseProgram)(0);
    const GLuint host = ProgramNameMap::Get(recorded);
    if (host == 0)
        return;
    // One the host let go already is not asked about again: its name may be made anew meanwhile.
    if (XQF_HOST(gl, glIsProgram)(host))
        dropped.push_back(host);
    ProgramNameMap::Erase(recorded);
    PlaybackLine(message, host);
}

void DeleteDroppedPrograms(SEs2Host& gl, const DroppedPrograms& dropped)
{
    for (GLuint host : dropped) {
        XQF_HOST(gl, glDeleteProgram)(host);
        NoteEs2HostProgramChanged();
    }
}

// Drops the host programs the map holds under names the frame's start does not hold, or that the
// host's copy does not know (an earlier pass made them, and the copy was given up since): the frame's
// own calls may make those names, and a program the frame holds is made anew. The program in use at
// the frame's start stays, also when the trace deleted it: nothing could make it again.
void DropUnknownPrograms(SEs2Host& gl, const SEs2State& snapshot, const SEs2State& current, DroppedPrograms& dropped)
{
    std::vector<uint32_t> gone;
    const auto& map = std::as_const(ProgramNameMap::Table());
    for (int32_t i = 0; i < map.Count(); ++i) {
        const uint32_t name = map.KeyAt(i);
        const bool inUseDeleted = name == snapshot.currentProgram.name && !snapshot.programs.Contains(name);
        if (name != 0 && !inUseDeleted && (!snapshot.programs.Contains(name) || !current.programs.Contains(name)))
            gone.push_back(name);
    }
    for (uint32_t name : gone)
        DropProgram(gl, name, "Deleting Old Program:%d", dropped);
}

// Drops the host's copies of the held programs the frame has with other shaders, then of those it
// does not have. Returns the frame's programs whose host copies stay as they are: the same shaders,
// and a copy the host still holds (one lost with the name maps is made again).
std::vector<uint32_t> DropChangedPrograms(SEs2Host& gl, const SEs2State& snapshot, const SEs2State& current,
                                          DroppedPrograms& dropped)
{
    const auto& programs = std::as_const(snapshot.programs);
    const auto& held = std::as_const(current.programs);
    std::vector<uint32_t> kept;
    // A record of name 0 stands for "no program" (the tracked state's glUseProgram(0) makes one): it
    // has no host program, and recorded 0 stays mapped to host 0.
    for (int32_t i = 0; i < programs.Count(); ++i) {
        const uint32_t name = programs.KeyAt(i);
        const SEs2Program* h = name != 0 ? held.Get(name) : nullptr;
        if (!h)
            continue;
        const SEs2Program& p = programs.At(i);
        if (p.vertexShader == h->vertexShader && p.fragmentShader == h->fragmentShader &&
            SameSource(snapshot, current, p.vertexShader) && SameSource(snapshot, current, p.fragmentShader) &&
            SameLinkAndUniforms(snapshot, current, name, p, *h)) {
            const GLuint host = ProgramNameMap::Get(name);
            if (host == 0)
                continue;
            if (HoldsMappedShaders(gl, host, p))
                kept.push_back(name);
            else
                DropProgram(gl, name, "Deleting Old Program (shader Dif):%d", dropped);
        } else {
            DropProgram(gl, name, "Deleting Old Program (shader Dif):%d", dropped);
        }
    }
    for (int32_t c = 0; c < held.Count(); ++c) {
        const uint32_t name = held.KeyAt(c);
        if (name != 0 && !programs.Get(name) && ProgramNameMap::Get(name) != 0)
            DropProgram(gl, name, "Deleting Old Program:%d", dropped);
    }
    return kept;
}

// Links the host program from the sources the recorded one was last linked with, in shaders made
// for the link alone and deleted after it; the shaders the program holds now are attached after
// (a link in the frame links those). False, with an ERROR line, when a source may not be compiled.
bool LinkFromLinkedSources(SEs2Host& gl, GLuint host, uint32_t name, const SEs2Program& p, uint32_t call)
{
    const std::pair<GLenum, const char*> stages[] = {{GL_VERTEX_SHADER, p.linkedVertexSource},
                                                     {GL_FRAGMENT_SHADER, p.linkedFragmentSource}};
    GLuint made[2] = {};
    bool allowed = true;
    for (size_t i = 0; i < std::size(stages) && allowed; ++i) {
        const char* source = stages[i].second;
        made[i] = XQF_HOST(gl, glCreateShader)(stages[i].first);
        allowed = HostShaderSource(gl, {call, "Restore of glShaderSource"}, name, made[i], source);
        if (!allowed) {  // never attached: deleted here, not detached below
            XQF_HOST(gl, glDeleteShader)(made[i]);
            made[i] = 0;
            break;
        }
        CompileHostShader(gl, made[i]);
        XQF_HOST(gl, glAttachShader)(host, made[i]);
    }
    if (allowed && LinkReady(gl, host, name, call)) {
        XQF_HOST(gl, glLinkProgram)(host);
        NoteLinkedProgram(gl, host);
        NoteEs2HostProgramChanged();
    }
    for (GLuint shader : made)
        if (shader != 0) {
            XQF_HOST(gl, glDetachShader)(host, shader);
            XQF_HOST(gl, glDeleteShader)(shader);
        }
    return allowed;
}

// The host shader a program is to be given for a recorded one (0: none on the host). A shader kept
// delete pending goes with the last program that holds it, and the restore may let that one go
// before (a program deleted while in use goes once the restore uses another): the shader is then
// made again from the frame's record.
GLuint LiveShader(SEs2Host& gl, const SEs2State& snapshot, uint32_t recorded, uint32_t call)
{
    const GLuint held = ShaderNameMap::Get(recorded).host;
    if (held == 0 || XQF_HOST(gl, glIsShader)(held))
        return held;
    ShaderNameMap::Erase(recorded);
    const SEs2Shader* s = std::as_const(snapshot.shaders).Get(recorded);
    if (!s)
        return 0;
    const GLuint host = XQF_HOST(gl, glCreateShader)(s->type);
    ShaderNameMap::Set(recorded, host, s->attached, s->deletePending);
    if (s->source && HostShaderSource(gl, {call, "Restore of glShaderSource"}, recorded, host, s->source))
        CompileHostShader(gl, host);
    return host;
}

// Attaches the program's shaders that are on the host, after a link from other sources: what a link in
// the frame would link.
void AttachMappedShaders(SEs2Host& gl, const SEs2State& snapshot, GLuint host, const SEs2Program& p, uint32_t call)
{
    for (uint32_t shader : {p.fragmentShader, p.vertexShader})
        if (shader != 0)
            if (const GLuint s = LiveShader(gl, snapshot, shader, call))
                XQF_HOST(gl, glAttachShader)(host, s);
}

// Makes the host's copy of a recorded program: its shaders attached, its attributes bound as at its
// last link, and linked when the trace linked it, from the sources of that link. The host's name, or
// 0 with an ERROR line. A program whose shaders cannot all be attached is deleted again, not mapped:
// a later restore that finds it mapped would keep it as it is, half made.
GLuint MakeProgram(SEs2Host& gl, const SEs2State& snapshot, uint32_t name, const SEs2Program& p, uint32_t call)
{
    const GLuint host = XQF_HOST(gl, glCreateProgram)();
    if (host == 0) {
        CallFailed({call, "Restore of glCreateProgram"}, "program %u: the host made no program; it is not restored",
                   name);
        return 0;
    }
    if (RunsOtherSources(snapshot, p)) {
        BindAttributes(gl, host, std::as_const(snapshot.linkedAttributes).Get(name));
        if (!LinkFromLinkedSources(gl, host, name, p, call)) {
            XQF_HOST(gl, glDeleteProgram)(host);
            NoteEs2HostProgramChanged();
            return 0;
        }
        ProgramNameMap::Set(name, host);
        AttachMappedShaders(gl, snapshot, host, p, call);
        return host;
    }
    for (uint32_t shader : {p.fragmentShader, p.vertexShader}) {
        if (shader == 0)
            continue;
        const GLuint s = LiveShader(gl, snapshot, shader, call);
        if (s == 0) {
            CallFailed({call, "Restore of glAttachShader"},
                       "program %u: its shader %u is not on the host (the frame's state has no such shader); the "
                       "program is not restored",
                       name, shader);
            XQF_HOST(gl, glDeleteProgram)(host);
            NoteEs2HostProgramChanged();
            return 0;
        }
        XQF_HOST(gl, glAttachShader)(host, s);
    }
    ProgramNameMap::Set(name, host);
    BindAttributes(gl, host, std::as_const(snapshot.linkedAttributes).Get(name));
    if (p.linked) {
        if (!LinkReady(gl, host, name, call))
            return 0;
        XQF_HOST(gl, glLinkProgram)(host);
        NoteLinkedProgram(gl, host);
        NoteEs2HostProgramChanged();
    }
    return host;
}

// The host's copy of a program the trace deleted while in use, which runs on until another is used:
// made from the sources of its last link (its shaders may be gone) with the attribute locations of
// that link, and mapped for the uniforms' lookups. 0, with an ERROR line, when it cannot be made.
GLuint MakeDeletedInUse(SEs2Host& gl, const SEs2State& snapshot, const SEs2Program& p, uint32_t call)
{
    const GLuint host = p.linked ? XQF_HOST(gl, glCreateProgram)() : 0;
    if (host == 0) {
        CallFailed({call, "Restore of glUseProgram"},
                   "program %u, in use at the frame's start, was deleted %s; no program is in use", p.name,
                   p.linked ? "and the host made no program for it" : "before it was ever linked");
        return 0;
    }
    BindAttributes(gl, host, std::as_const(snapshot.linkedAttributes).Get(p.name));
    if (!LinkFromLinkedSources(gl, host, p.name, p, call)) {
        XQF_HOST(gl, glDeleteProgram)(host);
        NoteEs2HostProgramChanged();
        return 0;
    }
    ProgramNameMap::Set(p.name, host);
    AttachMappedShaders(gl, snapshot, host, p, call);
    return host;
}

// Sends a program's state to its host copy: the attributes bound since its link and, when the trace
// linked it, its uniforms. False, with an ERROR line, when the host did not link a program the trace
// linked: it is then not to be made current. A uniform that holds no value to send has an ERROR line
// of its own; the program is used all the same.
bool SendProgramState(SEs2Host& gl, const SEs2State& snapshot, uint32_t name, const SEs2Program& p, GLuint host,
                      uint32_t call)
{
    BindAttributes(gl, host, std::as_const(snapshot.boundAttributes).Get(name));
    if (!p.linked)
        return true;
    // A program the host could not link (its shaders not what the trace says: a corrupt trace) has
    // no uniforms to look up, and some host libraries fault on the lookups.
    GLint linked = 0;
    XQF_HOST(gl, glGetProgramiv)(host, GL_LINK_STATUS, &linked);
    if (!linked) {
        CallFailed({call, "Restore of glLinkProgram"},
                   "program %u did not link on the host; it is not made current, and its uniforms and attribute "
                   "values are not restored",
                   name);
        return false;
    }
    XQF_HOST(gl, glUseProgram)(host);
    UniformLocationMap::ResetProgram(host);
    if (const auto* uniforms = std::as_const(snapshot.uniforms).Get(name))
        for (const auto& entry : *uniforms) {
            const SEs2Uniform& u = entry.record;
            UniformLocationMap::SetCurrentProgram(host);
            // A uniform the host's compiler left out has no location: nothing reads it.
            const GLint location = XQF_HOST(gl, glGetUniformLocation)(host, u.name.CStr());
            if (location == -1)
                continue;
            UniformLocationMap::Set(host, uint32_t(u.location), location);
            XQF_HOST(gl, glUseProgram)(host);
            if (!SendUniform(gl, location, u)) {
                CallFailed({call, "Restore of glUniform"},
                           "program %u: uniform %s holds %zu values of %u components (kind %u), no whole element; "
                           "its value is not restored",
                           name, u.name.CStr(), u.kind == 0 ? u.ints.size() : u.floats.size(), u.components, u.kind);
            }
        }
    return true;
}

} // namespace

void RestoreEs2Programs(SEs2State& snapshot, SEs2State& current, uint32_t call, bool heldKnown)
{
    SEs2Host& gl = *SEs2Host::Instance();
    DeleteWaitingPrograms(gl);  // deleted by an earlier pass: the frame starts from its own
    DroppedPrograms dropped;
    DropUnknownPrograms(gl, snapshot, current, dropped);
    const std::vector<uint32_t> kept = DropChangedPrograms(gl, snapshot, current, dropped);
    // The programs that cannot be used: not made, or not linked on the host.
    std::vector<uint32_t> failed;
    const auto& programs = std::as_const(snapshot.programs);
    for (int32_t i = 0; i < programs.Count(); ++i) {
        const uint32_t name = programs.KeyAt(i);
        if (name == 0)
            continue;
        const SEs2Program& p = programs.At(i);
        GLuint host = 0;
        if (std::find(kept.begin(), kept.end(), name) != kept.end()) {
            host = ProgramNameMap::Get(name);
            BindAttributes(gl, host, std::as_const(snapshot.linkedAttributes).Get(name));
        } else {
            host = MakeProgram(gl, snapshot, name, p, call);
        }
        if (host == 0 || !SendProgramState(gl, snapshot, name, p, host, call))
            failed.push_back(name);
    }
    // The frame starts with its own program in use (also none), and uniforms are looked up in it. One
    // the trace deleted while in use is out of the table: the host's copy stands for it, if any. A
    // program that failed above cannot be used (the host would refuse it with an error the frame's
    // first call would be charged): none is in use.
    const SEs2Program& inUse = snapshot.currentProgram;
    GLuint host = ProgramNameMap::Get(inUse.name);
    bool madeDeleted = false;
    if (inUse.name != 0 && !programs.Get(inUse.name)) {
        if (host == 0) {
            host = MakeDeletedInUse(gl, snapshot, inUse, call);
            madeDeleted = host != 0;
        }
        if (host != 0 && !SendProgramState(gl, snapshot, inUse.name, inUse, host, call))
            host = 0;
    }
    const bool inUseFailed = std::find(failed.begin(), failed.end(), inUse.name) != failed.end();
    if (inUseFailed)
        host = 0;
    UseAppProgram(gl, host);
    // The frame's calls meet a program the host did not link as the one in use, as after the player's
    // glUseProgram of it: what the host refuses of them follows from the failure said here.
    UniformLocationMap::SetCurrentProgram(inUseFailed ? ProgramNameMap::Get(inUse.name) : host);
    if (madeDeleted) {
        // Deleted and unmapped as the player deletes it: the host lets it go when the frame uses
        // another. Other contexts of the group using it too take this host program in their
        // restores: it keeps its name until the group's last (ForgetEs2DeletedPrograms).
        DeleteAppProgram(gl, host);
        NoteEs2HostProgramChanged();
        if (!SharesDeletedProgram(snapshot))
            ProgramNameMap::Erase(inUse.name);
    }
    DeleteDroppedPrograms(gl, dropped);
    GenericValues(gl, snapshot, heldKnown ? &current : nullptr);
}

void ForgetEs2DeletedPrograms(const SEs2State& snapshot)
{
    const uint32_t name = snapshot.currentProgram.name;
    if (name != 0 && !snapshot.programs.Contains(name))
        ProgramNameMap::Erase(name);
}
