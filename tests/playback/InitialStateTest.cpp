// A state record as it starts holds what a fresh context of the host holds: every query of the
// probe's ES 1.1 and ES 2.0 tables asked on a new context against the tracked value of a new
// record, then the state the probe reads apart (the texture environment of each unit, the lights,
// the material, the clip planes, the client arrays, the bindings and the generic attributes). Only
// what GL leaves to the implementation or the surface is left out, each with its reason.
#include "Playback.h"
#include "host/HostContext.h"
#include "host/HostTables.h"
#include "probe/Es1StateQueries.h"
#include "probe/Es2StateQueries.h"
#include "windows/NativeWindows.h"

#include <GLES/gl.h>
#include <GLES/glext.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Queries whose initial value the host decides: the tracked value is no GL default to compare.
const std::map<std::string, const char*> kHostDecides = {
    {"viewport", "the surface's size"},
    {"scissor_box", "the surface's size"},
    {"point_size_max", "the implementation's largest point size"},
};

// A fresh context of the API, made current; released at the end of the test.
class CFreshContext
{
public:
    // Makes a context for `api` with a 64 by 48 window surface, and uses ids offset by `api` so
    // the two APIs never share them: `api` 1 gives 0x991 and 0x9A1, `api` 2 gives 0x992 and 0x9A2.
    // Every way it can fail ends with `error` set and no context, and the tests treat that as a
    // skip, not a failure.
    explicit CFreshContext(uint8_t api)
    {
        // Without a loaded EGL table no context can be made, so it stops here before touching the
        // window functions.
        if (SEglHost::Instance()->IsFailed()) {
            error = "no host EGL library";
            return;
        }
        SNativeWindowFuncs windows;
        InitNativeWindowFunctions(windows);
        // When `Make` fails without saying why, a fixed text stands in so `error` is never empty
        // on failure. On success the playback side is told the host EGL is already initialised.
        if (!context.Make(api, windows, 0x990 + api, SEglSurfaceWindow{0x9A0u + api, 64, 48}))
            error = context.error.empty() ? "no host context" : context.error;
        else
            CPlayback::SetHostEglInitialised(true);
    }
    // Releases only when `Make` produced a context handle, so a skipped test leaves nothing to
    // release.
    ~CFreshContext()
    {
        if (context.context)
            context.Release();
    }
    SHostContext context;
    // Empty exactly when the context was made and made current.
    std::string error;
};

// Integers and enums compare as the 32 bits GL keeps (a mask of all ones is -1 as a GLint);
// floats within rounding.
bool Same(EQueryKind kind, double host, double tracked)
{
    // The tolerance is relative, with a floor of 1: a tracked 1000 accepts a host value within
    // 0.001, while a tracked 0.5 accepts only 1e-6.
    if (kind == EQueryKind::Float)
        return std::fabs(host - tracked) <= 1e-6 * std::max(1.0, std::fabs(tracked));
    // Going through int64_t to uint32_t makes -1 and 4294967295 both 0xFFFFFFFF, so a mask of all
    // ones matches however either side stores it.
    return uint32_t(int64_t(host)) == uint32_t(int64_t(tracked));
}

// Joins the values with commas for failure messages; `std::to_string` gives six decimals, so {1,
// 0} reads "1.000000,0.000000", and an empty vector gives an empty string.
std::string Listed(const std::vector<double>& v)
{
    std::string out;
    for (double d : v)
        out += (out.empty() ? "" : ",") + std::to_string(d);
    return out;
}

// Asks every query of the table on the current context and compares it with the new record's value.
template <class State, class Table>
void ExpectQueriesAtTheirStart(const std::vector<TStateQuery<State>>& queries, const Table& gl)
{
    // A default-constructed state is the record as it starts, the side every host answer is
    // measured against.
    const State fresh;
    int compared = 0;
    // Stencil masks start all ones; a host answers them within the stencil bits it could have
    // (Mesa: 8, also for a surface without stencil).
    GLint stencilBits = 0;
    // Queried once on the current context, before the loop, and raised to at least 8 bits.
    XQF_HOST(gl, glGetIntegerv)(GL_STENCIL_BITS, &stencilBits);
    stencilBits = std::max(stencilBits, 8);
    // With 8 bits the mask is 0xFF. The 32 case is taken apart because shifting a 32-bit value by
    // 32 is undefined.
    const uint32_t stencilMask = stencilBits >= 32 ? ~0u : (1u << stencilBits) - 1;
    auto isStencilMask = [](uint32_t pname) {
        return pname == GL_STENCIL_VALUE_MASK || pname == GL_STENCIL_WRITEMASK || pname == GL_STENCIL_BACK_VALUE_MASK ||
               pname == GL_STENCIL_BACK_WRITEMASK;
    };
    // Queries without a tracked value, and those whose start the host decides, are skipped and not
    // counted.
    for (const TStateQuery<State>& q : queries) {
        if (!q.tracked || kHostDecides.count(q.label))
            continue;
        // The host values are copied from fixed buffers of 16 floats, 4 booleans or 4 integers, so
        // a query's `count` must stay within the buffer its kind uses.
        std::vector<double> host(q.count);
        if (q.kind == EQueryKind::Enabled) {
            // `glIsEnabled` answers a single value, so only the first slot is filled.
            host[0] = XQF_HOST(gl, glIsEnabled)(q.pname);
        } else if (q.kind == EQueryKind::Float) {
            GLfloat v[16] = {};
            XQF_HOST(gl, glGetFloatv)(q.pname, v);
            std::copy(v, v + q.count, host.begin());
        } else if (q.kind == EQueryKind::Boolean) {
            GLboolean v[4] = {};
            XQF_HOST(gl, glGetBooleanv)(q.pname, v);
            std::copy(v, v + q.count, host.begin());
        } else {
            GLint v[4] = {};
            XQF_HOST(gl, glGetIntegerv)(q.pname, v);
            std::copy(v, v + q.count, host.begin());
        }
        // An error here means the host rejected the pname, and the values read for it are then
        // just the zeroed buffer.
        EXPECT_EQ(XQF_HOST(gl, glGetError)(), GLenum(GL_NO_ERROR)) << q.label;
        std::vector<double> tracked = q.tracked(fresh);
        // An all-ones tracked mask of -1 becomes 255 with 8 stencil bits, the value a host
        // reports.
        if (isStencilMask(q.pname))
            for (double& v : tracked)
                v = double(uint32_t(int64_t(v)) & stencilMask);
        // A fatal assertion, so a count mismatch stops the test before the loop below indexes
        // `tracked`.
        ASSERT_EQ(tracked.size(), host.size()) << q.label;
        bool same = true;
        for (size_t i = 0; i < host.size(); ++i)
            same = same && Same(q.kind, host[i], tracked[i]);
        EXPECT_TRUE(same) << q.label << ": the host starts at " << Listed(host) << ", the record at "
                          << Listed(tracked);
        ++compared;
    }
    // Guards against a table or skip list that leaves almost nothing compared.
    EXPECT_GT(compared, 20);
}

struct SFloats
{
    // Label shown on failure; it must outlive the rows, which is why built labels live in `labels`
    // below.
    const char* what;
    std::vector<double> host, tracked;
};

// Compares every row as floats, so the same relative tolerance applies to all fixed-point state
// read through float queries.
void ExpectSame(const std::vector<SFloats>& rows)
{
    for (const SFloats& r : rows) {
        ASSERT_EQ(r.host.size(), r.tracked.size()) << r.what;
        bool same = true;
        for (size_t i = 0; i < r.host.size(); ++i)
            same = same && Same(EQueryKind::Float, r.host[i], r.tracked[i]);
        EXPECT_TRUE(same) << r.what << ": the host starts at " << Listed(r.host) << ", the record at "
                          << Listed(r.tracked);
    }
}

template <class T>
std::vector<double> Doubles(const T* v, int n)
{
    // Widens any host or record array to doubles so both sides of a row share one type.
    return std::vector<double>(v, v + n);
}

TEST(InitialState, Es1RecordStartsAsAFreshContext)
{
    CFreshContext fresh(1);
    if (!fresh.error.empty())
        GTEST_SKIP() << fresh.error;
    const SEs1Host& gl = *SEs1Host::Instance();
    ASSERT_FALSE(gl.IsFailed());
    ExpectQueriesAtTheirStart(Es1StateQueries(), gl);

    const SEs1State s;
    const SEs1VertexArray defaults;
    std::vector<SFloats> rows;
    GLint units = 0;
    XQF_HOST(gl, glGetIntegerv)(GL_MAX_TEXTURE_UNITS, &units);
    // Clamped to 1..`kEs1Units` so `u` always indexes inside the record's per-unit arrays,
    // whatever the host reports.
    units = std::clamp(units, 1, kEs1Units);
    for (GLint u = 0; u < units; ++u) {
        // Environment and current texture coordinates follow the server unit, while the coordinate
        // array queries follow the client unit, so both are switched together.
        XQF_HOST(gl, glActiveTexture)(GL_TEXTURE0 + GLenum(u));
        XQF_HOST(gl, glClientActiveTexture)(GL_TEXTURE0 + GLenum(u));
        GLint env[15] = {};
        for (int p = 0; p < 15; ++p)
            XQF_HOST(gl, glGetTexEnviv)(GL_TEXTURE_ENV, kEs1TexEnvParams[p], &env[p]);
        GLfloat scale[2] = {}, colour[4] = {}, coords[4] = {};
        XQF_HOST(gl, glGetTexEnvfv)(GL_TEXTURE_ENV, GL_RGB_SCALE, &scale[0]);
        XQF_HOST(gl, glGetTexEnvfv)(GL_TEXTURE_ENV, GL_ALPHA_SCALE, &scale[1]);
        XQF_HOST(gl, glGetTexEnvfv)(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
        XQF_HOST(gl, glGetFloatv)(GL_CURRENT_TEXTURE_COORDS, coords);
        GLint replace = 0, size = 0, type = 0, stride = 0;
        // Coordinate replacement is a point sprite environment value, read per unit through the
        // point sprite target.
        XQF_HOST(gl, glGetTexEnviv)(GL_POINT_SPRITE_OES, GL_COORD_REPLACE_OES, &replace);
        XQF_HOST(gl, glGetIntegerv)(GL_TEXTURE_COORD_ARRAY_SIZE, &size);
        XQF_HOST(gl, glGetIntegerv)(GL_TEXTURE_COORD_ARRAY_TYPE, &type);
        XQF_HOST(gl, glGetIntegerv)(GL_TEXTURE_COORD_ARRAY_STRIDE, &stride);
        const SEs1ClientArray& array = defaults.texCoord[u];
        const std::string unit = "unit " + std::to_string(u) + " ";
        for (int p = 0; p < 15; ++p) {
            EXPECT_EQ(uint32_t(env[p]), s.texEnv[u][p])
                << unit << "texture environment 0x" << std::hex << kEs1TexEnvParams[p];
        }
        EXPECT_EQ(uint32_t(replace), s.coordReplace[u]) << unit;
        EXPECT_EQ(XQF_HOST(gl, glIsEnabled)(GL_TEXTURE_2D), s.texture2DEnabled[u]) << unit;
        EXPECT_EQ(std::vector<int>({size, type, stride}), std::vector<int>({array.size, int(array.type), array.stride}))
            << unit << "texture coordinate array";
        rows.push_back({"scales", Doubles(scale, 2), Doubles(s.texEnvScale[u], 2)});
        rows.push_back({"environment colour", Doubles(colour, 4), Doubles(s.texEnvColor[u], 4)});
        rows.push_back({"texture coordinates", Doubles(coords, 4), Doubles(s.currentTexCoord[u], 4)});
    }
    // Restores unit 0 so the client array queries further down read the default unit.
    XQF_HOST(gl, glActiveTexture)(GL_TEXTURE0);
    XQF_HOST(gl, glClientActiveTexture)(GL_TEXTURE0);

    GLint lights = 0, planes = 0;
    XQF_HOST(gl, glGetIntegerv)(GL_MAX_LIGHTS, &lights);
    XQF_HOST(gl, glGetIntegerv)(GL_MAX_CLIP_PLANES, &planes);
    static const char* const lightNames[10] = {"ambient", "diffuse", "specular", "position", "spot direction",
                                               "spot exponent", "spot cutoff", "constant attenuation",
                                               "linear attenuation", "quadratic attenuation"};
    std::vector<std::string> labels;  // the rows point into it: reserved whole, never moved
    // 8 lights of 10 parameters plus 6 planes, the same caps the loops apply, so `push_back` never
    // reallocates and the `c_str` pointers held by rows stay valid.
    labels.reserve(8 * 10 + 6);
    for (GLint l = 0; l < std::min(lights, 8); ++l)
        for (int p = 0; p < 10; ++p) {
            GLfloat v[4] = {};
            XQF_HOST(gl, glGetLightfv)(GL_LIGHT0 + GLenum(l), kEs1LightParams[p], v);
            // Parameters 0 to 3 hold four values, the spot direction (4) holds three, and the rest
            // hold one.
            const int n = p == 4 ? 3 : p < 4 ? 4 : 1;
            labels.push_back("light " + std::to_string(l) + " " + lightNames[p]);
            rows.push_back({labels.back().c_str(), Doubles(v, n), Doubles(s.lights[l][p], n)});
        }
    static const char* const materialNames[5] = {"material ambient", "material diffuse", "material specular",
                                                  "material emission", "material shininess"};
    for (int p = 0; p < 5; ++p) {
        GLfloat v[4] = {};
        // The front face is read as the sample of the material the record holds.
        XQF_HOST(gl, glGetMaterialfv)(GL_FRONT, kEs1MaterialParams[p], v);
        const int n = p == 4 ? 1 : 4;
        rows.push_back({materialNames[p], Doubles(v, n), Doubles(s.material[p], n)});
    }
    for (GLint p = 0; p < std::min(planes, 6); ++p) {
        GLfloat v[4] = {};
        XQF_HOST(gl, glGetClipPlanef)(GL_CLIP_PLANE0 + GLenum(p), v);
        labels.push_back("clip plane " + std::to_string(p));
        rows.push_back({labels.back().c_str(), Doubles(v, 4), Doubles(s.clipPlaneEquations[p], 4)});
    }
    ExpectSame(rows);

    // The client arrays of the default object.
    const SEs1VertexArray arrays;
    // A size pname of 0 marks arrays that have no size query (normal and point size); their size
    // is then neither read nor compared.
    struct SArray {
        const char* what;
        GLenum size, type, stride;
        const SEs1ClientArray& tracked;
    } clientArrays[] = {
        {"vertex", GL_VERTEX_ARRAY_SIZE, GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_STRIDE, arrays.vertex},
        {"color", GL_COLOR_ARRAY_SIZE, GL_COLOR_ARRAY_TYPE, GL_COLOR_ARRAY_STRIDE, arrays.color},
        {"normal", 0, GL_NORMAL_ARRAY_TYPE, GL_NORMAL_ARRAY_STRIDE, arrays.normal},
        {"point size", 0, GL_POINT_SIZE_ARRAY_TYPE_OES, GL_POINT_SIZE_ARRAY_STRIDE_OES, arrays.pointSize},
    };
    for (const SArray& a : clientArrays) {
        GLint size = 0, type = 0, stride = 0;
        if (a.size)
            XQF_HOST(gl, glGetIntegerv)(a.size, &size);
        XQF_HOST(gl, glGetIntegerv)(a.type, &type);
        XQF_HOST(gl, glGetIntegerv)(a.stride, &stride);
        if (a.size) {
            EXPECT_EQ(size, a.tracked.size) << a.what;
        }
        EXPECT_EQ(uint32_t(type), a.tracked.type) << a.what;
        EXPECT_EQ(stride, a.tracked.stride) << a.what;
    }
    // The four client states are compared with `glIsEnabled` against the record's `enabled` flags
    // in the same order.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(XQF_HOST(gl, glIsEnabled)(kEs1ClientStates[i]), arrays.enabled[i]) << std::hex << kEs1ClientStates[i];
    // Catches any query above that the host rejected, since only the table queries check errors
    // one by one.
    EXPECT_EQ(XQF_HOST(gl, glGetError)(), GLenum(GL_NO_ERROR));
}

TEST(InitialState, Es2RecordStartsAsAFreshContext)
{
    CFreshContext fresh(2);
    if (!fresh.error.empty())
        GTEST_SKIP() << fresh.error;
    const SEs2Host& gl = *SEs2Host::Instance();
    ASSERT_FALSE(gl.IsFailed());
    ExpectQueriesAtTheirStart(Es2StateQueries(), gl);

    const SEs2State s;
    // The element array binding is compared with 0 directly rather than with a record field.
    struct SBinding {
        GLenum pname;
        uint32_t tracked;
    } bindings[] = {{GL_ARRAY_BUFFER_BINDING, s.arrayBufferBinding},
                    {GL_ELEMENT_ARRAY_BUFFER_BINDING, 0},
                    {GL_TEXTURE_BINDING_2D, s.texture2DBinding[0]},
                    {GL_TEXTURE_BINDING_CUBE_MAP, s.textureCubeBinding[0]},
                    {GL_CURRENT_PROGRAM, s.currentProgram.name},
                    {GL_FRAMEBUFFER_BINDING, s.framebufferBinding},
                    {GL_RENDERBUFFER_BINDING, s.renderbufferBinding}};
    for (const SBinding& b : bindings) {
        // Starts at -1, so a query that writes nothing shows as 0xFFFFFFFF instead of passing as
        // 0.
        GLint v = -1;
        XQF_HOST(gl, glGetIntegerv)(b.pname, &v);
        EXPECT_EQ(uint32_t(v), b.tracked) << std::hex << b.pname;
    }
    // Attributes the record holds nothing of start disabled at (0, 0, 0, 1).
    GLint attributes = 0;
    XQF_HOST(gl, glGetIntegerv)(GL_MAX_VERTEX_ATTRIBS, &attributes);
    // The record keeps no generic values or enabled flags at the start, so every host attribute
    // must show the default.
    EXPECT_TRUE(s.genericValues.IsEmpty());
    EXPECT_TRUE(s.vertexAttribArrayEnabled.IsEmpty());
    // Each attribute up to the host's maximum must read (0, 0, 0, 1) and disabled.
    for (GLint a = 0; a < attributes; ++a) {
        GLfloat v[4] = {};
        GLint enabled = -1;
        XQF_HOST(gl, glGetVertexAttribfv)(GLuint(a), GL_CURRENT_VERTEX_ATTRIB, v);
        XQF_HOST(gl, glGetVertexAttribiv)(GLuint(a), GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
        EXPECT_EQ(Doubles(v, 4), (std::vector<double>{0, 0, 0, 1})) << "attribute " << a;
        EXPECT_EQ(enabled, 0) << "attribute " << a;
    }
    // A rejected attribute query would otherwise pass silently with its zeroed buffer.
    EXPECT_EQ(XQF_HOST(gl, glGetError)(), GLenum(GL_NO_ERROR));
}

} // namespace
