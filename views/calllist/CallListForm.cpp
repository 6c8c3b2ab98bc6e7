/*
 * Builds the call list's widget tree in code and hangs it on the owner frame. The tool bar's four
 * buttons are split by sunken lines. Under the bar, one horizontal layout holds three things: the
 * group-button column, the clipped row space with its horizontal scroll bar beneath it, and the
 * vertical scroll bar. Call Setup once before reading any field of SCallListForm. Every widget
 * ends up owned by owner, either as a child or through the layouts placed in its layout.
 */
#include "calllist/CallListForm.h"

#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "calllist/CallListColours.h"
#include "calllist/CallListIcons.h"

namespace {
// A sunken separator: VLine between tool buttons, HLine under the whole tool bar.
QFrame* Line(QWidget* parent, const char* name, QFrame::Shape shape)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QString::fromLatin1(name));
    line->setFrameShape(shape);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The "..." text shows only while no icon is set; the expand button gets its icon from the frame
// that owns the form.
QToolButton* ToolButton(QWidget* parent, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(QStringLiteral("..."));
    button->setIconSize(QSize(24, 24));
    return button;
}

// The palette colour is set for every colour group, so the column and tool bar keep their colour
// while the frame is disabled. Without autoFillBackground a plain child frame would not paint its
// Window colour at all.
void SetWindowColour(QWidget* w, const QColor& colour)
{
    QPalette p = w->palette();
    p.setColor(QPalette::All, QPalette::Window, colour);
    w->setPalette(p);
    w->setAutoFillBackground(true);
}
}  // namespace

void SCallListForm::Setup(QFrame* owner)
{
    owner->setObjectName(QStringLiteral("ViewCallsFrame"));
    owner->resize(814, 550);
    owner->setFrameShape(QFrame::StyledPanel);
    owner->setFrameShadow(QFrame::Sunken);
    owner->setLineWidth(2);
    owner->setMidLineWidth(2);
    owner->setWindowTitle(QStringLiteral("ViewCallFrame"));

    // Zero spacing and margins keep the tool bar and the list flush with the frame's border.
    verticalLayout = new QVBoxLayout(owner);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    toolBar = new QFrame(owner);
    toolBar->setObjectName(QStringLiteral("frame"));
    toolBar->setFrameShape(QFrame::Panel);
    toolBar->setFrameShadow(QFrame::Plain);
    toolBar->setLineWidth(0);
    SetWindowColour(toolBar, calllistcolours::kToolBar);
    auto* toolBarLayout = new QVBoxLayout(toolBar);
    toolBarLayout->setObjectName(QStringLiteral("verticalLayout_3"));
    toolBarLayout->setContentsMargins(1, 1, 1, 0);
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->setSpacing(2);
    buttons->setContentsMargins(2, 5, 2, 5);
    tbExpandDrawCall = ToolButton(toolBar, "tb_ExpandDrawCall");
    tbExpandDrawCall->setAutoRaise(true);
    tbFilterOn = ToolButton(toolBar, "tb_filterOn");
    tbFilterOn->setIcon(CallListIcon(ECallListIcon::Filter, 24));
    // Checkable so the button's pressed state shows whether the filter is on; the frame also sets
    // it explicitly on each toggle.
    tbFilterOn->setCheckable(true);
    tbFilterDialog = ToolButton(toolBar, "tb_FilterDialog");
    tbFilterDialog->setIcon(CallListIcon(ECallListIcon::FilterConfig, 24));
    tbSearch = ToolButton(toolBar, "tb_search");
    tbSearch->setIcon(CallListIcon(ECallListIcon::Search, 24));
    // The key sequence goes through translation, so a translator can rebind the search shortcut.
    tbSearch->setShortcut(QKeySequence(QCoreApplication::translate("Calls", "Ctrl+F", "Calls|Search")));
    buttons->addWidget(tbExpandDrawCall);
    buttons->addWidget(Line(toolBar, "line", QFrame::VLine));
    buttons->addWidget(tbFilterOn);
    buttons->addWidget(tbFilterDialog);
    buttons->addWidget(Line(toolBar, "line_3", QFrame::VLine));
    buttons->addWidget(tbSearch);
    // The stretch keeps the buttons packed at the left edge.
    buttons->addStretch(1);
    toolBarLayout->addLayout(buttons);
    toolBarLayout->addWidget(Line(toolBar, "line_2", QFrame::HLine));
    verticalLayout->addWidget(toolBar);

    callViewComp = new QHBoxLayout();
    callViewComp->setObjectName(QStringLiteral("callViewComp"));
    callViewComp->setSpacing(0);
    auto* symbolsLayout = new QVBoxLayout();
    symbolsLayout->setObjectName(QStringLiteral("simbolosPreLayout"));
    symbolsFrame = new QFrame(owner);
    symbolsFrame->setObjectName(QStringLiteral("simbolsFrame"));
    // 19 is only a floor; the frame fixes the column to the row height once the row pool is sized.
    symbolsFrame->setMinimumWidth(19);
    SetWindowColour(symbolsFrame, calllistcolours::kSymbolColumn);
    symbolsLayout->addWidget(symbolsFrame);
    callViewComp->addLayout(symbolsLayout);

    viewCallLayout = new QVBoxLayout();
    viewCallLayout->setObjectName(QStringLiteral("viewCallLayout"));
    scrollArea = new QScrollArea(owner);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    // The row space follows the viewport's size, so its resize event is where the frame learns how
    // many rows fit.
    scrollArea->setWidgetResizable(true);
    // The list scrolls by its own scroll bar; the area only clips the rows.
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A dock may be lower than a row: let the rows' space shrink to nothing.
    scrollArea->setMinimumSize(1, 1);
    viewCallsSpace = new QWidget();
    viewCallsSpace->setObjectName(QStringLiteral("viewCallsSpace"));
    scrollArea->setWidget(viewCallsSpace);
    viewCallLayout->addWidget(scrollArea);
    viewCallLayout->setSpacing(0);
    horizontalScrollBar = new QScrollBar(Qt::Horizontal, owner);
    horizontalScrollBar->setObjectName(QStringLiteral("horizontalScrollBar"));
    horizontalScrollBar->setSingleStep(20);
    // Stays at 0..0 until the frame sets the range from the widest line on the page.
    horizontalScrollBar->setRange(0, 0);
    viewCallLayout->addWidget(horizontalScrollBar);
    callViewComp->addLayout(viewCallLayout, 1);

    verticalScrollBar = new QScrollBar(Qt::Vertical, owner);
    verticalScrollBar->setObjectName(QStringLiteral("verticalScrollBar"));
    // The range is counted in rows, so each step or page moves the list by exactly one call.
    verticalScrollBar->setPageStep(1);
    // Tracking makes dragging emit valueChanged on every move, so rows rebind while the thumb is
    // dragged.
    verticalScrollBar->setTracking(true);
    verticalScrollBar->setMinimumHeight(1);
    callViewComp->addWidget(verticalScrollBar);
    // Stretch 1 gives the list all the height below the tool bar.
    verticalLayout->addLayout(callViewComp, 1);
}
