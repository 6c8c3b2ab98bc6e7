// The call search through the controller (its texts, boxes, limit, cancel, ranges and guards),
// the Find dialog and the result list, offscreen, on fixture traces built from call objects.
#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "CallFixture.h"
#include "CallQueries.h"
#include "CallSearch.h"
#include "ShaderEditController.h"
#include "calllist/ViewCallsFrame.h"
#include "search/SearchDialog.h"
#include "search/SearchViewerWidget.h"
#include "XQFTraceGui_Qt.h"

namespace {

// The box text the limit produces; its "(10)" is the value the limit test sets with
// SetMaxSearchItems(10).
const char kLimitText[] =
    "Maximum number of items (10) reached. This value can be increased in the Tools->Preferences menu.";

// A fresh program with a fixture trace open; the controller's list and status texts are recorded.
class Search : public CFreshControllerTest
{
protected:
    // Runs the base setup first so that c exists. The fixture then records every list the
    // controller emits by copying it into lists, and every status text into status. Both lambdas
    // use receiver as their context object, so the connections last only as long as this fixture.
    void SetUp() override
    {
        CFreshControllerTest::SetUp();
        QObject::connect(c, &CTraceController::SIGRequestOutputSearchViewer, &receiver,
                         [this](CTraceController::TSEARCHCALLS* calls) { lists.push_back(*calls); });
        QObject::connect(c, &CTraceController::SIGUpdateTemporalStatusBar, &receiver,
                         [this](QString text) { status << text; });
    }
    // Shuts the controller down before the trace is freed, since the controller was handed only
    // the trace's raw pointer.
    void TearDown() override
    {
        c->Shutdown();
        trace.reset();
        CFreshControllerTest::TearDown();
    }
    // Take moves the built trace out of the builder so that the fixture owns it and the controller
    // borrows it. Assigning it frees any trace the fixture held before.
    void Open(CTraceBuilder& builder)
    {
        trace = builder.Take();
        OpenInController(trace.get());
        ASSERT_EQ(c->GetTrace(), trace.get());
    }
    // Clears all three records first, so that each check sees only this search's lists, status
    // texts and boxes. The results are read right after the call returns, so the search has
    // finished by then. With whole left true the search covers the whole trace; false searches
    // only the current frame.
    void Run(const char* pattern, bool whole = true, bool caseSensitive = false)
    {
        lists.clear();
        status.clear();
        shown.clear();
        c->SLTRequestedSearch({pattern, whole, caseSensitive});
    }
    // The latest list emitted, which is the full result so far; an empty vector when the search
    // emitted none.
    std::vector<u32> Last() const { return lists.empty() ? std::vector<u32>() : lists.back(); }
    // Inclusive on both ends: Range(1, 10) gives the ten numbers 1 to 10.
    static std::vector<u32> Range(u32 first, u32 last)
    {
        std::vector<u32> out;
        for (u32 n = first; n <= last; ++n)
            out.push_back(n);
        return out;
    }

    std::unique_ptr<CTraceData> trace;
    std::vector<std::vector<u32>> lists;
    QStringList status;
    QObject receiver;
};

// Fifteen glClear calls plus the frame's end make 16 calls. A limit of 10 stops at call 10, and
// 10/16 = 62.5% shows as 62%, so the percentage is truncated.
TEST_F(Search, LimitEndsTheSearchWithItsBoxAndNoSummary)
{
    CTraceBuilder b;
    b.Calls(15, kIdClear).Frame();
    Open(b);
    c->Options().SetMaxSearchItems(10);
    Run("glclear");
    EXPECT_EQ(Last(), Range(1, 10));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Search Results");
    EXPECT_EQ(shown[0].text, kLimitText);
    // While the box is up, the progress says where the limit stopped the search.
    ASSERT_GE(status.size(), 2);
    EXPECT_EQ(status[status.size() - 2].toStdString(), "Searching: glclear: 10 of 16 calls (62%)");
    EXPECT_EQ(status.back(), "Search has found: 10 elements.");
    EXPECT_TRUE(c->IsSearchStarted());
}

// Patterns are regular expressions, matched against a call's name, argument texts and return text.
// Without case sensitivity "GLBINDTEXTURE" still finds calls 2 and 3, and "location_\d" finds
// "LOCATION_5". "^ES2$" finds the four added calls but not call 5, the frame's end.
TEST_F(Search, ResultTextsFollowTheNumberFound)
{
    CTraceBuilder b;
    b.Add(kIdClear, "glClear").Arg("mask", "GL_COLOR_BUFFER_BIT");
    b.Add(kIdBindTexture, "glBindTexture").Arg("target", "GL_TEXTURE_2D").Arg("texture", "texture_77");
    b.Add(kIdBindTexture, "glBindTexture").Arg("target", "GL_TEXTURE_2D").Arg("texture", "4");
    b.Add(kIdUniform, "glGetUniformLocation").Arg("program", "3").Return("LOCATION_5");
    b.Frame();
    Open(b);
    struct SRow { const char* pattern; bool caseSensitive; std::vector<u32> found; const char* text; };
    const SRow rows[] = {
        {"texture_77", false, {2}, "Search has found: 1 element."},   // an argument's text
        {"glBindTexture", false, {2, 3}, "Search has found: 2 elements."},
        {"GLBINDTEXTURE", false, {2, 3}, "Search has found: 2 elements."},
        {"GLBINDTEXTURE", true, {}, "No elements found."},
        {"location_\\d", false, {4}, "Search has found: 1 element."},  // the return value's text
        {"^ES2$", true, {1, 2, 3, 4}, "Search has found: 4 elements."},
        {"nothing like it", false, {}, "No elements found."},
    };
    for (const SRow& row : rows) {
        SCOPED_TRACE(row.pattern);
        Run(row.pattern, true, row.caseSensitive);
        EXPECT_EQ(Last(), row.found);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Search Results");
        EXPECT_EQ(shown[0].text, row.text);
        EXPECT_EQ(status.back(), row.text);
    }
}

// Each pattern fails to compile: an unbalanced parenthesis, an unclosed class and a reversed
// repeat range. No list is emitted, and the box is titled "Search" rather than "Search Results".
TEST_F(Search, InvalidExpressionIsReportedAsSuch)
{
    CTraceBuilder b;
    b.Calls(3).Frame();
    Open(b);
    for (const char* pattern : {"(", "[a", "a{2,1}"}) {
        SCOPED_TRACE(pattern);
        Run(pattern);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].title, "Search");
        EXPECT_TRUE(shown[0].text.startsWith("The search text is not a valid regular expression: "))
            << shown[0].text.toStdString();
        EXPECT_TRUE(lists.empty());
    }
}

// The search emits its list after each match. This extra handler cancels when call 30 is last,
// inside the search's own emit. It is disconnected before the second search, which must run to all
// 60 glClear calls of the 61.
TEST_F(Search, CancelDuringACallStopsBeforeTheNextAndIsClearedForTheNextSearch)
{
    CTraceBuilder b;
    b.Calls(60).Frame();
    Open(b);
    QMetaObject::Connection cancel =
        QObject::connect(c, &CTraceController::SIGRequestOutputSearchViewer, &receiver,
                         [this](CTraceController::TSEARCHCALLS* calls) {
                             if (!calls->empty() && calls->back() == 30)
                                 c->SLTRequestCancelSearch();
                         });
    Run("glClear");
    QObject::disconnect(cancel);
    EXPECT_EQ(Last(), Range(1, 30));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Search");
    EXPECT_EQ(shown[0].text, "Search canceled.");
    EXPECT_EQ(status.back(), "Search canceled.");

    // A cancel before the first call of the next search does not carry over.
    c->SLTRequestCancelSearch();
    Run("glClear");
    EXPECT_EQ(Last(), Range(1, 60));
    EXPECT_EQ(status.back(), "Search has found: 60 elements.");
}

// The first progress text counts against the frame's own 50 calls: 1/50 gives 2%. The cut-off
// third frame has no eglSwapBuffers but is still a frame of its own, calls 151 to 170.
TEST_F(Search, CurrentFrameSearchesItsOwnCallsAndReportsProgressAgainstThem)
{
    CTraceBuilder b;
    b.Calls(99).Frame();       // frame 1: calls 1-100
    b.Calls(49).Frame();       // frame 2: calls 101-150
    b.Calls(20);               // frame 3, cut off: calls 151-170, no eglSwapBuffers
    Open(b);
    c->Options().SetMaxSearchItems(1000);
    c->SLTRequestUpdateFrame(2);
    Run("glClear|eglSwapBuffers", false);
    EXPECT_EQ(Last(), Range(101, 150));
    ASSERT_GE(status.size(), 3);
    EXPECT_EQ(status.front(), "Searching: glClear|eglSwapBuffers: 1 of 50 calls (2%)");
    EXPECT_TRUE(status.contains("Searching: glClear|eglSwapBuffers: 50 of 50 calls (100%)"));

    c->SLTRequestUpdateFrame(3);
    Run("glClear", false);
    EXPECT_EQ(Last(), Range(151, 170));
}

// On an empty trace both ranges hold no calls, and SearchCalls visits none. It also never asks the
// cancel hook, which it consults only per visited call.
TEST(CallSearchCore, RangesOfAFrameWithoutCallsAndOfAnEmptyTraceAreEmpty)
{
    CTraceData empty;
    EXPECT_EQ(CurrentFrameRange(empty).Count(), 0u);
    EXPECT_EQ(WholeTraceRange(empty).Count(), 0u);
    std::vector<uint32_t> found;
    int asked = 0;
    SCallSearchHooks hooks;
    hooks.cancelRequested = [&] { return ++asked, false; };
    const SCallSearchOutcome outcome =
        SearchCalls(empty, CurrentFrameRange(empty), QRegularExpression("."), 0, found, hooks);
    EXPECT_EQ(outcome.visited, 0u);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(found.empty());

    // An argument text of 64 KiB with markup characters is matched like any other.
    CTraceBuilder b;
    // 65536 '<' characters followed by "&needle&"; the pattern is anchored at the end, so only the
    // text's tail decides the match.
    b.Add(kIdShaderSource, "glShaderSource").Arg("string", std::string(65536, '<') + "&needle&");
    b.Frame();
    EXPECT_EQ(SearchResultText(0), "No elements found.");
    SearchCalls(b.Trace(), WholeTraceRange(b.Trace()), QRegularExpression("<&needle&$"), 0, found);
    EXPECT_EQ(found, std::vector<uint32_t>{1});
}

// At the fifth result, while the first search is still running, a different trace is offered
// through a new loader, and a second search is requested. Both are refused: the open trace stays,
// and the first search still finds all 40 calls.
TEST_F(Search, OpenAndSecondSearchDuringASearchAreRefusedAndTheTraceStays)
{
    CTraceBuilder b;
    b.Calls(40).Frame();
    Open(b);
    CTraceBuilder other;
    other.Calls(2).Frame();
    std::unique_ptr<CTraceData> otherTrace = other.Take();
    bool tried = false;
    QObject::connect(c, &CTraceController::SIGRequestOutputSearchViewer, &receiver,
                     [&](CTraceController::TSEARCHCALLS* calls) {
                         if (calls->size() != 5 || tried)
                             return;
                         tried = true;
                         // As a drop or a recent file would, inside the search's own events.
                         c->SetLoader(std::make_unique<CFixtureLoader>(otherTrace.get()));
                         c->SLTOpenTrace("other.xqft");
                         c->SLTRequestedSearch({"glClear", true, false});
                     });
    Run("glClear");
    EXPECT_TRUE(tried);
    EXPECT_EQ(c->GetTrace(), trace.get());
    EXPECT_EQ(Last(), Range(1, 40));
    EXPECT_TRUE(status.contains("Search refused: the trace is busy with another search or an export."));
    EXPECT_EQ(status.back(), "Search has found: 40 elements.");
    // Drops the loader that points at otherTrace before that trace is freed at the end of the
    // test.
    c->SetLoader(nullptr);
}

// The Find dialog and the result list, as the main window holds them.
class FindDialog : public Search
{
protected:
    // ScriptPrompts routes the window's message boxes into shown, so that prompts are recorded
    // rather than waited on. The dialog, the result list and the find box come from the window
    // itself, so the test drives the same objects the user does.
    void SetUp() override
    {
        Search::SetUp();
        c->Shutdown();
        window = std::make_unique<XQFTraceGui_Qt>();
        prompts = ScriptPrompts(&shown);
        dialog = window->SearchDialog();
        results = window->SearchResults();
        findWhat = dialog->findChild<QComboBox*>("cb_findWhat");
        ASSERT_TRUE(dialog && results && findWhat);
    }
    // The window goes first, then the editor controller's worker, then the base teardown, which
    // shuts down c and frees the trace.
    void TearDown() override
    {
        window.reset();
        // The window's shader editor started the editor controller's worker: it ends here, while
        // the application runs.
        CShaderEditController::Shutdown();
        Search::TearDown();
    }
    // The result list's row texts, in row order.
    QStringList Lines() const
    {
        QStringList out;
        for (int i = 0; i < results->List()->count(); ++i)
            out << results->List()->item(i)->text();
        return out;
    }

    std::unique_ptr<XQFTraceGui_Qt> window;
    CSearchDialog* dialog = nullptr;
    CSearchViewerWidget* results = nullptr;
    QComboBox* findWhat = nullptr;
};

// "ab" has two characters, under the minimum of three: it gives a box, leaves the dialog open and
// emits no request. Then "Look in" index 1 turns into wholeTrace, the exact-match box into
// caseSensitive, and Return sends the request and hides the dialog.
TEST_F(FindDialog, ShortTextIsRefusedReturnSearchesAndCancelFollowsTheSearchFlag)
{
    CTraceBuilder b;
    b.Calls(3).Frame();
    Open(b);
    QSignalSpy asked(dialog, &CSearchDialog::SIGRequestedSearch);
    dialog->show();
    EXPECT_FALSE(dialog->findChild<QPushButton*>("pb_cancelSearch")->isEnabled()) << "no search yet";
    findWhat->setEditText("ab");
    dialog->findChild<QPushButton*>("pb_accept")->click();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Search text too short.");
    EXPECT_EQ(shown[0].text, "Please use 3 or more characters.");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(asked.count(), 0);

    shown.clear();
    findWhat->setEditText("abc");
    dialog->findChild<QComboBox*>("cb_lookIn")->setCurrentIndex(1);
    dialog->findChild<QCheckBox*>("cb_mathExact")->setChecked(true);
    QTest::keyClick(findWhat, Qt::Key_Return);
    ASSERT_EQ(asked.count(), 1);
    const auto param = asked[0][0].value<CTraceController::SSearchParam>();
    EXPECT_EQ(param.pattern, "abc");
    EXPECT_TRUE(param.wholeTrace);
    EXPECT_TRUE(param.caseSensitive);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(shown.size(), 1u) << "the search ran: its summary box";

    dialog->show();
    EXPECT_TRUE(dialog->findChild<QPushButton*>("pb_cancelSearch")->isEnabled());
}

// Each line reads "F(frame) C(call)", the name, the arguments in parentheses each followed by ",
// ", then the return text. Call 999 does not exist in the trace, so it gives no line.
TEST_F(FindDialog, ResultLinesAndClicks)
{
    CTraceBuilder b;
    b.Calls(55).Frame();   // frame 1: calls 1-56
    b.Add(kIdClear, "glFlush");                                          // 57, no arguments
    b.Add(CallIdOf(ECallFamily::Es2, "glBindBuffer"), "glBindBuffer")
        .Arg("target", "GL_ARRAY_BUFFER")
        .Arg("buffer", "3");                                              // 58
    b.Add(kIdUniform, "glCreateProgram").Return("7");                     // 59
    b.Frame();
    Open(b);
    CTraceController::TSEARCHCALLS calls = {57, 58, 59, 999};
    results->SLTSearchOutput(&calls);
    EXPECT_EQ(Lines(), (QStringList{"F(2) C(57)   glFlush  ", "F(2) C(58)   glBindBuffer  (GL_ARRAY_BUFFER, 3, ) ",
                                    "F(2) C(59)   glCreateProgram  7"}))
        << "a number without a call is skipped";
    // The row stores its call number under kCallRole, separately from the text that shows it.
    EXPECT_EQ(results->List()->item(1)->data(CSearchViewerWidget::kCallRole).toInt(), 58);

    // Every line is whole in its row, the longer ones after a short first one too.
    window->resize(941, 700);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const QFontMetrics metrics(results->List()->font());
    for (int i = 0; i < results->List()->count(); ++i) {
        QListWidgetItem* item = results->List()->item(i);
        EXPECT_GE(results->List()->visualItemRect(item).width(), metrics.horizontalAdvance(item->text()))
            << item->text().toStdString();
    }

    // A longer list from the same search appends; another list replaces.
    calls = {57, 58, 59, 999, 1};
    // This list begins with the one already shown, so only its new entry is added: call 1 from
    // frame 1. Call 999 is still skipped, giving four lines. The list {2} does not begin with the
    // shown one, so it replaces them all.
    results->SLTSearchOutput(&calls);
    EXPECT_EQ(Lines().size(), 4);
    EXPECT_TRUE(Lines().last().startsWith("F(1) C(1)   glClear"));
    calls = {2};
    results->SLTSearchOutput(&calls);
    EXPECT_EQ(Lines().size(), 1);

    // A click shows the call: its frame becomes current.
    QSignalSpy shownCalls(c, &CTraceController::SIGRequestedShowCall);
    calls = {58};
    results->SLTSearchOutput(&calls);
    // A click makes the call's frame, 2, the current frame and requests call 58 once.
    results->SLTItemClick(results->List()->item(0));
    EXPECT_EQ(c->GetCurrentFrame(), 2u);
    ASSERT_EQ(shownCalls.count(), 1);
    EXPECT_EQ(shownCalls[0][0].toInt(), 58);

    // A filtered call explains itself in the call list's message.
    c->SetFunctionFiltered(2004, true);
    window->findChild<CViewCallsFrame*>()->SLTEnableDisableFilter();
    shown.clear();
    results->SLTItemClick(results->List()->item(0));
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Search Operation");

    // Another trace empties the list: its lines stood for calls of the old one.
    CTraceBuilder next;
    next.Calls(3).Frame();
    // Open assigns trace, which would free the old one; kept holds the old trace alive until the
    // test ends while the new one opens.
    std::unique_ptr<CTraceData> kept = std::move(trace);
    Open(next);
    EXPECT_EQ(results->List()->count(), 0);
}

} // namespace
