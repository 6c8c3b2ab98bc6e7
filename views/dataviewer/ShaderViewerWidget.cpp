/*
 * Shows the recorded source of a shader call in an editor, with a caption naming the call and the
 * shader, plus the result and messages of a background compile. UpdateView finds the call's record
 * in the trace statistics, loads its text, sets the panel's shader stage and resets the compile
 * line. A later CompileResultChanged for the same panel fills in the summary and the clickable
 * message list. Clicking a message moves the cursor to its line. SLTUpdateCompiler passes the
 * configured compiler path to the shared edit controller.
 */
#include "dataviewer/ShaderViewerWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include "CompileMessages.h"
#include "ShaderEditController.h"
#include "ShaderEditPanel.h"
#include "ShaderEditor.h"
#include "ShaderHighlightController.h"
#include "TraceController.h"
#include "CallValues.h"
#include "TraceStatistics.h"
#include "apicall/CallInfo.h"
#include "data/TraceData.h"

namespace {
// GL shader-type enums, compared with the shaderType a source record carries.
const uint32_t kFragmentShader = 0x8B30, kVertexShader = 0x8B31;
} // namespace

CShaderViewerWidget::CShaderViewerWidget(QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags)
{
    horizontalLayout = new QVBoxLayout(this);
    horizontalLayout->setObjectName("horizontalLayout");
    horizontalLayout->setSpacing(0);
    horizontalLayout->setContentsMargins(0, 0, 0, 0);
    editor = new CShaderEditor(this);
    editor->SetContents("", true);
    horizontalLayout->addWidget(editor, 1);
    messages = new QListWidget(this);
    messages->setObjectName("compileMessages");
    // Capped at 90 pixels so a long message list never crowds out the editor. It stays hidden
    // until a compile reports at least one message.
    messages->setMaximumHeight(90);
    messages->hide();
    horizontalLayout->addWidget(messages);
    captionFrame = new QFrame(this);
    captionFrame->setFrameShape(QFrame::StyledPanel);
    captionLayout = new QHBoxLayout(captionFrame);
    caption = new QLabel("No data available", captionFrame);
    captionLayout->addWidget(caption, 1);
    compileResult = new QLabel(captionFrame);
    compileResult->setObjectName("compileResult");
    captionLayout->addWidget(compileResult);
    horizontalLayout->addWidget(captionFrame);

    // Results arrive for every editor panel of the program, so OnCompileResult keeps only the ones
    // whose id matches this editor's current panel.
    connect(CShaderEditController::Instance(), &CShaderEditController::CompileResultChanged, this,
            &CShaderViewerWidget::OnCompileResult);
    connect(messages, &QListWidget::itemClicked, this, &CShaderViewerWidget::OnMessageChosen);
    // Another compiler compiles the text again (the panel asks): the old result no longer holds.
    connect(CShaderEditController::Instance(), &CShaderEditController::CompilerSettingsChanged, this,
            [this](Settings::SCompiler, unsigned int mask) {
                // Only a change of the compiler path voids the shown result. Other changed
                // settings leave it as it is.
                if (mask & Settings::eCompilerCustomPath)
                    ResetCompileResult();
            });

    // The shared editor font, at 8 points for every shader editor of the program.
    CShaderHighlightController* look = CShaderHighlightController::Instance();
    QFont font = look->GetFont();
    font.setPointSize(8);
    // OnSetFont acts on the highlight controller, which is shared, so every editor built
    // afterwards uses 8 points as well.
    look->OnSetFont(font);
}

void CShaderViewerWidget::UpdateView(int idCall)
{
    // No statistics (no trace, or a failed open): nothing to look the call up in.
    CTraceController* controller = CTraceController::Instance();
    CTraceStatistics* statistics = controller->GetStatistics();
    CTraceData* trace = controller->GetTrace();
    if (!statistics || !trace || idCall <= 0)
        return;
    const SShaderSource* source = nullptr;
    // Linear search for the first record whose call number equals idCall. A call with no
    // shader-source record leaves the view untouched.
    for (const SShaderSource& s : *statistics->GetShaderSources())
        if (s.callNumber == uint32_t(idCall)) {
            source = &s;
            break;
        }
    if (!source)
        return;
    STraceCall* entry = trace->GetCall(source->callNumber);
    CGenCallInfo* info = entry ? entry->GetCallInfo() : nullptr;
    const std::vector<SApiTypeBase*>* arguments = info ? info->GetArguments() : nullptr;
    // A source call needs at least three arguments with a non-null third one. Anything shorter
    // leaves the previous contents on show.
    if (!arguments || arguments->size() < 3 || !(*arguments)[2])
        return;
    caption->setText("IdCall: " + QString::number(idCall) + "  " + "ShaderId: " + QString::number(source->shaderName));
    // The source as the call gave it (the call list keeps the quoted long text), so the compile
    // road sees what the device compiled.
    const std::string_view text = ShaderSourceText(entry->call.get());
    // A null data pointer, as from an empty view, loads an empty text rather than being
    // dereferenced.
    editor->SetContents(text.data() ? text.data() : "", true);
    // The stage is the shader's own (its glCreateShader), not a guess from the text: a vertex
    // shader without precision qualifiers still compiles as one.
    CShaderEditPanel* panel = editor->GetCurrentPanel();
    // Any other shaderType leaves the panel's document type as it was.
    if (panel && (source->shaderType == kVertexShader || source->shaderType == kFragmentShader))
        panel->SetDocType(source->shaderType == kFragmentShader ? eShaderDocGLSLESFragment : eShaderDocGLSLESVertex);
    ResetCompileResult();
    Q_EMIT onRequestFocus();
}

void CShaderViewerWidget::Clear()
{
    editor->SetContents("", true);
    caption->setText("No data available");
    ResetCompileResult();
}

void CShaderViewerWidget::ResetCompileResult()
{
    messages->clear();
    messages->hide();
    CShaderEditPanel* panel = editor->GetCurrentPanel();
    // "Compiling..." appears only when a result can come back: a panel exists, it holds text,
    // auto-compile is on and its document type compiles in the background. Otherwise the line is
    // left blank.
    const bool compiles = panel && !panel->document()->isEmpty() &&
                          CShaderEditController::Instance()->GetCompilerSettings().AutoCompile &&
                          CShaderEditController::SupportsBackgroundCompile(panel->GetDocType());
    compileResult->setText(compiles ? "Compiling..." : QString());
}

void CShaderViewerWidget::OnCompileResult(CXQFTHash panelId, SCompileResult result)
{
    CShaderEditPanel* panel = editor->GetCurrentPanel();
    if (!panel || panelId != panel->GetPanelId())
        return;
    compileResult->setText(CompileSummary(result));
    messages->clear();
    // The item's Qt::UserRole holds the message's line number for OnMessageChosen. Its colour is
    // the foreground of the warning or error format in the compiler settings.
    const SCompileMessages found = ParseCompileMessageLines(result.output);
    const Settings::SCompiler& colours = CShaderEditController::Instance()->GetCompilerSettings();
    for (const SCompileMessage& m : found.list) {
        auto* item = new QListWidgetItem(QString::fromLocal8Bit(m.text.CStr(), qsizetype(m.text.Length())), messages);
        item->setData(Qt::UserRole, m.line);
        item->setForeground((m.warning ? colours.WarningFormat : colours.ErrorFormat).foreground());
    }
    // An output with no recognised messages hides the list again.
    messages->setVisible(messages->count() > 0);
}

void CShaderViewerWidget::OnMessageChosen(QListWidgetItem* item)
{
    CShaderEditPanel* panel = editor->GetCurrentPanel();
    const int line = item ? item->data(Qt::UserRole).toInt() : 0;
    if (!panel || line <= 0 || line > panel->blockCount())
        return;
    panel->setTextCursor(QTextCursor(panel->document()->findBlockByNumber(line - 1)));
    panel->ensureCursorVisible();
    panel->setFocus();
}

void CShaderViewerWidget::SLTUpdateCompiler()
{
    Settings::SCompiler settings;
    // The path is converted to Latin-1, so characters outside that set do not survive the
    // conversion.
    const QByteArray path = CTraceController::Instance()->Options().ShaderCompilerPath().toLatin1();
    settings.CustomCompilerPath = CXQFTString(path.constData(), size_t(path.size()));
    settings.CompilerSelection = 4;
    // The mask names the two fields filled in here. Fields outside it in the default-built
    // settings are not part of the change.
    CShaderEditController::Instance()->SetCompilerSettings(settings, Settings::eCompilerCustomPath |
                                                                         Settings::eCompilerSelection);
}
