#include "ShaderCost.h"

#include "ShaderConstants.h"

#include <optional>
#include <string_view>
#include <unordered_map>

namespace {

// Components of a built-in type: scalars, vectors, matrices (also NxM and double ones of desktop
// GLSL, which the shader viewer compiles too) and samplers; 0 for anything else.
double BuiltinComponents(std::string_view t)
{
    if (t == "float" || t == "int" || t == "uint" || t == "bool" || t == "double")
        return 1;
    if (t.starts_with("sampler") || t.starts_with("isampler") || t.starts_with("usampler"))
        return 1;
    if (t.size() > 1 && (t[0] == 'i' || t[0] == 'b' || t[0] == 'u' || t[0] == 'd') && t.substr(1, 3) == "vec")
        t.remove_prefix(1);
    if (t.size() == 4 && t.starts_with("vec") && t[3] >= '2' && t[3] <= '4')
        return t[3] - '0';
    if (t.starts_with("dmat"))
        t.remove_prefix(1);
    if (!t.starts_with("mat") || t.size() < 4 || t[3] < '2' || t[3] > '4')
        return 0;
    const double columns = t[3] - '0';
    if (t.size() == 4)
        return columns * columns;
    if (t.size() == 6 && t[4] == 'x' && t[5] >= '2' && t[5] <= '4')
        return columns * (t[5] - '0');
    return 0;
}

bool IsQualifier(std::string_view t)
{
    for (std::string_view q : {"const", "uniform", "varying", "attribute", "invariant", "highp", "mediump", "lowp",
                               "centroid", "flat", "smooth", "noperspective", "in", "out", "inout", "precise",
                               "buffer", "shared", "patch", "sample"})
        if (t == q)
            return true;
    return false;
}

class CCostWalker
{
public:
    CCostWalker(const std::vector<SShaderToken>& tokens, const SShaderCost& limits)
        : m_tokens(tokens), m_limits(limits), m_closing(tokens.size(), tokens.size())
    {
        std::vector<size_t> open;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::string_view t = tokens[i].text;
            if (t == "(" || t == "[" || t == "{")
                open.push_back(i);
            else if ((t == ")" || t == "]" || t == "}") && !open.empty()) {
                m_closing[open.back()] = i;
                open.pop_back();
            }
        }
    }

    SShaderCost Walk()
    {
        uint32_t depth = 0;
        bool body = false;    // the braces open at file scope are a function's
        size_t declared = 0;  // the end of the last declaration read: no statement starts before it
        for (size_t i = 0; i < m_tokens.size() && m_cost.line == 0; ++i) {
            const std::string_view t = m_tokens[i].text;
            if (i >= declared && StatementStart(i)) {
                if (t == "const")
                    NoteShaderConstant(std::span<const SShaderToken>(m_tokens).subspan(i + 1), m_constants);
                if (const std::optional<size_t> end = Declaration(i))
                    declared = *end;
            }
            if (t == "{" && depth++ == 0)
                body = i > 0 && m_tokens[i - 1].text == ")";
            else if (t == "}" && depth > 0)
                --depth;
            if (depth == 0 || !body)
                continue;
            ++m_cost.tokens;
            m_cost.statements += t == ";";
            m_cost.branches += t == "if" || t == "?";
            if (const double indexed = t == "[" ? Indexed(i) : 0; indexed > 0) {
                m_cost.indexed += indexed;
                ++m_cost.branches;
            }
            if (m_cost.tokens > m_limits.tokens || m_cost.statements > m_limits.statements ||
                m_cost.branches > m_limits.branches || m_cost.indexed > m_limits.indexed)
                m_cost.line = m_tokens[i].line;
        }
        return m_cost;
    }

private:
    const SShaderToken* At(size_t i) const { return i < m_tokens.size() ? &m_tokens[i] : nullptr; }
    bool Is(size_t i, std::string_view text) const { return i < m_tokens.size() && m_tokens[i].text == text; }

    bool StatementStart(size_t i) const
    {
        if (i == 0)
            return true;
        const std::string_view before = m_tokens[i - 1].text;
        return before == ";" || before == "{" || before == "}" || (before == "(" && Is(i - 2, "for"));
    }

    // The components of the variable (an array, vector or matrix) indexed by the "[" at `i`, where
    // the index is no constant.
    double Indexed(size_t i) const
    {
        const auto found = m_arrays.find(i > 0 ? m_tokens[i - 1].text : "");
        if (found == m_arrays.end() || m_closing[i] >= m_tokens.size())
            return 0;
        const auto inside = std::span<const SShaderToken>(m_tokens).subspan(i + 1, m_closing[i] - i - 1);
        return ShaderConstant(inside, m_constants, false) ? 0 : found->second;
    }

    // A variable declaration starting at `i`: adds what it declares and gives the index of its end
    // (its ";"); nothing where the statement is no such declaration (a function, an expression).
    std::optional<size_t> Declaration(size_t i)
    {
        bool uniform = false, qualified = false;
        for (; At(i) && IsQualifier(m_tokens[i].text); ++i) {
            uniform = uniform || m_tokens[i].text == "uniform";
            qualified = true;
        }
        if (Is(i, "layout") && Is(i + 1, "(")) {
            i = m_closing[i + 1] + 1;
            while (At(i) && IsQualifier(m_tokens[i].text))
                uniform = uniform || m_tokens[i++].text == "uniform";
            qualified = true;
        }
        if (!At(i))
            return std::nullopt;
        double unit = 0;
        if (Is(i, "struct") || (qualified && At(i + 1) && IsShaderName(m_tokens[i].text) && Is(i + 1, "{"))) {
            // A structure (or a block of uniforms): its members' components, under its name.
            const bool named = !Is(i + 1, "{");
            const size_t open = Is(i, "struct") ? i + 1 + named : i + 1;
            if (!Is(open, "{"))
                return std::nullopt;
            unit = Members(open);
            if (named && Is(i, "struct"))
                m_structs[m_tokens[i + 1].text] = unit;
            i = m_closing[open] + 1;
        } else {
            unit = BuiltinComponents(m_tokens[i].text);
            if (const auto found = m_structs.find(m_tokens[i].text); found != m_structs.end())
                unit = found->second;
            if (unit == 0)
                return std::nullopt;
            i = Sizes(i + 1, unit);
        }
        return Declarators(i, unit, uniform);
    }

    // The components of the members between a "{" and its "}".
    double Members(size_t open)
    {
        double total = 0;
        const size_t close = m_closing[open];
        for (size_t i = open + 1; i < close && i < m_tokens.size();) {
            while (i < close && IsQualifier(m_tokens[i].text))
                ++i;
            double unit = 0;
            if (Is(i, "struct")) {
                const size_t inner = i + 1 + !Is(i + 1, "{");
                if (!Is(inner, "{") || m_closing[inner] >= close)
                    return total;
                unit = Members(inner);
                i = m_closing[inner] + 1;
            } else {
                unit = BuiltinComponents(At(i) ? m_tokens[i].text : "");
                if (const auto found = m_structs.find(At(i) ? m_tokens[i].text : ""); found != m_structs.end())
                    unit = found->second;
                i = Sizes(i + 1, unit);
            }
            // Each name with its own sizes, up to the member's ";".
            while (i < close && m_tokens[i].text != ";") {
                double count = unit;
                const std::string_view name = m_tokens[i].text;
                i = Sizes(i + 1, count);
                NoteArray(name, count);
                total += count;
                if (i < close && m_tokens[i].text == ",")
                    ++i;
                else if (i < close && m_tokens[i].text != ";")
                    ++i;  // something this reading does not know: step on
            }
            ++i;
        }
        return total;
    }

    // Multiplies `count` by the sizes of the brackets from `i` on; gives the index after them. A size
    // that is no constant counts 1 (the host refuses it or sizes it from the initialiser).
    size_t Sizes(size_t i, double& count)
    {
        while (Is(i, "[") && m_closing[i] < m_tokens.size()) {
            const auto inside = std::span<const SShaderToken>(m_tokens).subspan(i + 1, m_closing[i] - i - 1);
            const std::optional<double> size = inside.empty() ? std::nullopt : ShaderConstant(inside, m_constants, false);
            if (size && *size > 1)
                count *= *size;
            i = m_closing[i] + 1;
        }
        return i;
    }

    // Variables of more than one component by name (members of structures too): the last
    // declaration of a name counts.
    void NoteArray(std::string_view name, double count)
    {
        if (count > 1)
            m_arrays[name] = count;
        else
            m_arrays.erase(name);
    }

    // The names declared from `i` on, each `unit` times its sizes, up to the ";".
    std::optional<size_t> Declarators(size_t i, double unit, bool uniform)
    {
        double& total = uniform ? m_cost.uniforms : m_cost.variables;
        const double limit = uniform ? m_limits.uniforms : m_limits.variables;
        while (At(i)) {
            if (m_tokens[i].text == ";")
                return i;
            if (!IsShaderName(m_tokens[i].text) || Is(i + 1, "("))
                return std::nullopt;  // a function, a constructor, an expression
            const uint32_t line = m_tokens[i].line;
            const std::string_view name = m_tokens[i].text;
            double count = unit;
            i = Sizes(i + 1, count);
            if (!uniform)
                NoteArray(name, count);
            total += count;
            if (total > limit) {
                m_cost.line = line;
                return i;
            }
            // The initialiser, to the next "," or ";" outside brackets.
            if (Is(i, "="))
                while (At(i) && m_tokens[i].text != "," && m_tokens[i].text != ";")
                    i = m_closing[i] < m_tokens.size() ? m_closing[i] + 1 : i + 1;
            if (Is(i, ","))
                ++i;
            else if (!Is(i, ";"))
                return std::nullopt;
        }
        return std::nullopt;
    }

    const std::vector<SShaderToken>& m_tokens;
    const SShaderCost& m_limits;
    std::vector<size_t> m_closing;  // where each bracket of the three kinds closes (none: the size)
    std::unordered_map<std::string_view, double> m_structs;
    std::unordered_map<std::string_view, double> m_arrays;  // variables but uniforms that take an index
    ShaderConstantNames m_constants;
    SShaderCost m_cost;
};

} // namespace

SShaderCost MeasureShader(const std::vector<SShaderToken>& tokens, const SShaderCost& limits)
{
    return CCostWalker(tokens, limits).Walk();
}
