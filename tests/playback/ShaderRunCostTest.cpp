// What a draw's shaders cost the host to run, read from the front end's tree: loops with a counter
// multiplied out whatever their spelling, loops without one unbounded, statements by what they
// compute, branches by the costlier one. Shaders of real applications have a bound and stay within
// it over a 1920 x 1080 target; short sources built to run for minutes are over it at 512 x 512.
#include "host/HostSpeed.h"
#include "host/ShaderLoopGuard.h"
#include "host/ShaderRunCost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

std::string Fragment(const std::string& declarations, const std::string& body)
{
    return "precision highp float;\nprecision highp int;\nuniform float a;\nuniform int k;\nuniform sampler2D s;\n"
           "varying vec2 uv;\nvarying float vf;\n" +
           declarations + "\nvoid main()\n{\n" + body + "\n}\n";
}

double Cost(const std::string& source)
{
    const SShaderRun run = ShaderRun(source, true);
    EXPECT_TRUE(run.unread.empty()) << run.unread << "\n" << source;
    return run.Bounded() ? run.operations : -1;
}

// The costs of a loop of 255 turns around one sin() of a float: what one turn of each spelling
// costs is close to the plain loop's; the bound of every spelling is found.
TEST(ShaderRunCost, CountsTheTurnsOfEveryLoopSpellingWithACounter)
{
    const double plain = Cost(Fragment("", "float v = a;\nfor (int i = 0; i < 255; i++) v += sin(v);\n"
                                          "gl_FragColor = vec4(v);"));
    EXPECT_GT(plain, 255 * 32);
    EXPECT_LT(plain, 255 * 40);
    const struct
    {
        const char* declarations;
        const char* body;
    } spellings[] = {
        {"", "for (int i = 0; (i < 255); i++) v += sin(v);"},
        {"", "for (int i = 0; i < 255 && v > -1000.0; i++) v += sin(v);"},
        {"", "for (int i = 0; v > -1000.0 && 255 > i; ++i) v += sin(v);"},
        {"", "int i = 0;\nwhile (i < 255) { v += sin(v); i++; if (v > 1e9) break; }"},
        {"", "int i = 0;\ndo { v += sin(v); i += 1; if (v > 1e9) break; } while (i < 254);"},
        {"", "for (int i = 0; i < 255;) { v += sin(v); i = i + 1; }"},
        {"", "int m = 0;\nfor (int i = 0; i < 255; i++, m++) v += sin(v);"},
        {"const int A = 1, N = 256;", "for (int i = A; i < N; i++) v += sin(v);"},
        {"const ivec2 L = ivec2(255, 255);", "for (int i = 0; i < L.x; i++) v += sin(v);"},
        {"const int N = 1;", "{ const int N = 255; for (int i = 0; i < N; i++) v += sin(v); }"},
        {"", "for (float t = 0.0; t < 1.0; t += 1.0 / 255.0) v += sin(v);"},
        {"", "for (int i = 255; i > 0; i--) v += sin(v);"},
        {"#define STEPS 255\n", "for (int i = 0; i < STEPS; i++) v += sin(v);"},
    };
    for (const auto& c : spellings) {
        const double cost =
            Cost(Fragment(c.declarations, std::string("float v = a;\n") + c.body + "\ngl_FragColor = vec4(v);"));
        EXPECT_GT(cost, plain * 0.9) << c.body;
        EXPECT_LT(cost, plain * 1.6) << c.body;
    }
    // A local const shadowing a global one bounds the loop inside its scope only.
    const double shadowed = Cost(Fragment("const int N = 255;", "float v = a;\n{ const int N = 1; v += a; }\n"
                                                               "for (int i = 0; i < N; i++) v += sin(v);\n"
                                                               "gl_FragColor = vec4(v);"));
    EXPECT_GT(shadowed, plain * 0.9);
    // Nested loops multiply, through the functions they call.
    const double nested = Cost(Fragment("float f(float x) { for (int j = 0; j < 255; j++) x += sin(x); return x; }",
                                       "float v = a;\nfor (int i = 0; i < 255; i++) v = f(v);\n"
                                       "gl_FragColor = vec4(v);"));
    EXPECT_GT(nested, 255 * plain * 0.9);
}

TEST(ShaderRunCost, LoopsWithoutACounterHaveNoBound)
{
    const char* unbounded[] = {
        "for (int i = 0; i < k; i++) v += sin(v);",                          // a uniform
        "for (int i = 0; i < int(vf); i++) v += sin(v);",                    // a varying
        "for (int i = 0; i < 255; i++) { v += sin(v); if (v > 0.5) i = 0; }",  // reset in the body
        "for (int i = 0; i < 255; i++) { v += sin(v); i--; }",               // a second step
        "int i = 0;\nwhile (true) { v += sin(v); if (i++ > 254) break; }",
        "do { v += sin(v); } while (v < 1e9);",
        "int i = 0;\nwhile (i < 255) { v += sin(v); if (v > 0.5) continue; i++; }",  // a continue skips the step
        "int i = 0;\nwhile (i < 255) { v += sin(v); if (v > 0.5) i++; }",           // a step not every turn
        "int i = k;\nwhile (i < 255) { v += sin(v); i++; }",                          // no constant start
        "for (int i = 0; i < 255; i--) v += sin(v);",                                 // steps away
        "for (int i = 0; i != 255; i += 2) v += sin(v);",                             // steps past
        "for (;;) { v += sin(v); if (v > 1e9) break; }",
    };
    for (const char* body : unbounded) {
        const SShaderRun run = ShaderRun(Fragment("", std::string("float v = a;\n") + body + "\ngl_FragColor = vec4(v);"),
                                         true);
        EXPECT_TRUE(run.unread.empty()) << run.unread;
        // The loop's line, the body's last: after the 9 of the head and main's "{", and "float v".
        EXPECT_EQ(run.unboundedLine, 12 + std::count(body, body + strlen(body), '\n')) << body;
    }
    const SShaderRun recursive = ShaderRun("float f(float x);\nfloat f(float x) { return x > 1.0 ? f(x - 1.0) : x; }\n"
                                           "void main() { gl_FragColor = vec4(f(2.0)); }\n",
                                           true);
    EXPECT_FALSE(recursive.Bounded());
    EXPECT_NE(UnboundedRunRefusal(ShaderRun(Fragment("", "float v = a;\nfor (int i = 0; i < k; i++) v += a;\n"
                                                         "gl_FragColor = vec4(v);"),
                                            true),
                                  true)
                  .find("its fragment shader has a loop at line 12 whose turns cannot be bounded"),
              std::string::npos);
}

// Loops without a counter get one in the source the host compiles, however they are nested or
// written (a do, a for without braces, a body of one statement); the source then has a bound.
TEST(ShaderRunCost, GivesLoopsWithoutACounterOne)
{
    const std::string source = Fragment(
        "float f(float x) { int n = 0; do x += sin(x); while (x < vf && ++n < k); return x; }",
        "float v = a;\nfor (int i = 0; i < k; i++)\n  for (int j = 0; j < int(vf); j++) /* a blur */ v += f(v);\n"
        "while (v < 1.0) { v += a; if (v > 0.5) { continue; } }\ngl_FragColor = vec4(v);");
    const SGuardedSource guarded = GuardedShaderSource(source, true);
    EXPECT_EQ(guarded.lines, (std::vector<uint32_t>{8, 12, 13, 14})) << guarded.source;
    const SShaderRun run = ShaderRun(guarded.source, true);
    ASSERT_TRUE(run.Bounded()) << guarded.source;
    // The nested loops cost some 256 x 256 turns of the function's own 256.
    EXPECT_GT(run.operations, 256.0 * 256 * 256 * 32);
    // Sources whose loops have a bound, or that the counter cannot be put in, are handed over as given.
    const std::string counted = Fragment("", "float v = a;\nfor (int i = 0; i < 4; i++) v += a;\ngl_FragColor = vec4(v);");
    EXPECT_EQ(GuardedShaderSource(counted, true).source, counted);
    const std::string macro = Fragment("#define LOOP for (int i = 0; i < k; i++)\n",
                                       "float v = a;\nLOOP v += a;\ngl_FragColor = vec4(v);");
    const SGuardedSource unguarded = GuardedShaderSource(macro, true);
    EXPECT_EQ(unguarded.source, macro);
    EXPECT_TRUE(unguarded.lines.empty());
    EXPECT_FALSE(ShaderRun(unguarded.source, true).Bounded());
}

// A statement costs what it computes; a branch what its costlier side does.
TEST(ShaderRunCost, CountsWhatStatementsComputeAndTheCostlierBranch)
{
    std::string sines = "v = v";
    for (int i = 0; i < 200; ++i)
        sines += " + sin(v + " + std::to_string(i) + ".0)";
    const double one = Cost(Fragment("", "float v = a;\nv = v + sin(v);\ngl_FragColor = vec4(v);"));
    const double many = Cost(Fragment("", "float v = a;\n" + sines + ";\ngl_FragColor = vec4(v);"));
    EXPECT_GT(many, 150 * one);
    // vec4 maths costs four times the float's; texture reads more than a sum.
    const double scalar = Cost(Fragment("", "float v = a * a + a;\ngl_FragColor = vec4(v);"));
    const double vector = Cost(Fragment("", "vec4 v = vec4(a) * vec4(a) + vec4(a);\ngl_FragColor = v;"));
    EXPECT_GE(vector, 3.5 * scalar);
    EXPECT_GT(Cost(Fragment("", "gl_FragColor = texture2D(s, uv);")), 4 * vector);
    // Eight materials of which one runs: the costliest, not the sum.
    std::string materials = "vec4 c = vec4(0.0);\nint m = int(vf);\n";
    for (int i = 0; i < 8; ++i)
        materials += std::string(i ? "else " : "") + "if (m == " + std::to_string(i) +
                     ") { for (int j = 0; j < 32; j++) c += texture2D(s, uv * float(j)) * sin(c.x); }\n";
    materials += "gl_FragColor = c;";
    const double uber = Cost(Fragment("", materials));
    const double single = Cost(Fragment("", "vec4 c = vec4(0.0);\nint m = int(vf);\nif (m == 0) { for (int j = 0; j < 32; "
                                           "j++) c += texture2D(s, uv * float(j)) * sin(c.x); }\ngl_FragColor = c;"));
    EXPECT_LT(uber, single * 1.5);
}

// Fragment shaders drawn at 1920 x 1080 at the host speed assumed for none measured, vertex shaders
// over 100,000 vertices.
TEST(ShaderRunCost, RealShadersStayWithinTheBoundAndCostlySourcesPassIt)
{
    const double bound = DrawRunBound(kAssumedOperationsPerSecond);
    const std::string blur49 =
        Fragment("uniform float w[49];\nuniform vec2 texel;",
                 "vec4 sum = vec4(0.0);\nfor (int y = -3; y <= 3; ++y)\n  for (int x = -3; x <= 3; ++x) {\n"
                 "    vec2 o = vec2(float(x), float(y)) * texel;\n"
                 "    sum += texture2D(s, uv + o) * w[(y + 3) * 7 + x + 3];\n  }\ngl_FragColor = sum;");
    const std::string raymarch = Fragment(
        "uniform vec3 eye;\nfloat sphere(vec3 p, float r) { return length(p) - r; }\n"
        "float box(vec3 p, vec3 b) { vec3 d = abs(p) - b; return min(max(d.x, max(d.y, d.z)), 0.0) + "
        "length(max(d, 0.0)); }\nfloat map(vec3 p) { float d = sphere(p - vec3(0.0, 1.0, 0.0), 1.0);\n"
        "  d = min(d, box(p - vec3(2.0, 0.5, 0.0), vec3(0.5)));\n  return min(d, p.y); }",
        "vec3 rd = normalize(vec3(uv * 2.0 - 1.0, 1.0));\nfloat t = 0.0;\n"
        "for (int i = 0; i < 64; i++) {\n  vec3 p = eye + rd * t;\n  float d = map(p);\n"
        "  if (d < 0.001 || t > 100.0) break;\n  t += d;\n}\ngl_FragColor = vec4(vec3(t / 100.0), 1.0);");
    const std::string lights = Fragment(
        "uniform vec3 lightPos[32];\nuniform vec3 lightColor[32];\nvarying vec3 normal;\nvarying vec3 position;",
        "vec3 n = normalize(normal);\nvec3 c = vec3(0.0);\nfor (int i = 0; i < 32; i++) {\n"
        "  vec3 l = lightPos[i] - position;\n  float d = length(l);\n  float att = 1.0 / (1.0 + 0.1 * d * d);\n"
        "  c += lightColor[i] * max(dot(n, l / d), 0.0) * att;\n}\ngl_FragColor = vec4(c, 1.0);");
    for (const auto& [name, source] :
         {std::pair{"49-tap blur", blur49}, std::pair{"64-step ray march", raymarch}, std::pair{"32 lights", lights}}) {
        const double run = Cost(source);
        EXPECT_GT(run, 100) << name;
        EXPECT_LE(DrawRunOperations(run, 1920 * 1080, 40, 100000), bound) << name << ": " << run << " a pixel";
    }
    const SShaderRun skin = ShaderRun(
        "attribute vec4 position;\nattribute vec4 weights;\nattribute vec4 bones;\nuniform mat4 palette[128];\n"
        "uniform mat4 mvp;\nvoid main() {\n  mat4 m = weights.x * palette[int(bones.x)] + weights.y * "
        "palette[int(bones.y)]\n    + weights.z * palette[int(bones.z)] + weights.w * palette[int(bones.w)];\n"
        "  gl_Position = mvp * (m * position);\n}\n",
        false);
    EXPECT_TRUE(skin.Bounded());
    EXPECT_GT(skin.operations, 32);
    // An array written as a type, which hosts take in GLSL ES 1.00 sources, is read too.
    EXPECT_TRUE(ShaderRun("#version 100\nprecision highp float;\nfloat f(vec4[3] d) { return d[0].x; }\n"
                          "void main() { vec4 d[3]; d[0] = vec4(1.0); gl_FragColor = vec4(f(d)); }\n",
                          true)
                    .Bounded());

    const std::string costly[] = {
        Fragment("", "float v = a;\nfor (int i = 0; i < 255; i++) for (int j = 0; j < 255; j++) "
                     "v += sin(v + float(j));\ngl_FragColor = vec4(v);"),
        Fragment("", "vec4 c = vec4(uv, 0.0, 1.0);\nfor (int i = 0; i < 255; i++) for (int j = 0; j < 255; j++) "
                     "c = texture2D(s, c.xy);\ngl_FragColor = c;"),
        Fragment("", "float v = a;\nfor (int i = 0; i < 255; i++) for (int j = 0; j < 255; j++) "
                     "{ if (v > float(i * j)) discard; v += 0.001; }\ngl_FragColor = vec4(v);"),
    };
    for (const std::string& source : costly) {
        const double run = Cost(source);
        EXPECT_GT(DrawRunOperations(run, 512 * 512, 4, 6), bound) << source << ": " << run << " a pixel";
        EXPECT_LT(DrawRunOperations(run, 8 * 8, 4, 6), bound) << source;  // a small draw of it passes
    }
    const std::string why = DrawRunRefusal(130050, 512 * 512, 4, 6, 1e9, 2e8, 2.5);
    EXPECT_NE(why.find("would run 3.41e+10 operations (130050 a pixel over 262144 pixels"), std::string::npos) << why;
    EXPECT_NE(why.find("some 170 s on this host, which runs 2e+08 a second; the draws of a frame may take 5 s "
                       "(1e+09), and those before it in this frame take 2.5 s"),
              std::string::npos)
        << why;
}

TEST(ShaderRunCost, KeepsTheHostSpeedOfEachRenderer)
{
    std::string cache = WithHostSpeed("", "llvmpipe | 8", 2.5e9);
    cache = WithHostSpeed(cache, "other | 4", 1e9);
    EXPECT_EQ(KeptHostSpeed(cache, "llvmpipe | 8"), 2.5e9);
    EXPECT_EQ(KeptHostSpeed(cache, "other | 4"), 1e9);
    cache = WithHostSpeed(cache, "llvmpipe | 8", 3e9);
    EXPECT_EQ(KeptHostSpeed(cache, "llvmpipe | 8"), 3e9);
    EXPECT_EQ(KeptHostSpeed(cache, "none"), 0);
    // Lines no host could run, or that are no figure, are not believed.
    for (const char* bad : {"1e30\tr\n", "nan\tr\n", "12abc\tr\n", "-5e9\tr\n", "\tr\n", "5e9 r\n"})
        EXPECT_EQ(KeptHostSpeed(bad, "r"), 0) << bad;
}

} // namespace
