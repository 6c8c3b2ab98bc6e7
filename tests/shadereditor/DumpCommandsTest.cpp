// xqft-dump's shader-editor commands: vtl and doctype, run as a user would.
#include "RunCommand.h"
#include "ShaderTestSupport.h"

#include <gtest/gtest.h>
#include "TestPaths.h"

namespace {

// Built at static initialisation from the build and source trees.
const std::string kDump = BinaryDir() + "/bin/xqft-dump";
const std::string kData = SourceDir() + "/tests/shadereditor/data";

} // namespace

TEST(DumpShaderCommands, VtlListsShadersOrTheParserMessage)
{
    // Runs from the data folder, with the file named relative to it.
    SRunResult ok = RunCommand("cd '" + kData + "' && '" + kDump + "' vtl complete.vtl");
    EXPECT_EQ(ok.status, 0) << ok.err;
    // On success the output is "ok", then one line per shader, vertex shaders first, each with its
    // first line, code byte count and file index.
    EXPECT_EQ(ok.out, "ok\n"
                      "vertex name=MainVertex first-line=55 code-bytes=101 file=0\n"
                      "vertex name=ShadowVertex first-line=67 code-bytes=72 file=1\n"
                      "fragment name=MainFragment first-line=72 code-bytes=85 file=0\n"
                      "fragment name=PrecompiledFragment first-line=83 code-bytes=15 file=1\n");

    CTempFolder dir;
    // A header without its closing tag gives status 2 and prints the parser message after
    // "error=".
    SRunResult bad = RunCommand("'" + kDump + "' vtl '" + dir.Write("bad.vtl", "[HEADER]\nVERSION 1\n") + "'");
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "error=Missing [/HEADER] tag after [HEADER] on line 1\n");
    // A folder instead of a file gives status 1, which is distinct from the parse failure's 2.
    EXPECT_EQ(RunCommand("'" + kDump + "' vtl '" + dir.Path() + "'").status, 1);
}

TEST(DumpShaderCommands, DoctypeFromTextAndExtension)
{
    CTempFolder dir;
    struct SCase
    {
        const char* name;
        const char* text;
        const char* expected;
    };
    // The output is the numeric type, then its display name; "notes" has no extension and no
    // precision word, so it is plain text despite gl_Position.
    const SCase cases[] = {
        {"a.frag", "precision mediump float;\nvoid main() { gl_FragColor = vec4(1.0); }\n",
         "2 GLSL:ES Fragment Shader\n"},
        {"a.vtl", "uniform float f;\n", "32 Tarnvex Effect File (GLSL)\n"},
        {"kernel.cl", "", "1024 OpenCL Kernel\n"},
        {"notes", "gl_Position\n", "0 Plain Text\n"},
    };
    for (const SCase& c : cases) {
        // Each case is written under its own name, because detection reads the extension as well
        // as the text.
        SRunResult r = RunCommand("'" + kDump + "' doctype '" + dir.Write(c.name, c.text) + "'");
        EXPECT_EQ(r.status, 0) << c.name;
        EXPECT_EQ(r.out, c.expected) << c.name;
    }
}
