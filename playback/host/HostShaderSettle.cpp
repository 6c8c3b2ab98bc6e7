#include "HostShaderSettle.h"

#include "HostCurrent.h"
#include "DrawRuns.h"
#include "HostFreeUnit.h"
#include "HostTables.h"

#include <GLES2/gl2.h>

#include <cstdint>
#include <map>

bool SettleEs2HostShaders(bool keepBindings)
{
    SEs2Host& gl = *SEs2Host::Instance();
    GLint framebufferWas = 0, renderbufferWas = 0, programWas = 0;
    if (keepBindings) {
        XQF_HOST(gl, glGetIntegerv)(GL_FRAMEBUFFER_BINDING, &framebufferWas);
        XQF_HOST(gl, glGetIntegerv)(GL_RENDERBUFFER_BINDING, &renderbufferWas);
        XQF_HOST(gl, glGetIntegerv)(GL_CURRENT_PROGRAM, &programWas);
        // A program deleted while in use would go once the point's program takes its place.
        GLint deleted = GL_FALSE;
        if (programWas != 0)
            XQF_HOST(gl, glGetProgramiv)(GLuint(programWas), GL_DELETE_STATUS, &deleted);
        if (deleted == GL_TRUE)
            return false;
    }
    XQF_HOST(gl, glFlush)();
    // A framebuffer of its own: the context's may be incomplete, or the context have no surface.
    // Its colour image is a texture on a free unit (HostFreeUnit.h), so no binding of the context's
    // is touched; a renderbuffer when every unit binds one.
    GLint activeWas = GL_TEXTURE0;
    XQF_HOST(gl, glGetIntegerv)(GL_ACTIVE_TEXTURE, &activeWas);
    const bool freeUnit = ActivateFreeTextureUnit(gl);
    GLuint renderbuffer = 0, texture = 0, framebuffer = 0;
    XQF_HOST(gl, glGenFramebuffers)(1, &framebuffer);
    XQF_HOST(gl, glBindFramebuffer)(GL_FRAMEBUFFER, framebuffer);
    if (freeUnit) {
        XQF_HOST(gl, glGenTextures)(1, &texture);
        XQF_HOST(gl, glBindTexture)(GL_TEXTURE_2D, texture);
        XQF_HOST(gl, glTexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        XQF_HOST(gl, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    } else {  // every unit binds one: a renderbuffer then
        XQF_HOST(gl, glGenRenderbuffers)(1, &renderbuffer);
        XQF_HOST(gl, glBindRenderbuffer)(GL_RENDERBUFFER, renderbuffer);
        XQF_HOST(gl, glRenderbufferStorage)(GL_RENDERBUFFER, GL_RGBA4, 1, 1);
        XQF_HOST(gl, glFramebufferRenderbuffer)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    }
    // A point beyond the far plane: clipped, nothing is drawn.
    const char* sources[] = {"void main() { gl_Position = vec4(0.0, 0.0, 2.0, 1.0); gl_PointSize = 1.0; }",
                             "precision mediump float; void main() { gl_FragColor = vec4(0.0); }"};
    const GLenum types[] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
    const GLuint program = XQF_HOST(gl, glCreateProgram)();
    GLuint shaders[2] = {};
    for (int i = 0; i < 2; ++i) {
        shaders[i] = XQF_HOST(gl, glCreateShader)(types[i]);
        XQF_HOST(gl, glShaderSource)(shaders[i], 1, &sources[i], nullptr);
        CompileHostShader(gl, shaders[i]);
        XQF_HOST(gl, glAttachShader)(program, shaders[i]);
    }
    XQF_HOST(gl, glLinkProgram)(program);
    NoteLinkedProgram(gl, program);
    XQF_HOST(gl, glUseProgram)(program);
    XQF_HOST(gl, glDrawArrays)(GL_POINTS, 0, 1);
    XQF_HOST(gl, glUseProgram)(GLuint(programWas));
    XQF_HOST(gl, glDeleteProgram)(program);
    for (GLuint shader : shaders)
        XQF_HOST(gl, glDeleteShader)(shader);
    XQF_HOST(gl, glBindFramebuffer)(GL_FRAMEBUFFER, GLuint(framebufferWas));
    XQF_HOST(gl, glDeleteFramebuffers)(1, &framebuffer);
    if (texture != 0) {
        XQF_HOST(gl, glBindTexture)(GL_TEXTURE_2D, 0);
        XQF_HOST(gl, glDeleteTextures)(1, &texture);
    } else {
        XQF_HOST(gl, glBindRenderbuffer)(GL_RENDERBUFFER, GLuint(renderbufferWas));
        XQF_HOST(gl, glDeleteRenderbuffers)(1, &renderbuffer);
    }
    XQF_HOST(gl, glActiveTexture)(GLenum(activeWas));
    // What this left of errors is its own, not the restore's.
    for (int i = 0; i < 8 && XQF_HOST(gl, glGetError)() != GL_NO_ERROR; ++i) {
    }
    return true;
}

namespace {

struct SProgramChanges
{
    std::map<const void*, const void*> groupOf;  // host context -> the first context of its share group
    std::map<const void*, uint64_t> changes;     // group -> programs linked or deleted in it so far
    std::map<const void*, uint64_t> seen;        // host context -> its group's count when last current
};

SProgramChanges& Changes()
{
    static SProgramChanges changes;
    return changes;
}

const void* GroupOf(const void* context)
{
    const auto it = Changes().groupOf.find(context);
    return it == Changes().groupOf.end() ? context : it->second;
}

// The share group CurrentEs2ShareGroup last found, and the context it found it for.
thread_local const void* t_groupContext = nullptr;
thread_local const void* t_group = nullptr;

// A context entered or forgotten may be the one the group was found for (its address used again).
void ForgetCurrentGroup(const void* hostContext)
{
    if (hostContext == t_groupContext)
        t_groupContext = t_group = nullptr;
}

} // namespace

void NoteEs2ShareGroup(const void* hostContext, const void* hostShare)
{
    ForgetCurrentGroup(hostContext);
    Changes().groupOf[hostContext] = hostShare ? GroupOf(hostShare) : hostContext;
}

const void* Es2ShareGroupOf(const void* hostContext) { return GroupOf(hostContext); }

const void* CurrentEs2ShareGroup()
{
    const void* context = HostCurrentContext();
    if (context != t_groupContext || !t_group) [[unlikely]] {
        t_group = context ? GroupOf(context) : nullptr;
        t_groupContext = context;
    }
    return t_group;
}

void NoteEs2HostProgramChanged()
{
    const void* context = HostCurrentContext();
    if (!context)
        return;
    SProgramChanges& c = Changes();
    c.seen[context] = ++c.changes[GroupOf(context)];
}

void SettleEs2IfProgramsChanged()
{
    const void* context = HostCurrentContext();
    if (!context)
        return;
    SProgramChanges& c = Changes();
    const auto group = c.changes.find(GroupOf(context));
    const uint64_t now = group == c.changes.end() ? 0 : group->second;
    // A context current for the first time has drawn with nothing: it holds no copies.
    const auto [seen, fresh] = c.seen.try_emplace(context, now);
    if (fresh || seen->second == now)
        return;
    seen->second = now;
    if (HostCurrentClientVersion() == 2)
        SettleEs2HostShaders(true);
}

void ForgetEs2ProgramChangesOf(const void* hostContext)
{
    ForgetCurrentGroup(hostContext);
    SProgramChanges& c = Changes();
    ++c.changes[GroupOf(hostContext)];
    c.seen.erase(hostContext);
    c.groupOf.erase(hostContext);
    SettleEs2IfProgramsChanged();
}
