#include "ShaderSourceCheck.h"

#include "Diagnostics.h"
#include "ShaderCost.h"
#include "ShaderConstants.h"
#include "ShaderInlining.h"
#include "ShaderPreprocess.h"

#include <cstdio>
#include <vector>

namespace {

// The limits. The host compiler needs some 500 bytes of stack per operand of a chain (2,048
// operands: 1 MiB of the thread's 8) and time growing with its square (0.2 s for 2,048, 8 s for
// 16,384); a 1 MiB source of plain statements compiles in 1.5 s and 300 MB. Shaders of real
// applications stay far below every limit: statements of a few hundred tokens, brackets a few tens
// deep, arrays of at most a few hundred elements.
constexpr size_t kMaxSourceBytes = 1 << 20;
constexpr uint32_t kMaxNesting = 256;            // brackets of every kind, and #if levels
constexpr size_t kMaxStatementTokens = 4096;     // between two of ";", "{" and "}", macros expanded
constexpr size_t kMaxExpandedTokens = 512 * 1024;
constexpr size_t kMaxExpansionWork = 2 * 1024 * 1024;  // tokens made while expanding
constexpr double kMaxArrayElements = 65536;            // of one declaration (its sizes multiplied)
// The host compiler inlines every call, and copies made so cost it far more than tokens written
// out: the calls of a function adding 23,000 tokens take it 0.9 s, 94,000 take 10 s.
constexpr double kMaxInlinedTokens = 32768;  // added to one function by its calls
// What the whole shader may cost at the draw (a program holds at most one shader of each stage).
// The host builds a uniform structure member by member (an array of 65,536 of 65,536 floats: minutes,
// 1.4 GB), spends about 1 ms and 30 KB per component of a variable that takes an index (4,096 floats:
// 3 s, 220 MB), writes a branch over the variable for each index that is no constant, and generates
// code in time growing with the square of the branches (256 chained ?: take 2 s, 1,000 take 20 s;
// 2,000 indexes of an array of 8 floats 25 s) and faster than the tokens (32,768 in 16 statements:
// 4 s). The shaders of the recorded applications and scenes stay far below every figure: at most 41
// uniform and 97 other components, 192 indexed, 48 statements, 14 branches, 580 tokens.
constexpr SShaderCost kMaxCost = {.uniforms = 16384,  // the host's own limit: 4,096 vectors a stage
                                  .variables = 2048,
                                  .indexed = 16384,
                                  .statements = 2048,
                                  .branches = 256,
                                  .tokens = 16384};

std::string At(std::string what, uint32_t line)
{
    return what + " at line " + std::to_string(line);
}

bool IsOpen(std::string_view t)
{
    return t == "(" || t == "[" || t == "{";
}

bool IsClose(std::string_view t)
{
    return t == ")" || t == "]" || t == "}";
}

// The deepest the brackets go; the line where they pass the limit first, or 0.
uint32_t TooDeep(const std::vector<SShaderToken>& tokens)
{
    uint32_t depth = 0;
    for (const SShaderToken& t : tokens) {
        if (IsOpen(t.text) && ++depth > kMaxNesting)
            return t.line;
        if (IsClose(t.text) && depth > 0)
            --depth;
    }
    return 0;
}

std::string Walk(const std::vector<SShaderToken>& tokens)
{
    if (const uint32_t line = TooDeep(tokens))
        return At("brackets nested more than " + std::to_string(kMaxNesting) + " deep once its macros are expanded",
                  line);
    // Where each "[" closes.
    std::vector<size_t> closing(tokens.size(), tokens.size()), open;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (tokens[i].text == "[")
            open.push_back(i);
        else if (tokens[i].text == "]" && !open.empty()) {
            closing[open.back()] = i;
            open.pop_back();
        }
    }
    ShaderConstantNames constants;
    double elements = 1;   // the sizes of the brackets just read, multiplied
    size_t arrayEnd = 0;   // the "]" that ends them
    for (size_t i = 0; i < tokens.size(); ++i) {
        const std::string_view t = tokens[i].text;
        if (t == "const")
            NoteShaderConstant(std::span<const SShaderToken>(tokens).subspan(i + 1), constants);
        if (t != "[" || closing[i] == tokens.size())
            continue;
        const auto inside = std::span<const SShaderToken>(tokens).subspan(i + 1, closing[i] - i - 1);
        const std::optional<double> size = inside.empty() ? std::nullopt : ShaderConstant(inside, constants, false);
        if (!size) {
            arrayEnd = 0;
            continue;
        }
        elements = (arrayEnd != 0 && arrayEnd + 1 == i ? elements : 1) * *size;
        arrayEnd = closing[i];
        if (elements > kMaxArrayElements) {
            char count[32];
            snprintf(count, sizeof count, "%.0f", elements);
            return At("an array of " + std::string(count) + " elements, more than " +
                          std::to_string(size_t(kMaxArrayElements)),
                      tokens[i].line);
        }
    }
    return {};
}

// Which figure of `cost` passed its limit, in words.
std::string Overrun(const SShaderCost& cost)
{
    const auto count = [](double n) {
        char text[32];
        snprintf(text, sizeof text, "%.0f", n);
        return std::string(text);
    };
    const auto over = [&](double figure, double limit, const char* what) {
        return count(figure) + " " + what + ", more than " + count(limit);
    };
    if (cost.uniforms > kMaxCost.uniforms)
        return over(cost.uniforms, kMaxCost.uniforms, "components of uniforms");
    if (cost.variables > kMaxCost.variables)
        return over(cost.variables, kMaxCost.variables, "components of variables other than uniforms");
    if (cost.indexed > kMaxCost.indexed)
        return over(cost.indexed, kMaxCost.indexed, "components reached through indexes that are no constant");
    // The counts stop at the first past the limit.
    if (cost.statements > kMaxCost.statements)
        return "more than " + count(double(kMaxCost.statements)) + " statements";
    if (cost.branches > kMaxCost.branches)
        return "more than " + count(double(kMaxCost.branches)) + " branches (if, ?: and indexes that are no constant)";
    return "more than " + count(double(kMaxCost.tokens)) + " tokens in its functions";
}

} // namespace

CShaderPreprocessor::SLimits ShaderCheckLimits()
{
    return {kMaxExpandedTokens, kMaxExpansionWork, kMaxNesting, kMaxNesting, kMaxStatementTokens};
}

std::string ShaderSourceRefusal(std::string_view source)
{
    if (source.size() > kMaxSourceBytes)
        return "the source is " + std::to_string(source.size()) + " bytes long, more than " +
               std::to_string(kMaxSourceBytes);
    // The brackets as written first: the expansion below recurses once per macro call in an argument.
    if (const uint32_t line = TooDeep(ShaderTokens(source)))
        return At("brackets nested more than " + std::to_string(kMaxNesting) + " deep", line);
    CShaderPreprocessor preprocessor(ShaderCheckLimits());
    if (!preprocessor.Run(source))
        return At(preprocessor.Why(), preprocessor.Line());
    if (std::string why = Walk(preprocessor.Tokens()); !why.empty())
        return why;
    const SInlinedWeight inlined = HeaviestInlined(preprocessor.Tokens(), kMaxInlinedTokens, kMaxNesting);
    if (inlined.tooDeep)
        return At("function calls chained more than " + std::to_string(kMaxNesting) + " deep, or calling themselves",
                  inlined.line);
    if (inlined.tokens > kMaxInlinedTokens)
        return At("a function whose calls add more than " + std::to_string(size_t(kMaxInlinedTokens)) +
                      " tokens once inlined",
                  inlined.line);
    if (const SShaderCost cost = MeasureShader(preprocessor.Tokens(), kMaxCost); cost.line != 0)
        return At(Overrun(cost), cost.line);
    return {};
}
