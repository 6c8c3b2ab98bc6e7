// What a draw's shaders cost the host to run: constant loops multiplied out, through the functions
// they call, times the pixels and vertices of the draw. Shaders of real applications stay within the
// bound over a 1920 x 1080 target; short sources built to run for minutes are over it at 256 x 256.
#include "host/ShaderRunCost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Fragment(const std::string& declarations, const std::string& body)
{
    return "precision mediump float;\nuniform float a;\nuniform int k;\nuniform sampler2D s;\nvarying vec2 uv;\n" +
           declarations + "\nvoid main()\n{\n" + body + "\n}\n";
}

constexpr double kBound = double(kDrawRunMillions) * 1e6;

// "float v = a;", the loop and "gl_FragColor = vec4(v);": a turn counts the loop's own test and the
// statement it runs.
TEST(ShaderRunCost, CountsTheTurnsOfConstantLoops)
{
    const struct
    {
        const char* header;
        double turns;
    } cases[] = {
        {"int i = 0; i < 10; i++", 10},
        {"int i = 10; i > 0; i--", 10},
        {"int i = 0; i <= 10; i += 2", 6},
        {"float t = 0.0; t < 1.0; t += 0.25", 4},
        {"int i = 0; 8 > i; ++i", 8},
        {"int i = 0; i < N; i = i + 1", 7},
        {"int i = 0; i != 12; i += 3", 4},
        {"int i = 5; i < 2; i++", 0},
        {"int i = 0; i < k; i++", 1},       // a bound the source does not state: one turn
        {"int i = 0; i < 10; i += k", 1},
    };
    for (const auto& c : cases) {
        const std::string source =
            Fragment("const int N = 7;", std::string("float v = a;\nfor (") + c.header + ") v += a;\ngl_FragColor = vec4(v);");
        EXPECT_EQ(ShaderRunStatements(source), 2 + 2 * c.turns) << c.header;
    }
    // Counters that stand still, step away from their limit or past it run until they wrap.
    for (const char* header : {"int i = 10; i != 0; i++", "int i = 0; i <= 0; i--", "int i = 0; i < 10; i += 0",
                               "int i = 9; i > 0; i = i + 0", "int i = 0; i != 10; i += 3"}) {
        const std::string source =
            Fragment("", std::string("float v = a;\nfor (") + header + ") v += a;\ngl_FragColor = vec4(v);");
        EXPECT_GT(ShaderRunStatements(source), 1e20) << header;
    }
}

TEST(ShaderRunCost, MultipliesNestedLoopsAndTheFunctionsTheyCall)
{
    // f: 3 turns of one statement, and its return: 7. main: 1 + 4 turns of (1 + 1 + 7) + 1.
    const std::string calls = Fragment("float f(float x) { for (int j = 0; j < 3; j++) x += a; return x; }",
                                       "float v = a;\nfor (int i = 0; i < 4; i++) v = f(v);\ngl_FragColor = vec4(v);");
    EXPECT_EQ(ShaderRunStatements(calls), 1 + 4 * 9 + 1);
    // Nested in blocks and without: 2 x 3 turns of two statements.
    const std::string nested = Fragment("", "float v = a;\nfor (int i = 0; i < 2; i++) { for (int j = 0; j < 3; j++) "
                                            "{ v += a; v *= a; } }\ngl_FragColor = vec4(v);");
    EXPECT_EQ(ShaderRunStatements(nested), 1 + 2 + 6 * 3 + 1);
    // Both branches of an if count; so does a do-while's body, once.
    const std::string branches =
        Fragment("", "float v = a;\nif (v > a) { v += a; v += a; } else v -= a;\ndo { v += a; } while (v < a);\n"
                     "gl_FragColor = vec4(v);");
    EXPECT_EQ(ShaderRunStatements(branches), 1 + 1 + 3 + 1 + 1 + 1);
}

// Tokens no source check passed (the walk does not rely on it): blocks nested 100,000 deep, and 5,000
// functions each calling the one before, are walked on a small stack.
TEST(ShaderRunCost, DeepNestingEndsOnASmallStack)
{
    std::string blocks = "void main() { ";
    for (int i = 0; i < 100000; ++i)
        blocks += "{ ";
    blocks += std::string(100000 * 2, ' ');
    for (int i = 0; i < 100000; ++i)
        blocks[blocks.size() - 2 * i - 2] = '}';
    blocks += "}";
    EXPECT_GT(ShaderRunStatements(ShaderTokens(blocks)), 0);
    std::string chain = "float f0(float x) { return x; }\n";
    for (int i = 1; i < 5000; ++i)
        chain += "float f" + std::to_string(i) + "(float x) { return f" + std::to_string(i - 1) + "(x); }\n";
    chain += "void main() { gl_FragColor = vec4(f4999(1.0)); }\n";
    EXPECT_GT(ShaderRunStatements(ShaderTokens(chain)), 1000);
}

// Fragment shaders run at 1920 x 1080, vertex shaders over 100,000 vertices.
TEST(ShaderRunCost, RealShadersStayWithinTheBoundAndCostlySourcesPassIt)
{
    const std::string blur9 =
        Fragment("uniform float w[9];\nuniform vec2 texel;",
                 "vec4 sum = vec4(0.0);\nfor (int i = -4; i <= 4; i++)\n"
                 "  sum += texture2D(s, uv + vec2(float(i) * texel.x, 0.0)) * w[i + 4];\ngl_FragColor = sum;");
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
    const std::string pcf = Fragment(
        "uniform sampler2D shadowMap;\nvarying vec4 shadowCoord;\nuniform vec2 texel;",
        "float lit = 0.0;\nfor (int y = -2; y <= 2; y++)\n  for (int x = -2; x <= 2; x++) {\n"
        "    float depth = texture2D(shadowMap, shadowCoord.xy + vec2(float(x), float(y)) * texel).r;\n"
        "    lit += shadowCoord.z - 0.005 > depth ? 0.0 : 1.0;\n  }\ngl_FragColor = vec4(vec3(lit / 25.0), 1.0);");
    const std::string skinning =
        "attribute vec4 position;\nattribute vec4 weights;\nattribute vec4 bones;\nuniform mat4 palette[128];\n"
        "uniform mat4 mvp;\nvoid main() {\n  mat4 m = weights.x * palette[int(bones.x)] + weights.y * "
        "palette[int(bones.y)]\n    + weights.z * palette[int(bones.z)] + weights.w * palette[int(bones.w)];\n"
        "  gl_Position = mvp * (m * position);\n}\n";
    for (const auto& [name, source] : {std::pair{"9-tap blur", blur9}, std::pair{"49-tap blur", blur49},
                                       std::pair{"64-step ray march", raymarch}, std::pair{"32 lights", lights},
                                       std::pair{"5x5 PCF", pcf}}) {
        const double run = ShaderRunStatements(source);
        EXPECT_GT(run, 9) << name;
        EXPECT_LE(DrawRunStatements(run, 1920 * 1080, 10, 100000), kBound) << name << ": " << run << " a pixel";
    }
    const double skin = ShaderRunStatements(skinning);
    EXPECT_EQ(skin, 2);
    EXPECT_LE(DrawRunStatements(30, 1920 * 1080, skin, 100000), kBound);

    const std::string costly[] = {
        // 150 bytes of loops of 255 around a sin().
        Fragment("", "float v = a;\nfor (int i = 0; i < 255; i++) for (int j = 0; j < 255; j++) "
                     "v += sin(v + float(j));\ngl_FragColor = vec4(v);"),
        // Texture reads each depending on the one before.
        Fragment("", "vec4 c = vec4(uv, 0.0, 1.0);\nfor (int i = 0; i < 255; i++) for (int j = 0; j < 255; j++) "
                     "c = texture2D(s, c.xy);\ngl_FragColor = c;"),
        // A loop calling a function of a loop.
        Fragment("float f(float x) { for (int j = 0; j < 255; j++) x = sin(x) + a; return x; }",
                 "float v = a;\nfor (int i = 0; i < 255; i++) v = f(v);\ngl_FragColor = vec4(v);"),
        // A loop deciding to discard at every turn.
        Fragment("", "float v = a;\nfor (int i = 0; i < 255; i++) for (int j = 0; j < 255; j++) "
                     "{ if (v > float(i * j)) discard; v += 0.001; }\ngl_FragColor = vec4(v);"),
    };
    for (const std::string& source : costly) {
        const double run = ShaderRunStatements(source);
        EXPECT_GT(DrawRunStatements(run, 256 * 256, 4, 6), kBound) << source << ": " << run << " a pixel";
        EXPECT_LT(DrawRunStatements(run, 16 * 16, 4, 6), kBound) << source;  // a small draw of it passes
    }
    const std::string why = DrawRunRefusal(130050, 512 * 512, 4, 6, kDrawRunMillions);
    EXPECT_NE(why.find("would run 3.41e+10 statements (130050 a pixel over 262144 pixels"), std::string::npos) << why;
}

} // namespace
