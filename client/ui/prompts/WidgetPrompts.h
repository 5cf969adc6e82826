#pragma once

#include "client/ui/prompts/Prompts.h"

#include <QMessageBox>
#include <QPointer>
#include <QStringView>

class QWidget;

// The prompts as the user sees them: Qt message boxes captioned "Kivo", input boxes, file
// dialogs, and our own dialogs run modally.
class TWidgetPrompts : public TPrompts {
public:
    static constexpr QStringView Caption = u"Kivo";

    // Boxes open over `parent`, or over the active window while it is null.
    explicit TWidgetPrompts(QWidget* parent = nullptr);
    void SetParent(QWidget* parent) { FParent = parent; }

    void Error(const QString& text) override;
    void Warning(const QString& text) override;
    void Information(const QString& text) override;
    bool ConfirmYesNo(const QString& text) override;
    bool ConfirmOkCancel(const QString& text) override;
    TPromptAnswer ConfirmYesNoCancel(const QString& text) override;
    bool Input(const QString& caption, const QString& label, bool masked, QString* text) override;
    // `filter` is Qt's "Text Files (*.txt);;All Files (*)" or the pairs "Text Files
    // (*.txt)|*.txt|All Files (*.*)|*.*"; a name typed without an extension gets the first
    // filter's. `folder` may end in a proposed file name. The dialog asks before it
    // overwrites a file.
    QString SaveFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    QString FolderName(const QString& caption, const QString& folder) override;
    QString OpenFileName(const QString& caption, const QString& folder,
                         const QString& filter) override;
    bool PrintSetup(QPrinter& printer) override;
    int ShowModal(QDialog& dialog) override;
    // Through QDesktopServices; a file the desktop cannot open is reported as an error.
    void OpenDocument(const QString& fileName) override;

private:
    QWidget* Parent() const;
    // Shows a box and gives the button that closed it (the escape button when closed).
    QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString& text,
                                    QMessageBox::StandardButtons buttons) const;

    QPointer<QWidget> FParent;
};
