// The draws and clears a replay from the trace's start leaves out: the render-later scene (a texture
// cleared and drawn into through a framebuffer in frame 1, sampled by each frame's window draw after
// a window clear) as recorded and edited, so that a later frame reads what an earlier one drew
// through a blend, a copy, a clear that keeps pixels, or leaves nothing sampling the texture.
#include "LogTrace.h"
#include "analysis/DeadWork.h"
#include "analysis/ImageRules.h"

#include "CallQueries.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr uint16_t kBindTexture = CallIdOf(ECallFamily::Es2, "glBindTexture"),
                   kEnable = CallIdOf(ECallFamily::Es2, "glEnable"),
                   kColorMask = CallIdOf(ECallFamily::Es2, "glColorMask"),
                   kCopyTexSubImage = CallIdOf(ECallFamily::Es2, "glCopyTexSubImage2D"),
                   kUseProgram = CallIdOf(ECallFamily::Es2, "glUseProgram"),
                   kAttachShader = CallIdOf(ECallFamily::Es2, "glAttachShader"),
                   kDetachShader = CallIdOf(ECallFamily::Es2, "glDetachShader"),
                   kBindFramebuffer = CallIdOf(ECallFamily::Es2, "glBindFramebuffer"),
                   kClear = CallIdOf(ECallFamily::Es2, "glClear"),
                   kUniform1i = CallIdOf(ECallFamily::Es2, "glUniform1i");

std::string Es2Line(uint16_t id, const std::string& values)
{
    return "{\"id\":" + std::to_string(id) + ",\"f\":\"" + CallFunctionName(id) + "\",\"err\":0,\"v\":[" + values +
           "]}";
}

// Where the scene is recorded: its frame images stay beside the log, which the edits rewrite.
const std::string& SceneDir()
{
    static const std::string dir = TestTemp("dead-work");
    return dir;
}

// The scene's log lines (empty, with a test failure, when it could not be recorded).
std::vector<std::string> RenderLater()
{
    std::vector<std::string> lines;
    if (RunCommand("mkdir -p '" + SceneDir() + "' && " + BinaryDir() + "/bin/xqft-record --scene render-later --out '" +
                   SceneDir() + "'")
            .status != 0) {
        ADD_FAILURE() << "xqft-record --scene render-later";
        return lines;
    }
    std::ifstream in(SceneDir() + "/render-later.log");
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The lines as the scene's log, turned into a trace and loaded; null (with a test failure) when that fails.
CTraceData* Load(const std::vector<std::string>& lines)
{
    const std::string log = SceneDir() + "/render-later.log", trace = SceneDir() + "/render-later.xqft";
    {
        std::ofstream out(log);
        for (const std::string& line : lines)
            out << line << "\n";
    }
    const SRunResult r = TraceFromLog(log, trace);
    EXPECT_EQ(r.status, 0) << r.err;
    CTraceReader& reader = CTraceReader::Instance();
    const int result = reader.LoadTrace(CXQFTString(trace.c_str()), 1);
    EXPECT_EQ(result, 0);
    return result == 0 ? reader.GetTraceData() : nullptr;
}

// The scene's draws and clears, by the names the rows below use: the nth line of the function.
struct SWork
{
    const char* name;
    const char* function;
    int nth;
};
constexpr SWork kWork[] = {
    {"texture clear", "glClear", 0}, {"texture draw", "glDrawArrays", 0}, {"clear 1", "glClear", 1},
    {"draw 1", "glDrawArrays", 1},   {"clear 2", "glClear", 2},           {"draw 2", "glDrawArrays", 2},
    {"clear 3", "glClear", 3},       {"draw 3", "glDrawArrays", 3},
    // The building of the colour program (6, of shaders 4 and 5), which only the texture draw uses.
    {"colour vertex source", "glShaderSource", 2},
    {"colour vertex compile", "glCompileShader", 2},
    {"colour fragment source", "glShaderSource", 3},
    {"colour fragment compile", "glCompileShader", 3},
    {"colour link", "glLinkProgram", 1},
    {"colour use", "glUseProgram", 0},
    {"colour uniform", "glUniform1i", 0},
};
const std::set<std::string> kColourBuilt = {"colour vertex source",   "colour vertex compile", "colour fragment source",
                                            "colour fragment compile", "colour link",           "colour use"};
std::set<std::string> Joined(std::set<std::string> a, const std::set<std::string>& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// The index of the line of a draw or clear of kWork; -1 when the lines lack it.
int Find(const std::vector<std::string>& lines, const std::string& name)
{
    const SWork* work =
        std::find_if(std::begin(kWork), std::end(kWork), [&](const SWork& w) { return w.name == name; });
    const std::string function = std::string("\"f\":\"") + work->function + "\"";
    int seen = 0;
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].find(function) != std::string::npos && seen++ == work->nth)
            return int(i);
    return -1;
}

// The first eglCreateContext line made again as context 7, sharing the first context's objects.
std::string SharingContext(const std::vector<std::string>& lines)
{
    std::string shared = *std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("\"f\":\"eglCreateContext\"") != std::string::npos;
    });
    const size_t made = shared.find("\"v\":", shared.find("\"return\"")) + 4;
    const std::string first = shared.substr(made, shared.find('}', made) - made);
    shared.replace(made, first.size(), "7");
    const size_t share = shared.find("\"v\":", shared.find("\"share_context\"")) + 4;
    shared.replace(share, 1, first);
    return shared;
}

// An eglMakeCurrent line made to name another context.
std::string WithContext(std::string current, const std::string& context)
{
    const size_t at = current.find("\"v\":", current.find("\"ctx\"")) + 4;
    current.replace(at, current.find('}', at) - at, context);
    return current;
}

struct SRow
{
    const char* what;
    std::function<void(std::vector<std::string>&)> edit;
    uint32_t frame;
    std::set<std::string> unsent;
};

// The texture unbound after frame 1's draw and specified again (its first upload) before frame 3's
// clear: nothing after frame 1 samples what frame 1 drew into it.
void UnbindAfterDrawOneAndSpecifyInFrameThree(std::vector<std::string>& lines)
{
    const std::string upload = *std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
        return line.find("\"f\":\"glTexImage2D\"") != std::string::npos;
    });
    lines.insert(lines.begin() + Find(lines, "draw 1") + 1, Es2Line(kBindTexture, "3553,0"));
    const std::string bind = Es2Line(kBindTexture, "3553,{\"o\":\"texture\",\"v\":1}");
    lines.insert(lines.begin() + Find(lines, "clear 3"), {bind, upload});
}

// Each row's edit of the recorded lines loaded, and the draws and clears `find` leaves out compared.
// With `images`, the row's frame is replayed too, alone and from the start, each image compared
// with the one every call gives.
void CheckRows(const std::vector<std::string>& recorded, std::span<const SRow> rows,
               SDeadWork (*find)(CTraceData&, uint32_t), bool images = false);

TEST(DeadWork, WorkNothingLaterReadsIsLeftOutAndWorkReadLaterIsSent)
{
    const std::vector<std::string> recorded = RenderLater();
    ASSERT_FALSE(recorded.empty());
    auto before = [](const char* name, std::vector<std::string> added) {
        return [=](std::vector<std::string>& lines) {
            lines.insert(lines.begin() + Find(lines, name), added.begin(), added.end());
        };
    };
    const SRow rows[] = {
        {"as recorded: each window clear rewrites the frame before; the texture is sampled",
         nullptr,
         3,
         {"clear 1", "draw 1", "clear 2", "draw 2"}},
        {"as recorded, frame 2", nullptr, 2, {"clear 1", "draw 1"}},
        {"the texture unbound after frame 1, specified again in frame 3: nothing samples what was drawn",
         UnbindAfterDrawOneAndSpecifyInFrameThree,
         3,
         Joined({"texture clear", "texture draw", "clear 1", "draw 1", "clear 2", "draw 2"}, kColourBuilt)},
        {"the texture specified again in frame 3 after the frame's draw sampled it",
         [](std::vector<std::string>& lines) {
             const std::string upload = *std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                 return line.find("\"f\":\"glTexImage2D\"") != std::string::npos;
             });
             lines.insert(lines.begin() + Find(lines, "draw 3") + 1, upload);
         },
         3,
         {"clear 1", "draw 1", "clear 2", "draw 2"}},
        {"the texture unbound after frame 1 and left as drawn: the frame's end counts as reading it",
         [](std::vector<std::string>& lines) {
             lines.insert(lines.begin() + Find(lines, "draw 1") + 1, Es2Line(kBindTexture, "3553,0"));
         },
         3,
         {"clear 1", "draw 1", "clear 2", "draw 2"}},
        {"frame 3 blends over frame 2 without a clear",
         [](std::vector<std::string>& lines) { lines[Find(lines, "clear 3")] = Es2Line(kEnable, "3042"); },
         3,
         {"clear 1", "draw 1"}},
        {"frame 3 clears inside a scissor box",
         before("clear 3", {Es2Line(kEnable, "3089")}),
         3,
         {"clear 1", "draw 1"}},
        {"frame 3 clears without green", before("clear 3", {Es2Line(kColorMask, "1,0,1,1")}), 3, {"clear 1", "draw 1"}},
        {"frame 3 copies from the window before its clear",
         before("clear 3", {Es2Line(kCopyTexSubImage, "3553,0,0,0,0,0,8,8")}),
         3,
         {"clear 1", "draw 1"}},
        {"a context made in frame 3 sharing the first's objects: the walk follows the group",
         [](std::vector<std::string>& lines) { lines.insert(lines.begin() + Find(lines, "clear 3"), SharingContext(lines)); },
         3,
         {"clear 1", "draw 1", "clear 2", "draw 2"}},
        {"that context sets a uniform of the program the first drew with: every draw of the first is sent",
         [](std::vector<std::string>& lines) {
             const std::string current = *std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                 return line.find("\"f\":\"eglMakeCurrent\"") != std::string::npos;
             });
             const std::string other = WithContext(current, "7");
             lines.insert(lines.begin() + Find(lines, "clear 3"),
                          {SharingContext(lines), other, Es2Line(kUseProgram, "{\"o\":\"program\",\"v\":3}"),
                           Es2Line(kUniform1i, "{\"o\":\"location\",\"v\":0},0"), current});
         },
         3,
         {}},
        {"that context only draws with the program: the first's draws rewritten later are left out",
         [](std::vector<std::string>& lines) {
             const std::string current = *std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
                 return line.find("\"f\":\"eglMakeCurrent\"") != std::string::npos;
             });
             lines.insert(lines.begin() + Find(lines, "clear 3"),
                          {SharingContext(lines), WithContext(current, "7"),
                           Es2Line(kUseProgram, "{\"o\":\"program\",\"v\":3}"), current});
         },
         3,
         {"clear 1", "draw 1", "clear 2", "draw 2"}},
        {"frame 2's draw recorded with an error still plays",
         [](std::vector<std::string>& lines) {
             std::string& line = lines[Find(lines, "draw 2")];
             line.replace(line.find("\"err\":0"), 7, "\"err\":1282");
         },
         3,
         {"clear 1", "draw 1", "clear 2"}},
    };
    CheckRows(recorded, rows, [](CTraceData& trace, uint32_t frame) { return FindDeadWork(trace, frame); });
    RunCommand("rm -rf '" + SceneDir() + "'");
}

// A program no sent draw uses is left unbuilt before the frame (its shaders' sources and compiles,
// its link, its uses and uniforms), and the frame's image is the one every call gives, alone and from
// the start: the colour program draws only the texture draw, left out where nothing samples it.
TEST(DeadWork, ProgramsNoSentDrawUsesAreLeftUnbuiltAndTheImageHolds)
{
    const std::vector<std::string> recorded = RenderLater();
    ASSERT_FALSE(recorded.empty());
    const std::set<std::string> drawsLeftOut = {"texture clear", "texture draw", "clear 1", "draw 1", "clear 2", "draw 2"};
    // Frame 3 clears the texture after its window clear: what frame 1 drew into it is read by no
    // draw sent, and the frame's image is defined (a texture specified again would hold no pixels).
    auto unbound = [](std::function<void(std::vector<std::string>&)> more) {
        return [more](std::vector<std::string>& lines) {
            lines.insert(lines.begin() + Find(lines, "clear 3") + 1,
                         {Es2Line(kBindFramebuffer, "36160,{\"o\":\"framebuffer\",\"v\":1}"), Es2Line(kClear, "16384"),
                          Es2Line(kBindFramebuffer, "36160,0")});
            more(lines);
        };
    };
    const std::string colourProgram = "{\"o\":\"program\",\"v\":6}";
    const SRow rows[] = {
        {"a uniform set while the colour program is in use goes with it",
         unbound([](std::vector<std::string>& lines) {
             lines.insert(lines.begin() + Find(lines, "colour use") + 1,
                          Es2Line(kUniform1i, "{\"o\":\"location\",\"v\":0},0"));
         }),
         3,
         Joined(Joined(drawsLeftOut, kColourBuilt), {"colour uniform"})},
        {"the colour program draws in frame 3: built",
         unbound([&](std::vector<std::string>& lines) {
             const std::string draw = lines[Find(lines, "texture draw")];
             lines.insert(lines.begin() + Find(lines, "draw 3") + 1, {Es2Line(kUseProgram, colourProgram), draw});
         }),
         3,
         drawsLeftOut},
        {"its link recorded with an error still plays, and all it needs",
         unbound([](std::vector<std::string>& lines) {
             std::string& line = lines[Find(lines, "colour link")];
             line.replace(line.find("\"err\":0"), 7, "\"err\":1282");
         }),
         3,
         drawsLeftOut},
        {"the texture program holds the colour fragment shader too: that shader is compiled",
         unbound([](std::vector<std::string>& lines) {
             lines.insert(lines.begin() + Find(lines, "draw 1") + 1,
                          {Es2Line(kDetachShader, "{\"o\":\"program\",\"v\":3},{\"o\":\"shader\",\"v\":2}"),
                           Es2Line(kAttachShader, "{\"o\":\"program\",\"v\":3},{\"o\":\"shader\",\"v\":5}")});
         }),
         3,
         Joined(drawsLeftOut, {"colour vertex source", "colour vertex compile", "colour link", "colour use"})},
    };
    CheckRows(recorded, rows, [](CTraceData& trace, uint32_t frame) { return FindDeadWork(trace, frame); },
              /*images=*/true);
    RunCommand("rm -rf '" + SceneDir() + "'");
}

// A rebuild of a frame's start by replay leaves out only work rewritten whole before that start, and
// keeps what any texture held at each frame start it passes: a kept start reads them back, and a
// texture image missing a draw there would be kept wrong for the frames restored from it.
TEST(DeadWork, RebuildLeavesOutOnlyWorkRewrittenBeforeTheStartAndKeepsTexturesAtEveryFrameStart)
{
    const std::vector<std::string> recorded = RenderLater();
    ASSERT_FALSE(recorded.empty());
    const SRow rows[] = {
        {"as recorded: frame 2's window is what frame 3 starts with", nullptr, 3, {"clear 1", "draw 1"}},
        {"as recorded, frame 2: frame 1's window is its start", nullptr, 2, {}},
        {"the texture unbound after frame 1, specified again in frame 3: frame 2's start holds what was drawn",
         UnbindAfterDrawOneAndSpecifyInFrameThree,
         3,
         {"clear 1", "draw 1"}},
        {"frame 2 blends over frame 1 without a clear",
         [](std::vector<std::string>& lines) { lines[Find(lines, "clear 2")] = Es2Line(kEnable, "3042"); },
         3,
         {}},
    };
    CheckRows(recorded, rows, [](CTraceData& trace, uint32_t frame) { return FindRebuildDeadWork(trace, 1, frame); });
    RunCommand("rm -rf '" + SceneDir() + "'");
}

void CheckReplays(uint32_t frame);

std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void CheckRows(const std::vector<std::string>& recorded, std::span<const SRow> rows,
               SDeadWork (*find)(CTraceData&, uint32_t), bool images)
{
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.what);
        std::vector<std::string> lines = recorded;
        if (row.edit)
            row.edit(lines);
        CTraceData* data = Load(lines);
        ASSERT_NE(data, nullptr);
        const SDeadWork dead = find(*data, row.frame);
        std::set<std::string> unsent;
        for (const SWork& work : kWork) {
            const int at = Find(lines, work.name);
            if (at < 0)
                continue;                         // edited out
            const size_t number = size_t(at) + 1; // one call a line
            if (number < dead.unsent.size() && dead.unsent[number])
                unsent.insert(work.name);
        }
        EXPECT_EQ(unsent, row.unsent);
        EXPECT_EQ(size_t(dead.draws + dead.clears + dead.programCalls), unsent.size())
            << "only the scene's draws, clears and the colour program's building";
        CTraceReader::Instance().Close();
        if (images)
            CheckReplays(row.frame);
    }
}

// The scene's trace replayed to `frame` alone and from the start gives the image every call gives.
void CheckReplays(uint32_t frame)
{
    const std::string trace = SceneDir() + "/render-later.xqft", dump = BinaryDir() + "/bin/xqft-dump replay '" + trace +
                                                                       "' --frame " + std::to_string(frame);
    const std::string every = SceneDir() + "/every.ppm";
    const SRunResult truth = RunCommand(dump + " --from-start --every-draw '" + every + "'");
    ASSERT_EQ(truth.status, 0) << truth.err;
    for (const char* way : {"", " --from-start"}) {
        const std::string image = SceneDir() + "/image.ppm";
        const SRunResult r = RunCommand(dump + way + " '" + image + "'");
        EXPECT_EQ(r.status, 0) << way << ": " << r.err;
        EXPECT_NE(r.out.find("result=1"), std::string::npos) << way << ": " << r.out << r.err;
        EXPECT_TRUE(!FileBytes(every).empty() && FileBytes(image) == FileBytes(every))
            << "replay" << way << " differs from every call's image";
    }
}

} // namespace

// The walks ask for the textures a draw samples eight units at a time: a texture bound on any unit,
// 2D or cube, at either end of a group of eight, is found, in unit order.
TEST(DeadWork, EveryBoundTextureIsFoundOnAnyUnit)
{
    SEs2State s;
    s.texture2DBinding[0] = 5;
    s.textureCubeBinding[7] = 6;
    s.texture2DBinding[8] = 7;
    s.texture2DBinding[31] = 8;
    s.textureCubeBinding[31] = 9;
    std::vector<uint32_t> found;
    imagerules::ForEachBoundTexture(s, [&](uint32_t texture) { found.push_back(texture); });
    EXPECT_EQ(found, (std::vector<uint32_t>{5, 6, 7, 8, 9}));
    found.clear();
    imagerules::ForEachBoundTexture(SEs2State(), [&](uint32_t texture) { found.push_back(texture); });
    EXPECT_TRUE(found.empty());
}
