// Host read-backs under the application's pack state: a pack alignment of 8 pads the rows of a 33-pixel
// wide window and of a 3 x 3 texture, and on an ES 3.0 host the pack row length and skips move them.
// Every read (frame images, kept images, the state probes' texture reads) must read tight rows into a
// buffer of their size and leave the application's values as they were.
#include "EglTestSupport.h"
#include "Es2TestHost.h"

#include "host/HostReadBack.h"
#include "probe/StateProbe.h"
#include "TestPaths.h"

#include <GLES3/gl3.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

using namespace es2host;

namespace {

// The scene kit's pattern (tools/xqftrecord/SceneKit.cpp): the bytes the scenes upload.
std::vector<uint8_t> Pattern(size_t bytes, int seed)
{
    std::vector<uint8_t> v(bytes);
    for (size_t i = 0; i < bytes; ++i)
        v[i] = uint8_t((i * 37 + size_t(seed) * 91) ^ (i >> 3));
    return v;
}

void* HostProc(const char* name)
{
    return reinterpret_cast<void*>(XQF_HOST(*SEglHost::Instance(), eglGetProcAddress)(name));
}

class ReadBack : public CEs2HostTest
{
};

// The pack values an application may leave: the alignment, and on an ES 3.0 context the row length,
// the skips and a pack buffer.
struct SPackState
{
    std::array<GLint, 4> values{};  // alignment, row length, skip rows, skip pixels
    GLint buffer = 0;
    bool operator==(const SPackState&) const = default;
};

SPackState HostPack(SEs2Host& gl, bool es3)
{
    SPackState s;
    const GLenum names[4] = {GL_PACK_ALIGNMENT, GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS};
    for (int i = 0; i < (es3 ? 4 : 1); ++i)
        XQF_HOST(gl, glGetIntegerv)(names[i], &s.values[size_t(i)]);
    if (es3)
        XQF_HOST(gl, glGetIntegerv)(GL_PIXEL_PACK_BUFFER_BINDING, &s.buffer);
    return s;
}

TEST_F(ReadBack, ReadsTightRowsUnderAnyPackStateAndPutsItBack)
{
    const bool es3 = readback::VersionIsEs3(XQF_HOST(*gl, glGetString)(GL_VERSION));
    GLuint textures[2] = {}, framebuffer = 0, buffer = 0;
    XQF_HOST(*gl, glGenTextures)(2, textures);
    const std::vector<uint8_t> small = Pattern(3 * 3 * 4, 3), wide = Pattern(33 * 5 * 4, 4);
    XQF_HOST(*gl, glPixelStorei)(GL_UNPACK_ALIGNMENT, 1);
    XQF_HOST(*gl, glBindTexture)(GL_TEXTURE_2D, textures[0]);
    XQF_HOST(*gl, glTexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA, 3, 3, 0, GL_RGBA, GL_UNSIGNED_BYTE, small.data());
    XQF_HOST(*gl, glBindTexture)(GL_TEXTURE_2D, textures[1]);
    XQF_HOST(*gl, glTexImage2D)(GL_TEXTURE_2D, 0, GL_RGBA, 33, 5, 0, GL_RGBA, GL_UNSIGNED_BYTE, wide.data());
    XQF_HOST(*gl, glPixelStorei)(GL_UNPACK_ALIGNMENT, 4);
    XQF_HOST(*gl, glBindTexture)(GL_TEXTURE_2D, 0);
    // What an application leaves: alignment 8, and where the context has them rows and skips that
    // would move every row, and a pack buffer that would take the pixels instead.
    XQF_HOST(*gl, glPixelStorei)(GL_PACK_ALIGNMENT, 8);
    if (es3) {
        XQF_HOST(*gl, glPixelStorei)(GL_PACK_ROW_LENGTH, 40);
        XQF_HOST(*gl, glPixelStorei)(GL_PACK_SKIP_ROWS, 1);
        XQF_HOST(*gl, glPixelStorei)(GL_PACK_SKIP_PIXELS, 2);
        XQF_HOST(*gl, glGenBuffers)(1, &buffer);
        XQF_HOST(*gl, glBindBuffer)(GL_PIXEL_PACK_BUFFER, buffer);
        XQF_HOST(*gl, glBufferData)(GL_PIXEL_PACK_BUFFER, 4096, nullptr, GL_STREAM_READ);
    }
    const SPackState before = HostPack(*gl, es3);

    // The state probe's texture reads: the digests of what was uploaded.
    const std::string state = ProbeEs2State(SProbeGl{gl->entries, &HostProc});
    EXPECT_NE(state.find("3x3 format=0x1908 data=" + Digest(small.data(), small.size())), std::string::npos) << state;
    EXPECT_NE(state.find("33x5 format=0x1908 data=" + Digest(wide.data(), wide.size())), std::string::npos) << state;
    EXPECT_EQ(HostPack(*gl, es3), before);

    // The helper itself: every pixel where it belongs, and nothing read into a buffer too small.
    XQF_HOST(*gl, glGenFramebuffers)(1, &framebuffer);
    XQF_HOST(*gl, glBindFramebuffer)(GL_FRAMEBUFFER, framebuffer);
    XQF_HOST(*gl, glFramebufferTexture2D)(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, textures[1], 0);
    std::vector<uint8_t> read(ReadBackBytes(33, 5) + 8, 0xEE);
    EXPECT_TRUE(ReadHostRgba(*gl, 0, 0, 33, 5, read.data(), read.size()));
    EXPECT_EQ(std::vector<uint8_t>(read.begin(), read.begin() + ptrdiff_t(wide.size())), wide);
    EXPECT_EQ(std::vector<uint8_t>(read.end() - 8, read.end()), std::vector<uint8_t>(8, 0xEE)) << "past the rows";
    EXPECT_FALSE(ReadHostRgba(*gl, 0, 0, 33, 5, read.data(), ReadBackBytes(33, 5) - 1));
    EXPECT_FALSE(ReadHostRgba(*gl, 0, 0, 0, 5, read.data(), read.size()));
    EXPECT_EQ(HostPack(*gl, es3), before);

    XQF_HOST(*gl, glBindFramebuffer)(GL_FRAMEBUFFER, 0);
    XQF_HOST(*gl, glDeleteFramebuffers)(1, &framebuffer);
    XQF_HOST(*gl, glDeleteTextures)(2, textures);
    XQF_HOST(*gl, glPixelStorei)(GL_PACK_ALIGNMENT, 4);
    if (es3) {
        for (GLenum pname : {GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS, GL_PACK_SKIP_PIXELS})
            XQF_HOST(*gl, glPixelStorei)(pname, 0);
        XQF_HOST(*gl, glBindBuffer)(GL_PIXEL_PACK_BUFFER, 0);
        XQF_HOST(*gl, glDeleteBuffers)(1, &buffer);
    }
    EXPECT_EQ(XQF_HOST(*gl, glGetError)(), GLenum(GL_NO_ERROR));
}

bool SameFile(const std::string& a, const std::string& b)
{
    const std::string x = ReadWhole(a);
    return !x.empty() && x == ReadWhole(b);
}

// The scenes of both APIs under pack alignment 8 through each command that reads the host: each frame
// as the direct run drew it (alone, from the start, and analysed in an order that keeps and sends
// images), the probe's digest of the 3 x 3 texture what was uploaded, and exit 0 (a read past a
// buffer ends the sanitizer build's run).
TEST(CommandsThatRead, GiveTheDirectRunsPixelsUnderPackAlignmentEight)
{
    const std::string dir = TestTemp("pack-eight");
    const struct
    {
        const char* scene;
        int seed;  // of the 3 x 3 texture's pattern
    } scenes[] = {{"pack-eight", 3}, {"es1-pack-eight", 5}};
    const std::string dump = "XQFT_PLAYBACK_WINDOWS=headless " + BinaryDir() + "/bin/xqft-dump ";
    for (const auto& s : scenes) {
        const std::string trace = SceneTrace(dir, s.scene);
        ASSERT_FALSE(trace.empty()) << s.scene;
        const std::string direct = dir + "/" + s.scene + ".f", out = dir + "/out.ppm";
        for (const char* how : {"", " --from-start"}) {
            EXPECT_EQ(RunCommand(dump + "replay '" + trace + "' --frame 3" + how + " '" + out + "'").status, 0);
            EXPECT_TRUE(SameFile(out, direct + "3.ppm")) << s.scene << how;
        }
        EXPECT_EQ(RunCommand(dump + "analyse '" + trace + "' --frames 3,2,3 '" + dir + "/frames'").status, 0);
        for (int frame : {2, 3})
            EXPECT_TRUE(SameFile(dir + "/frames/frame-" + std::to_string(frame) + ".ppm",
                                 direct + std::to_string(frame) + ".ppm"))
                << s.scene << " frame " << frame;
        const SRunResult state = RunCommand(dump + "host-state '" + trace + "' --frame 3");
        EXPECT_EQ(state.status, 0);
        EXPECT_NE(state.out.find("state pack_alignment=8"), std::string::npos) << state.out;
        const std::vector<uint8_t> small = Pattern(3 * 3 * 4, s.seed);
        EXPECT_NE(state.out.find("data=" + Digest(small.data(), small.size())), std::string::npos)
            << s.scene << "\n" << state.out;
    }
    RunCommand("rm -rf '" + dir + "'");
}

} // namespace
