// Every kind of image a frame start holds, by how the start knows it: a trace of three frames whose
// first makes (and writes, or not) one image of the kind and whose second reads it, with or without
// a whole clear first. The start class of frame 2, whether its start needs images a kept start
// cannot send, and whether it can be kept, must follow, on both APIs.
#include "EglTestSupport.h"

#include "AnalysisProbe.h"
#include "analysis/KeptImages.h"
#include "analysis/StartImageTable.h"
#include "analysis/StartImages.h"
#include "analysis/UnheldSurfaces.h"

#include "CallQueries.h"
#include "data/TraceData.h"

#include <GLES2/gl2.h>

#include <functional>
#include <set>
#include <string_view>
#include <utility>

using namespace egltest;

namespace {

constexpr GLenum kDepthStencil = 0x84F9, kDepth24Stencil8 = 0x88F0;
constexpr uint32_t kSide = 8;

// The id of a family's function, looked up as the case runs.
uint16_t IdOf(ECallFamily family, std::string_view function)
{
    for (const callrows::SFamilyRows& f : callrows::kFamilies)
        if (f.family == family)
            for (const SCallRow& r : f.rows)
                if (function == r.function)
                    return r.id;
    return 0;
}

// Call-log lines of one API: ES 2.0 calls, or ES 1.1 ones with the framebuffer-object extension's.
class CLog
{
public:
    // `pbuffer`: the context draws into a pbuffer of 8 x 8 made after the window.
    CLog(bool es1, bool pbuffer) : m_es1(es1), m_surface(pbuffer ? 0x32 : 0x31)
    {
        m_lines = Session(64, 48, es1 ? 0x71 : 0x72);
        if (es1)
            for (std::string& line : m_lines)
                if (const size_t at = line.find("[12440,2,12344]"); at != std::string::npos)
                    line.replace(at, 15, "[12440,1,12344]");
        if (pbuffer) {
            m_lines.push_back(Line(1004, "\"return\":50,\"dpy\":1,\"config\":17,\"attrib_list\":[12375,8,12374,8,12344],"
                                         "\"SurfaceDesc\":" + kConfigList));
            m_lines.push_back(MakeCurrent(0x32, 0x21));
        }
    }
    bool Es1() const { return m_es1; }
    std::vector<std::string> Lines() const { return m_lines; }

    void Call(const char* name, const std::string& values, bool fbo = false)
    {
        const uint16_t id = m_es1 && fbo ? IdOf(ECallFamily::Ext, std::string(name) + "OES")
                            : m_es1      ? IdOf(ECallFamily::Es1, name)
                                         : IdOf(ECallFamily::Es2, name);
        EXPECT_NE(id, 0) << name;
        m_lines.push_back("{\"id\":" + std::to_string(id) + ",\"err\":0" + (m_es1 && fbo ? ",\"sel\":1" : "") +
                          ",\"v\":[" + values + "]}");
    }
    static std::string Named(const char* kind, uint32_t name)
    {
        return "{\"o\":\"" + std::string(kind) + "\",\"v\":" + std::to_string(name) + "}";
    }
    void Texture(uint32_t name, GLenum target, GLenum format, GLenum type, bool pixels, GLenum face = 0)
    {
        Call("glGenTextures", "1,{\"p\":16,\"o\":\"texture\",\"a\":[" + std::to_string(name) + "]}");
        Call("glBindTexture", std::to_string(target) + "," + Named("texture", name));
        const std::string data = pixels ? "{\"p\":32,\"hex\":\"" + std::string(kSide * kSide * 4 * 2, 'a') + "\"}"
                                        : "{\"p\":0,\"hex\":\"\"}";
        const GLenum faces[] = {face ? face : target};
        for (GLenum t : faces)
            Call("glTexImage2D", std::to_string(t) + ",0," + std::to_string(format) + "," + std::to_string(kSide) + "," +
                                     std::to_string(kSide) + ",0," + std::to_string(format) + "," +
                                     std::to_string(type) + "," + data + ",4");
    }
    void Framebuffer(uint32_t name)
    {
        Call("glGenFramebuffers", "1,{\"p\":48,\"o\":\"framebuffer\",\"a\":[" + std::to_string(name) + "]}", true);
        BindFramebuffer(name);
    }
    void BindFramebuffer(uint32_t name) { Call("glBindFramebuffer", "36160," + Named("framebuffer", name), true); }
    void AttachTexture(GLenum point, GLenum target, uint32_t texture)
    {
        Call("glFramebufferTexture2D",
             "36160," + std::to_string(point) + "," + std::to_string(target) + "," + Named("texture", texture) + ",0",
             true);
    }
    void Renderbuffer(uint32_t name, GLenum format)
    {
        Call("glGenRenderbuffers", "1,{\"p\":64,\"o\":\"renderbuffer\",\"a\":[" + std::to_string(name) + "]}", true);
        Call("glBindRenderbuffer", "36161," + Named("renderbuffer", name), true);
        Call("glRenderbufferStorage", "36161," + std::to_string(format) + "," + std::to_string(kSide) + "," +
                                          std::to_string(kSide),
             true);
    }
    void AttachRenderbuffer(GLenum point, uint32_t name)
    {
        Call("glFramebufferRenderbuffer", "36160," + std::to_string(point) + ",36161," + Named("renderbuffer", name),
             true);
    }
    void Clear(GLbitfield mask) { Call("glClear", std::to_string(mask)); }
    void Enable(GLenum cap) { Call("glEnable", std::to_string(cap)); }
    void Disable(GLenum cap) { Call("glDisable", std::to_string(cap)); }
    void Draw()
    {
        const uint16_t id = m_es1 ? CallIdOf(ECallFamily::Es1, "glDrawArrays") : CallIdOf(ECallFamily::Es2, "glDrawArrays");
        m_lines.push_back("{\"id\":" + std::to_string(id) + ",\"err\":0,\"mode\":4,\"count\":3,\"first\":0,\"blocks\":[]}");
    }
    // A draw sampling the texture (on ES 1.1 with 2D texturing on).
    void Sample(GLenum target, uint32_t texture)
    {
        Call("glBindTexture", std::to_string(target) + "," + Named("texture", texture));
        if (m_es1)
            Enable(GL_TEXTURE_2D);
        Draw();
        if (m_es1)
            Disable(GL_TEXTURE_2D);
    }
    void Copy()
    {
        Call("glCopyTexImage2D", "3553,0,6408,0,0," + std::to_string(kSide) + "," + std::to_string(kSide) + ",0");
    }
    void Swap() { m_lines.push_back(SwapBuffers(m_surface)); }
    // An EGL line of EglTestSupport.h (a context made, made current).
    void Egl(const std::string& line) { m_lines.push_back(line); }

private:
    bool m_es1;
    int m_surface;
    std::vector<std::string> m_lines;
};

// How frame 2's start is known, as the analysis sees it.
struct SSeen
{
    EStartImages start;
    bool unsendableNeeded;
    bool keepable;  // a kept start of frame 2 holds bytes
    bool operator==(const SSeen&) const = default;
};

void PrintTo(const SSeen& s, std::ostream* os)
{
    *os << "{start " << int(s.start) << ", needed " << s.unsendableNeeded << ", keepable " << s.keepable << "}";
}

// The facts each way a start knows an image of the kind gives: a kept start holds the images of a
// kind it sends, and leaves those the frame clears first.
SSeen Expected(EStartKnown way, EImageKind kind)
{
    switch (way) {
    case EStartKnown::Uploaded:
    case EStartKnown::NeverWritten: return {EStartImages::None, false, false};
    case EStartKnown::Kept: return {EStartImages::Read, false, true};
    // A kind a kept start never sends makes the start needed; one of a format it cannot read back
    // alone makes the start unkeepable.
    case EStartKnown::Rebuilt: return {EStartImages::Read, !RuleOf(kind).keepable, false};
    // A kind a kept start sends only where needed is not read back for a start that clears it first.
    case EStartKnown::ClearedFirst:
        return {EStartImages::Rewritten, false, RuleOf(kind).keepable && !RuleOf(kind).leftOutUnneeded};
    }
    return {};
}

// Frame 1 (makes the image) and frame 2 (reads it), given the way: whether frame 1 writes it, or
// frame 2 clears it whole before reading it.
struct SFrames
{
    void (*frame1)(CLog& log, EStartKnown way);
    void (*frame2)(CLog& log, EStartKnown way);
};

struct SCase
{
    const char* what;
    EImageKind kind;
    EStartKnown way;
    bool es1Too;  // the same case on ES 1.1
    SFrames frames;
    // Drawn into a pbuffer: the start's surface is one no restore makes, so the analysis rebuilds
    // every frame drawn into it whatever it holds (UnheldSurfaces.h); its images follow the rules of
    // the window's all the same. The start holds the window's images too, taken as drawn (a context
    // marks what it drew, not into which surface): the frame leaves them as they are (Unread, when it
    // clears the pbuffer first), and its start needs them; a kept start of the pbuffer's frame would
    // read back the pbuffer's colours alone, so it is not kept.
    bool pbuffer = false;
};

bool Writes(EStartKnown way) { return way != EStartKnown::Uploaded && way != EStartKnown::NeverWritten; }

// A texture drawn into through framebuffer 1 (cleared), sampled in frame 2 after a clear of it
// when the case says so.
void TextureFrame1(CLog& log, EStartKnown way, GLenum target, GLenum face, GLenum type)
{
    log.Texture(1, target, GL_RGBA, type, way == EStartKnown::Uploaded, face);
    if (!Writes(way))
        return;
    log.Framebuffer(1);
    log.AttachTexture(GL_COLOR_ATTACHMENT0, face ? face : target, 1);
    log.Clear(GL_COLOR_BUFFER_BIT);
    log.BindFramebuffer(0);
}
void TextureFrame2(CLog& log, EStartKnown way, GLenum target)
{
    if (way == EStartKnown::ClearedFirst) {
        log.BindFramebuffer(1);
        log.Clear(GL_COLOR_BUFFER_BIT);
        log.BindFramebuffer(0);
    }
    log.Sample(target, 1);
}

// A renderbuffer of `format` at `point` of framebuffer 1, cleared through `mask` in frame 1; frame 2
// reads it: a copy of the colour, a draw with the depth or stencil test on.
template <GLenum kFormat, GLenum kPoint, GLbitfield kMask>
void RenderbufferFrame1(CLog& log, EStartKnown way)
{
    log.Framebuffer(1);
    log.Renderbuffer(1, kFormat);
    log.AttachRenderbuffer(kPoint, 1);
    if (kFormat == kDepth24Stencil8)
        log.AttachRenderbuffer(GL_STENCIL_ATTACHMENT, 1);
    if (Writes(way))
        log.Clear(kMask);
    log.BindFramebuffer(0);
}
template <GLbitfield kMask, GLenum kTest>
void RenderbufferFrame2(CLog& log, EStartKnown way)
{
    log.BindFramebuffer(1);
    if (way == EStartKnown::ClearedFirst)
        log.Clear(kMask);
    if (kTest == 0) {
        log.Texture(2, GL_TEXTURE_2D, GL_RGBA, GL_UNSIGNED_BYTE, false);
        log.Copy();
    } else {
        log.Enable(kTest);
        log.Draw();
        log.Disable(kTest);
    }
    log.BindFramebuffer(0);
}

// The window's images: frame 1 clears them, frame 2 draws with the test on (the colour: draws
// without a clear) after a clear of them when the case says so.
template <GLbitfield kMask>
void SurfaceFrame1(CLog& log, EStartKnown way)
{
    if (Writes(way))
        log.Clear(kMask);
}
template <GLbitfield kMask, GLenum kTest>
void SurfaceFrame2(CLog& log, EStartKnown way)
{
    if (way == EStartKnown::ClearedFirst)
        log.Clear(kMask | GL_COLOR_BUFFER_BIT);
    else if (kMask != GL_COLOR_BUFFER_BIT)
        log.Clear(GL_COLOR_BUFFER_BIT);
    if (kTest)
        log.Enable(kTest);
    log.Draw();
}

// A packed depth-stencil texture attached at both points of framebuffer 1, both halves cleared.
void PackedTextureFrame1(CLog& log, EStartKnown)
{
    log.Texture(1, GL_TEXTURE_2D, kDepthStencil, 0x84FA, false);
    log.Framebuffer(1);
    log.AttachTexture(GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 1);
    log.AttachTexture(GL_STENCIL_ATTACHMENT, GL_TEXTURE_2D, 1);
    log.Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    log.BindFramebuffer(0);
}

// The frames of each kind of image the cases below share.
constexpr SFrames kTexture = {[](CLog& l, EStartKnown w) { TextureFrame1(l, w, GL_TEXTURE_2D, 0, GL_UNSIGNED_BYTE); },
                              [](CLog& l, EStartKnown w) { TextureFrame2(l, w, GL_TEXTURE_2D); }};
constexpr SFrames kCubeFace = {
    [](CLog& l, EStartKnown w) {
        TextureFrame1(l, w, GL_TEXTURE_CUBE_MAP, GL_TEXTURE_CUBE_MAP_POSITIVE_Y, GL_UNSIGNED_BYTE);
    },
    [](CLog& l, EStartKnown w) { TextureFrame2(l, w, GL_TEXTURE_CUBE_MAP); }};
constexpr SFrames kColorRenderbuffer = {RenderbufferFrame1<GL_RGBA4, GL_COLOR_ATTACHMENT0, GL_COLOR_BUFFER_BIT>,
                                        RenderbufferFrame2<GL_COLOR_BUFFER_BIT, 0>};
constexpr SFrames kDepthRenderbuffer = {
    RenderbufferFrame1<GL_DEPTH_COMPONENT16, GL_DEPTH_ATTACHMENT, GL_DEPTH_BUFFER_BIT>,
    RenderbufferFrame2<GL_DEPTH_BUFFER_BIT, GL_DEPTH_TEST>};
constexpr SFrames kStencilRenderbuffer = {
    RenderbufferFrame1<GL_STENCIL_INDEX8, GL_STENCIL_ATTACHMENT, GL_STENCIL_BUFFER_BIT>,
    RenderbufferFrame2<GL_STENCIL_BUFFER_BIT, GL_STENCIL_TEST>};
constexpr SFrames kSurfaceColor = {SurfaceFrame1<GL_COLOR_BUFFER_BIT>, SurfaceFrame2<GL_COLOR_BUFFER_BIT, 0>};
constexpr SFrames kSurfaceDepth = {SurfaceFrame1<GL_DEPTH_BUFFER_BIT>,
                                   SurfaceFrame2<GL_DEPTH_BUFFER_BIT, GL_DEPTH_TEST>};
constexpr SFrames kSurfaceStencil = {SurfaceFrame1<GL_STENCIL_BUFFER_BIT>,
                                     SurfaceFrame2<GL_STENCIL_BUFFER_BIT, GL_STENCIL_TEST>};

const SCase kCases[] = {
    {"texture uploaded", EImageKind::TextureLevel, EStartKnown::Uploaded, true, kTexture},
    {"texture drawn", EImageKind::TextureLevel, EStartKnown::Kept, true, kTexture},
    {"texture of 16-bit pixels drawn", EImageKind::TextureLevel, EStartKnown::Rebuilt, true,
     {[](CLog& l, EStartKnown w) { TextureFrame1(l, w, GL_TEXTURE_2D, 0, GL_UNSIGNED_SHORT_4_4_4_4); },
      kTexture.frame2}},
    {"texture drawn, cleared first", EImageKind::TextureLevel, EStartKnown::ClearedFirst, true, kTexture},
    {"cube face uploaded", EImageKind::CubeFace, EStartKnown::Uploaded, false, kCubeFace},
    {"cube face drawn", EImageKind::CubeFace, EStartKnown::Kept, false, kCubeFace},
    {"cube face drawn, cleared first", EImageKind::CubeFace, EStartKnown::ClearedFirst, false, kCubeFace},
    {"levels generated from a drawn level 0", EImageKind::GeneratedLevels, EStartKnown::Rebuilt, true,
     {[](CLog& l, EStartKnown w) {
          TextureFrame1(l, w, GL_TEXTURE_2D, 0, GL_UNSIGNED_BYTE);
          l.Call("glBindTexture", "3553," + CLog::Named("texture", 1));
          if (l.Es1())
              l.Call("glGenerateMipmap", "3553", true);
          else
              l.Call("glGenerateMipmap", "3553");
      },
      [](CLog& l, EStartKnown) { l.Sample(GL_TEXTURE_2D, 1); }}},
    {"depth texture drawn", EImageKind::DepthTexture, EStartKnown::Rebuilt, false,
     {[](CLog& l, EStartKnown) {
          l.Texture(1, GL_TEXTURE_2D, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, false);
          l.Framebuffer(1);
          l.AttachTexture(GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, 1);
          l.Clear(GL_DEPTH_BUFFER_BIT);
          l.BindFramebuffer(0);
      },
      [](CLog& l, EStartKnown) { l.Sample(GL_TEXTURE_2D, 1); }}},
    {"packed depth-stencil texture, both halves cleared first", EImageKind::DepthTexture, EStartKnown::ClearedFirst,
     false,
     {PackedTextureFrame1, [](CLog& l, EStartKnown) {
          l.BindFramebuffer(1);
          l.Clear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
          l.Enable(GL_DEPTH_TEST);
          l.Draw();
      }}},
    {"colour renderbuffer never written", EImageKind::ColorRenderbuffer, EStartKnown::NeverWritten, true,
     kColorRenderbuffer},
    {"colour renderbuffer cleared", EImageKind::ColorRenderbuffer, EStartKnown::Rebuilt, true, kColorRenderbuffer},
    {"colour renderbuffer cleared, cleared first", EImageKind::ColorRenderbuffer, EStartKnown::ClearedFirst, true,
     kColorRenderbuffer},
    {"depth renderbuffer never written", EImageKind::DepthRenderbuffer, EStartKnown::NeverWritten, true,
     kDepthRenderbuffer},
    {"depth renderbuffer cleared", EImageKind::DepthRenderbuffer, EStartKnown::Rebuilt, true, kDepthRenderbuffer},
    {"depth renderbuffer cleared, cleared first", EImageKind::DepthRenderbuffer, EStartKnown::ClearedFirst, true,
     kDepthRenderbuffer},
    {"stencil renderbuffer cleared", EImageKind::StencilRenderbuffer, EStartKnown::Rebuilt, true, kStencilRenderbuffer},
    {"stencil renderbuffer cleared, cleared first", EImageKind::StencilRenderbuffer, EStartKnown::ClearedFirst, true,
     kStencilRenderbuffer},
    // The stencil half of a packed renderbuffer is read; the depth half cleared alone leaves it.
    {"packed renderbuffer's stencil half", EImageKind::StencilRenderbuffer, EStartKnown::Rebuilt, true,
     {RenderbufferFrame1<kDepth24Stencil8, GL_DEPTH_ATTACHMENT, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT>,
      [](CLog& l, EStartKnown) {
          l.BindFramebuffer(1);
          l.Clear(GL_DEPTH_BUFFER_BIT);
          l.Enable(GL_STENCIL_TEST);
          l.Draw();
      }}},
    // A depth-only clear leaves the stencil half of a packed texture attached at both points.
    {"packed depth-stencil texture, depth half cleared first", EImageKind::DepthTexture, EStartKnown::Rebuilt, false,
     {PackedTextureFrame1, [](CLog& l, EStartKnown) {
          l.BindFramebuffer(1);
          l.Clear(GL_DEPTH_BUFFER_BIT);
          l.Enable(GL_STENCIL_TEST);
          l.Draw();
      }}},
    // A clear rewrites the stencil whole only when both faces' write masks hold every bit: hosts
    // differ in which one a clear obeys.
    {"stencil renderbuffer cleared first under a back write mask of 0x0F", EImageKind::StencilRenderbuffer,
     EStartKnown::Rebuilt, false,
     {kStencilRenderbuffer.frame1, [](CLog& l, EStartKnown) {
          l.BindFramebuffer(1);
          l.Call("glStencilMaskSeparate", std::to_string(GL_BACK) + ",15");
          l.Clear(GL_STENCIL_BUFFER_BIT);
          l.Enable(GL_STENCIL_TEST);
          l.Draw();
      }}},
    // Another context made current within the frame sees other textures under the same names: what
    // it clears is not the frame's image, which the frame reads after making its context current.
    {"texture drawn, a namesake in another context cleared first", EImageKind::TextureLevel, EStartKnown::Kept, false,
     {[](CLog& l, EStartKnown w) {
          TextureFrame1(l, w, GL_TEXTURE_2D, 0, GL_UNSIGNED_BYTE);
          l.Egl(CreateContext(0x22));
      },
      [](CLog& l, EStartKnown) {
          l.Egl(MakeCurrent(0x31, 0x22));
          l.Texture(1, GL_TEXTURE_2D, GL_RGBA, GL_UNSIGNED_BYTE, false);
          l.Framebuffer(1);
          l.AttachTexture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 1);
          l.Clear(GL_COLOR_BUFFER_BIT);
          l.BindFramebuffer(0);
          l.Egl(MakeCurrent(0x31, 0x21));
          l.Sample(GL_TEXTURE_2D, 1);
      }}},
    // A clear of a pbuffer made current within the frame writes the pbuffer's images, not the
    // window's: the window, current again, is drawn over as its start held it.
    {"window drawn over without a clear after a pbuffer cleared", EImageKind::SurfaceColor, EStartKnown::Kept, true,
     {kSurfaceColor.frame1, [](CLog& l, EStartKnown) {
          l.Egl(Line(1004, "\"return\":50,\"dpy\":1,\"config\":17,\"attrib_list\":[12375,8,12374,8,12344],"
                           "\"SurfaceDesc\":" + kConfigList));
          l.Egl(MakeCurrent(0x32, 0x21));
          l.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
          l.Egl(MakeCurrent(0x31, 0x21));
          l.Draw();
      }}},
    // eglBindTexImage gives the texture bound on the active unit a pbuffer's colour, which no
    // record holds (the pbuffer is drawn on the GPU): a texture level the GPU made.
    {"texture given a pbuffer's colour", EImageKind::TextureLevel, EStartKnown::Kept, true,
     {[](CLog& l, EStartKnown) {
          l.Egl(Line(1004, "\"return\":51,\"dpy\":1,\"config\":17,\"attrib_list\":[12375,8,12374,8,12416,12382,"
                           "12417,12383,12344],\"SurfaceDesc\":" + kConfigList));
          l.Call("glGenTextures", "1,{\"p\":16,\"o\":\"texture\",\"a\":[1]}");
          l.Call("glBindTexture", "3553," + CLog::Named("texture", 1));
          l.Egl(Line(1026, "\"return\":1,\"dpy\":1,\"surface\":51,\"buffer\":12420"));
      },
      kTexture.frame2}},
    {"window never drawn", EImageKind::SurfaceColor, EStartKnown::NeverWritten, true, kSurfaceColor},
    {"window drawn over without a clear", EImageKind::SurfaceColor, EStartKnown::Kept, true, kSurfaceColor},
    {"window cleared first", EImageKind::SurfaceColor, EStartKnown::ClearedFirst, true, kSurfaceColor},
    // The analysis shows a frame at its last draw: a clear after it leaves the start shown.
    {"window drawn over, cleared after the last draw", EImageKind::SurfaceColor, EStartKnown::Kept, true,
     {kSurfaceColor.frame1, [](CLog& l, EStartKnown) {
          l.Draw();
          l.Clear(GL_COLOR_BUFFER_BIT);
      }}},
    {"window depth tested", EImageKind::SurfaceDepth, EStartKnown::Rebuilt, true, kSurfaceDepth},
    {"window depth cleared first", EImageKind::SurfaceDepth, EStartKnown::ClearedFirst, true, kSurfaceDepth},
    {"window stencil tested", EImageKind::SurfaceStencil, EStartKnown::Rebuilt, true, kSurfaceStencil},
    {"pbuffer drawn over without a clear", EImageKind::SurfaceColor, EStartKnown::Rebuilt, true, kSurfaceColor, true},
    {"pbuffer cleared first", EImageKind::SurfaceColor, EStartKnown::ClearedFirst, true, kSurfaceColor, true},
    {"pbuffer depth tested", EImageKind::SurfaceDepth, EStartKnown::Rebuilt, false, kSurfaceDepth, true},
};

// The facts of frame 2 of a case, and the kinds of GPU-made images its start holds.
SSeen Seen(const SCase& c, bool es1, std::set<EImageKind>& made)
{
    CLog log(es1, c.pbuffer);
    c.frames.frame1(log, c.way);
    log.Swap();
    c.frames.frame2(log, c.way);
    log.Swap();
    log.Swap();
    CTraceData* trace = LoadLog(std::string("start-table-") + (es1 ? "es1" : "es2"), log.Lines());
    if (!trace)
        return {};
    std::vector<SStartFacts> facts;
    ClassifyStartImages(*trace, 2, 2, facts);
    STrackedStates s;
    EXPECT_TRUE(trace->GetFrameStates(2, &s));
    const auto add = [&](const SStartImage& image) {
        if (image.gpuMade)
            made.insert(image.kind);
    };
    const SStartSurfaces surface = StartSurfacesOf(s);
    if (es1)
        ForEachStartImage(s.es1, surface, add);
    else
        ForEachStartImage(s.es2, surface, add);
    // The surface the host made for the window (its size is the host's to say).
    const SKeepNeeds needs{facts[2].unsendableNeeded, facts[2].optionalNeeded, uint32_t(s.egl.currentDrawSurface), 64,
                           48};
    const size_t bytes =
        es1 ? CKeptImages::KeptSize(s.es1, surface, needs) : CKeptImages::KeptSize(s.es2, surface, needs);
    CTraceReader::Instance().Close();
    return {facts[2].start, facts[2].unsendableNeeded, bytes != 0};
}

TEST(StartImageTable, EachKindOfImageIsKnownAtAFrameStartByItsRule)
{
    std::set<EImageKind> covered;
    for (const SCase& c : kCases)
        for (bool es1 : {false, true}) {
            if (es1 && !c.es1Too)
                continue;
            SCOPED_TRACE(std::string(c.what) + (es1 ? " (ES 1.1)" : " (ES 2.0)"));
            std::set<EImageKind> made;
            const SSeen seen = Seen(c, es1, made);
            SSeen expected = Expected(c.way, c.kind);
            if (c.pbuffer && Writes(c.way))
                expected = {c.way == EStartKnown::ClearedFirst ? EStartImages::Unread : EStartImages::Read, true,
                            false};
            EXPECT_EQ(seen, expected);
            // The start lists the image by its kind: GPU-made exactly when the frame before wrote it.
            EXPECT_EQ(made.count(c.kind) != 0, Writes(c.way)) << RuleOf(c.kind).what;
            covered.insert(c.kind);
        }
    // Every kind of the table has its cases.
    for (const SImageKindRule& rule : kImageKinds)
        EXPECT_TRUE(covered.count(rule.kind)) << rule.what;
}

// Loads the log and expects `frame`, classified alone, to read its start, the image it reads that
// the GPU began earliest begun in `madeIn`. Null when the log did not load.
CTraceData* LoadReadingMadeIn(const CLog& log, const char* name, uint32_t frame, uint32_t madeIn)
{
    CTraceData* trace = LoadLog(name, log.Lines());
    if (!trace)
        return nullptr;
    std::vector<SStartFacts> facts;
    ClassifyStartImages(*trace, frame, frame, facts);
    EXPECT_EQ(facts[frame].start, EStartImages::Read);
    EXPECT_EQ(facts[frame].readMadeIn, madeIn);
    return trace;
}

// How far back the images a frame reads at its start were made: the frame the GPU last wrote one of
// them in, the earliest such (a draw into an attached level, a copy from the framebuffer). Frame 1
// draws texture 5, frames 2 and 3 texture 6; frames 2 to 4 clear the window and sample 6 and then 5,
// so that frame 4's verdict is known at its first read and the walk goes on for the second. Dropping the frames after one
// forgets what they wrote.
TEST(StartImageTable, AFrameKnowsHowFarBackTheImagesItReadsWereMade)
{
    struct SMadeCase
    {
        const char* what;
        std::function<void(CLog&, uint32_t frame)> extra;  // more calls of frames 2 to 4, before the reads
        uint32_t madeIn;                                    // readMadeIn of frame 4
        uint32_t lastOfFive;                                // the last frame before 5 drawing texture 5
        uint32_t lastOfThree = 1;                           // the same before 3
    };
    const SMadeCase kMadeCases[] = {
        {"read made in frame 1", nullptr, 1, 1},
        {"made again in frame 3",
         [](CLog& l, uint32_t frame) {
             if (frame == 3) {
                 l.BindFramebuffer(1);
                 l.Draw();
             }
         },
         3, 3},
        // Texture 7 copied from the window in frame 2 and sampled from then on; texture 5 drawn again
        // in frame 3.
        {"copied in frame 2",
         [](CLog& l, uint32_t frame) {
             if (frame == 2) {
                 l.BindFramebuffer(0);
                 l.Texture(7, GL_TEXTURE_2D, GL_RGBA, GL_UNSIGNED_BYTE, false);
                 l.Copy();
             }
             if (frame == 3) {
                 l.BindFramebuffer(1);
                 l.Draw();
             }
             l.BindFramebuffer(0);
             l.Sample(GL_TEXTURE_2D, 7);
         },
         2, 3},
        // Draws that blend keep what the texture held: it was begun where it was last cleared or
        // updated from the trace, or by the last draw that may have replaced it whole.
        {"drawn over with blending in frame 3",
         [](CLog& l, uint32_t frame) {
             if (frame == 3) {
                 l.BindFramebuffer(1);
                 l.Enable(GL_BLEND);
                 l.Draw();
                 l.Disable(GL_BLEND);
             }
         },
         1, 3},
        {"cleared in frame 2, drawn over with blending in frame 3",
         [](CLog& l, uint32_t frame) {
             l.BindFramebuffer(1);
             if (frame == 2)
                 l.Clear(GL_COLOR_BUFFER_BIT);
             if (frame == 3) {
                 l.Enable(GL_BLEND);
                 l.Draw();
                 l.Disable(GL_BLEND);
             }
         },
         2, 3, 2},
        {"updated from the trace in frame 2, drawn over with blending in frame 3",
         [](CLog& l, uint32_t frame) {
             if (frame == 2) {
                 l.Call("glBindTexture", "3553," + CLog::Named("texture", 5));
                 l.Call("glTexSubImage2D", "3553,0,0,0,1,1,6408,5121,{\"p\":4,\"hex\":\"aaaaaaaa\"},4");
             }
             if (frame == 3) {
                 l.BindFramebuffer(1);
                 l.Enable(GL_BLEND);
                 l.Draw();
                 l.Disable(GL_BLEND);
             }
         },
         3, 3},
    };
    for (const SMadeCase& c : kMadeCases)
        for (bool es1 : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (es1 ? " (ES 1.1)" : " (ES 2.0)"));
            CLog log(es1, false);
            log.Texture(5, GL_TEXTURE_2D, GL_RGBA, GL_UNSIGNED_BYTE, false);
            log.Texture(6, GL_TEXTURE_2D, GL_RGBA, GL_UNSIGNED_BYTE, false);
            log.Framebuffer(1);
            log.AttachTexture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 5);
            log.Draw();
            log.Framebuffer(2);
            log.AttachTexture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 6);
            log.Swap();
            for (uint32_t frame = 2; frame <= 4; ++frame) {
                if (c.extra)
                    c.extra(log, frame);
                if (frame < 4) {
                    log.Call("glBindTexture", "3553," + CLog::Named("texture", 0));  // the draw samples nothing
                    log.BindFramebuffer(2);
                    log.Draw();
                }
                log.BindFramebuffer(0);
                log.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
                log.Sample(GL_TEXTURE_2D, 6);
                log.Sample(GL_TEXTURE_2D, 5);
                log.Swap();
            }
            log.Swap();
            CTraceData* trace = LoadReadingMadeIn(log, "made-in", 4, c.madeIn);
            ASSERT_NE(trace, nullptr);
            // A walk of several frames does not ask.
            std::vector<SStartFacts> facts;
            ClassifyStartImages(*trace, 3, 4, facts);
            EXPECT_EQ(facts[4].readMadeIn, 0u);
            // Texture 5 by the name the state holds it under (the last sampled): its last write before
            // frame 5, none on the other API, and the one before frame 3 once frames 3 on are dropped.
            STrackedStates s;
            ASSERT_TRUE(trace->GetFrameStates(5, &s));
            const uint32_t five = es1 ? s.es1.texture2DBinding[0] : s.es2.texture2DBinding[0];
            const uint8_t api = es1 ? kEsVersion1 : kEsVersion2, other = es1 ? kEsVersion2 : kEsVersion1;
            EXPECT_EQ(trace->LastGpuWrite(api, five, 0, 0, 5), c.lastOfFive);
            EXPECT_EQ(trace->LastGpuWrite(api, five, 0, 0, 1), 0u);
            EXPECT_EQ(trace->LastGpuWrite(other, five, 0, 0, 5), 0u);
            ASSERT_TRUE(trace->DropFramesFrom(3));
            EXPECT_EQ(trace->LastGpuWrite(api, five, 0, 0, 9), c.lastOfThree);
            CTraceReader::Instance().Close();
        }
}

// The window's colours, drawn over frame after frame and shown where a frame draws nothing, were
// begun where the window was last cleared (a draw never counts as rewriting it whole).
TEST(StartImageTable, AWindowDrawnOverWasBegunWhereItWasLastCleared)
{
    for (uint32_t clearedIn : {1u, 3u})
        for (bool es1 : {false, true}) {
            SCOPED_TRACE("cleared in frame " + std::to_string(clearedIn) + (es1 ? " (ES 1.1)" : " (ES 2.0)"));
            CLog log(es1, false);
            for (uint32_t frame = 1; frame <= 5; ++frame) {
                if (frame == clearedIn)
                    log.Clear(GL_COLOR_BUFFER_BIT);
                log.Draw();
                log.Swap();
            }
            log.Swap();
            EXPECT_NE(LoadReadingMadeIn(log, "window-begun", 5, clearedIn), nullptr);
            CTraceReader::Instance().Close();
        }
}

// A replay's start is searched for among the frames up to the one the GPU last made an image in
// that the frame reads: frames 2 on clear the window before they draw; texture 5, made and drawn in
// frame `madeIn`, is sampled from then on. Frame 6 replays from that frame (from frame 1 when it is
// 1), and the frames after it are not walked.
TEST(StartImageTable, AReplaysStartIsSearchedNoLaterThanTheImagesItReadsWereMade)
{
    for (const uint32_t madeIn : {1u, 3u}) {
        SCOPED_TRACE(madeIn);
        CLog log(false, false);
        for (uint32_t frame = 1; frame <= 6; ++frame) {
            if (frame > 1)
                log.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            if (frame == madeIn) {
                log.Texture(5, GL_TEXTURE_2D, GL_RGBA, GL_UNSIGNED_BYTE, false);
                log.Framebuffer(1);
                log.AttachTexture(GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 5);
                log.Draw();
                log.BindFramebuffer(0);
                log.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            }
            if (frame >= madeIn)
                log.Sample(GL_TEXTURE_2D, 5);
            log.Swap();
        }
        log.Swap();
        CTraceData* trace = LoadLog("search-bound", log.Lines());
        ASSERT_NE(trace, nullptr);
        CAnalysisPlayback a;
        a.BindTrace(trace);
        const SStartKnown known = SAnalysisProbe::ReplayStarts(a, 6);
        EXPECT_EQ(known.sound, madeIn);
        EXPECT_EQ(known.nearFrom, 0u);
        // Frame 6, and frames 2 up to the one found.
        EXPECT_EQ(SAnalysisProbe::FramesClassified(a), madeIn == 1 ? 1u : 3u);
        a.BindTrace(nullptr);
        CTraceReader::Instance().Close();
    }
}

// A pbuffer no restore makes: a frame naming one made in an earlier frame in a call the host plays
// (binding its colour, letting it go, setting an attribute, destroying it) replays from its making.
TEST(StartImageTable, AFrameNamingAnEarlierPbufferReplaysFromItsMaking)
{
    const std::pair<const char*, std::string> kCalls[] = {
        {"eglBindTexImage", Line(1026, "\"return\":1,\"dpy\":1,\"surface\":51,\"buffer\":12420")},
        {"eglReleaseTexImage", Line(1027, "\"return\":1,\"dpy\":1,\"surface\":51,\"buffer\":12420")},
        {"eglSurfaceAttrib", Line(1028, "\"return\":1,\"dpy\":1,\"surface\":51,\"attribute\":12419,\"value\":0")},
        {"eglDestroySurface", Line(1008, "\"return\":1,\"dpy\":1,\"surface\":51")},
    };
    for (const auto& [what, line] : kCalls) {
        SCOPED_TRACE(what);
        CLog log(false, false);
        log.Swap();
        log.Egl(Line(1004, "\"return\":51,\"dpy\":1,\"config\":17,\"attrib_list\":[12375,8,12374,8,12416,12382,"
                           "12417,12383,12344],\"SurfaceDesc\":" + kConfigList));
        log.Swap();
        log.Egl(line);
        log.Swap();
        log.Swap();
        CTraceData* trace = LoadLog("unheld-pbuffer", log.Lines());
        ASSERT_NE(trace, nullptr);
        const std::vector<uint32_t> makers = UnheldSurfaceMakers(*trace);
        EXPECT_EQ(makers.size() > 3 ? makers[3] : 0u, 2u);
        EXPECT_EQ(makers.size() > 2 ? makers[2] : 0u, 0u);
        CTraceReader::Instance().Close();
    }
}

} // namespace
