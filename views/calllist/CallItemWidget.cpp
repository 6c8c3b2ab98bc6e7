/*
 * Shows one traced call as a row of the call list: a styled line (name, arguments, result, error),
 * a coloured marker at the right end for a range's first or last draw call, and a background
 * chosen from the row's kind, alternation, highlight, selection and analysis range. SetCall fills
 * the row and must come before the rest; the parts it builds and the label's spans share one
 * order, which ToolTipAt uses to find the part under the pointer. A press asks for the temporal
 * selection and for the text or image view of the call. The context menu changes the controller's
 * filter, highlight and disabled-call sets and emits signals so that the list redraws.
 */
#include "calllist/CallItemWidget.h"

#include <QDebug>
#include <QDesktopServices>
#include <QEvent>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QToolTip>

#include <string_view>

#include "CallQueries.h"
#include "CallValues.h"
#include "TraceController.h"
#include "TraceStatistics.h"
#include "calllist/CallLineLabel.h"
#include "calllist/CallListColours.h"
#include "apicall/ApiCall.h"
#include "data/TraceData.h"

using namespace calllistcolours;

namespace {
// Used as both the x and the y offset of the line label.
constexpr int kTextX = 5;
// The range marker's room at the row's right end.
constexpr int kMarkerRoom = 20;
constexpr int kMarkerWidth = 15;
}  // namespace

CCallItemWidget::CCallItemWidget(QWidget* parent)
    : QWidget(parent), m_controller(CTraceController::Instance()), m_text(new CCallLineLabel(this)),
      m_marker(new QLabel(this))
{
    m_text->setAutoFillBackground(true);
    m_text->move(kTextX, kTextX);
    // The row answers for its labels: tool tips and clicks are found by the row's x.
    m_text->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_marker->setAutoFillBackground(true);
    m_marker->setFixedWidth(kMarkerWidth);
    // Stays hidden until SetCall is given a range-start or range-end row.
    m_marker->hide();
    setAutoFillBackground(true);
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, &CCallItemWidget::SLTShowContextMenu);
    // An internal action no menu shows.
    auto* edit = new QAction(QStringLiteral("Edit"), this);
    connect(edit, &QAction::triggered, this, &CCallItemWidget::SLTclickLabel);
}

// Font height plus 5 pixels above the label and 5 below, e.g. 16 gives a 26-pixel row.
int CCallItemWidget::RowHeight() const { return fontMetrics().height() + 10; }

// The width the whole line needs without eliding, e.g. x 5 and line width 300 give 325.
int CCallItemWidget::LineExtent() const { return m_text->x() + m_text->LineWidth() + kMarkerRoom; }

void CCallItemWidget::SetRowColour(const QColor& colour)
{
    QPalette p = palette();
    p.setColor(QPalette::All, QPalette::Window, colour);
    setPalette(p);
}

// Leaves m_stored as it was, so a later SetSelected(false) brings back the stored colour, not this
// one.
void CCallItemWidget::SetBackground(const QColor& colour) { SetRowColour(colour); }

// SetRowColour sets every colour group, so reading the Active group gives the colour that was set.
QColor CCallItemWidget::Background() const { return palette().color(QPalette::Active, QPalette::Window); }

bool CCallItemWidget::IsMarkerShown() const { return !m_marker->isHidden(); }

// Example: a highlighted draw row takes kHighlighted over kDrawCall; an ordinary, unhighlighted
// row with alternate nonzero takes kEvenRow.
void CCallItemWidget::SetCall(STraceCall* entry, u32 callNumber, u8 alternate, u32 kind, u8 filtered,
                              u8 highlighted)
{
    m_call = entry;
    m_callNumber = callNumber;
    m_alternate = alternate;
    m_kind = kind;
    m_filtered = filtered;
    m_highlighted = highlighted;
    m_marker->hide();

    if (kind != kRowOrdinary) {
        m_stored = kDrawCall;
        if (kind == kRowRangeStart || kind == kRowRangeEnd) {
            QPalette p = m_marker->palette();
            p.setColor(QPalette::All, QPalette::Window, kind == kRowRangeStart ? kRangeStartMark : kRangeEndMark);
            m_marker->setPalette(p);
            m_marker->show();
        }
    } else {
        m_stored = alternate ? kEvenRow : kOddRow;
    }
    if (highlighted)
        m_stored = kHighlighted;
    SetRowColour(m_stored);

    // A row with no call keeps no parts, so ToolTipAt, RequestViews and the context menu do
    // nothing for it.
    if (!entry || !entry->call) {
        m_parts = {};
        m_richText.clear();
        m_text->ClearLine();
        return;
    }
    m_parts = DescribeCallRow(*entry->call);
    // Filtered text wins; a highlighted, unfiltered row passes no colour; any other row shows
    // disabled calls in kDisabledText.
    const QColor* colour = nullptr;
    if (filtered)
        colour = &kFilteredText;
    else if (!highlighted)
        colour = m_controller->GetDisabledCalls().count(callNumber) ? &kDisabledText : &kText;
    m_richText = CallRowRichText(m_parts, colour);

    using Part = CCallLineLabel::SPart;
    // Only the name, arguments, result and error parts have true in the last field, and ToolTipAt
    // reads the spans in that same order.
    std::vector<Part> line;
    // The most parts possible: each argument and its separator, plus name, both parentheses and
    // two each for result and error, e.g. 3 arguments give 12.
    line.reserve(size_t(2 * m_parts.arguments.size()) + 6);
    line.push_back({m_parts.name, CCallLineLabel::kBold, false, {}, true});
    line.push_back({QStringLiteral(" ("), CCallLineLabel::kPlain, false, {}, false});
    for (int i = 0; i < m_parts.arguments.size(); ++i) {
        if (i)
            line.push_back({QStringLiteral(" , "), CCallLineLabel::kPlain, false, {}, false});
        line.push_back({m_parts.arguments[i], CCallLineLabel::kPlain, false, {}, true});
    }
    line.push_back({QStringLiteral(" )"), CCallLineLabel::kPlain, false, {}, false});
    if (m_parts.result) {
        line.push_back({QStringLiteral(" : "), CCallLineLabel::kItalic, false, {}, false});
        line.push_back({*m_parts.result, CCallLineLabel::kItalic, false, {}, true});
    }
    if (m_parts.error) {
        static const QColor kError(0xff, 0x66, 0x00);
        line.push_back({QStringLiteral(" ! "), CCallLineLabel::kPlain, true, kError, false});
        line.push_back({*m_parts.error, CCallLineLabel::kPlain, true, kError, true});
    }
    m_text->SetLine(std::move(line), colour);
}

void CCallItemWidget::SetSelected(bool selected) { SetRowColour(selected ? kSelected : m_stored); }

// The stored colour becomes one of the two draw colours whatever SetCall chose, and
// SetSelected(false) goes back to it.
void CCallItemWidget::SetInAnalysisRange(bool inRange)
{
    m_stored = inRange ? kDrawInRange : kDrawCall;
    SetRowColour(m_stored);
}

void CCallItemWidget::SLTclickLabel() { qDebug() << "Who knows"; }

// Span 0 is the name, the next spans the arguments, then the result if there is one, then the
// error. Example: 2 arguments with a result: span 3 gives the result tip and span 4 the error tip.
// Without a result, span 3 gives the error tip. Both span ends count as inside.
QString CCallItemWidget::ToolTipAt(int x)
{
    if (!m_call || !m_call->call)
        return {};
    const int argumentCount = m_parts.arguments.size();
    const auto& spans = m_text->Spans();
    // The row's x is turned into the label's own x, the coordinates the spans are kept in.
    x -= m_text->x();
    for (size_t i = 0; i < spans.size(); ++i) {
        if (x < spans[i].start || x > spans[i].end)
            continue;
        CApiCall& call = *m_call->call;
        if (i == 0)
            return CallSignatureTip(call, m_callNumber);
        const int argument = int(i) - 1;
        if (argument < argumentCount)
            return CallArgumentTip(call, argument);
        if (argument == argumentCount && m_parts.result)
            return CallResultTip(call);
        return CallErrorTip(call);
    }
    return {};
}

bool CCallItemWidget::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ToolTip: {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString tip = ToolTipAt(help->pos().x());
        // Ignored and not passed on, so no tip stays up where the pointer lies between parts.
        if (tip.isEmpty()) {
            QToolTip::hideText();
            e->ignore();
            return false;
        }
        // As markup, so that a recorded '<' cannot turn the tip into rich text.
        QToolTip::showText(
            help->globalPos(),
            QStringLiteral("<p style=\"white-space:pre\">") + tip.toHtmlEscaped() + QStringLiteral("</p>"), this);
        return true;
    }
    // Falls through to QWidget::event, which calls mousePressEvent, so the temporal selection
    // signal goes out before the view requests.
    case QEvent::MouseButtonPress:
        Q_EMIT SIGRequestTemporalSelection(int(m_callNumber));
        break;
    case QEvent::Enter:
        m_hover = 1;
        update();
        break;
    case QEvent::Leave:
        m_hover = 0;
        update();
        break;
    // Not passed on, so the row does not take part in layout requests.
    case QEvent::LayoutRequest:
        e->ignore();
        return false;
    default:
        break;
    }
    return QWidget::event(e);
}

void CCallItemWidget::mousePressEvent(QMouseEvent* e)
{
    QWidget::mousePressEvent(e);
    RequestViews();
}

// Only shader-source calls and texture calls emit a request; any other call leaves both viewers as
// they are.
void CCallItemWidget::RequestViews()
{
    if (!m_call || !m_call->call)
        return;
    const uint16_t id = m_call->call->GetCallId();
    if (IsShaderSource(id)) {
        Q_EMIT SIGRequestShowText(int(m_callNumber));
    } else if (IsTextureUpload(id) || IsTextureBind(id) || std::string_view(CallCategory(id)) == "Texture") {
        // The texture viewer shows the texture as it stands at this call, or nothing (a call of the
        // texture category that shows none, such as glGenTextures, clears what an earlier call showed).
        Q_EMIT SIGRequestShowImage(int(m_callNumber));
    }
}

// After the background is painted, a hovered row gets a bottom and a left line in the hover
// colour.
void CCallItemWidget::paintEvent(QPaintEvent* e)
{
    QWidget::paintEvent(e);
    if (!m_hover)
        return;
    QPainter painter(this);
    painter.setPen(kHoverFrame);
    painter.drawLine(0, height() - 1, width(), height() - 1);
    painter.drawLine(0, 0, 0, height());
}

void CCallItemWidget::LayoutLabels()
{
    // The line ends before the range marker's room (it elides there): the marker never lies over
    // the text.
    m_text->resize(std::max(1, width() - m_text->x() - kMarkerRoom), fontMetrics().height());
    // The marker lies in the row's last 20 pixels, at the label's height and y.
    m_marker->setGeometry(width() - kMarkerRoom, m_text->y(), 14, m_text->height());
}

void CCallItemWidget::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    LayoutLabels();
}

// Filters and highlights work on the function id, so they hit every call of that function;
// disabling works on this one call number. Filter entries show only on ordinary rows, and a
// filtered row offers no highlight entries. The lambdas capture the controller, the function id
// and the call number by value when the menu is built.
void CCallItemWidget::FillContextMenu(QMenu& menu)
{
    if (!m_call || !m_call->call)
        return;
    const std::set<u32>* filters = nullptr;
    const std::set<u32>* highlights = nullptr;
    m_controller->GetFilterSets(&filters, &highlights);
    const std::set<u32>& disabled = m_controller->GetDisabledCalls();
    CTraceController* c = m_controller;
    const u32 function = m_call->call->GetCallId();
    const u32 callNumber = m_callNumber;
    const bool draw = m_kind != kRowOrdinary;

    auto add = [&](QMenu& to, const char* text, auto effect) {
        QAction* action = to.addAction(QString::fromLatin1(text));
        // The row is the connection's context, so the effect runs in the row's thread and is
        // dropped with the row.
        connect(action, &QAction::triggered, this, effect);
    };
    auto listChanged = [this] { Q_EMIT SIGRequestUpdateItemList(); };
    auto ignoresChanged = [this] { Q_EMIT SIGUpdateListIgnores(); };

    if (m_filtered) {
        if (!draw)
            add(menu, "Remove Filter", [=] { c->SetFunctionFiltered(function, false); listChanged(); });
        if (!filters->empty())
            add(menu, "Remove All Filters", [=] { c->ClearFilterSet(); listChanged(); });
    } else {
        if (!draw)
            add(menu, "Add Filter", [=] { c->SetFunctionFiltered(function, true); listChanged(); });
        if (!filters->empty())
            add(menu, "Remove All Filters", [=] { c->ClearFilterSet(); listChanged(); });
        if (!m_highlighted)
            add(menu, "Add HighLight", [=] { c->SetFunctionHighlighted(function, true); listChanged(); });
        else
            add(menu, "Remove HighLight", [=] { c->SetFunctionHighlighted(function, false); listChanged(); });
        if (!highlights->empty())
            add(menu, "Remove All HighLights", [=] { c->ClearHighlightSet(); listChanged(); });
    }

    menu.addSeparator();
    QMenu* trace = menu.addMenu(QStringLiteral("Trace"));
    if (!disabled.count(callNumber))
        add(*trace, "Disable Call", [=] { c->SetCallDisabled(callNumber, true); ignoresChanged(); });
    else
        add(*trace, "Enable Call", [=] { c->SetCallDisabled(callNumber, false); ignoresChanged(); });
    if (!disabled.empty())
        add(*trace, "Clear Disabled Calls", [=] { c->ClearDisabledCalls(); ignoresChanged(); });

    if (draw) {
        menu.addSeparator();
        // Choosing the first draw call is offered only in range mode; the last draw call is
        // offered on every draw row.
        if (m_controller->GetRangeMode())
            add(menu, "Select First Draw Call",
                [=, this] { Q_EMIT SIGRequestImageAnalysRange(int(callNumber), false); });
        add(menu, "Select Last Draw Call", [=, this] { Q_EMIT SIGRequestImageAnalysRange(int(callNumber), true); });
    }

    menu.addSeparator();
    const QString name = QString::fromUtf8(m_call->call->GetName());
    add(menu, "Function Quick Help", [=] { QDesktopServices::openUrl(QuickHelpUrl(name)); });
}

void CCallItemWidget::SLTShowContextMenu(const QPoint& pos)
{
    QMenu menu(this);
    FillContextMenu(menu);
    // A row with no call adds nothing, so no menu opens.
    if (!menu.isEmpty())
        menu.exec(mapToGlobal(pos));
}
