// Texts of strings, data blocks and images, and the quoted wrapping of long texts.
#include "DataHolders.h"
#include "TextFormat.h"

#include <string>

namespace {

// Only the raw text receives the pointer here; each caller sets the main text itself.
void PointerText(const SPointerValue& p, CXQFTString* rawText)
{
    if (rawText)
        p.ToString(*rawText, nullptr);
}

void Assign(CXQFTString& out, const std::string& s) { out.Assign(s.data(), s.size()); }

// One wrapping pass at width w. Returns false when the pass produced more than w lines and a
// wider pass should be tried.
bool WrapPass(const char* s, size_t n, size_t w, std::string& out)
{
    // Each pass starts out afresh, so a retry at a wider width keeps nothing from the failed pass.
    // The wrapped text opens on a new line after its quote.
    out.assign("\n\"");
    size_t lines = 0, col = 0;
    for (size_t i = 0; i < n; ++i) {
        // The line count is checked against the width itself. Past w lines the pass gives up so
        // that a wider pass can be tried. Once past 210 lines, the pass instead ends with a cut
        // mark and is kept.
        if (lines > w) {
            if (lines > 210) {
                out += " ....";
                return true;
            }
            return false;
        }
        const char c = s[i];
        if (c == '\n') {
            out += c;
            ++lines;
            col = 0;
            // A carriage return right after the newline is dropped along with it, so the pair
            // counts as one line break.
            if (i + 1 < n && s[i + 1] == '\r')
                ++i;
            continue;
        }
        // At w characters a break is due. The look-back starts two characters back and stops at
        // the start of the current line. A line with no blank in that range is cut hard, with a
        // trailing backslash.
        if (col >= w) {
            bool soft = false;
            // Look back for a blank to break at; the characters after it move to the new line.
            for (size_t k = 2; k < w && k + 1 <= out.size(); ++k) {
                const char back = out[out.size() - (k + 1)];
                if (back == '\n' || back == '\r')
                    break;
                if (back == ' ' || back == '\t') {
                    // The backslash and newline go in right after the blank, so the blank ends the
                    // old line and the word after it moves down.
                    out.insert(out.size() - k, "\\\n");
                    soft = true;
                    break;
                }
            }
            if (!soft)
                out += "\\\n";
            ++lines;
            col = 0;
        }
        out += c;
        ++col;
    }
    return true;
}

} // namespace

CXQFTString WrapQuotedText(const CXQFTString& s)
{
    std::string out;
    // Texts under 70 characters are quoted on one line, with no wrapping.
    if (s.Length() < 70) {
        out.reserve(s.Length() + 2);
        out += '"';
        out.append(s.CStr(), s.Length());
        out += '"';
    } else {
        out.reserve(s.Length() + s.Length() / 32 + 16);
        size_t w = 70;
        while (!WrapPass(s.CStr(), s.Length(), w, out))
            w = static_cast<size_t>(static_cast<double>(w) * 1.25);
        out += '"';
    }
    CXQFTString result;
    result.Assign(out.data(), out.size());
    return result;
}

void SString::ToString(CXQFTString& out, CXQFTString* rawText) const
{
    std::string e;
    // Tabs become two spaces in both the short and the raw text. With no recorded characters, e
    // stays empty.
    if (text) {
        for (const char* p = Text(); *p; ++p) {
            if (*p == '\t')
                e += "  ";
            else
                e += *p;
        }
    }
    if (pointer.value == 0) {
        out.Assign("NULL");
    } else {
        std::string t = "\"";
        // From 26 recorded characters on, only the first 24 shown characters are kept, followed by
        // an ellipsis.
        if (length < 26) {
            // Tabs widen e: cutting it at the recorded length would drop the last characters.
            t += e;
        } else {
            t.append(e, 0, 24);
            t += "...";
        }
        t += '"';
        std::string escaped;
        // Newlines are escaped only in the short text. The raw text keeps them so that they break
        // lines when wrapped.
        for (char c : t) {
            if (c == '\n')
                escaped += "\\n";
            else
                escaped += c;
        }
        Assign(out, escaped);
    }
    if (rawText)
        *rawText = WrapQuotedText(CXQFTString(e.data(), e.size()));
}

void SString::ToLongString(CXQFTString& out) const
{
    // A string without recorded characters wraps as an empty quoted text.
    CXQFTString wrapped = WrapQuotedText(CXQFTString(text ? Text() : ""));
    std::string kept;
    kept.reserve(wrapped.Length());
    // Every carriage return is dropped from the long form, not only the ones WrapPass folds into a
    // line break.
    for (size_t i = 0; i < wrapped.Length(); ++i)
        if (wrapped.CStr()[i] != '\r')
            kept += wrapped.CStr()[i];
    Assign(out, kept);
}

void SDataPtr::ToString(CXQFTString& out, CXQFTString* rawText) const
{
    // A null pointer prints NULL, a block with no recorded bytes prints its pointer, and otherwise
    // only the byte count is shown.
    if (pointer.value == 0)
        out.Assign("NULL");
    else if (size == 0)
        pointer.ToString(out, nullptr);
    else
        AssignFormat(out, "~Data(%u bytes)~", size);
    PointerText(pointer, rawText);
}

void SImageView::ToString(CXQFTString& out, CXQFTString* rawText) const
{
    // Unlike SDataPtr, an image with no bytes prints its pointer as lower-case hex directly,
    // rather than through the pointer's own text.
    if (pointer.value == 0)
        out.Assign("NULL");
    else if (size == 0)
        AssignFormat(out, "0x%llx", static_cast<unsigned long long>(pointer.value));
    else
        AssignFormat(out, "~Image(%u bytes)~", size);
    PointerText(pointer, rawText);
}
