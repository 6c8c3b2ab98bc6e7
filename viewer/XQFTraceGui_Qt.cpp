/*
 * Builds the trace viewer's main window: its menus and actions are made by hand, and dock panels
 * for statistics, output, states, image analysis and data viewing surround the call list. Every
 * panel is wired to the CTraceController singleton, whose trace and frame signals fan out to all
 * views and to this window's slots, which keep the title, frame label and frame slider in step.
 * Slider value changes go back to the controller as frame requests, so each slider update made in
 * answer to the controller is signal-blocked. Build order matters: SetupUi creates menuView before
 * any dock adds its toggle, the output viewer exists before the image analysis dock connects to
 * it, and the texture and shader lists exist before the data viewer connects to them. A first run
 * sizes the window to its screen, and the first show fits the real window frame inside the
 * available area.
 */
#include "XQFTraceGui_Qt.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QTimer>
#include <QUrl>

#include "AppIcons.h"
#include "GeneralOptionsDialog.h"
#include "NetworkDialog.h"
#include "RecentFilesMenu.h"
#include "TraceController.h"
#include "calllist/ViewCallsFrame.h"
#include "dataviewer/DataViewerWidget.h"
#include "dataviewer/FrameBufferWidget.h"
#include "dataviewer/ShaderViewerWidget.h"
#include "dataviewer/TextureViewerWidget.h"
#include "imageanalysis/ImageAnalysisWidget.h"
#include "output/OutputViewerWidget.h"
#include "output/OutputWidget.h"
#include "search/SearchViewerWidget.h"
#include "renderstate/RenderStateWidget.h"
#include "states/ShaderListWidget.h"
#include "states/StatesWidget.h"
#include "states/TextureListWidget.h"
#include "statistics/CallSummaryFrame.h"
#include "statistics/FrameSummaryFrame.h"
#include "statistics/StatisticViewerWidget.h"
#include "data/TraceData.h"

#include <algorithm>

namespace {
// Shown in every window title as major.minor.
const int kVersionMajor = 3;
const int kVersionMinor = 0;
// Timeout in milliseconds for status messages that fade.
const int kStatusTimeout = 10000;
// Inner size used when no screen area is known; FittedSize shrinks it to fit a smaller area.
const QSize kDefaultSize(941, 768);
// Frame assumed before the window manager has framed the window: 2 pixels at the sides and bottom,
// 30 on top.
const QMargins kAssumedFrame(2, 30, 2, 2);

// The frame slider: the keys move forward (Right, Down, Page Down, End) and back (Left, Up, Page
// Up, Home) through the frames. A scroll bar's own keys would take Right back a frame: Qt inverts
// a scroll bar's controls so that Page Down scrolls down.
class CFrameSlider : public QScrollBar
{
public:
    using QScrollBar::QScrollBar;

protected:
    // A handled key runs the matching slider action and is accepted. Any other key goes to
    // QScrollBar unchanged.
    void keyPressEvent(QKeyEvent* event) override
    {
        switch (event->key()) {
        case Qt::Key_Right:
        case Qt::Key_Down: triggerAction(SliderSingleStepAdd); break;
        case Qt::Key_Left:
        case Qt::Key_Up: triggerAction(SliderSingleStepSub); break;
        case Qt::Key_PageDown: triggerAction(SliderPageStepAdd); break;
        case Qt::Key_PageUp: triggerAction(SliderPageStepSub); break;
        case Qt::Key_Home: triggerAction(SliderToMinimum); break;
        case Qt::Key_End: triggerAction(SliderToMaximum); break;
        default: QScrollBar::keyPressEvent(event); return;
        }
        event->accept();
    }
};
} // namespace

// A first run takes the whole available area less the frame: 1920x1040 with the assumed frame
// gives 1916x1008. With no valid area, the default size is used.
QSize XQFTraceGui_Qt::FirstRunSize(const QRect& available, const QMargins& frame)
{
    return available.isValid() ? FittedSize(available.size(), available, frame) : kDefaultSize;
}

// The wanted size is bounded by the available area less the frame: 941x768 in an 800x600 area with
// margins 2,30,2,2 gives 796x568. The 1x1 floor keeps a tiny area from producing an empty size.
// With no valid area, the wanted size is kept.
QSize XQFTraceGui_Qt::FittedSize(const QSize& wanted, const QRect& available, const QMargins& frame)
{
    if (!available.isValid())
        return wanted;
    const QSize room = available.size().shrunkBy(frame);
    return wanted.boundedTo(room).expandedTo(QSize(1, 1));
}

void XQFTraceGui_Qt::FitFrameToScreen()
{
    // Nothing is done without a screen, when maximised or full screen, or when the framed window
    // already lies within the available area.
    const QScreen* on = screen();
    if (!on || isMaximized() || isFullScreen())
        return;
    const QRect available = on->availableGeometry();
    const QRect frame = frameGeometry(), inner = geometry();
    if (available.contains(frame))
        return;
    // The real margins are the gaps between the frame geometry and the inner geometry.
    const QMargins margins(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                           frame.bottom() - inner.bottom());
    resize(FittedSize(inner.size(), available, margins));
    // The frame's top left inside the area, the frame then inside it whole.
    const QSize outer = size().grownBy(margins);
    // std::max keeps the upper bound at or above the lower one when the framed window is wider or
    // taller than the area, as std::clamp requires. For example, an area with left 0 and right
    // 1919, an outer width of 945 and a frame left of 1500 give x = 975.
    const int x = std::clamp(frame.left(), available.left(),
                             std::max(available.left(), available.right() + 1 - outer.width()));
    const int y = std::clamp(frame.top(), available.top(),
                             std::max(available.top(), available.bottom() + 1 - outer.height()));
    move(x, y);
}

void XQFTraceGui_Qt::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Fitting runs on the first show only.
    if (m_fitted)
        return;
    m_fitted = true;
    // A size chosen since the window was built (a test's, a program's) is kept as chosen.
    if (size() != m_builtSize)
        return;
    // Once now, and again once the window manager has framed the window.
    QTimer::singleShot(0, this, &XQFTraceGui_Qt::FitFrameToScreen);
    QTimer::singleShot(300, this, &XQFTraceGui_Qt::FitFrameToScreen);
}

QString XQFTraceGui_Qt::TitleFor(const QString& filePath)
{
    // A file name is rebuilt without its folder: the base name up to the first dot, then the
    // complete suffix. For example, /traces/run.1.xqft gives XQFTraceGUI 3.0 run.1.xqft.
    QString title = QString::asprintf("XQFTraceGUI %d.%d", kVersionMajor, kVersionMinor);
    if (!filePath.isEmpty()) {
        const QFileInfo info(filePath);
        title += " " + info.baseName() + "." + info.completeSuffix();
    }
    return title;
}

XQFTraceGui_Qt::XQFTraceGui_Qt(QWidget* parent, Qt::WindowFlags flags) : QMainWindow(parent, flags)
{
    // SetupUi must come first, because it creates the menus and actions that the docks and
    // connections below use.
    SetupUi();

    auto* callList = new CViewCallsFrame(this);
    // Later methods static_cast m_callList back to CViewCallsFrame, which holds because it is made
    // here as one.
    m_callList = callList;
    setCentralWidget(m_callList);
    CTraceController* controller = CTraceController::Instance();
    connect(controller, &CTraceController::SIGTraceUpdate, callList,
            qOverload<bool>(&CViewCallsFrame::SLTUpdatedTrace));
    connect(controller, &CTraceController::SIGFrameUpdate, callList, &CViewCallsFrame::SLTUpdatedCurrFrame);
    connect(controller, &CTraceController::SIGRequestedShowCall, callList,
            qOverload<int>(&CViewCallsFrame::SLTRequestedShowCall));

    // The order matters: output comes before image analysis, whose dock connects to
    // m_outputViewer, and states come before the data viewer, which connects to m_textureList and
    // m_shaderList.
    BuildStatisticsDock();
    BuildOutputDock();
    BuildStatesDock();
    BuildImageAnalysisDock();
    BuildDataViewerDock();
    m_networkDialog = new CNetworkDialog(this);

    // The form's "Open Recent" submenu is only a placeholder for the recent-files menu.
    m_recentFilesMenu = new CRecentFilesMenu("Open Recent File", this);
    m_recentFilesMenu->setIcon(AppIcon(EAppIcon::Open));
    // The recent-files menu is inserted before the placeholder's action, and the placeholder is
    // then removed and deleted, leaving menuOpen_Recently null.
    menuFile->insertMenu(menuOpen_Recently->menuAction(), m_recentFilesMenu);
    menuFile->removeAction(menuOpen_Recently->menuAction());
    delete menuOpen_Recently;
    menuOpen_Recently = nullptr;

    m_frameLabel = new QLabel("Frame: ", this);
    m_frameLabel->setFrameShape(QFrame::Panel);
    m_frameLabel->setFrameShadow(QFrame::Sunken);
    statusBar()->addPermanentWidget(m_frameLabel);
    m_frameSlider = new CFrameSlider(Qt::Horizontal, this);
    // Until a trace opens, the slider has a single position.
    m_frameSlider->setRange(1, 1);
    m_frameSlider->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // The slider is the way to change frames: it takes the keyboard focus (a click or Tab) and
    // then the arrows, Page Up/Down, Home and End.
    m_frameSlider->setObjectName("frameSlider");
    m_frameSlider->setFocusPolicy(Qt::StrongFocus);
    m_frameSlider->setToolTip("Frame: the arrow keys, Page Up/Down, Home and End move through the frames");
    statusBar()->addPermanentWidget(m_frameSlider);
    // This first message stays 20 seconds, longer than kStatusTimeout.
    statusBar()->showMessage("Ready.", 20000);

    BuildSearchAndFilterDialogs();
    m_optionsDialog = new CGeneralOptionsDialog(this);

    CTraceController::Instance()->Init(this, m_recentFilesMenu);
    // The shader viewer's editor starts with the compiler the options name.
    m_shaderViewer->SLTUpdateCompiler();
    // The title names no trace until one opens; it replaces the plain title that RetranslateUi
    // set.
    setWindowTitle(TitleFor(QString()));

    MakeConnections();

    // A first run uses the screen it starts on: its available area, the frame around the window.
    const bool firstRun = !CTraceController::Instance()->RestoredWindowState();
    // Only without a restored window state does the window take the screen's available area and
    // move to its top left.
    if (const QScreen* on = screen(); firstRun && on) {
        resize(FirstRunSize(on->availableGeometry(), kAssumedFrame));
        move(on->availableGeometry().topLeft());
    }
    // Recorded after any first-run resize; showEvent fits the window only while its size still
    // equals this one.
    m_builtSize = size();
    const QStringList args = QCoreApplication::arguments();
    // A first command-line argument, when given, is opened as a trace.
    if (args.size() > 1)
        CTraceController::Instance()->SLTOpenTrace(args.at(1));
}

XQFTraceGui_Qt::~XQFTraceGui_Qt()
{
    // The window state is saved through the controller when the window is destroyed.
    CTraceController::Instance()->SaveWindowState();
}

void XQFTraceGui_Qt::SetupUi()
{
    setObjectName("XQFTraceGui_QtClass");
    // The frame is not known before the window manager puts it around the window: a title bar's
    // height is assumed here, and the first show fits what the frame really takes.
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    if (shown)
        resize(FittedSize(kDefaultSize, shown->availableGeometry(), kAssumedFrame));
    else
        resize(kDefaultSize);
    setWindowIcon(AppIcon(EAppIcon::Application));
    setAcceptDrops(true);

    // Each action is owned by the window and named for connectSlotsByName. The icon is optional,
    // hence the pointer.
    auto makeAction = [this](QAction*& a, const char* name, EAppIcon* icon = nullptr) {
        a = new QAction(this);
        a->setObjectName(name);
        if (icon)
            a->setIcon(AppIcon(*icon));
    };
    // These are locals because makeAction takes the icon by pointer.
    EAppIcon open = EAppIcon::Open, exportIcon = EAppIcon::Export, exitIcon = EAppIcon::Exit,
             help = EAppIcon::Help, about = EAppIcon::About, feedback = EAppIcon::Feedback,
             update = EAppIcon::Update, remote = EAppIcon::Remote, prefs = EAppIcon::Preferences;
    makeAction(actionOpen, "actionOpen", &open);
    makeAction(actionQuitExit, "actionQuitExit", &exitIcon);
    makeAction(actionSaveCurrentFrame, "actionSaveCurrentFrame", &exportIcon);
    makeAction(actionSaveAll, "actionSaveAll", &exportIcon);
    makeAction(actionSaveShaders, "actionSaveShaders", &exportIcon);
    makeAction(actionSaveFramesStatistics, "actionSaveFramesStatistics", &exportIcon);
    makeAction(actionSaveCallsStatistics, "actionSaveCallsStatistics", &exportIcon);
    makeAction(actionTrace_Manager, "actionTrace_Manager");
    // The Trace Manager entry is listed but disabled.
    actionTrace_Manager->setEnabled(false);
    makeAction(actionRemoteController, "actionRemoteController", &remote);
    makeAction(actionOptions, "actionOptions", &prefs);
    makeAction(actionHelp, "actionHelp", &help);
    makeAction(actionFeedback, "actionFeedback", &feedback);
    makeAction(actionAbout, "actionAbout", &about);
    makeAction(actionCheck_for_Updates, "actionCheck_for_Updates", &update);
    makeAction(action, "action");
    makeAction(actionQuit, "actionQuit");
    makeAction(actionEnumerate_Frames_Call_Comp, "actionEnumerate_Frames_Call_Comp");
    // This option starts checked; Include Data below starts unchecked.
    actionEnumerate_Frames_Call_Comp->setCheckable(true);
    actionEnumerate_Frames_Call_Comp->setChecked(true);
    makeAction(actionInclude_Data, "actionInclude_Data");
    actionInclude_Data->setCheckable(true);

    QMenuBar* bar = menuBar();
    bar->setObjectName("menuBar");
    menuFile = new QMenu(bar);
    menuFile->setObjectName("menuFile");
    menuOpen_Recently = new QMenu(menuFile);
    menuOpen_Recently->setObjectName("menuOpen_Recently");
    menuSave = new QMenu(menuFile);
    menuSave->setObjectName("menuSave");
    menuSave->setIcon(AppIcon(EAppIcon::Export));
    menuTools = new QMenu(bar);
    menuTools->setObjectName("menuTools");
    menuView = new QMenu(bar);
    menuView->setObjectName("menuView");
    menuHelp = new QMenu(bar);
    menuHelp->setObjectName("menuHelp");

    bar->addAction(menuFile->menuAction());
    bar->addAction(menuTools->menuAction());
    bar->addAction(menuView->menuAction());
    bar->addAction(menuHelp->menuAction());
    menuFile->addAction(actionOpen);
    menuFile->addAction(menuOpen_Recently->menuAction());
    menuFile->addAction(menuSave->menuAction());
    menuFile->addSeparator();
    menuFile->addAction(actionQuitExit);
    menuSave->addAction(actionSaveCurrentFrame);
    menuSave->addAction(actionSaveAll);
    menuSave->addSeparator();
    menuSave->addAction(actionSaveShaders);
    menuSave->addSeparator();
    menuSave->addAction(actionSaveFramesStatistics);
    menuSave->addAction(actionSaveCallsStatistics);
    menuTools->addAction(actionTrace_Manager);
    menuTools->addAction(actionRemoteController);
    menuTools->addAction(actionOptions);
    menuHelp->addAction(actionHelp);
    menuHelp->addAction(actionFeedback);
    menuHelp->addAction(actionAbout);
    menuHelp->addSeparator();
    menuHelp->addAction(actionCheck_for_Updates);

    statusBar()->setObjectName("statusBar");
    // Texts are set before connectSlotsByName, which matches slots to the object names set above.
    RetranslateUi();
    QMetaObject::connectSlotsByName(this);
}

void XQFTraceGui_Qt::RetranslateUi()
{
    // The constructor replaces this plain title through TitleFor.
    setWindowTitle("XQFTraceGUI");
    actionOpen->setText("Open");
    actionQuitExit->setText("Exit");
    actionSaveCurrentFrame->setText("Current Frame (.txt)");
    actionSaveAll->setText("All Frames (.txt)");
    actionSaveShaders->setText("Shaders (.txt)");
    actionSaveFramesStatistics->setText("Frame Statistics (.csv)");
    actionSaveCallsStatistics->setText("Call Statistics (.csv)");
    actionTrace_Manager->setText("Trace Manager");
    actionRemoteController->setText("Remote Controller...");
    actionOptions->setText("Preferences...");
    actionHelp->setText("XQFTrace Help");
    actionFeedback->setText("Feedback...");
    actionAbout->setText("About...");
    actionCheck_for_Updates->setText("Check for Updates");
    action->setText("....");
    actionQuit->setText("Quit");
    actionEnumerate_Frames_Call_Comp->setText("Enumerate Frames/Call (Comp)");
    actionInclude_Data->setText("Include Data");
    menuFile->setTitle("File");
    menuOpen_Recently->setTitle("Open Recent");
    menuSave->setTitle("Export");
    menuTools->setTitle("Tools");
    menuView->setTitle("View");
    menuHelp->setTitle("Help");
}

QDockWidget* XQFTraceGui_Qt::AddDock(QDockWidget* dock, const char* menuText, Qt::DockWidgetArea area)
{
    // The dock's own toggle action becomes its View menu entry, so the entry's check mark follows
    // the dock's visibility.
    QAction* toggle = dock->toggleViewAction();
    toggle->setText(menuText);
    menuView->addAction(toggle);
    addDockWidget(area, dock);
    return dock;
}

void XQFTraceGui_Qt::BuildStatisticsDock()
{
    m_frameSummary = new CFrameSummaryFrame();
    m_callSummary = new CCallSummaryFrame();
    // Made without a parent, as the states dock: the window docks it where the placeholder stood.
    auto* statistics = new CStatisticViewerWidget(nullptr, {}, m_frameSummary, m_callSummary);
    // AddDock adds the toggle to menuView, which SetupUi must already have made.
    m_statisticsDock = AddDock(statistics, "Show Statistics", Qt::LeftDockWidgetArea);

    CTraceController* controller = CTraceController::Instance();
    connect(controller, &CTraceController::SIGTraceUpdate, m_frameSummary,
            qOverload<bool>(&CFrameSummaryFrame::SLTUpdatedTrace));
    connect(controller, &CTraceController::SIGTraceUpdate, m_callSummary,
            qOverload<bool>(&CCallSummaryFrame::SLTUpdatedTrace));
    connect(controller, &CTraceController::SIGTraceUpdate, statistics,
            qOverload<bool>(&CStatisticViewerWidget::SLTUpdatedTrace));
    connect(controller, &CTraceController::SIGFrameUpdate, m_frameSummary, &CFrameSummaryFrame::SLTUpdatedCurrFrame);
    connect(controller, &CTraceController::SIGFrameUpdate, m_callSummary, &CCallSummaryFrame::SLTUpdatedCurrFrame);
}

void XQFTraceGui_Qt::BuildOutputDock()
{
    m_outputViewer = new COutputViewerWidget();
    m_searchResults = new CSearchViewerWidget();
    // Unlike the statistics dock, the output dock is parented to the window directly.
    m_outputDock = new COutputWidget(this, {}, m_searchResults, m_outputViewer);
    AddDock(m_outputDock, "Show Output", Qt::LeftDockWidgetArea);

    CTraceController* controller = CTraceController::Instance();
    connect(controller, &CTraceController::SIGTraceUpdate, m_outputDock,
            qOverload<bool>(&COutputWidget::SLTUpdatedTrace));
    connect(controller, &CTraceController::SIGTraceUpdate, m_outputViewer,
            qOverload<bool>(&COutputViewerWidget::SLTUpdatedTrace));
}

void XQFTraceGui_Qt::BuildImageAnalysisDock()
{
    // Built, the dock sends the standard streams to output.log.
    m_imageAnalysisDock = new CImageAnalysisWidget(this);
    AddDock(m_imageAnalysisDock, "Show Image Analysis", Qt::RightDockWidgetArea);
    // This needs m_outputViewer, which BuildOutputDock makes.
    connect(m_imageAnalysisDock, &CImageAnalysisWidget::SIGImaAnaOutput, m_outputViewer,
            &COutputViewerWidget::SLTUpdateOutput);
}

void XQFTraceGui_Qt::BuildStatesDock()
{
    m_renderState = new CRenderStateWidget();
    m_textureList = new CTextureListWidget();
    m_shaderList = new CShaderListWidget();
    auto* states = new CStatesWidget(this, {}, m_renderState, m_textureList, m_shaderList);
    m_statesDock = AddDock(states, "Show States", Qt::LeftDockWidgetArea);

    CTraceController* controller = CTraceController::Instance();
    connect(controller, &CTraceController::SIGTraceUpdate, states, qOverload<bool>(&CStatesWidget::SLTUpdatedTrace));
    connect(controller, &CTraceController::SIGFrameUpdate, states, &CStatesWidget::SLTUpdatedCurrFrame);
    // The static_cast relies on m_callList being the CViewCallsFrame the constructor made.
    connect(static_cast<CViewCallsFrame*>(m_callList), &CViewCallsFrame::SIGRequestUpdateRenderState, m_renderState,
            &CRenderStateWidget::SLTUpdateRenderStateCall);
}

void XQFTraceGui_Qt::BuildDataViewerDock()
{
    m_textureViewer = new CTextureViewerWidget();
    m_frameBufferViewer = new CFrameBufferWidget();
    m_shaderViewer = new CShaderViewerWidget();
    auto* viewers = new CDataViewerWidget(nullptr, {}, m_textureViewer, m_frameBufferViewer, m_shaderViewer);
    m_dataViewerDock = AddDock(viewers, "Show Data Viewer", Qt::RightDockWidgetArea);

    CTraceController* controller = CTraceController::Instance();
    auto* callList = static_cast<CViewCallsFrame*>(m_callList);
    connect(controller, &CTraceController::SIGTraceUpdate, viewers,
            qOverload<bool>(&CDataViewerWidget::SLTUpdatedTrace));
    connect(controller, &CTraceController::SIGFrameUpdate, viewers, &CDataViewerWidget::SLTUpdatedCurrFrame);
    // This uses m_textureList and m_shaderList from BuildStatesDock, which must run first.
    connect(m_textureList, &CTextureListWidget::TextureSelected, m_textureViewer,
            qOverload<int, QPixmap*>(&CTextureViewerWidget::UpdateView));
    // The alpha setting flows back from the viewer to the texture list.
    connect(m_textureViewer, &CTextureViewerWidget::AlphaShownChanged, m_textureList,
            &CTextureListWidget::SetAlphaShown);
    connect(m_shaderList, &CShaderListWidget::ShaderSelected, m_shaderViewer, &CShaderViewerWidget::UpdateView);
    connect(callList, &CViewCallsFrame::SIGRequestShowImage, m_textureViewer,
            qOverload<int>(&CTextureViewerWidget::UpdateView));
    connect(callList, &CViewCallsFrame::SIGViewShaderRequest, m_shaderViewer, &CShaderViewerWidget::UpdateView);
}

void XQFTraceGui_Qt::SLTOptionDialogUpdated()
{
    // After the options dialog is accepted, the shader editor takes up the compiler again.
    m_shaderViewer->SLTUpdateCompiler();
}

void XQFTraceGui_Qt::MakeConnections()
{
    CTraceController* controller = CTraceController::Instance();
    // Every slider value change asks the controller for that frame. Slots that set the slider
    // block its signals so that they do not ask again.
    connect(m_frameSlider, &QScrollBar::valueChanged, controller, &CTraceController::SLTRequestUpdateFrame);
    connect(controller, &CTraceController::SIGTraceUpdate, this, qOverload<bool>(&XQFTraceGui_Qt::SLTUpdatedTrace));
    connect(controller, &CTraceController::SIGFrameUpdate, this, &XQFTraceGui_Qt::SLTUpdatedCurrFrame);
    connect(controller, &CTraceController::SIGUpdateTemporalStatusBar, this,
            &XQFTraceGui_Qt::SLTUpdateTemporalStatusBar);
    // The message is cleared only while it is still the given text, so a newer message is kept.
    connect(controller, &CTraceController::SIGClearTemporalStatusBar, this, [this](const QString& text) {
        if (statusBar()->currentMessage() == text)
            statusBar()->clearMessage();
    });

    // The image analysis renders while the signals are served: connected last, so that the other views
    // show the new frame first.
    auto* callList = static_cast<CViewCallsFrame*>(m_callList);
    CImageAnalysisWidget* analysis = m_imageAnalysisDock;
    connect(controller, &CTraceController::SIGTraceUpdate, analysis,
            qOverload<bool>(&CImageAnalysisWidget::SLTUpdatedTrace));
    connect(controller, &CTraceController::SIGFrameUpdate, analysis, &CImageAnalysisWidget::SLTUpdatedCurrFrame);
    connect(controller, &CTraceController::SIGRedrawImageAnalsys, analysis, &CImageAnalysisWidget::SLTUpdatedCurrFrame);
    connect(callList, &CViewCallsFrame::SIGRequestImageAnalysRange, analysis,
            &CImageAnalysisWidget::SLTRequestedUpdateRange);
    connect(analysis, &CImageAnalysisWidget::SIGUpdateScrubbers, callList,
            &CViewCallsFrame::SLTUpdateRangeImageAnalysis);

    connect(actionOpen, &QAction::triggered, controller, qOverload<>(&CTraceController::SLTOpenTrace));
    connect(actionRemoteController, &QAction::triggered, m_networkDialog, &QWidget::show);
    // Exit closes every top-level window, not only this one.
    connect(actionQuitExit, &QAction::triggered, qApp, &QApplication::closeAllWindows);
    connect(actionSaveCurrentFrame, &QAction::triggered, controller, &CTraceController::STLSaveFrame);
    connect(actionSaveAll, &QAction::triggered, controller, qOverload<>(&CTraceController::STLSaveFrames));
    connect(actionSaveShaders, &QAction::triggered, controller, &CTraceController::SLTSaveShaders);
    connect(actionSaveFramesStatistics, &QAction::triggered, controller, &CTraceController::STLSaveFrameSummary);
    connect(actionSaveCallsStatistics, &QAction::triggered, controller, &CTraceController::STLSaveCallsSummary);
    connect(actionOptions, &QAction::triggered, m_optionsDialog, &QWidget::show);
    connect(actionHelp, &QAction::triggered, controller, &CTraceController::SLTHelp);
    connect(actionFeedback, &QAction::triggered, controller, &CTraceController::SLTFeedback);
    connect(actionAbout, &QAction::triggered, controller, &CTraceController::SLTAbout);
    connect(actionCheck_for_Updates, &QAction::triggered, controller, &CTraceController::SLTForceCheckForUpdates);
    connect(m_optionsDialog, &QDialog::accepted, this, &XQFTraceGui_Qt::SLTOptionDialogUpdated);
}

void XQFTraceGui_Qt::SLTUpdatedTrace(bool clean)
{
    // A clean update resets the window to its no-trace state: Export disabled, plain title, empty
    // frame label and a one-position slider.
    if (clean) {
        // The window names no trace and no frame until the next one opens (an open that fails
        // leaves none).
        menuSave->setEnabled(false);
        setWindowTitle(TitleFor(QString()));
        m_frameLabel->setText("Frame: ");
        {
            // Blocked so that the reset range does not request a frame.
            const QSignalBlocker block(m_frameSlider);
            m_frameSlider->setRange(1, 1);
        }
        statusBar()->clearMessage();
        return;
    }
    menuSave->setEnabled(true);
    CTraceController* controller = CTraceController::Instance();
    setWindowTitle(TitleFor(controller->GetFilePath()));
    CTraceData* trace = controller->GetTrace();
    // Without a trace, both numbers are 0.
    const int current = trace ? trace->GetCurrentFrameNumber() : 0;
    const int count = trace ? trace->GetFrameCount() : 0;
    m_frameLabel->setText(QString("Frame %1 of %2 ").arg(current).arg(count));
    {
        // A new range can clamp the old value; that must not request a frame.
        const QSignalBlocker block(m_frameSlider);
        // The slider runs from the current frame number up to the frame count.
        m_frameSlider->setRange(current, count);
    }
    m_frameSlider->adjustSize();
    // The slider is kept at least 250 pixels wide in the status bar.
    m_frameSlider->setMinimumWidth(250);
    statusBar()->showMessage("File opened: " + QFileInfo(controller->GetFilePath()).fileName(), kStatusTimeout);
    statusBar()->update();
}

void XQFTraceGui_Qt::SLTUpdatedCurrFrame()
{
    CTraceData* trace = CTraceController::Instance()->GetTrace();
    const int current = trace ? trace->GetCurrentFrameNumber() : 0;
    const int count = trace ? trace->GetFrameCount() : 0;
    m_frameLabel->setText(QString("Frame %1 of %2 ").arg(current).arg(count));
    // Blocked so that following the controller's frame does not send the value back as a new
    // request.
    const QSignalBlocker block(m_frameSlider);
    m_frameSlider->setValue(current);
}

void XQFTraceGui_Qt::SLTopenRecentFile()
{
    // Only an action opens a file, using the path in its data; any other sender does nothing.
    if (auto* a = qobject_cast<QAction*>(sender()))
        CTraceController::Instance()->SLTOpenTrace(a->data().toString());
}

void XQFTraceGui_Qt::SLTUpdateTemporalStatusBar(QString text)
{
    // The message fades after kStatusTimeout, and update requests a repaint of the bar.
    statusBar()->showMessage(text, kStatusTimeout);
    statusBar()->update();
}

void XQFTraceGui_Qt::SLTOpenDraggedFile()
{
    CTraceController::Instance()->SLTOpenTrace(m_draggedFile);
}

void XQFTraceGui_Qt::dragEnterEvent(QDragEnterEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    // Only the first URL is checked, and only a case-sensitive .xqft ending is accepted. Other
    // drags are left unaccepted, so no drop follows.
    if (!urls.isEmpty() && urls.first().toLocalFile().endsWith(".xqft", Qt::CaseSensitive))
        event->acceptProposedAction();
}

void XQFTraceGui_Qt::dropEvent(QDropEvent* event)
{
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    const QString file = urls.first().toLocalFile();
    if (file.isEmpty())
        return;
    // The path is kept and opened 100 ms later, after the drop event has returned.
    m_draggedFile = file;
    QTimer::singleShot(100, this, &XQFTraceGui_Qt::SLTOpenDraggedFile);
}
