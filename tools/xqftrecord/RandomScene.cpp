// The random scene's frames: each starts on a surface (now and then another one, or after work done
// current without one), runs a few weighted actions, and ends with a draw into the surface before its
// swap. Slot 0 of frame f is its start, slots 1.. its actions, slot 99 its closing draw. Now and then
// a frame is drawn on an ES 1.1 context of its own into the window (kind "es1"); the frame after it
// makes the ES 2.0 context current again.
// Now and then an ES 2.0 frame is a lone one: its one piece of work uses what earlier frames drew,
// and its closing draw shows the result (see CGenerator::LoneWork).
#include "RandomScene.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

using namespace randomscene;
using namespace scene;

SRandomOptions& RandomOptions()
{
    static SRandomOptions options;
    return options;
}

bool ParseRandomWeights(const std::string& text, std::string& bad)
{
    std::stringstream in(text);
    std::string item;
    while (std::getline(in, item, ',')) {
        const size_t eq = item.find('=');
        const std::string kind = item.substr(0, eq);
        bool known = false;
        for (const SAction& a : Actions())
            known = known || kind == a.kind;
        for (const SAction& a : FixedActions())
            known = known || kind == a.kind;
        if (eq == std::string::npos ||
            !(known || kind == "surfaces" || kind == "lone" || kind == "moves" || kind == "keeps" || kind == "display" ||
                      kind == "boxes")) {
            bad = item;
            return false;
        }
        RandomOptions().weights[kind] = uint32_t(std::strtoul(item.c_str() + eq + 1, nullptr, 10)) * 100;
    }
    return true;
}

std::vector<std::string> RandomActionNames()
{
    std::vector<std::string> names;
    for (const auto* table : {&Actions(), &FixedActions()})
        for (const SAction& a : *table)
            names.push_back(a.name);
    for (const char* piece : {"surfaceless-work", "to-pbuffer", "to-window", "es1-frame", "lone-frame", "move-start",
                              "move-show", "lone-stencil-read", "lone-cover", "lone-cube-face", "lone-uploaded",
                              "lone-prepare", "kept-frame", "partial-clear-frame", "es1-kept-frame", "terminate",
                              "to-window2", "to-pbuffer2", "viewport-kept-frame", "framebuffer-bound-swap"})
        names.push_back(piece);
    return names;
}

void randomscene::OpenDisplay(CGenerator& g)
{
    CRecorder& r = g.r;
    const GLsizei windowSide = g.m.windowSide, pbufferSide = g.m.pbufferSide, window2Side = g.m.window2Side,
                  pbuffer2Side = g.m.pbuffer2Side;
    g.m = SModel{};
    g.m.windowSide = windowSide;
    g.m.pbufferSide = pbufferSide;
    g.m.window2Side = window2Side;
    g.m.pbuffer2Side = pbuffer2Side;
    g.m.surfaceless = r.OffersSurfaceless();
    g.m.es1 = r.OffersEs1();
    g.m.groups.resize(2);
    g.m.contexts.resize(3);
    g.m.contexts[2].group = 1;
    g.m.contexts[0].context = r.CreateContext();
    g.m.window = r.CreateWindowSurface(0x55, uint32_t(g.m.windowSide), uint32_t(g.m.windowSide));
    r.MakeCurrent(g.m.window, g.C().context);
    g.m.current = g.m.window;
    g.MadeCurrent();
    g.Target(0);
}

uint32_t randomscene::KindWeight(const char* kind)
{
    const auto& w = RandomOptions().weights;
    const auto it = w.find(kind);
    return it == w.end() ? 100 : it->second;
}

namespace {

bool Dropped(uint32_t slot)
{
    for (const auto& [first, last] : RandomOptions().dropped)
        if (slot >= first && slot <= last)
            return true;
    return false;
}

bool FrameDropped(uint32_t frame)
{
    for (const auto& [first, last] : RandomOptions().dropped)
        if (first <= frame * 100 && last >= frame * 100 + 99)
            return true;
    return false;
}

// One weighted action of `actions` that runs; some tries, then none.
void RunAction(CGenerator& g, bool (*allowed)(const SAction&), const std::vector<SAction>& actions = Actions())
{
    uint64_t total = 0;
    for (const SAction& a : actions)
        total += allowed(a) ? uint64_t(a.weight) * KindWeight(a.kind) : 0;
    for (int tries = 0; tries < 8 && total; ++tries) {
        uint64_t pick = g.rng.Next() % total;
        for (const SAction& a : actions) {
            const uint64_t w = allowed(a) ? uint64_t(a.weight) * KindWeight(a.kind) : 0;
            if (pick < w) {
                if (a.run(g)) {
                    g.Ran(a.name);
                    return;
                }
                break;
            }
            pick -= w;
        }
    }
}

bool AnyAction(const SAction&) { return true; }
// What may run with no surface current: nothing that reads or writes a framebuffer.
bool ObjectAction(const SAction& a)
{
    const std::string kind = a.kind;
    return kind == "textures" || kind == "uploads" || kind == "params" || kind == "buffers" || kind == "shaders" ||
           kind == "contexts";
}

void MakeCurrent(CGenerator& g, EGLSurface surface)
{
    g.r.MakeCurrent(surface, g.C().context);
    g.m.current = surface;
    g.MadeCurrent();
}

// A frame's start: now and then the other surface, or work done current without a surface first;
// the window before a lone frame.
void StartFrame(CGenerator& g, bool loneNext)
{
    const uint32_t weight = KindWeight("surfaces");
    const EGLSurface surface = g.m.current;
    if (loneNext) {
        if (surface != g.m.window)
            MakeCurrent(g, g.m.window);
    } else if (g.rng.Below(100 * 100) < 25 * weight) {
        if (g.rng.Chance(50) && g.m.surfaceless) {
            g.Ran("surfaceless-work");
            MakeCurrent(g, EGL_NO_SURFACE);
            for (uint32_t i = 0, n = 1 + g.rng.Below(3); i < n; ++i)
                RunAction(g, &ObjectAction);
            MakeCurrent(g, surface);
        } else {
            // The window and the pbuffer by turns, or now and then a second window or pbuffer: one
            // context goes over surfaces of several sizes.
            const uint32_t pick = g.rng.Below(100);
            EGLSurface next = surface == g.m.window ? g.m.pbuffer : g.m.window;
            const char* name = surface == g.m.window ? "to-pbuffer" : "to-window";
            if (pick >= 80 && surface != g.m.window2) {
                if (g.m.window2 == EGL_NO_SURFACE)
                    g.m.window2 = g.r.CreateWindowSurface(0x56, uint32_t(g.m.window2Side), uint32_t(g.m.window2Side));
                next = g.m.window2;
                name = "to-window2";
            } else if (pick >= 65 && surface != g.m.pbuffer2) {
                if (g.m.pbuffer2 == EGL_NO_SURFACE)
                    g.m.pbuffer2 = g.r.CreatePbufferSurface(uint32_t(g.m.pbuffer2Side), uint32_t(g.m.pbuffer2Side));
                next = g.m.pbuffer2;
                name = "to-pbuffer2";
            } else if (surface != g.m.window && surface != g.m.pbuffer) {
                next = g.m.window;
                name = "to-window";
            }
            if (next == g.m.pbuffer && g.m.pbuffer == EGL_NO_SURFACE)
                next = g.m.pbuffer = g.r.CreatePbufferSurface(uint32_t(g.m.pbufferSide), uint32_t(g.m.pbufferSide));
            MakeCurrent(g, next);
            g.Ran(name);
        }
    }
}

// Whether frame f leaves the surface's viewport as GL holds it (kind "boxes"; its own numbers).
bool KeepsViewport(uint64_t seed, uint32_t f)
{
    CRng frameRng(seed * 37 + f + 0xB0C5);
    return frameRng.Below(100 * 100) < 20 * KindWeight("boxes");
}

// A usable framebuffer object of the current context (0: none).
GLuint PickFramebuffer(CGenerator& g)
{
    std::vector<GLuint> usable;
    for (const auto& [name, f] : g.C().framebuffers)
        if (f.usable)
            usable.push_back(name);
    return usable.empty() ? 0 : g.rng.Pick(usable);
}

// Whether frame f is a lone one (its own numbers, after its count of actions and its ES 1.1 pick).
bool Lone(uint64_t seed, uint32_t f)
{
    CRng frameRng(seed * 31 + f);
    frameRng.Below(7);
    const bool fixed = frameRng.Below(100 * 100) < 20 * KindWeight("es1");
    return f > 1 && !fixed && frameRng.Below(100 * 100) < 25 * KindWeight("lone");
}

// How frame f starts on a surface an earlier frame drew (its own numbers, after those Lone takes):
// 0 cleared whole, 1 drawn over as the last frame left it, 2 cleared in part (a scissor box or a
// colour mask) over what it left (kind "keeps").
uint32_t Keeps(uint64_t seed, uint32_t f)
{
    CRng frameRng(seed * 31 + f);
    frameRng.Below(7);
    frameRng.Below(100 * 100);
    frameRng.Below(100 * 100);
    if (frameRng.Below(100 * 100) >= 25 * KindWeight("keeps"))
        return 0;
    return frameRng.Chance(50) ? 1 : 2;
}

void WriteActions(const CGenerator& g)
{
    if (g.r.Quiet() || g.r.Dir().empty())
        return;
    if (FILE* f = std::fopen((g.r.Dir() + "/random.actions").c_str(), "w")) {
        for (const std::string& line : g.ran)
            std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

void PlayRandom(CRecorder& r)
{
    const SRandomOptions& o = RandomOptions();
    CGenerator g(r, o.seed);
    r.Initialize();
    // The sides are the seed's own numbers: leaving slots out keeps them.
    CRng sides(o.seed ^ 0x51DE5EEDull);
    static const GLsizei windowSides[] = {32, 33, 31, 37, 45}, pbufferSides[] = {24, 23, 27, 21};
    static const GLsizei window2Sides[] = {40, 29, 48, 35}, pbuffer2Sides[] = {20, 30, 17};
    g.m.windowSide = windowSides[sides.Below(5)];
    g.m.pbufferSide = pbufferSides[sides.Below(4)];
    g.m.window2Side = window2Sides[sides.Below(4)];
    g.m.pbuffer2Side = pbuffer2Sides[sides.Below(3)];
    OpenDisplay(g);
    bool fixedCurrent = false;
    for (uint32_t f = 1; f <= o.frames; ++f) {
        if (FrameDropped(f))
            continue;
        CRng frameRng(o.seed * 31 + f);
        const uint32_t actions = 3 + frameRng.Below(7);
        g.keepViewport = KeepsViewport(o.seed, f);
        if (g.m.es1 && frameRng.Below(100 * 100) < 20 * KindWeight("es1")) {
            // Its start, clear and swap stay when slots are left out: the actions expect them.
            fixedCurrent = true;
            g.StartSlot(f * 100);
            const bool keep = Keeps(o.seed, f) && g.m.windowDrawn;
            StartFixedFrame(g, !keep);
            g.Ran(keep ? "es1-kept-frame" : "es1-frame");
            if (g.keepViewport)
                g.Ran("viewport-kept-frame");
            for (uint32_t s = 1; s <= actions; ++s) {
                if (Dropped(f * 100 + s))
                    continue;
                g.StartSlot(f * 100 + s);
                RunAction(g, &AnyAction, FixedActions());
            }
            if (!Dropped(f * 100 + 99)) {
                g.StartSlot(f * 100 + 99);
                FixedDraw(g);
            }
            EndFixedFrame(g);
            r.SwapBuffers(g.m.window);
            g.m.windowDrawn = true;
            g.keepViewport = false;
            continue;
        }
        if (fixedCurrent) {
            fixedCurrent = false;
            g.C().settle = true;  // returned to after another context ran (CGenerator::UseContext)
            MakeCurrent(g, g.m.current);
        }
        const bool lone = Lone(o.seed, f);
        if (!Dropped(f * 100)) {
            g.StartSlot(f * 100);
            if (g.move.step == 1 && g.move.group == g.C().group)
                g.MoveSwap();
            if (!lone)
                StartFrame(g, Lone(o.seed, f + 1));
        }
        // Kept when the start is left out: the frame reads the last one's pixels only when it means to.
        const uint32_t keeps = lone ? 0 : Keeps(o.seed, f);
        if (g.keepViewport)
            g.Ran("viewport-kept-frame");
        const bool drawn = g.Drawn(g.m.current);
        if (keeps && drawn) {
            g.Target(0);
            if (keeps == 2)
                g.PartialClear();
            g.Ran(keeps == 2 ? "partial-clear-frame" : "kept-frame");
        } else {
            g.ClearSurface();
        }
        g.shown = 0;
        g.refilter = false;
        // On the window: a frame that starts on a pbuffer an earlier frame made is always rebuilt.
        if (lone && g.m.current == g.m.window && !Dropped(f * 100 + 1)) {
            g.StartSlot(f * 100 + 1);
            g.Ran("lone-frame");
            if (g.move.step != 2 || g.move.group != g.C().group || !g.MoveShow())
                g.LoneWork();
            else
                g.Ran("move-show");
        }
        for (uint32_t s = 1; s <= actions && !(lone && g.shown); ++s) {
            if (Dropped(f * 100 + s))
                continue;
            g.StartSlot(f * 100 + s);
            RunAction(g, &AnyAction);
        }
        // Before the closing draw, with which a pass that analyses the frame ends; shown by a lone frame
        // after the next, which reads nothing else earlier frames drew.
        bool loneLater = false;
        for (uint32_t later = f + 2; later <= o.frames; ++later)
            loneLater = loneLater || Lone(o.seed, later);
        if (g.move.step == 0 && loneLater && !Dropped(f * 100 + 98)) {
            g.StartSlot(f * 100 + 98);
            if (g.rng.Below(100 * 100) < 60 * KindWeight("moves")) {
                g.MoveStart();
                g.Ran("move-start");
            }
        }
        bool boundAtSwap = false;
        if (!Dropped(f * 100 + 99)) {
            g.StartSlot(f * 100 + 99);
            g.Target(0);
            if (g.shown && g.S().textures.count(g.shown))
                g.Show(g.shown, g.shownFace);
            else
                g.Draw(g.rng.Chance(70));
            // Now and then a framebuffer object is bound for the next frame's first pass before the
            // swap: the frame's image is still the surface's.
            const GLuint next = g.rng.Chance(15) ? PickFramebuffer(g) : 0;
            if (next) {
                g.Target(next);
                boundAtSwap = true;
                g.Ran("framebuffer-bound-swap");
            }
        }
        if (!boundAtSwap)
            g.Target(0);  // the frame's image is the surface's
        r.SwapBuffers(g.m.current);
        g.Drawn(g.m.current) = true;
        g.keepViewport = false;
        if (f < o.frames && !Dropped(f * 100 + 97)) {
            g.StartSlot(f * 100 + 97);
            if (g.rng.Below(100 * 100) < 6 * KindWeight("display")) {
                TerminateDisplay(g);
                g.Ran("terminate");
            }
        }
    }
    WriteActions(g);
}

} // namespace

const std::vector<SScene>& RandomScenes()
{
    static const std::vector<SScene> scenes = {
        {"random", "a program made from --seed S of --frames N (8) frames, --weights kind=W,...", &PlayRandom},
    };
    return scenes;
}
