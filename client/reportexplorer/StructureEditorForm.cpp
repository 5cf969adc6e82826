/*
 * A modal dialog that shows a list of filter fields as editable text and turns the edited text
 * back into fields. The constructor fills the editor with ReportQuery::StructureText of the given
 * fields, and Fields parses whatever the user left there with ReportQuery::ParseStructure, so the
 * two must stay each other's inverse.
 */
#include "client/reportexplorer/StructureEditorForm.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TStructureEditorForm::TStructureEditorForm(const QString& title,
                                           const QList<TReportFilterField>& fields, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(u"StructureEditor"_s);
    setWindowTitle(title);
    resize(480, 360);
    auto* hint = new QLabel(
        u"One field a line: name, type (text, number or date) and caption, separated by tabs."_s,
        this);
    hint->setWordWrap(true);
    edStructure = new QPlainTextEdit(ReportQuery::StructureText(fields), this);
    edStructure->setObjectName(u"edStructure"_s);
    edStructure->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // Tab must insert a tab character, because tabs separate the name, type and caption of a line.
    edStructure->setTabChangesFocus(false);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(hint);
    layout->addWidget(edStructure, 1);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool TStructureEditorForm::Fields(QList<TReportFilterField>* fields, QString* error) const
{
    // Parses on every call without caching, so the result reflects the text at the moment of the
    // call, for example after the dialog was accepted.
    return ReportQuery::ParseStructure(edStructure->toPlainText(), fields, error);
}
