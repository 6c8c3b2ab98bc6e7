/*
 * Evaluates GLSL constant expressions by recursive descent. Binary walks the precedence table from
 * the loosest level down, and Unary takes prefix operators, parentheses, numbers, constructors and
 * names. Whole accepts a result only when every token was used. NoteShaderConstant stores a const
 * declaration's value in the map that later evaluations read.
 */
#include "ShaderConstants.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace {

// Recursive descent over the operators by precedence; any token it cannot take ends it empty.
class CEvaluator
{
public:
    CEvaluator(std::span<const SShaderToken> tokens, const ShaderConstantNames& names, bool unknownIsZero)
        : m_tokens(tokens), m_names(names), m_unknownIsZero(unknownIsZero)
    {
    }

    // Tokens left over make the whole expression no constant: "1 2" reads 1, stops before "2" and
    // gives empty.
    std::optional<double> Whole()
    {
        std::optional<double> v = Binary(0);
        if (!v || m_next != m_tokens.size())
            return std::nullopt;
        return v;
    }

private:
    // Binary operators from the loosest: each level's operators, tried longest first.
    static constexpr std::string_view kLevels[][4] = {
        {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<=", ">=", "<", ">"}, {"<<", ">>"}, {"+", "-"},
        {"*", "/", "%"},
    };
    static constexpr size_t kLevelCount = sizeof kLevels / sizeof kLevels[0];
    // Unary nesting (prefix operators and parentheses) deeper than 512 levels ends the parse empty
    // instead of recursing further.
    static constexpr uint32_t kMaxDepth = 512;

    bool At(std::string_view text) const { return m_next < m_tokens.size() && m_tokens[m_next].text == text; }

    // Each level takes its operands from the next tighter one and folds left to right: "8-2-1"
    // gives (8-2)-1 = 5.
    std::optional<double> Binary(size_t level)
    {
        if (level == kLevelCount)
            return Unary();
        std::optional<double> left = Binary(level + 1);
        while (left) {
            std::string_view op;
            // Rows shorter than four are padded with empty views, which are skipped; tokens match
            // whole, so at most one candidate matches.
            for (std::string_view candidate : kLevels[level])
                if (!candidate.empty() && At(candidate))
                    op = candidate;
            if (op.empty())
                break;
            ++m_next;
            const std::optional<double> right = Binary(level + 1);
            if (!right)
                return std::nullopt;
            // A failed Apply (division by zero, a value too large for the integer operators) ends
            // the loop with empty.
            left = Apply(op, *left, *right);
        }
        return left;
    }

    static std::optional<double> Apply(std::string_view op, double a, double b)
    {
        // 9e18 stays below the largest long long (about 9.22e18), so the casts below stay defined.
        const bool whole = std::fabs(a) < 9e18 && std::fabs(b) < 9e18;  // false for NaN too
        if (op == "+") return a + b;
        if (op == "-") return a - b;
        if (op == "*") return a * b;
        // Division stays real: 7/2 gives 3.5.
        if (op == "/") return b == 0 ? std::nullopt : std::optional<double>(a / b);
        if (op == "==") return double(a == b);
        if (op == "!=") return double(a != b);
        if (op == "<") return double(a < b);
        if (op == ">") return double(a > b);
        if (op == "<=") return double(a <= b);
        if (op == ">=") return double(a >= b);
        if (op == "&&") return double(a != 0 && b != 0);
        if (op == "||") return double(a != 0 || b != 0);
        if (!whole)
            return std::nullopt;
        // Cast only once the values fit: a cast of one that does not is undefined.
        const auto ia = static_cast<long long>(a), ib = static_cast<long long>(b);
        // The integer operators work on the truncated values: 7.9 % 3 gives 7 % 3 = 1.
        if (op == "%") return ib == 0 ? std::nullopt : std::optional<double>(double(ia % ib));
        if (op == "&") return double(ia & ib);
        if (op == "|") return double(ia | ib);
        if (op == "^") return double(ia ^ ib);
        if (ib < 0 || ib > 62)
            return std::nullopt;
        // A left shift is a multiplication by a power of two, so 1<<62 cannot overflow, and 3<<2
        // gives 3 * 4 = 12.
        if (op == "<<") return a * std::ldexp(1.0, int(ib));
        return double(ia >> ib);
    }

    std::optional<double> Unary()
    {
        if (++m_depth > kMaxDepth)
            return std::nullopt;
        std::optional<double> v = UnaryBody();
        --m_depth;
        return v;
    }

    std::optional<double> UnaryBody()
    {
        if (m_next >= m_tokens.size())
            return std::nullopt;
        const std::string_view t = m_tokens[m_next].text;
        // Prefix operators recurse through Unary, so "- - 1" gives 1 and "!0" gives 1; unary plus
        // returns the value unchanged.
        if (t == "-" || t == "+" || t == "!" || t == "~") {
            ++m_next;
            const std::optional<double> v = Unary();
            if (!v)
                return std::nullopt;
            if (t == "-") return -*v;
            if (t == "!") return double(*v == 0);
            if (t == "~") return double(~static_cast<long long>(*v));
            return v;
        }
        if (t == "(") {
            ++m_next;
            std::optional<double> v = Binary(0);
            if (!v || !At(")"))
                return std::nullopt;
            ++m_next;
            return v;
        }
        ++m_next;
        if (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '.')
            return Number(t);
        if (t == "true" || t == "false")
            return double(t == "true");
        // A constructor takes one value in parentheses: int(3.7) gives 3, bool(2) gives 1, and
        // float(x) keeps x.
        if (t == "int" || t == "uint" || t == "float" || t == "bool") {
            if (!At("("))
                return std::nullopt;
            ++m_next;
            std::optional<double> v = Binary(0);
            if (!v || !At(")"))
                return std::nullopt;
            ++m_next;
            if (t == "float")
                return v;
            if (t == "bool")
                return double(*v != 0);
            return std::trunc(*v);
        }
        if (const auto found = m_names.find(t); found != m_names.end())
            return found->second;
        // Only identifier-like tokens count as 0; punctuation such as ";" still makes the
        // expression no constant.
        if (m_unknownIsZero && (std::isalpha(static_cast<unsigned char>(t[0])) || t[0] == '_'))
            return 0.0;
        return std::nullopt;
    }

    static std::optional<double> Number(std::string_view t)
    {
        std::string text(t);
        // Type suffixes are dropped before parsing: "3u" reads as "3" and "1.0f" as "1.0".
        while (!text.empty() && (text.back() == 'u' || text.back() == 'U' || text.back() == 'f' || text.back() == 'F'))
            text.pop_back();
        const bool hex = text.size() > 1 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
        const bool real = !hex && text.find_first_of(".eE") != std::string::npos;
        char* end = nullptr;
        double v = 0;
        if (real)
            v = std::strtod(text.c_str(), &end);
        else
            v = double(std::strtoull(text.c_str(), &end, hex ? 16 : (text.size() > 1 && text[0] == '0') ? 8 : 10));
        if (text.empty() || end != text.c_str() + text.size())
            return std::nullopt;
        return v;
    }

    std::span<const SShaderToken> m_tokens;
    const ShaderConstantNames& m_names;
    bool m_unknownIsZero;
    size_t m_next = 0;
    uint32_t m_depth = 0;
};

} // namespace

std::optional<double> ShaderConstant(std::span<const SShaderToken> tokens, const ShaderConstantNames& names,
                                     bool unknownIsZero)
{
    return CEvaluator(tokens, names, unknownIsZero).Whole();
}

void NoteShaderConstant(std::span<const SShaderToken> rest, ShaderConstantNames& names)
{
    // The name is the token just before "=", at most three tokens in: in "highp float SCALE = 2.0
    // ;" it sits at index 2.
    size_t name = 0;
    while (name + 1 < rest.size() && rest[name + 1].text != "=")
        if (++name > 3)
            return;
    size_t end = name + 2;
    while (end < rest.size() && rest[end].text != ";" && rest[end].text != "," && end < name + 2 + 1024)
        ++end;
    // An empty value, or one with no ";" or "," after it among the tokens, notes nothing.
    if (name + 2 >= end || end >= rest.size())
        return;
    // Only the first declarator is read, and a value that is no constant leaves the name as it
    // was. The stored key views the token's text, so the tokens must outlive the map.
    if (const std::optional<double> v = ShaderConstant(rest.subspan(name + 2, end - name - 2), names, false))
        names[rest[name].text] = *v;
}
