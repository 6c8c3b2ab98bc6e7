// The analysis modes over scenes of xqft-record and call logs, through `xqft-dump analyse` as the
// dock runs them: the highlight draws over the frame's own first pass however its start was brought,
// highlight and overdraw survive a program deleted while in use (also by another context of its
// share group), and they put back every blend value they change.
#include "LogTrace.h"
#include "TestPaths.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <map>
#include <string>

namespace {

using SRgb = std::array<int, 3>;

// The pixel at (x, y), the top row 0, of a binary PPM; {-1, -1, -1} when the file holds none there.
SRgb Pixel(const std::string& path, int x, int y)
{
    const std::string ppm = ReadWhole(path);
    int width = 0, height = 0, offset = 0;
    if (std::sscanf(ppm.c_str(), "P6 %d %d 255%n", &width, &height, &offset) != 2 || x >= width || y >= height)
        return {-1, -1, -1};
    const size_t at = size_t(offset) + 1 + 3 * (size_t(y) * size_t(width) + size_t(x));
    if (at + 3 > ppm.size())
        return {-1, -1, -1};
    return {uint8_t(ppm[at]), uint8_t(ppm[at + 1]), uint8_t(ppm[at + 2])};
}

class AnalysisModes : public testing::Test
{
protected:
    void SetUp() override { m_dir = TestTemp("modes"); }
    void TearDown() override { RunCommand("rm -rf '" + m_dir + "'"); }

    // analyse ARGS of the scene's trace (recorded once per test), its exit status.
    int Analyse(const char* scene, const std::string& args)
    {
        std::string& trace = m_traces[scene];
        if (trace.empty())
            trace = SceneTrace(m_dir, scene);
        return RunCommand("XQFT_PLAYBACK_WINDOWS=headless " + BinaryDir() + "/bin/xqft-dump analyse '" + trace + "' " +
                          args)
            .status;
    }
    std::string Direct(const char* scene, int frame) const
    {
        return m_dir + "/" + scene + ".f" + std::to_string(frame) + ".ppm";
    }

    std::string m_dir;
    std::map<std::string, std::string> m_traces;
};

// render-later's frames sample a texture drawn in frame 1: frame 3 is rebuilt by replaying frames 1
// and 2 into the window, from kept images or, with none kept (102=0), from the start. Its background
// (a clear, which the highlight pass leaves out) must be frame 3's, not frame 2's.
TEST_F(AnalysisModes, HighlightDrawsOverTheFramesOwnPassHoweverItsStartCame)
{
    const std::string out = m_dir + "/out";
    for (const char* how : {"--frame 3 '%s.ppm'", "--frames 2,3 '%s'", "--frames 2,3 '%s' --option 102=0"}) {
        char args[512];
        std::snprintf(args, sizeof args, how, out.c_str());
        ASSERT_EQ(Analyse("render-later", std::string(args) + " --range 1 1 --option 32=1"), 0) << how;
        const std::string image = std::string(how).find("--frames") != std::string::npos ? out + "/frame-3.ppm"
                                                                                          : out + ".ppm";
        for (auto [x, y] : {std::pair{0, 0}, {63, 0}, {0, 47}, {63, 47}})
            EXPECT_EQ(Pixel(image, x, y), Pixel(Direct("render-later", 3), x, y)) << how << " at " << x << "," << y;
    }
}

// The ES 1.1 highlight and overdraw play the frame's clears and every draw, so they redraw its first
// pass from its start: they must start from what that pass started from, which in es1-uncleared's
// frame 3 shows on the left half (cleared in frame 2 only) under the highlighted draw 1. Each way of
// bringing the start (rebuilt alone, kept after a replay from frame 1, after a later frame, with no
// image kept) must give the image xqft-record draws for the mode straight on the host.
TEST_F(AnalysisModes, Es1ModesStartFromTheFramesOwnStartHoweverItCame)
{
    const struct
    {
        const char* analyse;
        const char* record;
    } modes[] = {{"--range 1 1 --option 32=1", "--highlight 1-1"}, {"--option 4=1 --increment 100", "--complexity 100"}};
    const char* const ways[] = {"--frame 3 '%s.ppm'", "--frames 1,2,3 '%s'", "--frames 3,2,3 '%s'",
                                "--frame 3 '%s.ppm' --option 102=0", "--frames 1,3 '%s' --option 102=0"};
    for (const auto& mode : modes) {
        const std::string reference = m_dir + "/reference";
        ASSERT_EQ(RunCommand("rm -rf '" + reference + "' && mkdir -p '" + reference + "' && " + BinaryDir() +
                             "/bin/xqft-record --scene es1-uncleared --out '" + reference + "' --frame 3 " + mode.record)
                      .status,
                  0);
        const std::string expected = ReadWhole(reference + "/es1-uncleared.f3.ppm");
        ASSERT_FALSE(expected.empty());
        for (const char* how : ways) {
            const std::string out = m_dir + "/out";
            RunCommand("rm -rf '" + out + "'");
            char args[512];
            std::snprintf(args, sizeof args, how, out.c_str());
            ASSERT_EQ(Analyse("es1-uncleared", std::string(args) + " " + mode.analyse), 0) << how;
            const bool many = std::string(how).find("--frames") != std::string::npos;
            EXPECT_TRUE(ReadWhole(many ? out + "/frame-3.ppm" : out + ".ppm") == expected)
                << mode.analyse << ", " << how << ": not the image xqft-record " << mode.record << " draws";
        }
        EXPECT_FALSE(expected == ReadWhole(Direct("es1-uncleared", 3))) << mode.record << " changed nothing";
    }
}

// Highlighting draw 1 of blend-separate must leave draw 2's alpha factors (ZERO, ZERO) as they were:
// draw 3 then adds red where draw 2 left alpha 0.
TEST_F(AnalysisModes, HighlightPutsBackTheSeparateBlendValues)
{
    const std::string out = m_dir + "/blend.ppm";
    ASSERT_EQ(Analyse("blend-separate", "--frame 2 '" + out + "' --range 1 1 --option 32=1"), 0);
    EXPECT_EQ(Pixel(out, 28, 16), Pixel(Direct("blend-separate", 2), 28, 16));
    EXPECT_EQ(Pixel(out, 28, 16), (SRgb{255, 0, 255}));
}

// deleted-in-use draws twice with a program deleted while in use: in frame 1 the delete comes between
// the draws, frame 2 starts with it so. Each mode draws draw 1 with its own program; draw 2 must still
// run the application's.
TEST_F(AnalysisModes, ModesSurviveAProgramDeletedWhileInUse)
{
    const std::string out = m_dir + "/deleted.ppm";
    for (int frame : {1, 2})
        for (const char* mode : {"--option 32=1", "--option 4=1"}) {
            EXPECT_EQ(Analyse("deleted-in-use", "--frame " + std::to_string(frame) + " '" + out + "' --range 1 1 " +
                                                    mode),
                      0)
                << "frame " << frame << " " << mode;
            if (std::string(mode) == "--option 32=1") {
                EXPECT_EQ(Pixel(out, 24, 14), Pixel(Direct("deleted-in-use", frame), 24, 14)) << "frame " << frame;
            }
        }
}

// The log's first context draws with program 3, the second (sharing it) deletes it, and the first
// draws on with it: twice more in frame 1, twice in frame 2. Highlighting a draw after the delete
// swaps the analysis program in and out in the first context: the last draw must still run the
// application's program (blue over green), as a delete in the drawing context leaves it. Frame 2's
// start is rebuilt by replaying frame 1, whose delete must wait as the pass's own would.
TEST_F(AnalysisModes, HighlightKeepsAProgramAnotherContextOfTheGroupDeleted)
{
    const std::string trace = m_dir + "/shared-delete.xqft", truth = m_dir + "/truth.ppm", out = m_dir + "/out.ppm";
    ASSERT_EQ(RunCommand("mkdir -p '" + m_dir + "'").status, 0);
    const SRunResult made =
        TraceFromLog(SourceDir() + "/tests/playback/logs/program-deleted-by-a-shared-context.log", trace);
    ASSERT_EQ(made.status, 0) << made.err;
    const std::string dump = "XQFT_PLAYBACK_WINDOWS=headless " + BinaryDir() + "/bin/xqft-dump ";
    const struct
    {
        int frame;
        const char* range;
    } cases[] = {{1, "2 2"}, {2, "1 1"}};
    for (const auto& c : cases) {
        const std::string frame = std::to_string(c.frame);
        ASSERT_EQ(RunCommand(dump + "replay '" + trace + "' --frame " + frame + " --from-start '" + truth + "'").status,
                  0);
        ASSERT_EQ(Pixel(truth, 5, 0), (SRgb{0, 0, 255})) << "frame " << frame;
        const SRunResult r = RunCommand(dump + "analyse '" + trace + "' --frame " + frame + " '" + out + "' --range " +
                                        c.range + " --option 32=1");
        EXPECT_EQ(r.status, 0) << "frame " << frame << "\n" << r.err;
        EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
        EXPECT_EQ(Pixel(out, 5, 0), Pixel(truth, 5, 0)) << "frame " << frame;
    }
}

} // namespace
