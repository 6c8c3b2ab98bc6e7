#include "ShaderLoopGuard.h"

#include "ShaderRunCost.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

constexpr size_t kNone = std::string::npos;
// Each loop given a counter, and each do tried for a do loop's start, reads the source once more:
// past these a source is handed over as given (its draws refused).
constexpr size_t kMostGuarded = 64;
constexpr uint32_t kMostDoTried = 16;

bool IsNameChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Reads the text of a source as the compiler's scanner does, far enough to find where a loop's
// parts end: blanks, comments and directive lines are skipped.
class CSourceText
{
public:
    explicit CSourceText(std::string_view text) : m_text(text) {}

    size_t Skip(size_t at) const
    {
        while (at < m_text.size()) {
            const char c = m_text[at];
            if (c == '\n' || std::isspace(static_cast<unsigned char>(c))) {
                ++at;
            } else if (m_text.compare(at, 2, "//") == 0) {
                at = std::min(m_text.find('\n', at), m_text.size());
            } else if (m_text.compare(at, 2, "/*") == 0) {
                const size_t end = m_text.find("*/", at + 2);
                if (end == kNone)
                    return kNone;
                at = end + 2;
            } else if (c == '#' && LineStart(at)) {
                at = std::min(m_text.find('\n', at), m_text.size());
            } else {
                return at;
            }
        }
        return at;
    }

    bool Word(size_t at, std::string_view word) const
    {
        return at != kNone && m_text.compare(at, word.size(), word) == 0 &&
               (at + word.size() >= m_text.size() || !IsNameChar(m_text[at + word.size()])) &&
               (at == 0 || !IsNameChar(m_text[at - 1]));
    }

    // The index after the bracket that closes the one at `at` (skipping comments); kNone when none.
    size_t Closing(size_t at) const
    {
        if (at == kNone || at >= m_text.size())
            return kNone;
        uint32_t depth = 0;
        for (size_t i = at; i < m_text.size();) {
            if (m_text.compare(i, 2, "//") == 0 || m_text.compare(i, 2, "/*") == 0 ||
                (m_text[i] == '#' && LineStart(i))) {
                i = Skip(i);
                if (i == kNone)
                    return kNone;
                continue;
            }
            const char c = m_text[i++];
            if (c == '(' || c == '[' || c == '{')
                ++depth;
            else if ((c == ')' || c == ']' || c == '}') && --depth == 0)
                return i;
        }
        return kNone;
    }

    // The index after the statement starting at or after `at`; kNone when it does not end.
    size_t Statement(size_t at, uint32_t depth = 0) const
    {
        at = Skip(at);
        if (at == kNone || at >= m_text.size() || depth > 256)
            return kNone;
        if (m_text[at] == '{')
            return Closing(at);
        if (Word(at, "for") || Word(at, "while")) {
            const size_t header = Closing(Skip(at + (Word(at, "for") ? 3 : 5)));
            return header == kNone ? kNone : Statement(header, depth + 1);
        }
        if (Word(at, "do")) {
            const size_t tail = Skip(Statement(at + 2, depth + 1));
            if (!Word(tail, "while"))
                return kNone;
            const size_t end = Skip(Closing(Skip(tail + 5)));
            return end != kNone && end < m_text.size() && m_text[end] == ';' ? end + 1 : kNone;
        }
        if (Word(at, "if")) {
            const size_t header = Closing(Skip(at + 2));
            const size_t then = header == kNone ? kNone : Statement(header, depth + 1);
            const size_t next = then == kNone ? kNone : Skip(then);
            return Word(next, "else") ? Statement(next + 4, depth + 1) : then;
        }
        // A simple statement: to its ";" outside brackets.
        for (size_t i = at; i < m_text.size();) {
            const char c = m_text[i];
            if (c == ';')
                return i + 1;
            if (c == '}')
                return kNone;
            if (c == '(' || c == '[' || c == '{') {
                i = Closing(i);
                if (i == kNone)
                    return kNone;
            } else if (m_text.compare(i, 2, "//") == 0 || m_text.compare(i, 2, "/*") == 0) {
                i = Skip(i);
                if (i == kNone)
                    return kNone;
            } else {
                ++i;
            }
        }
        return kNone;
    }

    // Whether a for or a while stands anywhere in the text, comments too: a counter goes in only at
    // one (Nearest), so a source without either is handed over as given whatever its loops.
    bool HasLoopWord() const
    {
        for (size_t at = 0; at < m_text.size(); ++at)
            if (Word(at, "for") || Word(at, "while"))
                return true;
        return false;
    }

    // The offset of a loop's keyword the front end places at `loop` (lines from 1; its column
    // counted from 0 or 1): the for or while on that line nearest the column; for a do loop, placed
    // at the while that ends it, the do whose statement that while ends.
    size_t Keyword(SShaderLoop loop) const
    {
        const size_t at = Nearest(loop);
        if (!loop.tail || at == kNone)
            return at;
        // The nearest do words before it (a do within the loop's body comes after the loop's own);
        // a few, as each is read to its end.
        uint32_t tried = 0;
        for (size_t i = at; i-- > 0 && tried < kMostDoTried;)
            if (Word(i, "do")) {
                ++tried;
                if (Skip(Statement(i + 2)) == at)
                    return i;
            }
        return kNone;
    }

private:
    size_t Nearest(SShaderLoop loop) const
    {
        size_t start = 0;
        for (uint32_t line = 1; line < loop.line && start != kNone; ++line)
            start = m_text.find('\n', start) == kNone ? kNone : m_text.find('\n', start) + 1;
        if (start == kNone)
            return kNone;
        const size_t end = std::min(m_text.find('\n', start), m_text.size());
        size_t best = kNone, distance = kNone;
        for (size_t i = start; i < end; ++i)
            if ((Word(i, "for") && !loop.tail) || Word(i, "while")) {
                const size_t column = i - start + 1;
                const size_t d = column > loop.column ? column - loop.column : loop.column - column;
                if (d < distance)
                    best = i, distance = d;
            }
        return best;
    }

    bool LineStart(size_t at) const
    {
        while (at > 0 && (m_text[at - 1] == ' ' || m_text[at - 1] == '\t'))
            --at;
        return at == 0 || m_text[at - 1] == '\n';
    }

    std::string_view m_text;
};

// Adds a counter to the loop whose keyword is at `at`: "{ int c = 0; for (...) { if (++c > N) break;
// BODY } }", and the same around a while's or a do's body. False when its parts are not found.
bool Guard(std::string& text, size_t at, int index)
{
    const CSourceText source(text);
    const bool isDo = source.Word(at, "do");
    size_t body = at + 2;
    if (!isDo) {
        body = source.Closing(source.Skip(at + (source.Word(at, "for") ? 3 : 5)));
        if (body == kNone)
            return false;
    }
    body = source.Skip(body);
    const size_t bodyEnd = source.Statement(body);
    if (body == kNone || bodyEnd == kNone)
        return false;
    size_t end = bodyEnd;
    if (isDo) {
        end = source.Skip(bodyEnd);
        if (!source.Word(end, "while"))
            return false;
        end = source.Skip(source.Closing(source.Skip(end + 5)));
        if (end == kNone || end >= text.size() || text[end] != ';')
            return false;
        ++end;
    }
    const std::string counter = "xqf_turns" + std::to_string(index);
    // From the end back, so that the offsets before stay where they are.
    text.insert(end, " }");
    text.insert(bodyEnd, " }");
    text.insert(body, "{ if (++" + counter + " > " + std::to_string(kGuardTurns) + ") break; ");
    text.insert(at, "{ int " + counter + " = 0; ");
    return true;
}

} // namespace

SGuardedSource GuardedShaderSource(std::string_view source, bool fragment)
{
    if (!CSourceText(source).HasLoopWord())
        return {std::string(source), {}, std::nullopt};
    const SShaderRun run = ShaderRun(source, fragment);
    SGuardedSource guarded{std::string(source), {}, run};
    if (!run.unread.empty() || run.unbounded.empty() || run.unbounded.size() > kMostGuarded)
        return guarded;
    std::vector<size_t> keywords;
    for (const SShaderLoop& loop : run.unbounded) {
        const size_t at = CSourceText(source).Keyword(loop);
        if (at == kNone)
            return guarded;
        keywords.push_back(at);
        guarded.lines.push_back(loop.line);
    }
    // From the last loop back: a loop's counter goes in after those of the loops within it.
    std::sort(keywords.begin(), keywords.end());
    keywords.erase(std::unique(keywords.begin(), keywords.end()), keywords.end());
    std::string text(source);
    for (size_t k = keywords.size(); k-- > 0;)
        if (!Guard(text, keywords[k], int(k)))
            return {std::string(source), {}, run};
    // What the host compiles is measured again: it must have a bound now.
    SShaderRun bounded = ShaderRun(text, fragment);
    if (!bounded.Bounded())
        return {std::string(source), {}, run};
    std::sort(guarded.lines.begin(), guarded.lines.end());
    guarded.source = std::move(text);
    guarded.run = std::move(bounded);
    return guarded;
}
