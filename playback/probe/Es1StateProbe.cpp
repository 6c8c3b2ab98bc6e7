// The ES 1.1 side of the state probe: what GL answers for every part of the fixed-function state,
// the client arrays, the bindings, and the textures and buffers the context holds, described by
// what they hold. Texture levels are read through a framebuffer object; ES 1.1 has no level-size
// query, so the size of level 0 is found by reading single pixels (a read outside the framebuffer
// writes nothing).
#include "StateProbe.h"

#include "Es1StateQueries.h"
#include "host/HostReadBack.h"
#include "host/HostTables.h"

#include <GLES/gl.h>
#include <GLES/glext.h>

#include "ProbeBase.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using probe::Hex;
using probe::Number;

// Names probed for textures and buffers: the restore keeps recorded names, which a trace writer may
// have numbered from 2001 on.
constexpr GLuint kMaxName = 65535;

// Writes v[0] through v[n-1], each through Number as a double and separated by commas, so an n of
// 0 gives an empty string. GLboolean and GLint values go through the same path, so true shows as
// Number's form of 1.
template <class T>
std::string List(const T* v, int n)
{
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i)
            out += ',';
        out += Number(double(v[i]));
    }
    return out;
}

// A matrix's numbers, a zero of either sign as 0: GL implementations differ in the sign of the
// zeros their products leave, which no drawing sees.
std::string Matrix(const GLfloat* v)
{
    GLfloat m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = v[i] == 0.0f ? 0.0f : v[i];
    return List(m, 16);
}

// Lighting picks each parameter's count from the GL enum values: ambient through position lie at
// or below GL_POSITION and get 4, spot direction gets 3, and the exponent, cutoff and attenuations
// get 1.
const std::pair<const char*, GLenum> kLightParams[] = {
    {"ambient", GL_AMBIENT}, {"diffuse", GL_DIFFUSE}, {"specular", GL_SPECULAR}, {"position", GL_POSITION},
    {"spot_direction", GL_SPOT_DIRECTION}, {"spot_exponent", GL_SPOT_EXPONENT}, {"spot_cutoff", GL_SPOT_CUTOFF},
    {"constant_attenuation", GL_CONSTANT_ATTENUATION}, {"linear_attenuation", GL_LINEAR_ATTENUATION},
    {"quadratic_attenuation", GL_QUADRATIC_ATTENUATION}};

// Run fills m_state in probe order and m_buffers and m_textures by name. The fixed-function units,
// client arrays and bindings it changes along the way are put back from values saved at the start.
class CProbe1 : probe::CProbeBase<kEs1HostNames>
{
public:
    // es1 is the host entry table that XQF_HOST calls through. A null resolve makes every Resolved
    // lookup null, so buffer contents come out as "none" and texture levels as "unreadable".
    CProbe1(void* const* es1, void* (*resolve)(const char*)) : CProbeBase(es1, resolve) {}

    std::string Run()
    {
        // First the error the context holds: none after a restore, as none in a direct run.
        State("error", Hex(XQF_HOST(t, glGetError)()));
        // Values GL clamps to the draw framebuffer's depths are read against those it found last.
        if (auto status = Resolved<GLenum (*)(GLenum)>("glCheckFramebufferStatusOES"))
            status(GL_FRAMEBUFFER_OES);
        // Saved before any probing: Buffers rebinds GL_ARRAY_BUFFER, and Units and Arrays switch
        // the active and client-active units, and each of them restores its change from these
        // values.
        m_activeTexture = Int(GL_ACTIVE_TEXTURE);
        m_clientActiveTexture = Int(GL_CLIENT_ACTIVE_TEXTURE);
        m_arrayBuffer = Int(GL_ARRAY_BUFFER_BINDING);
        // An implementation answering 0 still has unit 0 probed, and one answering more than 32
        // has only the first 32 probed.
        m_units = std::clamp(Int(GL_MAX_TEXTURE_UNITS), 1, 32);
        // Buffers and Textures must run first, because Scalars, Units and Arrays turn bound names
        // into the object ids these calls store.
        Buffers();
        Textures();
        Scalars();
        Lighting();
        Units();
        Arrays();
        return Finish();
    }

private:
    // Each line is "state <key>=<value>" and keeps its place in probe order in the final text.
    void State(const std::string& key, const std::string& value) { m_state.push_back("state " + key + "=" + value); }

    void Scalars()
    {
        for (const SEs1StateQuery& q : Es1StateQueries()) {
            if (q.kind == EQueryKind::Enabled) {
                State(q.label, std::to_string(int(XQF_HOST(t, glIsEnabled)(q.pname))));
            } else if (q.kind == EQueryKind::Float) {
                // Sixteen floats so that a matrix query fits; Matrix is used only when the query's
                // count is exactly 16.
                GLfloat v[16] = {};
                XQF_HOST(t, glGetFloatv)(q.pname, v);
                State(q.label, q.count == 16 ? Matrix(v) : List(v, q.count));
            } else if (q.kind == EQueryKind::Boolean) {
                GLboolean v[4] = {};
                XQF_HOST(t, glGetBooleanv)(q.pname, v);
                State(q.label, List(v, q.count));
            } else {
                GLint v[4] = {};
                XQF_HOST(t, glGetIntegerv)(q.pname, v);
                State(q.label, List(v, q.count));
            }
        }
        // The saved binding is used here. Buffers has put it back already, so it names the same
        // buffer the context had.
        m_state.push_back("binding array_buffer=" + IdOf(m_buffers, GLuint(m_arrayBuffer)));
        m_state.push_back("binding element_array_buffer=" +
                          IdOf(m_buffers, GLuint(Int(GL_ELEMENT_ARRAY_BUFFER_BINDING))));
    }

    void Lighting()
    {
        // At most 8 lights are read, whatever GL_MAX_LIGHTS answers.
        const GLint lights = std::min(Int(GL_MAX_LIGHTS), 8);
        for (GLint l = 0; l < lights; ++l)
            for (const auto& [label, pname] : kLightParams) {
                GLfloat v[4] = {};
                XQF_HOST(t, glGetLightfv)(GL_LIGHT0 + GLenum(l), pname, v);
                m_state.push_back("light" + std::to_string(l) + " " + label + "=" +
                                  List(v, pname == GL_SPOT_DIRECTION ? 3 : pname <= GL_POSITION ? 4 : 1));
            }
        for (auto [label, pname, n] :
             {std::tuple{"ambient", GLenum(GL_AMBIENT), 4}, std::tuple{"diffuse", GLenum(GL_DIFFUSE), 4},
              std::tuple{"specular", GLenum(GL_SPECULAR), 4}, std::tuple{"emission", GLenum(GL_EMISSION), 4},
              std::tuple{"shininess", GLenum(GL_SHININESS), 1}}) {
            GLfloat v[4] = {};
            // Only the front material is read.
            XQF_HOST(t, glGetMaterialfv)(GL_FRONT, pname, v);
            m_state.push_back(std::string("material ") + label + "=" + List(v, n));
        }
        // At most 6 clip planes are read.
        const GLint planes = std::min(Int(GL_MAX_CLIP_PLANES), 6);
        for (GLint p = 0; p < planes; ++p) {
            GLfloat v[4] = {};
            XQF_HOST(t, glGetClipPlanef)(GL_CLIP_PLANE0 + GLenum(p), v);
            m_state.push_back("clip_plane" + std::to_string(p) + "=" + List(v, 4));
        }
    }

    void Units()
    {
        // Every unit is made active in turn. Its binding, enable, current coordinates, matrix and
        // stack depth, and texture environment are read through that active unit.
        for (GLint u = 0; u < m_units; ++u) {
            XQF_HOST(t, glActiveTexture)(GL_TEXTURE0 + GLenum(u));
            const std::string unit = "unit" + std::to_string(u) + " ";
            m_state.push_back(unit + "texture=" + IdOf(m_textures, GLuint(Int(GL_TEXTURE_BINDING_2D))));
            m_state.push_back(unit + "texture_2d=" + std::to_string(int(XQF_HOST(t, glIsEnabled)(GL_TEXTURE_2D))));
            // One buffer serves both queries: 4 floats for the coordinates, then all 16 for the
            // matrix.
            GLfloat v[16] = {};
            XQF_HOST(t, glGetFloatv)(GL_CURRENT_TEXTURE_COORDS, v);
            m_state.push_back(unit + "texcoord=" + List(v, 4));
            XQF_HOST(t, glGetFloatv)(GL_TEXTURE_MATRIX, v);
            m_state.push_back(unit + "texture_matrix=" + Matrix(v) +
                              " depth=" + std::to_string(Int(GL_TEXTURE_STACK_DEPTH)));
            std::vector<GLint> env;
            // The 15 environment values read here are exactly the ones listed by List(env.data(),
            // 15) below.
            for (GLenum pname :
                 {GL_TEXTURE_ENV_MODE, GL_COMBINE_RGB, GL_COMBINE_ALPHA, GL_SRC0_RGB, GL_SRC1_RGB, GL_SRC2_RGB,
                  GL_SRC0_ALPHA, GL_SRC1_ALPHA, GL_SRC2_ALPHA, GL_OPERAND0_RGB, GL_OPERAND1_RGB, GL_OPERAND2_RGB,
                  GL_OPERAND0_ALPHA, GL_OPERAND1_ALPHA, GL_OPERAND2_ALPHA}) {
                GLint e = 0;
                XQF_HOST(t, glGetTexEnviv)(GL_TEXTURE_ENV, pname, &e);
                env.push_back(e);
            }
            GLfloat scale[2] = {}, colour[4] = {};
            XQF_HOST(t, glGetTexEnvfv)(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale[0]);
            XQF_HOST(t, glGetTexEnvfv)(GL_TEXTURE_ENV, GL_ALPHA_SCALE, &scale[1]);
            XQF_HOST(t, glGetTexEnvfv)(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
            GLint replace = 0;
            // Read from the point-sprite environment of the active unit.
            XQF_HOST(t, glGetTexEnviv)(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, &replace);
            m_state.push_back(unit + "texture_env=" + List(env.data(), 15) + " scale=" + List(scale, 2) +
                              " color=" + List(colour, 4) + " coord_replace=" + std::to_string(replace));
        }
        // Puts back the active unit that Run saved.
        XQF_HOST(t, glActiveTexture)(GLenum(m_activeTexture));
    }

    // One client array: enabled, size, type, stride, buffer and where it points.
    void Array(const std::string& label, GLenum array, GLenum size, GLenum type, GLenum stride, GLenum binding,
               GLenum pointer)
    {
        // For GL_NORMAL_ARRAY and the point-size array, size is passed as 0 because they have no
        // size query, and "-" is printed in its place.
        void* p = nullptr;
        XQF_HOST(t, glGetPointerv)(pointer, &p);
        // With a buffer bound, the pointer is an offset into that buffer and is printed as a
        // number. Without one, only whether it is null is printed.
        const GLint buffer = Int(binding);
        // A client array's pointer is an address of the process that set it.
        m_state.push_back("array " + label + " enabled=" + std::to_string(int(XQF_HOST(t, glIsEnabled)(array))) +
                          " size=" + (size ? std::to_string(Int(size)) : "-") + " type=" + Hex(GLuint(Int(type))) +
                          " stride=" + std::to_string(Int(stride)) + " buffer=" + IdOf(m_buffers, GLuint(buffer)) +
                          " pointer=" + (buffer ? std::to_string(reinterpret_cast<uintptr_t>(p)) : p ? "client" : "0"));
    }

    void Arrays()
    {
        Array("vertex", GL_VERTEX_ARRAY, GL_VERTEX_ARRAY_SIZE, GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_STRIDE,
              GL_VERTEX_ARRAY_BUFFER_BINDING, GL_VERTEX_ARRAY_POINTER);
        Array("normal", GL_NORMAL_ARRAY, 0, GL_NORMAL_ARRAY_TYPE, GL_NORMAL_ARRAY_STRIDE,
              GL_NORMAL_ARRAY_BUFFER_BINDING, GL_NORMAL_ARRAY_POINTER);
        Array("color", GL_COLOR_ARRAY, GL_COLOR_ARRAY_SIZE, GL_COLOR_ARRAY_TYPE, GL_COLOR_ARRAY_STRIDE,
              GL_COLOR_ARRAY_BUFFER_BINDING, GL_COLOR_ARRAY_POINTER);
        Array("point_size", GL_POINT_SIZE_ARRAY_OES, 0, GL_POINT_SIZE_ARRAY_TYPE_OES, GL_POINT_SIZE_ARRAY_STRIDE_OES,
              GL_POINT_SIZE_ARRAY_BUFFER_BINDING_OES, GL_POINT_SIZE_ARRAY_POINTER_OES);
        for (GLint u = 0; u < m_units; ++u) {
            // Texture-coordinate arrays belong to the client-active unit, so each unit is selected
            // before its array is read.
            XQF_HOST(t, glClientActiveTexture)(GL_TEXTURE0 + GLenum(u));
            Array("texcoord" + std::to_string(u), GL_TEXTURE_COORD_ARRAY, GL_TEXTURE_COORD_ARRAY_SIZE,
                  GL_TEXTURE_COORD_ARRAY_TYPE, GL_TEXTURE_COORD_ARRAY_STRIDE, GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING,
                  GL_TEXTURE_COORD_ARRAY_POINTER);
        }
        // Puts back the client-active unit that Run saved.
        XQF_HOST(t, glClientActiveTexture)(GLenum(m_clientActiveTexture));
    }

    void Buffers()
    {
        auto map = Resolved<void* (*)(GLenum, GLintptr, GLsizeiptr, GLbitfield)>("glMapBufferRangeEXT");
        auto unmap = Resolved<GLboolean (*)(GLenum)>("glUnmapBufferOES");
        // Every name from 1 to kMaxName is tested. A name glIsBuffer rejects gets no line at all.
        for (GLuint name = 1; name <= kMaxName; ++name) {
            if (!XQF_HOST(t, glIsBuffer)(name))
                continue;
            XQF_HOST(t, glBindBuffer)(GL_ARRAY_BUFFER, name);
            GLint size = 0, usage = 0;
            XQF_HOST(t, glGetBufferParameteriv)(GL_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
            XQF_HOST(t, glGetBufferParameteriv)(GL_ARRAY_BUFFER, GL_BUFFER_USAGE, &usage);
            std::string data = "none";
            // "none" covers both an empty buffer and missing map or unmap entry points.
            // "unreadable" means the map call itself returned null.
            if (size > 0 && map && unmap) {
                if (const void* bytes = map(GL_ARRAY_BUFFER, 0, size, GL_MAP_READ_BIT_EXT)) {
                    data = Digest(bytes, size_t(size));
                    unmap(GL_ARRAY_BUFFER);
                } else {
                    data = "unreadable";
                }
            }
            // Object gives back the id of the buffer's line. Bindings are later written through
            // that id, not through the name.
            m_buffers[name] = Object("buffer", "size=" + std::to_string(size) + " usage=" + Hex(GLuint(usage)) +
                                                   " data=" + data);
        }
        // Binding the saved name restores the array binding that the loop replaced.
        XQF_HOST(t, glBindBuffer)(GL_ARRAY_BUFFER, GLuint(m_arrayBuffer));
    }

    // Whether pixel (x, y) of the read framebuffer exists: a read outside it writes nothing, so two
    // different fillers both left in place mean no pixel.
    bool PixelExists(GLint x, GLint y)
    {
        // A real pixel that happens to equal the first filler still overwrites the second one, so
        // it counts as present. A pixel that is absent leaves both fillers in place.
        for (uint8_t filler : {0x5Au, 0xA5u}) {
            uint8_t p[4] = {filler, filler, filler, filler};
            ReadHostRgba(t, x, y, 1, 1, p, sizeof p);
            if (p[0] != filler || p[1] != filler || p[2] != filler || p[3] != filler)
                return true;
        }
        return false;
    }
    // The count of pixels along one axis: the first position without a pixel.
    GLint Extent(bool vertical, GLint max)
    {
        GLint lo = 0, hi = max;  // pixel lo - 1 exists (or lo is 0), pixel hi does not
        // With no pixel at the origin, the extent is 0 and no search is made.
        if (!PixelExists(0, 0))
            return 0;
        lo = 1;
        // This is a binary search along row 0 or column 0. It assumes pixels run unbroken from 0.
        // For a width of 100 and a max of 4096, mid becomes 2048, then 1024, and so on until lo
        // and hi meet at 100. A framebuffer wider than max reports max.
        while (lo < hi) {
            const GLint mid = lo + (hi - lo) / 2;
            if (PixelExists(vertical ? 0 : mid, vertical ? mid : 0))
                lo = mid + 1;
            else
                hi = mid;
        }
        return lo;
    }

    std::string Level0(GLuint name)
    {
        auto gen = Resolved<void (*)(GLsizei, GLuint*)>("glGenFramebuffersOES");
        auto bind = Resolved<void (*)(GLenum, GLuint)>("glBindFramebufferOES");
        auto attach = Resolved<void (*)(GLenum, GLenum, GLenum, GLuint, GLint)>("glFramebufferTexture2DOES");
        auto status = Resolved<GLenum (*)(GLenum)>("glCheckFramebufferStatusOES");
        auto remove = Resolved<void (*)(GLsizei, const GLuint*)>("glDeleteFramebuffersOES");
        // All five OES framebuffer entry points are needed. If any of them is missing, nothing is
        // bound or created.
        if (!gen || !bind || !attach || !status || !remove)
            return "unreadable";
        // The context's framebuffer binding is saved, then put back after the temporary
        // framebuffer is deleted. Only level 0 is attached, so a texture that cannot be rendered
        // to stays "unreadable".
        const GLint previous = Int(GL_FRAMEBUFFER_BINDING_OES);
        GLuint fbo = 0;
        gen(1, &fbo);
        bind(GL_FRAMEBUFFER_OES, fbo);
        attach(GL_FRAMEBUFFER_OES, GL_COLOR_ATTACHMENT0_OES, GL_TEXTURE_2D, name, 0);
        std::string d = "unreadable";
        if (status(GL_FRAMEBUFFER_OES) == GL_FRAMEBUFFER_COMPLETE_OES) {
            // Clamped to at least 1, so Extent always has a non-empty range to search.
            const GLint max = std::max(Int(GL_MAX_TEXTURE_SIZE), 1);
            const GLint w = Extent(false, max), h = Extent(true, max);
            std::vector<uint8_t> pixels(ReadBackBytes(w, h));
            ReadHostRgba(t, 0, 0, w, h, pixels.data(), pixels.size());
            d = std::to_string(w) + "x" + std::to_string(h) + " data=" + Digest(pixels.data(), pixels.size());
        }
        bind(GL_FRAMEBUFFER_OES, GLuint(previous));
        remove(1, &fbo);
        return d;
    }

    void Textures()
    {
        // The loop rebinds GL_TEXTURE_2D for each name, so the binding is saved here and put back
        // at the end.
        const GLint previous = Int(GL_TEXTURE_BINDING_2D);
        for (GLuint name = 1; name <= kMaxName; ++name) {
            if (!XQF_HOST(t, glIsTexture)(name))
                continue;
            // Every texture is read as a 2D texture through this binding. Level0 attaches it to a
            // framebuffer, which leaves this texture binding unchanged.
            XQF_HOST(t, glBindTexture)(GL_TEXTURE_2D, name);
            GLint p[5] = {};
            const GLenum pnames[5] = {GL_TEXTURE_MIN_FILTER, GL_TEXTURE_MAG_FILTER, GL_TEXTURE_WRAP_S,
                                      GL_TEXTURE_WRAP_T, GL_GENERATE_MIPMAP};
            for (int i = 0; i < 5; ++i)
                XQF_HOST(t, glGetTexParameteriv)(GL_TEXTURE_2D, pnames[i], &p[i]);
            m_textures[name] =
                Object("texture", "min=" + Hex(GLuint(p[0])) + " mag=" + Hex(GLuint(p[1])) +
                                      " wrap=" + Hex(GLuint(p[2])) + "," + Hex(GLuint(p[3])) +
                                      " generate_mipmap=" + std::to_string(p[4]) + " level0=" + Level0(name));
        }
        XQF_HOST(t, glBindTexture)(GL_TEXTURE_2D, GLuint(previous));
    }

    // Each map goes from host name to the id of that object's line, which IdOf looks up for
    // bindings and arrays.
    std::map<GLuint, std::string> m_buffers, m_textures;
    GLint m_activeTexture = GL_TEXTURE0, m_clientActiveTexture = GL_TEXTURE0, m_arrayBuffer = 0, m_units = 1;
};

} // namespace

// Each call builds a fresh probe, so object ids and state lines never carry over from one probe to
// the next.
std::string ProbeEs1State(void* const* es1, void* (*resolve)(const char* name)) { return CProbe1(es1, resolve).Run(); }
