/*
 * Turns a recorded call into the texts its row shows: the plain line parts, the rich-text line,
 * the per-part tool tips and a quick-help address. Each function lists the call's arguments into a
 * local description and drops it on return, so nothing is kept, but every request repeats the
 * listing. Row texts cut each value at kRowArgumentChars; tips cut each value at kTipChars. An
 * error reading GL_NO_ERROR or EGL_SUCCESS counts as no error everywhere.
 */
#include "calllist/CallRowText.h"

#include "apicall/ApiCall.h"
#include "apicall/CallInfo.h"

namespace {
const QString kEllipsis = QStringLiteral(" ...");

// Counts QString units: with limit 400, a 450-unit text keeps 400 and gains " ...", 404 in all; a
// text of 400 or fewer is returned whole.
QString Cut(const char* text, int limit)
{
    QString s = QString::fromUtf8(text);
    if (s.size() > limit) {
        s.truncate(limit);
        s += kEllipsis;
    }
    return s;
}

QString ShortText(const SApiTypeBase* value, int limit)
{
    CXQFTString text;
    value->ToString(text, nullptr);
    return Cut(text.CStr(), limit);
}

QString LongText(const SApiTypeBase* value)
{
    CXQFTString text;
    value->ToLongString(text);
    return Cut(text.CStr(), kTipChars);
}

bool IsNoError(const QString& text) { return text == "GL_NO_ERROR" || text == "EGL_SUCCESS"; }

// A description of the call made for this request only: the trace's own per-call description
// would stay allocated for every call a scroll ever passed.
struct SDescription
{
    CGenCallInfo info;
    explicit SDescription(CApiCall& call) { call.ListArguments(&info, 1); }
    // The smaller of the listed and the declared visible count, and 0 with no list at all, so
    // callers index only arguments that exist.
    int Visible() const
    {
        const auto* args = info.GetArguments();
        const size_t n = args ? args->size() : 0;
        return static_cast<int>(std::min<size_t>(n, info.GetVisibleArgumentCount()));
    }
};

// The error is converted to its short text only to compare it against the two no-error readings.
const SApiTypeBase* ShownError(const CGenCallInfo& info)
{
    const SApiTypeBase* error = info.GetError();
    if (!error)
        return nullptr;
    CXQFTString text;
    error->ToString(text, nullptr);
    return IsNoError(QString::fromUtf8(text.CStr())) ? nullptr : error;
}
}  // namespace

SCallRowParts DescribeCallRow(CApiCall& call)
{
    SDescription d(call);
    SCallRowParts parts;
    parts.name = QString::fromUtf8(call.GetName());
    const int visible = d.Visible();
    parts.arguments.reserve(visible);
    for (int i = 0; i < visible; ++i)
        parts.arguments.push_back(ShortText((*d.info.GetArguments())[size_t(i)], kRowArgumentChars));
    if (const SApiTypeBase* result = d.info.GetReturnValue())
        parts.result = ShortText(result, kRowArgumentChars);
    if (const SApiTypeBase* error = ShownError(d.info))
        parts.error = ShortText(error, kRowArgumentChars);
    return parts;
}

// Arguments are joined by " , " after an opening " (": arguments a and b give "<b>name</b> (a , b
// )", and none gives " ( )".
QString CallRowRichText(const SCallRowParts& parts, const QColor* textColour)
{
    QString line;
    line.reserve(64 + parts.name.size() + parts.arguments.size() * 16);
    if (textColour)
        line += QStringLiteral("<font color=\"%1\">").arg(textColour->name());
    line += QStringLiteral("<b>") + parts.name.toHtmlEscaped() + QStringLiteral("</b> (");
    for (int i = 0; i < parts.arguments.size(); ++i) {
        if (i)
            line += QStringLiteral(" , ");
        line += parts.arguments[i].toHtmlEscaped();
    }
    line += QStringLiteral(" )");
    if (parts.result)
        line += QStringLiteral("<i> : ") + parts.result->toHtmlEscaped() + QStringLiteral("</i>");
    if (parts.error)
        line +=
            QStringLiteral("<font color=\"#ff6600\"> ! ") + parts.error->toHtmlEscaped() + QStringLiteral("</font>");
    line += QStringLiteral("</font>");
    return line;
}

// Example: call 7 of f(x, y) gives "7 f(", then "\n    x: …," and "\n    y: …", then "\n)"; with
// no arguments it is "7 f()". Arguments stop being added once the tip reaches kTipChars, though
// the one that crossed it stays whole.
QString CallSignatureTip(CApiCall& call, uint32_t callNumber)
{
    // The whole call, for a row that shows only its start: each argument's name and value on a line
    // of its own, then the return value and the error.
    SDescription d(call);
    QString tip = QStringLiteral("%1 %2(").arg(callNumber).arg(QString::fromUtf8(call.GetName()));
    for (int i = 0; i < d.Visible() && tip.size() < kTipChars; ++i)
        tip += QStringLiteral("\n    ") + QString::fromUtf8(d.info.GetArgumentNames()[size_t(i)].CStr()) +
               QStringLiteral(": ") + LongText((*d.info.GetArguments())[size_t(i)]) +
               (i + 1 < d.Visible() ? QStringLiteral(",") : QString());
    tip += d.Visible() ? QStringLiteral("\n)") : QStringLiteral(")");
    if (const SApiTypeBase* result = d.info.GetReturnValue())
        tip += QStringLiteral(" : ") + LongText(result);
    if (const SApiTypeBase* error = ShownError(d.info))
        tip += QStringLiteral(" ! ") + LongText(error);
    return tip;
}

// A negative index or one past the visible arguments gives an empty tip.
QString CallArgumentTip(CApiCall& call, int visibleArgument)
{
    SDescription d(call);
    if (visibleArgument < 0 || visibleArgument >= d.Visible())
        return {};
    return QString::fromUtf8(d.info.GetArgumentNames()[size_t(visibleArgument)].CStr()) + QStringLiteral(": ") +
           LongText((*d.info.GetArguments())[size_t(visibleArgument)]);
}

QString CallResultTip(CApiCall& call)
{
    SDescription d(call);
    const SApiTypeBase* result = d.info.GetReturnValue();
    return result ? QStringLiteral("Return Value: ") + LongText(result) : QString();
}

QString CallErrorTip(CApiCall& call)
{
    SDescription d(call);
    const SApiTypeBase* error = ShownError(d.info);
    return error ? QStringLiteral("Error: ") + LongText(error) : QString();
}

// glUniform4fv loses v, f and then 4, giving glUniform. glUniformMatrix4fv also drops Matrix,
// giving glUniform. glTexParameteri loses only i. A name ending in vf loses only the f, because v
// is tested first.
QString QuickHelpPageName(const QString& functionName)
{
    QString page = functionName;
    for (const char* suffix : {"v", "f", "x", "i"})
        if (page.endsWith(QLatin1String(suffix)))
            page.chop(1);
    if (!page.isEmpty() && page.back() >= '1' && page.back() <= '4')
        page.chop(1);
    if (page.endsWith(QLatin1String("Matrix")))
        page.chop(6);
    return page;
}

QUrl QuickHelpUrl(const QString& functionName)
{
    static const QString kEglPages = QStringLiteral("https://registry.khronos.org/EGL/sdk/docs/man/html/");
    static const QString kGlPages = QStringLiteral("https://registry.khronos.org/OpenGL-Refpages/es2.0/xhtml/");
    // The page base is chosen only by whether the name starts with a lowercase 'e'; the cleaned
    // name plus ".xml" is appended to it.
    const QString& base = functionName.startsWith('e') ? kEglPages : kGlPages;
    return QUrl(base + QuickHelpPageName(functionName) + QStringLiteral(".xml"));
}
