// The ES 2.0 restore's shaders: paired with what the host holds by their name and recorded source,
// made and compiled again where they are new or were sourced again. Each counts the programs the
// frame has it in, which the program restore then attaches it to.
#include "Es2Restore.h"

#include "Refusal.h"
#include "host/DrawRuns.h"
#include "host/HostTables.h"
#include "host/ShaderSourceCheck.h"
#include "maps/NameMaps.h"

#include <GLES2/gl2.h>

#include <utility>
#include <vector>

namespace {

void Compile(SEs2Host& gl, GLuint host, uint32_t recorded, const char* source, uint32_t call)
{
    if (HostShaderSource(gl, {call, "Restore of glShaderSource"}, recorded, host, source))
        CompileHostShader(gl, host);
}

// A shader the map holds that the frame's start does not, or that the host's copy does not know
// (an earlier pass made it, and the copy was given up since), goes from the host and from the map:
// the frame's own calls may make that name, and a shader the frame holds is made anew below.
void DropUnknownShaders(SEs2Host& gl, const SEs2State& snapshot, const SEs2State& current)
{
    std::vector<uint32_t> gone;
    const auto& map = std::as_const(ShaderNameMap::Table());
    for (int32_t i = 0; i < map.Count(); ++i)
        if (!snapshot.shaders.Contains(map.KeyAt(i)) || !current.shaders.Contains(map.KeyAt(i)))
            gone.push_back(map.KeyAt(i));
    for (uint32_t recorded : gone) {
        const GLuint host = ShaderNameMap::Get(recorded).host;
        if (host != 0 && XQF_HOST(gl, glIsShader)(host))
            XQF_HOST(gl, glDeleteShader)(host);
        ShaderNameMap::Erase(recorded);
    }
}

} // namespace

void RestoreEs2Shaders(SEs2State& snapshot, SEs2State& current, uint32_t call)
{
    SEs2Host& gl = *SEs2Host::Instance();
    DropUnknownShaders(gl, snapshot, current);
    const auto& held = std::as_const(current.shaders);
    std::vector<bool> paired(size_t(held.Count()), false);
    for (const auto& entry : std::as_const(snapshot.shaders)) {
        const SEs2Shader& s = entry.record;
        // The host's shader of the same name and recorded source (or none). A source names its text,
        // not the call that gave it: a trace keeps a text it records again once, so shaders of other
        // names may hold the same one.
        const int32_t at = held.Find(entry.key);
        const int32_t found = at < held.Count() && held.At(at).source == s.source ? at : -1;
        if (found >= 0) {
            paired[size_t(found)] = true;
            const GLuint host = ShaderNameMap::Get(entry.key).host;
            // A shader the last pass deleted is gone from the host once its programs let it go: it is
            // made again below rather than asked about (an error the next call would be charged). One
            // still held but deleted is the frame's own when the frame has it delete pending too: it
            // stays, so that the programs holding it stay (one dropped while another context uses it
            // would live on beside its new copy), and the programs made anew attach it before the
            // dropped ones are deleted. Where the frame has it not deleted, it is made again, and the
            // old one left to its programs.
            GLint deleted = GL_FALSE;
            if (XQF_HOST(gl, glIsShader)(host))
                XQF_HOST(gl, glGetShaderiv)(host, GL_DELETE_STATUS, &deleted);
            if (XQF_HOST(gl, glIsShader)(host) && (deleted != GL_TRUE || s.deletePending)) {
                GLint compiled = 0;
                XQF_HOST(gl, glGetShaderiv)(host, GL_COMPILE_STATUS, &compiled);
                if (s.compiled == 1 && compiled == 0 && s.source)
                    Compile(gl, host, entry.key, s.source, call);
                ShaderNameMap::Set(entry.key, host, s.attached, s.deletePending);
                continue;
            }
            ShaderNameMap::Erase(entry.key);
        }
        // A new shader under a name the host's copy still has: the old one goes first (afterwards it
        // could only be reached through the new entry).
        for (int32_t i = 0; i < held.Count(); ++i)
            if (held.KeyAt(i) == entry.key && !paired[size_t(i)]) {
                paired[size_t(i)] = true;
                XQF_HOST(gl, glDeleteShader)(ShaderNameMap::Get(entry.key).host);
                ShaderNameMap::Erase(entry.key);
            }
        const GLuint host = XQF_HOST(gl, glCreateShader)(s.type);
        ShaderNameMap::Set(entry.key, host, s.attached, s.deletePending);
        if (s.source)
            Compile(gl, host, entry.key, s.source, call);
    }
    for (int32_t i = 0; i < held.Count(); ++i)
        if (!paired[size_t(i)]) {
            XQF_HOST(gl, glDeleteShader)(ShaderNameMap::Get(held.KeyAt(i)).host);
            ShaderNameMap::Erase(held.KeyAt(i));
        }
}

// A shader the frame has delete pending is deleted on the host too, once its programs hold it: it
// then goes with the last of them, as on the device. One no program holds went at once.
void DeleteEs2PendingShaders(const SEs2State& snapshot)
{
    SEs2Host& gl = *SEs2Host::Instance();
    for (const auto& entry : snapshot.shaders) {
        const GLuint host = ShaderNameMap::Get(entry.key).host;
        if (!entry.record.deletePending || host == 0 || !XQF_HOST(gl, glIsShader)(host))
            continue;
        GLint deleted = GL_FALSE;
        XQF_HOST(gl, glGetShaderiv)(host, GL_DELETE_STATUS, &deleted);
        if (deleted != GL_TRUE)
            XQF_HOST(gl, glDeleteShader)(host);
        if (!XQF_HOST(gl, glIsShader)(host))
            ShaderNameMap::Erase(entry.key);
    }
}
