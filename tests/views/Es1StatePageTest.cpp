// The ES 1.1 page of the state tree, through its row table and without widgets, on traces written
// call by call: the default page, what each kind of change marks red (and what it must not mark),
// a float that is NaN, 32 units in use; and `xqft-dump state-page` on a trace of both APIs (the
// ES 1.1 page keeps only its own groups) and on one of EGL calls only.
#include "CallQueries.h"
#include "Es1StateCalls.h"
#include "Es1StateRows.h"
#include "StateAtCall.h"
#include "StatePageSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include "TestPaths.h"

using namespace statepage;
using es1calls::W;
using es1calls::F;

namespace {

// One glClear call, reused so that each trace has a call 1 that changes no page state and so that
// later changes have a plain call after them.
const es2test::SCall kClear = W(CallIdOf(ECallFamily::Es1, "glClear"), {0x4000});

// The ES 1.1 page shown for call `now` after the page of call `before` (0: frame 1's start).
std::string Page(CTraceData& trace, int now, int before = 0)
{
    // shown is the state for call now and previous is the state it is compared with, so that
    // BuildEs1Page can mark the rows that differ.
    SEs1State shown, previous;
    // Streaming now into the failure message names the call whose state could not be found.
    EXPECT_TRUE(Es1StateShownAt(trace, now, shown)) << now;
    // A before of 0 selects the state at frame 1's start, read from the trace's frame record
    // rather than from a call.
    EXPECT_TRUE(before ? Es1StateShownAt(trace, before, previous) : trace.GetFrameEs1State(1, &previous));
    // The rendered text is what Marked, Group and Headers read: headers start in the first column,
    // and rows are indented.
    return DumpStatePage(BuildEs1Page(shown, previous));
}

// Gives each group header of a dumped page in order, taking the lines that do not begin with a
// space; an empty page gives an empty list.
std::vector<std::string> Headers(const std::string& page)
{
    std::vector<std::string> out;
    // Steps from the start of one line to the start of the next by finding its newline.
    for (size_t at = 0; at < page.size(); at = page.find('\n', at) + 1)
        if (page[at] != ' ')
            out.push_back(page.substr(at, page.find('\n', at) - at));
    return out;
}

TEST(Es1StatePage, DefaultPageHasOneUnitAndNothingMarked)
{
    // Call 1 is the clear and call 2 the swap that ends frame 1.
    CTraceData& trace = Load({kClear, es2test::SwapBuffers()});
    // Compares call 1 with frame 1's start; the clear changes nothing the page shows.
    const std::string page = Page(trace, 1);
    EXPECT_TRUE(Marked(page).empty()) << page;
    // The group order of the ES 1.1 page as the dump writes it.
    EXPECT_EQ(Headers(page), (std::vector<std::string>{"Bind", "Enabled", "Hints", "TexEnv", "Blend", "Stencil",
                                                        "Lights", "Fog", "Misc", "ClipPlanes", "Matrices"}));
    // Each stack shows its depth in parentheses and then its top matrix, all identity here.
    EXPECT_EQ(Group(page, "Matrices"), "  Viewport: { X:0 Y:0 W:0 H:0 }\n"
                                       "  Matrix Mode: GL_MODELVIEW\n"
                                       "  GL_MODELVIEW (1): 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\n"
                                       "  GL_PROJECTION (1): 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\n"
                                       "  GL_TEXTURE0 (1): 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\n"
                                       "  GL_MATRIX_PALETTE_OES 0 (1): 1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1\n");
    // The default state has a single texture unit row.
    EXPECT_EQ(Group(page, "Bind"), "  VAO : 0\n"
                                   "  FBO : 0\n"
                                   "  RBO : 0\n"
                                   "  Buffer(Array) : 0\n"
                                   "  TEXTURE0: 0 (GL_FALSE)\n"
                                   "  Active Texture: GL_TEXTURE0\n");
    // GL starts with dithering and multisampling on.
    EXPECT_EQ(Group(page, "Enabled"), "  GL_MULTISAMPLE\n  GL_DITHER\n");
    // The Blend header is present, but the group has no rows at this state.
    EXPECT_EQ(Group(page, "Blend"), "");
    // The fog mode is printed as a float, like the other fog parameters, not as an enum name.
    EXPECT_EQ(Group(page, "Fog"), "  Fog Color: 0.000000,0.000000,0.000000,0.000000\n"
                                  "  GL_FOG_END 1.000000\n"
                                  "  GL_FOG_START 0.000000\n"
                                  "  GL_FOG_DENSITY 1.000000\n"
                                  "  GL_FOG_MODE 2048.000000\n");
    // Only both ends of the plane list are checked: it runs from plane 5 down to plane 0 and then
    // the selected-plane row.
    const std::string planes = Group(page, "ClipPlanes");
    EXPECT_TRUE(planes.starts_with("  5# 0.000000,0.000000,0.000000,0.000000\n  4# ")) << planes;
    EXPECT_TRUE(planes.ends_with("  0# 0.000000,0.000000,0.000000,0.000000\n  Clip Plane: GL_NONE\n")) << planes;
    // The texture environment as GL starts it, never GL_NONE: modulate, its sources and operands, scales 1.
    EXPECT_EQ(Group(page, "TexEnv"), "  GL_TEXTURE_ENV_COLOR: 0.000000,0.000000,0.000000,0.000000\n"
                                     "  GL_ALPHA_SCALE: 1\n"
                                     "  GL_RGB_SCALE: 1\n"
                                     "  GL_OPERAND2_ALPHA: GL_SRC_ALPHA\n"
                                     "  GL_OPERAND1_ALPHA: GL_SRC_ALPHA\n"
                                     "  GL_OPERAND0_ALPHA: GL_SRC_ALPHA\n"
                                     "  GL_OPERAND2_RGB: GL_SRC_ALPHA\n"
                                     "  GL_OPERAND1_RGB: GL_SRC_COLOR\n"
                                     "  GL_OPERAND0_RGB: GL_SRC_COLOR\n"
                                     "  GL_SRC2_ALPHA: GL_CONSTANT\n"
                                     "  GL_SRC1_ALPHA: GL_PREVIOUS\n"
                                     "  GL_SRC0_ALPHA: GL_TEXTURE\n"
                                     "  GL_SRC2_RGB: GL_CONSTANT\n"
                                     "  GL_SRC1_RGB: GL_PREVIOUS\n"
                                     "  GL_SRC0_RGB: GL_TEXTURE\n"
                                     "  GL_COMBINE_ALPHA: GL_MODULATE\n"
                                     "  GL_COMBINE_RGB: GL_MODULATE\n"
                                     "  GL_TEXTURE_ENV_MODE: GL_MODULATE\n"
                                     "  GL_TEXTURE_ENV\n"
                                     "  GL_COORD_REPLACE_OES: GL_FALSE\n"
                                     "  TEXTURE0\n");
    // Rows of each light are indented four spaces, below an item for the light.
    const std::string lights = Group(page, "Lights");
    EXPECT_TRUE(lights.starts_with("  GL_LIGHT_0\n    GL_QUADRATIC_ATTENUATION 0.000000\n")) << lights;
    EXPECT_NE(lights.find("    GL_SPOT_CUTOFF 180.000000\n"), std::string::npos);
    // Light 7 is listed at the default state too.
    EXPECT_NE(lights.find("  GL_LIGHT_7\n"), std::string::npos);
}

TEST(Es1StatePage, ChangesMarkTheirRowAndHeaderAndNothingElse)
{
    // 1 clear, 2 enable GL_ALPHA_TEST, 3 fog hint, 4 fog density, 5 plane 2, 6 depth function, 7 spot
    // cutoff of light 3, 8 a NaN fog density, 9 clear, 10 an OES framebuffer bound on this ES 1.1
    // context (selector 1), 11 clear.
    CTraceData& trace = Load(
        {kClear,
         W(CallIdOf(ECallFamily::Es1, "glEnable"), {0x0BC0}),
         W(CallIdOf(ECallFamily::Es1, "glHint"), {0x0C54, 0x1102}),
         W(CallIdOf(ECallFamily::Es1, "glFogf"), {0x0B62, F(0.25f)}),
         {CallIdOf(ECallFamily::Es1, "glClipPlanef"), es2test::SPayload().U32(0x3002).Ptr(0x10).F(1).F(2).F(3).F(4)},
         W(CallIdOf(ECallFamily::Es1, "glDepthFunc"), {0x0203}),
         W(CallIdOf(ECallFamily::Es1, "glLightf"), {0x4003, 0x1206, F(45)}),
         W(CallIdOf(ECallFamily::Es1, "glFogf"), {0x0B62, 0x7FC00000}),
         kClear,
         W(CallIdOf(ECallFamily::Ext, "glBindFramebufferOES"), {1, 0x8D40, 5}),
         kClear,
         es2test::SwapBuffers()});
    // One comparison of two calls' pages and the exact list that Marked must return: headers and
    // rows in page order.
    struct SCase
    {
        // Printed when the case fails.
        const char* what;
        // Call numbers compared; before is never 0 here, so each case compares two calls.
        int now, before;
        // An empty list means the page has no marks at all.
        std::vector<std::string> marked;
    } cases[] = {
        {"GL_ALPHA_TEST enabled", 2, 1, {"Enabled", "GL_ALPHA_TEST"}},
        {"the fog hint", 3, 2, {"Hints", "GL_FOG_HINT GL_NICEST"}},
        {"a fog density: the four parameter rows, not the colour",
         4,
         3,
         {"Fog", "GL_FOG_END 1.000000", "GL_FOG_START 0.000000", "GL_FOG_DENSITY 0.250000", "GL_FOG_MODE 2048.000000"}},
        {"plane 2", 5, 4, {"ClipPlanes", "2# 1.000000,2.000000,3.000000,4.000000", "Clip Plane: GL_CLIP_PLANE2"}},
        {"the depth function marks Misc and not Stencil", 6, 5, {"Misc", "Depth Func: GL_LEQUAL"}},
        {"a light parameter marks Lights and its row, not the light's item",
         7,
         6,
         {"Lights", "GL_SPOT_CUTOFF 45.000000"}},
        {"the same call twice marks nothing", 7, 7, {}},
        {"a NaN fog density is red at every refill",
         9,
         9,
         {"Fog", "GL_FOG_END 1.000000", "GL_FOG_START 0.000000", "GL_FOG_DENSITY nan", "GL_FOG_MODE 2048.000000"}},
        {"an extension call made on ES 1.1 reaches the ES 1.1 page (the NaN stays red)",
         10,
         9,
         {"Bind", "FBO : 5", "Fog", "GL_FOG_END 1.000000", "GL_FOG_START 0.000000", "GL_FOG_DENSITY nan",
          "GL_FOG_MODE 2048.000000"}},
    };
    // Checked as a whole list, so an extra mark (for example Stencil for the depth function) fails
    // the case as surely as a missing one.
    for (const SCase& c : cases)
        EXPECT_EQ(Marked(Page(trace, c.now, c.before)), c.marked) << c.what;

    // 1 clear, 2 a translation in fixed point, 3 a push, 4 the viewport.
    CTraceData& matrices = Load({kClear, W(CallIdOf(ECallFamily::Es1, "glTranslatex"), {0x10000, 0x20000, 0x8000}),
                                 W(CallIdOf(ECallFamily::Es1, "glPushMatrix"), {}),
                                 W(CallIdOf(ECallFamily::Es1, "glViewport"), {1, 2, 30, 40}), es2test::SwapBuffers()});
    // The translation's arguments are 16.16 fixed point: 0x10000, 0x20000 and 0x8000 give 1, 2 and
    // 0.5, as the expected top's last row shows.
    const SCase matrixCases[] = {
        {"a translation marks the model-view's top",
         2,
         1,
         {"Matrices", "GL_MODELVIEW (1): 1,0,0,0,0,1,0,0,0,0,1,0,1,2,0.5,1"}},
        {"a push marks its stack's depth", 3, 2, {"Matrices", "GL_MODELVIEW (2): 1,0,0,0,0,1,0,0,0,0,1,0,1,2,0.5,1"}},
        {"the viewport", 4, 3, {"Matrices", "Viewport: { X:1 Y:2 W:30 H:40 }"}},
    };
    // The push copies the top, so only the depth in parentheses changes between calls 2 and 3.
    for (const SCase& c : matrixCases)
        EXPECT_EQ(Marked(Page(matrices, c.now, c.before)), c.marked) << c.what;
}

TEST(Es1StatePage, ThirtyTwoUnitsInUseGiveThirtyTwoBlocks)
{
    // Makes the unit at offset 31 from the first one active before the clear, which puts 32 units
    // in use.
    CTraceData& trace =
        Load({W(CallIdOf(ECallFamily::Es1, "glActiveTexture"), {0x84C0 + 31}), kClear, es2test::SwapBuffers()});
    // Call 2 is the clear, compared with frame 1's start.
    const std::string page = Page(trace, 2);
    const std::string texEnv = Group(page, "TexEnv"), bind = Group(page, "Bind");
    // blocks counts TexEnv blocks and units counts Bind rows for texture units.
    size_t blocks = 0, units = 0;
    // ++at moves past each match so that the same match is not found again.
    for (size_t at = 0; (at = texEnv.find("  GL_TEXTURE_ENV\n", at)) != std::string::npos; ++at)
        ++blocks;
    // The search is case sensitive, so the "Active Texture" row does not count as a unit.
    for (size_t at = 0; (at = bind.find("  TEXTURE", at)) != std::string::npos; ++at)
        ++units;
    EXPECT_EQ(blocks, 32u);
    EXPECT_EQ(units, 32u);
    // The first unit row is TEXTURE31: units are listed from the highest down.
    EXPECT_EQ(bind.find("  TEXTURE31: 0 (GL_FALSE)\n"), bind.find("  TEXTURE"));
}

// The unit's binding is a texture name and its switch a boolean; point sprites' coordinate
// replacement is a boolean too: none reads as an enum (GL_NONE for 0, GL_UNSIGNED_BYTE for 5121).
TEST(Es1StatePage, BooleansReadFalseOrTrueAndBindingsAsNames)
{
    // 1 clear, 2 GL_TEXTURE_2D on, 3 coordinate replacement on, 4 texture 5121 bound, 5 clear.
    CTraceData& trace = Load({kClear, W(CallIdOf(ECallFamily::Es1, "glEnable"), {0x0DE1}),
                              W(CallIdOf(ECallFamily::Es1, "glTexEnvi"), {0x8861, 0x8862, 1}),
                              W(CallIdOf(ECallFamily::Es1, "glBindTexture"), {0x0DE1, 5121}), kClear,
                              es2test::SwapBuffers()});
    // The rows as found in the page (a row changed since frame 1's start is marked with a star).
    struct SCase
    {
        // Call whose page is checked against frame 1's start; call 4 is not checked.
        int call;
        // Expected unit row: the bound texture name and, in parentheses, whether the unit's
        // texturing is on.
        const char* unit;
        // Expected coordinate replacement row, read as a boolean.
        const char* coordReplace;
    } cases[] = {{1, "TEXTURE0: 0 (GL_FALSE)\n", "GL_COORD_REPLACE_OES: GL_FALSE\n"},
                 {2, "TEXTURE0: 0 (GL_TRUE)\n", "GL_COORD_REPLACE_OES: GL_FALSE\n"},
                 {3, "TEXTURE0: 0 (GL_TRUE)\n", "GL_COORD_REPLACE_OES: GL_TRUE\n"},
                 {5, "TEXTURE0: 5121 (GL_TRUE)\n", "GL_COORD_REPLACE_OES: GL_TRUE\n"}};
    for (const SCase& c : cases) {
        // Each case compares with frame 1's start, so a row stays changed from its call onward.
        const std::string page = Page(trace, c.call);
        // A substring search, so the check holds whether or not the row carries a mark.
        EXPECT_NE(Group(page, "Bind").find(c.unit), std::string::npos) << c.call << "\n" << Group(page, "Bind");
        EXPECT_NE(Group(page, "TexEnv").find(c.coordReplace), std::string::npos) << c.call;
    }
}

// Runs the built xqft-dump tool's state-page command on a trace file at one call and returns what
// it prints.
std::string DumpPage(const std::string& path, int call)
{
    // The tool is found under the build directory's bin folder.
    return es2test::CommandOutput(BinaryDir() + "/bin/xqft-dump state-page " + path + " --call " +
                                  std::to_string(call));
}

TEST(Es1StatePage, BesideEs2TheEs1PageKeepsItsOwnGroups)
{
    // Call 1 is an ES 1.1 clear and call 2 an ES 2 clear, so the trace uses both APIs.
    const std::string both = es2test::TempPath("both.xqft");
    es2test::WriteCalls(both, {kClear, W(CallIdOf(ECallFamily::Es2, "glClear"), {0x4000}), es2test::SwapBuffers()});
    // Twelve headers with none repeated: the five ES 1.1-only groups come first, and groups such
    // as Bind and Enabled appear once.
    EXPECT_EQ(Headers(DumpPage(both, 2)),
              (std::vector<std::string>{"TexEnv", "Lights", "Fog", "ClipPlanes", "Matrices", "Bind", "Enabled", "Hints",
                                        "Program", "Blend", "Misc", "Stencil"}));
    const std::string egl = es2test::TempPath("egl.xqft");
    // A trace of swap calls only, with no GL call.
    es2test::WriteCalls(egl, {es2test::SwapBuffers(), es2test::SwapBuffers(2)});
    // With no GL state to show, the command prints nothing.
    EXPECT_EQ(DumpPage(egl, 1), "");
}

} // namespace
