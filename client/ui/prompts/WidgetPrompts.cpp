/*
 * Answers the prompts with Qt dialogs, each run modally over Parent: the widget given at
 * construction when set, else the active window. The message boxes share Ask, which titles them
 * with Caption. The file dialogs convert their filters with QtNameFilters, and SaveFileName also
 * takes its default suffix from the first filter.
 */
#include "client/ui/prompts/WidgetPrompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QPrintDialog>
#include <QUrl>

using namespace Qt::Literals::StringLiterals;

namespace {

// Filters written as "description|pattern|description|pattern" become Qt's
// "description (pattern);;..."; Qt's own form passes unchanged.
QStringList QtNameFilters(const QString& filter)
{
    // Without a bar, the text is read as Qt's own ;;-separated list; empty parts are dropped, so
    // an empty filter gives no filters.
    if (!filter.contains(u'|'))
        return filter.split(u";;"_s, Qt::SkipEmptyParts);
    QStringList filters;
    const QStringList parts = filter.split(u'|');
    // Parts are read in pairs, and a trailing description with no pattern is dropped. For example,
    // "Text|*.txt;*.log" gives "Text (*.txt *.log)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString patterns = QString(parts[i + 1]).replace(u';', u' ');
        // A description that already has a bracket is kept as it is, without the patterns.
        filters.append(parts[i].contains(u'(') ? parts[i] : parts[i] + u" ("_s + patterns + u')');
    }
    return filters;
}

// "txt" for a first filter of "Text Files (*.txt)"; empty for "*.*" and "*".
QString FirstSuffix(const QStringList& filters)
{
    const QString first = filters.value(0);
    // With no bracket, lastIndexOf gives -1, so mid(0) takes the whole text as the pattern.
    const qsizetype open = first.lastIndexOf(u'(');
    // Only the first pattern inside the brackets counts: for "Data (*.csv *.txt)" it is "*.csv",
    // which gives "csv".
    const QString pattern = first.mid(open + 1).section(u')', 0, 0).section(u' ', 0, 0);
    const QString suffix = pattern.startsWith(u"*."_s) ? pattern.mid(2) : QString();
    // A suffix that still holds a wildcard, such as "*" from "*.*", gives no default suffix.
    return suffix.contains(u'*') ? QString() : suffix;
}

} // namespace

TWidgetPrompts::TWidgetPrompts(QWidget* parent)
    : FParent(parent)
{}

QWidget* TWidgetPrompts::Parent() const
{
    return FParent ? FParent.data() : QApplication::activeWindow();
}

QMessageBox::StandardButton TWidgetPrompts::Ask(QMessageBox::Icon icon, const QString& text,
                                                QMessageBox::StandardButtons buttons) const
{
    QMessageBox box(icon, Caption.toString(), text, buttons, Parent());
    // exec gives the pressed standard button as an int, which is cast back here.
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void TWidgetPrompts::Error(const QString& text)
{
    Ask(QMessageBox::Critical, text, QMessageBox::Ok);
}

void TWidgetPrompts::Warning(const QString& text)
{
    Ask(QMessageBox::Warning, text, QMessageBox::Ok);
}

void TWidgetPrompts::Information(const QString& text)
{
    Ask(QMessageBox::Information, text, QMessageBox::Ok);
}

bool TWidgetPrompts::ConfirmYesNo(const QString& text)
{
    return Ask(QMessageBox::Question, text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool TWidgetPrompts::ConfirmOkCancel(const QString& text)
{
    return Ask(QMessageBox::Question, text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

TPromptAnswer TWidgetPrompts::ConfirmYesNoCancel(const QString& text)
{
    switch (Ask(QMessageBox::Question, text,
                QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)) {
    case QMessageBox::Yes:
        return TPromptAnswer::Yes;
    case QMessageBox::No:
        return TPromptAnswer::No;
    // Any result other than Yes or No is Cancel.
    default:
        return TPromptAnswer::Cancel;
    }
}

bool TWidgetPrompts::Input(const QString& caption, const QString& label, bool masked, QString* text)
{
    QInputDialog dialog(Parent());
    dialog.setWindowTitle(caption);
    dialog.setLabelText(label);
    dialog.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    // The box starts with the caller's text, which is overwritten only on OK; text is
    // dereferenced, so it must not be null.
    dialog.setTextValue(*text);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    *text = dialog.textValue();
    return true;
}

QString TWidgetPrompts::OpenFileName(const QString& caption, const QString& folder,
                                     const QString& filter)
{
    const QStringList filters = QtNameFilters(filter);
    QFileDialog dialog(Parent(), caption, folder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // With no filters, the dialog keeps its default.
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

QString TWidgetPrompts::SaveFileName(const QString& caption, const QString& folder,
                                     const QString& filter)
{
    const QStringList filters = QtNameFilters(filter);
    QFileDialog dialog(Parent(), caption, folder);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    if (!filters.isEmpty())
        dialog.setNameFilters(filters);
    // The dialog adds this suffix to a name typed without one; an empty suffix adds nothing.
    dialog.setDefaultSuffix(FirstSuffix(filters));
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

QString TWidgetPrompts::FolderName(const QString& caption, const QString& folder)
{
    QFileDialog dialog(Parent(), caption, folder);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles().value(0);
}

bool TWidgetPrompts::PrintSetup(QPrinter& printer)
{
    QPrintDialog dialog(&printer, Parent());
    // The dialog writes the chosen settings into printer; only acceptance counts as success.
    return dialog.exec() == QDialog::Accepted;
}

int TWidgetPrompts::ShowModal(QDialog& dialog)
{
    return dialog.exec();
}

void TWidgetPrompts::OpenDocument(const QString& fileName)
{
    // The path is turned into a file URL for the desktop, and a failed start is shown as an error
    // box.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fileName)))
        Error(u"No program could be started to open %1."_s.arg(fileName));
}
