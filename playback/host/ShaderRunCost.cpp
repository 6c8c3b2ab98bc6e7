#include "ShaderRunCost.h"

#include "ShaderConstants.h"
#include "ShaderSourceCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <span>
#include <unordered_map>

namespace {

// Costs stop here: far past any bound, and finite in any sum or product.
constexpr double kHeld = 1e30;

double Held(double v)
{
    return std::min(v, kHeld);
}

std::optional<double> Negated(std::optional<double> v, bool negate)
{
    return v && negate ? std::optional<double>(-*v) : v;
}

class CRunWalker
{
public:
    explicit CRunWalker(const std::vector<SShaderToken>& tokens) : m_tokens(tokens), m_closing(tokens.size(), tokens.size())
    {
        std::vector<size_t> open;
        for (size_t i = 0; i < tokens.size(); ++i) {
            const std::string_view t = tokens[i].text;
            if (t == "const")
                NoteShaderConstant(std::span<const SShaderToken>(tokens).subspan(i + 1), m_constants);
            // A function: a name, its parameters in brackets, a body in braces, at file scope.
            if (t == "{" && open.empty() && i > 0 && tokens[i - 1].text == ")")
                NoteFunction(i);
            if (t == "(" || t == "[" || t == "{") {
                open.push_back(i);
            } else if ((t == ")" || t == "]" || t == "}") && !open.empty()) {
                m_closing[open.back()] = i;
                open.pop_back();
            }
        }
    }

    double Main()
    {
        const auto found = m_byName.find("main");
        return found == m_byName.end() ? 0 : Heaviest(found->second);
    }

private:
    static constexpr uint32_t kMostNested = 1024;
    // Counts the levels of the walk while it lives.
    struct SNested
    {
        explicit SNested(uint32_t& n) : m_n(++n) {}
        ~SNested() { --m_n; }
        SNested(const SNested&) = delete;
        SNested& operator=(const SNested&) = delete;
        uint32_t& m_n;
    };

    struct SFunction
    {
        size_t open = 0;  // its body's "{"
        double cost = 0;
        bool done = false;
        bool busy = false;  // being weighed: a call back to it (refused by the source check) adds nothing
    };

    bool Is(size_t i, std::string_view text) const { return i < m_tokens.size() && m_tokens[i].text == text; }

    // The "{" at `open` starts a function body when ")" before it closes brackets after a name.
    void NoteFunction(size_t open)
    {
        size_t depth = 0;
        for (size_t k = open - 1; k-- > 0;) {
            const std::string_view t = m_tokens[k].text;
            if (t == ")")
                ++depth;
            else if (t == "(" && depth-- == 0) {
                if (k > 0 && IsShaderName(m_tokens[k - 1].text)) {
                    m_byName[m_tokens[k - 1].text].push_back(m_functions.size());
                    m_functions.push_back({open});
                }
                return;
            }
        }
    }

    // Of several functions of one name, the costliest: the overload called is not worked out.
    double Heaviest(const std::vector<size_t>& functions)
    {
        double most = 0;
        for (size_t f : functions)
            most = std::max(most, Function(f));
        return most;
    }

    double Function(size_t index)
    {
        SFunction& f = m_functions[index];
        if (f.done || f.busy)
            return f.done ? f.cost : 0;
        f.busy = true;
        const size_t close = m_closing[f.open];
        double cost = 0;
        for (size_t i = f.open + 1; i < close && i < m_tokens.size();)
            i = Statement(i, close, 1, cost);
        f.cost = cost;
        f.done = true;
        f.busy = false;
        return cost;
    }

    // The index after the group opened at i (a bracket), or i + 1 for any other token.
    size_t Skip(size_t i, size_t end) const
    {
        const std::string_view t = m_tokens[i].text;
        if ((t == "(" || t == "[" || t == "{") && m_closing[i] < end)
            return m_closing[i] + 1;
        return i + 1;
    }

    // What the calls of functions of the source between from and to cost.
    double Calls(size_t from, size_t to)
    {
        double cost = 0;
        for (size_t k = from; k + 1 < to; ++k)
            if (Is(k + 1, "(") && IsShaderName(m_tokens[k].text))
                if (const auto found = m_byName.find(m_tokens[k].text); found != m_byName.end())
                    cost = Held(cost + Heaviest(found->second));
        return cost;
    }

    // The statement at i (before end), run `turns` times: adds its cost, gives the index after it.
    // Blocks and calls nest the walk; past kMostNested levels (far past any shader the source check
    // passes) the rest of a statement counts once, so that the walk keeps to a small stack.
    size_t Statement(size_t i, size_t end, double turns, double& cost)
    {
        const SNested nested(m_nested);
        if (m_nested > kMostNested) {
            cost = Held(cost + turns);
            return end;
        }
        const std::string_view t = m_tokens[i].text;
        const bool bracketed = Is(i + 1, "(") && m_closing[i + 1] < end;
        if (t == "{") {
            const size_t close = std::min(m_closing[i], end);
            for (size_t k = i + 1; k < close;)
                k = Statement(k, close, turns, cost);
            return close + 1;
        }
        if (t == "for" && bracketed) {
            const size_t open = i + 1, close = m_closing[open];
            const double n = Turns(open, close).value_or(1);
            cost = Held(cost + turns * n * (1 + Calls(open + 1, close)));
            return close + 1 < end ? Statement(close + 1, end, Held(turns * n), cost) : end;
        }
        if ((t == "while" || t == "if" || t == "switch") && bracketed) {
            const size_t close = m_closing[i + 1];
            cost = Held(cost + turns * (1 + Calls(i + 2, close)));
            size_t next = close + 1 < end ? Statement(close + 1, end, turns, cost) : end;
            if (t == "if" && Is(next, "else") && next + 1 < end)
                next = Statement(next + 1, end, turns, cost);
            return next;
        }
        if (t == "do" && i + 1 < end) {
            size_t next = Statement(i + 1, end, turns, cost);
            if (Is(next, "while") && Is(next + 1, "(") && m_closing[next + 1] < end) {
                cost = Held(cost + turns * (1 + Calls(next + 2, m_closing[next + 1])));
                next = m_closing[next + 1] + 1;
            }
            return Is(next, ";") ? next + 1 : next;
        }
        if (t == ";" || t == "}" || t == "else")
            return i + 1;
        // A plain statement: to its ";" outside brackets.
        size_t k = i;
        while (k < end && m_tokens[k].text != ";")
            k = Skip(k, end);
        cost = Held(cost + turns * (1 + Calls(i, k)));
        return k + 1;
    }

    std::optional<double> Constant(size_t from, size_t to) const
    {
        if (from >= to)
            return std::nullopt;
        return ShaderConstant(std::span<const SShaderToken>(m_tokens).subspan(from, to - from), m_constants, false);
    }

    // The turns of "for (init; condition; step)" between the brackets at open and close, when its
    // counter starts, ends and steps by constants.
    std::optional<double> Turns(size_t open, size_t close) const
    {
        size_t semicolons[2] = {}, found = 0;
        for (size_t k = open + 1; k < close && found < 2; k = Skip(k, close))
            if (m_tokens[k].text == ";")
                semicolons[found++] = k;
        if (found != 2)
            return std::nullopt;
        // init: "[type] NAME = VALUE"
        size_t assign = open + 1;
        while (assign < semicolons[0] && m_tokens[assign].text != "=")
            ++assign;
        if (assign == semicolons[0] || assign == open + 1)
            return std::nullopt;
        const std::string_view counter = m_tokens[assign - 1].text;
        const std::optional<double> first = Constant(assign + 1, semicolons[0]);
        // condition: "NAME OP LIMIT" or "LIMIT OP NAME"
        const size_t c = semicolons[0] + 1;
        std::string_view op;
        std::optional<double> limit;
        for (size_t k = c; k < semicolons[1]; ++k) {
            const std::string_view t = m_tokens[k].text;
            if (t != "<" && t != "<=" && t != ">" && t != ">=" && t != "!=")
                continue;
            if (k == c + 1 && m_tokens[c].text == counter) {
                op = t;
                limit = Constant(k + 1, semicolons[1]);
            } else if (k + 2 == semicolons[1] && m_tokens[k + 1].text == counter) {
                op = t == "<" ? ">" : t == "<=" ? ">=" : t == ">" ? "<" : t == ">=" ? "<=" : t;
                limit = Constant(c, k);
            }
            break;
        }
        // step: "NAME++", "++NAME", "NAME--", "--NAME", "NAME += S", "NAME -= S", "NAME = NAME + S"
        const size_t s = semicolons[1] + 1;
        std::optional<double> step;
        if (close == s + 2 && ((Is(s, counter) && (Is(s + 1, "++") || Is(s + 1, "--"))) ||
                               (Is(s + 1, counter) && (Is(s, "++") || Is(s, "--")))))
            step = Is(s, "++") || Is(s + 1, "++") ? 1 : -1;
        else if (Is(s, counter) && (Is(s + 1, "+=") || Is(s + 1, "-=")))
            step = Negated(Constant(s + 2, close), Is(s + 1, "-="));
        else if (Is(s, counter) && Is(s + 1, "=") && Is(s + 2, counter) && (Is(s + 3, "+") || Is(s + 3, "-")))
            step = Negated(Constant(s + 4, close), Is(s + 3, "-"));
        if (!first || !limit || !step || op.empty() || !std::isfinite(*first) || !std::isfinite(*limit) ||
            !std::isfinite(*step))
            return std::nullopt;
        const double from = *first, to = *limit, by = *step;
        const bool rising = op == "<" || op == "<=";
        const bool holds = op == "<" ? from < to : op == "<=" ? from <= to : op == ">" ? from > to
                                                : op == ">=" ? from >= to : from != to;
        if (!holds)
            return 0.0;
        const double span = (to - from) / by;  // turns to reach the limit, in steps
        // A counter that stands still, steps away from its limit or past it runs until it wraps: as
        // good as without end.
        if (op == "!=")
            return span > 0 && std::isfinite(span) && span == std::floor(span) ? Held(span) : kHeld;
        if (rising ? !(by > 0) : !(by < 0))
            return kHeld;
        return Held(op == "<" || op == ">" ? std::ceil(span) : std::floor(span) + 1);
    }

    const std::vector<SShaderToken>& m_tokens;
    std::vector<size_t> m_closing;
    ShaderConstantNames m_constants;
    std::vector<SFunction> m_functions;
    std::unordered_map<std::string_view, std::vector<size_t>> m_byName;
    uint32_t m_nested = 0;  // the walk's levels (SNested)
};

std::string Figure(double v)
{
    char text[32];
    snprintf(text, sizeof text, v < 1e6 ? "%.0f" : "%.3g", v);
    return text;
}

} // namespace

double ShaderRunStatements(const std::vector<SShaderToken>& tokens)
{
    return CRunWalker(tokens).Main();
}

double ShaderRunStatements(std::string_view source)
{
    if (!ShaderSourceRefusal(source).empty())
        return 0;
    CShaderPreprocessor preprocessor(ShaderCheckLimits());
    return preprocessor.Run(source) ? ShaderRunStatements(preprocessor.Tokens()) : 0;
}

std::string DrawRunRefusal(double fragment, double pixels, double vertex, double vertices, uint32_t boundMillions)
{
    return "its shaders would run " + Figure(DrawRunStatements(fragment, pixels, vertex, vertices)) +
           " statements (" + Figure(fragment) + " a pixel over " + Figure(pixels) + " pixels, " + Figure(vertex) +
           " a vertex over " + Figure(vertices) + " vertices), more than the " + Figure(double(boundMillions) * 1e6) +
           " a draw may run (analysis option 103 sets that bound, in millions)";
}
