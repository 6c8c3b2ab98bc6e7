/*
 * Implements the default prompts as real modal boxes and file dialogs. Every message method goes
 * through one helper that builds a QMessageBox, sets its default button and any informative text,
 * widens it to its title and runs it modally. The save dialog takes its default suffix from the
 * filter text, while the open and folder prompts are Qt's static dialogs with no parent.
 */
#include "UserPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QRegularExpression>
#include <QSpacerItem>

namespace {
// Returns the button the user pressed: exec blocks until the box closes, and the int it returns is
// cast back to a standard button. An empty informative text adds no informative section.
QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                                const QString& informative = QString())
{
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    if (!informative.isEmpty())
        box.setInformativeText(informative);
    // Widening comes before exec so the spacer is already in the layout when the box is first
    // sized.
    FitMessageBoxToTitle(box);
    return QMessageBox::StandardButton(box.exec());
}
} // namespace

void FitMessageBoxToTitle(QMessageBox& box)
{
    // A box sized to a short text is narrower than its title, which the window frame then cuts
    // ("Error ...g file"): a spacer under the contents keeps it as wide as the title, with room
    // for the frame's icon and buttons beside it.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // A box whose layout is not a grid is left at its own width.
    if (!grid)
        return;
    // The width is the title measured with the application font, plus 120 pixels of room for the
    // frame's icon and buttons.
    const int width = QFontMetrics(QApplication::font()).horizontalAdvance(box.windowTitle()) + 120;
    // The spacer goes in a new row below all existing rows and spans every column; its zero height
    // means only the width changes.
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
}

QMessageBox::StandardButton CUserPrompts::Warning(QWidget* parent, const QString& title, const QString& text,
                                                  QMessageBox::StandardButtons buttons,
                                                  QMessageBox::StandardButton defaultButton)
{
    return Ask(parent, QMessageBox::Warning, title, text, buttons, defaultButton);
}

void CUserPrompts::Critical(QWidget* parent, const QString& title, const QString& text)
{
    // Critical and Information drop the result, since a lone OK button leaves nothing to choose.
    Ask(parent, QMessageBox::Critical, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

void CUserPrompts::Information(QWidget* parent, const QString& title, const QString& text)
{
    Ask(parent, QMessageBox::Information, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

QString CUserPrompts::OpenFileName(const QString& caption, const QString& filter)
{
    return QFileDialog::getOpenFileName(nullptr, caption, QString(), filter);
}

QString CUserPrompts::SaveFileName(const QString& caption, const QString& folder, const QString& filter)
{
    QFileDialog dialog(nullptr, caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // Takes the first "(*.ext" in the filter, so "TraceFile (*.xqft)" captures "xqft". "Compiler
    // (*)" has no word after "*." and sets no suffix.
    const QRegularExpressionMatch extension = QRegularExpression(R"(\(\*\.(\w+))").match(filter);
    if (extension.hasMatch())
        dialog.setDefaultSuffix(extension.captured(1));
    // Cancel, or an accept with no file, gives an empty string, which callers treat as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

QString CUserPrompts::ExistingDirectory(const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(nullptr, caption, folder);
}

void CUserPrompts::Detailed(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                            const QString& informative)
{
    Ask(parent, icon, title, text, QMessageBox::Ok, QMessageBox::Ok, informative);
}

QString CUserPrompts::OpenFileNameIn(const QString& caption, const QString& folder, const QString& filter)
{
    return QFileDialog::getOpenFileName(nullptr, caption, folder, filter);
}
