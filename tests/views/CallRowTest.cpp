// One call row: its rich text (escaped, coloured by role), colours, tool tips, menu entries and
// the requests a press sends, and the quick-help page names.
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QUrl>

#include <gtest/gtest.h>

#include "CallFixture.h"
#include "TraceController.h"
#include "ViewsTestApp.h"
#include "calllist/CallItemWidget.h"
#include "calllist/CallLineLabel.h"
#include "calllist/CallListColours.h"
#include "calllist/CallRowText.h"

using namespace calllistcolours;

namespace {
// Flattens a menu into the texts a user sees. An entry with a submenu is not listed itself; each
// of its children becomes "Parent/Child". Separators are dropped, so an empty submenu adds
// nothing.
QStringList MenuTexts(QMenu& menu)
{
    QStringList texts;
    for (QAction* a : menu.actions()) {
        if (a->menu())
            for (QAction* sub : a->menu()->actions())
                texts << a->text() + "/" + sub->text();
        else if (!a->isSeparator())
            texts << a->text();
    }
    return texts;
}

// Depth-first search by exact text through the menu and its submenus, returning the first match or
// nullptr. Callers dereference the result directly, so an entry missing from the menu crashes the
// test rather than failing it.
QAction* FindAction(QMenu& menu, const QString& text)
{
    for (QAction* a : menu.actions()) {
        if (a->text() == text)
            return a;
        if (a->menu())
            if (QAction* sub = FindAction(*a->menu(), text))
                return sub;
    }
    return nullptr;
}

// The controller is a process-wide singleton, so each test starts from the same filter and range
// state. The builder is fresh per test, and its calls are numbered from 1.
class CallRow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The application object must exist before any widget or font metrics are created.
        TestApp();
        ResetCallFilters();
        // Other tests switch range mode on, and it changes which menu entries a row offers.
        CTraceController::Instance()->SetRangeMode(false);
    }
    CTraceBuilder builder;
};
}  // namespace

TEST(CallRowText, EscapesMarkupAndCutsLongArguments)
{
    CFakeCall call(kIdShaderSource, "glShaderSource");
    // A 10 KiB argument is far over kRowArgumentChars, so the row keeps exactly that many
    // characters plus a four-character tail.
    const std::string longArray(10 * 1024, '7');
    call.Arg("string", "a<b && c</font><script>").Arg("data", longArray).Return("<ret>").Error(0x502);
    const SCallRowParts parts = DescribeCallRow(call);
    ASSERT_EQ(parts.arguments.size(), 2);
    // The parts hold raw text; escaping happens only when the rich text is built.
    EXPECT_EQ(parts.arguments[0], "a<b && c</font><script>");
    EXPECT_EQ(parts.arguments[1].size(), kRowArgumentChars + 4);
    ASSERT_TRUE(parts.error);
    EXPECT_EQ(*parts.error, "GL_INVALID_OPERATION");

    // Passing a colour opens the line with a font tag in that colour. The name is bold, the
    // arguments follow " (", and each markup character is escaped.
    const QString html = CallRowRichText(parts, &kFilteredText);
    EXPECT_TRUE(html.startsWith("<font color=\"#a5a2bd\"><b>glShaderSource</b> (a&lt;b &amp;&amp; c&lt;/font&gt;"))
        << html.left(120).toStdString();
    // The return value is italic after " : ". A non-zero error code gets its own orange font after
    // " ! ", and the outer font tag is closed last.
    EXPECT_TRUE(html.endsWith("<i> : &lt;ret&gt;</i><font color=\"#ff6600\"> ! GL_INVALID_OPERATION</font></font>"))
        << html.right(120).toStdString();
    EXPECT_FALSE(html.contains("<script>"));

    // The tool tip shows far more of it, and still stops.
    EXPECT_EQ(CallArgumentTip(call, 1).size(), QString("data: ").size() + kTipChars + 4);
    // The name's tip holds the whole call, each argument with its value.
    const QString whole = CallSignatureTip(call, 42);
    // The number passed in (42) leads the signature. Each argument sits on its own indented line,
    // unescaped, because tips are plain text.
    EXPECT_TRUE(whole.startsWith("42 glShaderSource(\n    string: a<b && c</font><script>,\n    data: 7777"))
        << whole.left(80).toStdString();
    EXPECT_TRUE(whole.endsWith("7 ...\n) : <ret> ! GL_INVALID_OPERATION")) << whole.right(80).toStdString();
    EXPECT_EQ(CallResultTip(call), "Return Value: <ret>");
    EXPECT_EQ(CallErrorTip(call), "Error: GL_INVALID_OPERATION");
    // Index 2 is past the two arguments, which gives an empty tip rather than a failure.
    EXPECT_TRUE(CallArgumentTip(call, 2).isEmpty());
}

TEST(CallRowText, NoErrorAndNoArgumentsLeaveTheirPartsOut)
{
    CFakeCall call(kIdClear, "glFinish");
    const SCallRowParts parts = DescribeCallRow(call);
    EXPECT_FALSE(parts.error) << "GL_NO_ERROR is not shown";
    // With no colour there is no opening font tag, yet the closing one is still emitted. No
    // arguments gives " ( )".
    EXPECT_EQ(CallRowRichText(parts, nullptr), "<b>glFinish</b> ( )</font>");
    EXPECT_TRUE(CallErrorTip(call).isEmpty());
}

TEST(CallRowText, QuickHelpPageNames)
{
    // Expected page names. Some names keep their whole text (glDrawArrays, eglSwapBuffers), and an
    // empty name maps to an empty page.
    const std::pair<const char*, const char*> cases[] = {
        {"glUniformMatrix4fv", "glUniform"}, {"glTexParameteriv", "glTexParameter"},
        {"glMultMatrixx", "glMult"},         {"glLoadMatrixf", "glLoadMatr"},
        {"glDrawArrays", "glDrawArrays"},    {"glVertexAttrib3f", "glVertexAttrib"},
        {"eglSwapBuffers", "eglSwapBuffers"}, {"", ""}};
    for (const auto& [name, page] : cases)
        EXPECT_EQ(QuickHelpPageName(name), page) << name;
    // EGL functions resolve under an EGL path, while GL page names become an .xml file name.
    EXPECT_TRUE(QuickHelpUrl("eglGetDisplay").toString().contains("/EGL/"));
    EXPECT_TRUE(QuickHelpUrl("glUniform1i").toString().endsWith("/glUniform.xml"));
}

TEST_F(CallRow, ColoursByRoleAndSelection)
{
    builder.Calls(1);
    STraceCall* call = builder.Trace().GetCall(1);
    CCallItemWidget row;
    // Each case feeds SetCall as (call, number, alternate, kind, filtered, highlighted), with
    // filtered held at 0. Ordinary rows alternate between even and odd colours. Draw and range
    // rows ignore alternation, range rows also show the marker, and highlighting beats both
    // ordinary and draw colours.
    struct SCase
    {
        u8 alternate;
        u32 kind;
        u8 highlighted;
        QColor background;
        bool marker;
    } cases[] = {
        {1, kRowOrdinary, 0, kEvenRow, false},     {0, kRowOrdinary, 0, kOddRow, false},
        {0, kRowDraw, 0, kDrawCall, false},        {0, kRowRangeStart, 0, kDrawCall, true},
        {1, kRowRangeEnd, 0, kDrawCall, true},     {1, kRowOrdinary, 1, kHighlighted, false},
        {0, kRowDraw, 1, kHighlighted, false},
    };
    for (const SCase& c : cases) {
        row.SetCall(call, 1, c.alternate, c.kind, 0, c.highlighted);
        EXPECT_EQ(row.Background(), c.background) << c.kind << " " << int(c.alternate);
        EXPECT_EQ(row.IsMarkerShown(), c.marker) << c.kind;
        // Selection overrides every role colour, and deselecting restores the role's colour, so
        // the widget keeps its base colour apart from the selection.
        row.SetSelected(true);
        EXPECT_EQ(row.Background(), kSelected);
        row.SetSelected(false);
        EXPECT_EQ(row.Background(), c.background);
    }
    // A highlighted draw call inside the range shows the in-range colour.
    row.SetCall(call, 1, 0, kRowDraw, 0, 1);
    // The in-range draw colour wins even over highlighting, and it survives a select and deselect
    // cycle.
    row.SetInAnalysisRange(true);
    EXPECT_EQ(row.Background(), kDrawInRange);
    row.SetSelected(true);
    row.SetSelected(false);
    EXPECT_EQ(row.Background(), kDrawInRange);

    // Text colours: filtered wins, highlighted has none, disabled is grey.
    CTraceController::Instance()->SetCallDisabled(1, true);
    row.SetCall(call, 1, 0, kRowOrdinary, 0, 0);
    // Not filtered and not highlighted: the disabled grey.
    EXPECT_TRUE(row.Text().startsWith("<font color=\"#909090\">"));
    row.SetCall(call, 1, 0, kRowOrdinary, 1, 0);
    // Filtered: the filtered colour wins over disabled.
    EXPECT_TRUE(row.Text().startsWith("<font color=\"#a5a2bd\">"));
    row.SetCall(call, 1, 0, kRowOrdinary, 0, 1);
    // Highlighted: no font tag at all, so the line starts with the bold name.
    EXPECT_TRUE(row.Text().startsWith("<b>"));
}

// What the row paints: hover lines, the range marker, the background and the text colours.
TEST_F(CallRow, PaintsHoverMarkerBackgroundAndTextColours)
{
    // The error code makes orange error text appear in the painted line.
    builder.Add(kIdDrawArrays).Arg("mode", "GL_TRIANGLES").Arg("first", "0").Error(0x500);
    CCallItemWidget row;
    row.resize(600, row.RowHeight());
    row.SetCall(builder.Trace().GetCall(1), 1, 0, kRowRangeStart, 1, 0);
    // The Enter event is sent directly, so hover lines paint without a real pointer.
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(&row, &enter);
    const QImage image = row.grab().toImage();
    const int w = row.width(), h = row.height();
    // Hover lines run along the bottom edge and the left edge.
    EXPECT_EQ(image.pixelColor(0, h - 1), kHoverFrame);
    EXPECT_EQ(image.pixelColor(w / 2, h - 1), kHoverFrame);
    EXPECT_EQ(image.pixelColor(0, h / 2), kHoverFrame);
    // The range marker sits in the right margin, 13 px from the edge.
    EXPECT_EQ(image.pixelColor(w - 13, h / 2), kRangeStartMark);
    // Near the top, away from the text, the draw-call background shows.
    EXPECT_EQ(image.pixelColor(w - 40, 2), kDrawCall);
    bool filteredText = false, errorText = false;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w - 20; ++x) {
            const QColor c = image.pixelColor(x, y);
            filteredText |= c == kFilteredText;
            errorText |= c == QColor(0xff, 0x66, 0x00);
        }
    EXPECT_TRUE(filteredText);
    EXPECT_TRUE(errorText);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&row, &leave);
    // After Leave, the same row redrawn as a range end must lose the hover lines and show the end
    // marker instead.
    row.SetCall(builder.Trace().GetCall(1), 1, 0, kRowRangeEnd, 0, 0);
    const QImage plain = row.grab().toImage();
    EXPECT_EQ(plain.pixelColor(0, h - 1), kDrawCall) << "no hover lines after leaving";
    EXPECT_EQ(plain.pixelColor(w - 13, h / 2), kRangeEndMark);
}

// A line wider than its row ends in an ellipsis before the range marker's room: the marker never
// lies over the text, and a cut argument reads as cut.
TEST_F(CallRow, ALineWiderThanTheRowEndsInAnEllipsisBeforeTheMarker)
{
    // Three long arguments make the line wider than 120 and 200 px but not 2000.
    builder.Add(kIdDrawArrays).Arg("mode", "GL_TRIANGLES").Arg("first", "0").Arg("count", "1234567890");
    for (int width : {120, 200, 2000}) {
        SCOPED_TRACE(width);
        CCallItemWidget row;
        row.resize(width, row.RowHeight());
        row.SetCall(builder.Trace().GetCall(1), 1, 0, kRowRangeStart, 0, 0);
        // Grabbing forces layout and paint, which set the label's geometry and its shown text.
        row.grab();
        auto* text = row.findChild<CCallLineLabel*>();
        ASSERT_NE(text, nullptr);
        QLabel* marker = nullptr;
        // The marker is taken to be the only other QLabel in the row; if there were several, the
        // last one found would be used.
        for (QLabel* l : row.findChildren<QLabel*>())
            if (l != text)
                marker = l;
        ASSERT_NE(marker, nullptr);
        EXPECT_LE(text->geometry().right(), marker->geometry().left()) << "the text runs under the marker";
        // A line counts as cut when its full width exceeds the label's width.
        const bool cut = text->LineWidth() > text->width();
        EXPECT_EQ(cut, width < 2000);
        EXPECT_EQ(text->ShownText().endsWith(QChar(0x2026)), cut) << text->ShownText().toStdString();
        EXPECT_TRUE(text->ShownText().startsWith(cut ? "glDraw" : "glDrawArrays (GL_TRIANGLES , 0 , 1234567890 )"))
            << text->ShownText().toStdString();
    }
    // Whatever the width, the ellipsis follows as much of the line as fits: never the ellipsis
    // alone where a character fits beside it (a part that fits whole, but not with the ellipsis).
    QFont bold = CCallItemWidget().font();
    bold.setBold(true);
    // Widths are swept from 40 to 397 px in steps of 3 to catch rounding at each boundary.
    for (int width = 40; width < 400; width += 3) {
        CCallItemWidget row;
        row.resize(width, row.RowHeight());
        row.SetCall(builder.Trace().GetCall(1), 1, 0, kRowOrdinary, 0, 0);
        row.grab();
        auto* text = row.findChild<CCallLineLabel*>();
        // Only widths with room for a bold "g" and the ellipsis, plus 2 px, are checked; narrower
        // labels may rightly show the ellipsis alone.
        if (text->width() >= QFontMetrics(bold).horizontalAdvance(QStringLiteral("g\u2026")) + 2) {
            EXPECT_NE(text->ShownText(), QString(QChar(0x2026))) << "width " << width;
        }
    }
}

TEST_F(CallRow, ToolTipsFollowThePartsOfTheLine)
{
    builder.Add(kIdUniform).Arg("location", "3").Arg("v", "{1, 2}").Return("7").Error(0x500);
    CCallItemWidget row;
    row.resize(800, row.RowHeight());
    row.SetCall(builder.Trace().GetCall(1), 1, 0, kRowOrdinary, 0, 0);
    const QFontMetrics plain(row.font());
    QFont boldFont = row.font();
    boldFont.setBold(true);
    // The name starts 5 px in and is drawn bold, so hit positions are rebuilt from the same
    // metrics the row uses.
    const int nameEnd = 5 + QFontMetrics(boldFont).horizontalAdvance("glUniform4fv");
    // 2 px is left of the name's start.
    EXPECT_TRUE(row.ToolTipAt(2).isEmpty()) << "left of the name";
    // 6 px falls inside the name, whose tip is the whole signature numbered 1.
    EXPECT_EQ(row.ToolTipAt(6).toStdString(),
              "1 glUniform4fv(\n    location: 3,\n    v: {1, 2}\n) : 7 ! GL_INVALID_ENUM");
    // Past " (" in the plain font, plus 1 px to land inside the first argument.
    const int firstArgument = nameEnd + plain.horizontalAdvance(" (") + 1;
    EXPECT_EQ(row.ToolTipAt(firstArgument), "location: 3");
    // The extra 1 px is removed, then "3 , " is stepped over to reach the second argument.
    const int second = firstArgument - 1 + plain.horizontalAdvance("3 , ") + 1;
    EXPECT_EQ(row.ToolTipAt(second), "v: {1, 2}");
    // 790 px in an 800 px row lies past the line's end.
    EXPECT_TRUE(row.ToolTipAt(790).isEmpty()) << "right of the line";
}

// A row describes its call for itself: scrolling through a long trace leaves no description
// behind in the trace (the trace keeps them only for the few calls asked with GetCallInfo).
TEST_F(CallRow, ListingACallLeavesItUndescribed)
{
    builder.Add(kIdUniform).Arg("location", "3").Arg("v", "{1, 2}").Return("7").Error(0x500);
    CCallItemWidget row;
    row.resize(800, row.RowHeight());
    row.SetCall(builder.Trace().GetCall(1), 1, 0, kRowOrdinary, 0, 0);
    // A paint plus a tool-tip query exercise every path that reads the call's text.
    row.grab();
    EXPECT_EQ(row.ToolTipAt(6).toStdString(),
              "1 glUniform4fv(\n    location: 3,\n    v: {1, 2}\n) : 7 ! GL_INVALID_ENUM");
    // Neither path may have stored a description in the trace.
    EXPECT_EQ(builder.Trace().GetCall(1)->call.Info(), nullptr);
}

TEST_F(CallRow, MenuEntriesByRole)
{
    // Call 1 is ordinary, and its id is what "Add Filter" stores; call 2 is a draw.
    builder.Calls(1).Draw();
    CCallItemWidget row;
    const std::set<u32>* filters;
    const std::set<u32>* highlights;
    // Pointers into the controller's live sets, so they show changes the menu actions make.
    CTraceController::Instance()->GetFilterSets(&filters, &highlights);

    row.SetCall(builder.Trace().GetCall(1), 1, 0, kRowOrdinary, 0, 0);
    {
        QMenu menu;
        row.FillContextMenu(menu);
        EXPECT_EQ(MenuTexts(menu), QStringList({"Add Filter", "Add HighLight", "Trace/Disable Call",
                                                "Function Quick Help"}));
        QSignalSpy update(&row, &CCallItemWidget::SIGRequestUpdateItemList);
        // Each add emits one update request. The filter set holds the call's id, not its number.
        FindAction(menu, "Add Filter")->trigger();
        FindAction(menu, "Add HighLight")->trigger();
        EXPECT_EQ(update.count(), 2);
        EXPECT_EQ(*filters, std::set<u32>{kIdClear});
        QSignalSpy ignores(&row, &CCallItemWidget::SIGUpdateListIgnores);
        // The search reaches "Disable Call" inside the Trace submenu. The disabled set is keyed by
        // call number.
        FindAction(menu, "Disable Call")->trigger();
        EXPECT_EQ(ignores.count(), 1);
        EXPECT_EQ(CTraceController::Instance()->GetDisabledCalls(), std::set<u32>{1});
    }
    // A filtered row offers no highlight entries.
    row.SetCall(builder.Trace().GetCall(1), 1, 0, kRowOrdinary, 1, 0);
    {
        QMenu menu;
        row.FillContextMenu(menu);
        EXPECT_EQ(MenuTexts(menu), QStringList({"Remove Filter", "Remove All Filters", "Trace/Enable Call",
                                                "Trace/Clear Disabled Calls", "Function Quick Help"}));
    }
    // A draw row: no filter add/remove, keeps "Remove All Filters"; range entries by the range flag.
    CTraceController::Instance()->SetRangeMode(true);
    row.SetCall(builder.Trace().GetCall(2), 2, 0, kRowDraw, 0, 0);
    {
        QMenu menu;
        row.FillContextMenu(menu);
        EXPECT_EQ(MenuTexts(menu),
                  QStringList({"Remove All Filters", "Add HighLight", "Remove All HighLights", "Trace/Disable Call",
                               "Trace/Clear Disabled Calls", "Select First Draw Call", "Select Last Draw Call",
                               "Function Quick Help"}));
        QSignalSpy range(&row, &CCallItemWidget::SIGRequestImageAnalysRange);
        FindAction(menu, "Select Last Draw Call")->trigger();
        ASSERT_EQ(range.count(), 1);
        // The signal carries the call number (2) and true for "last".
        EXPECT_EQ(range[0][0].toInt(), 2);
        EXPECT_EQ(range[0][1].toBool(), true);
    }
}

// Receives the quick-help address instead of a browser.
class CUrlCatcher : public QObject
{
    Q_OBJECT
public:
    // Every URL handed to the slot, in order.
    QList<QUrl> urls;
public Q_SLOTS:
    // The slot name must match the string given to setUrlHandler, which routes https opens here.
    void Open(const QUrl& url) { urls << url; }
};

TEST_F(CallRow, QuickHelpOpensTheReferencePage)
{
    builder.Add(kIdUniform, "glUniformMatrix4fv");
    CCallItemWidget row;
    row.SetCall(builder.Trace().GetCall(1), 1, 0, kRowOrdinary, 0, 0);
    CUrlCatcher catcher;
    QDesktopServices::setUrlHandler("https", &catcher, "Open");
    QMenu menu;
    row.FillContextMenu(menu);
    FindAction(menu, "Function Quick Help")->trigger();
    // Unregistered at once, so later code opening https links is not caught.
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(catcher.urls.size(), 1);
    // The matrix variant maps to the glUniform page.
    EXPECT_TRUE(catcher.urls[0].toString().endsWith("/glUniform.xml"));
}

TEST_F(CallRow, PressRequestsSelectionShaderAndImages)
{
    builder.Add(kIdShaderSource).Arg("shader", "1");
    builder.Add(kIdTexImage).Arg("target", "GL_TEXTURE_2D");
    // A texture call that shows no texture asks too: the viewer then shows nothing, not the
    // texture of the call asked for before it.
    builder.Add(CallIdOf(ECallFamily::Es2, "glTexParameteri")).Arg("target", "GL_TEXTURE_2D");
    builder.Add(kIdClear);
    CCallItemWidget row;
    row.resize(400, row.RowHeight());
    QSignalSpy select(&row, &CCallItemWidget::SIGRequestTemporalSelection);
    QSignalSpy text(&row, &CCallItemWidget::SIGRequestShowText);
    QSignalSpy image(&row, &CCallItemWidget::SIGRequestShowImage);
    // A left press 10 px in, on the row's first line of text.
    auto press = [&] { PressLeft(&row, QPointF(10, 5)); };
    row.SetCall(builder.Trace().GetCall(1), 1, 0, kRowOrdinary, 0, 0);
    press();
    row.SetCall(builder.Trace().GetCall(2), 2, 0, kRowOrdinary, 0, 0);
    press();
    row.SetCall(builder.Trace().GetCall(3), 3, 0, kRowOrdinary, 0, 0);
    press();
    row.SetCall(builder.Trace().GetCall(4), 4, 0, kRowOrdinary, 0, 0);
    press();
    // Every press requests selection, whatever the call.
    ASSERT_EQ(select.count(), 4);
    EXPECT_EQ(select[1][0].toInt(), 2);
    // Only the shader-source call asks for text.
    ASSERT_EQ(text.count(), 1);
    EXPECT_EQ(text[0][0].toInt(), 1);
    ASSERT_EQ(image.count(), 2) << "the upload and the parameter call; not the clear";
    // Image requests carry the call numbers of the upload (2) and the parameter call (3).
    EXPECT_EQ(image[0][0].toInt(), 2);
    EXPECT_EQ(image[1][0].toInt(), 3);
}

#include "CallRowTest.moc"
