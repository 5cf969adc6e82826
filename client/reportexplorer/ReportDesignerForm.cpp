/*
 * A dialog with three panes: the data dictionary, the layout text editor and a preview with an
 * error label above it. Each edit marks the form modified and restarts a single-shot timer, so
 * Render runs RenderDelayMs after typing stops. Render runs the layout against the server and then
 * either hands the document to the viewer or shows the fault. Save emits the text, and closing
 * asks about unsaved changes first.
 */
#include "client/reportexplorer/ReportDesignerForm.h"

#include "client/data/DBQueryError.h"
#include "client/data/ShownFailure.h"
#include "client/report/ReportViewer.h"
#include "client/reportexplorer/DataDictionaryView.h"
#include "client/ui/prompts/Prompts.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

TReportDesignerForm::TReportDesignerForm(TDBConnection& connection, TPrompts& prompts,
                                         QWidget* parent)
    : QDialog(parent)
    , FConnection(connection)
    , FPrompts(prompts)
{
    setObjectName(u"ReportDesigner"_s);
    setWindowTitle(u"ReportBuilder Pro"_s);
    resize(1200, 760);

    edLayout = new QPlainTextEdit(this);
    edLayout->setObjectName(u"edLayout"_s);
    edLayout->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    edLayout->setLineWrapMode(QPlainTextEdit::NoWrap);
    ppViewer = new TReportViewer(this);
    ppViewer->setObjectName(u"ppViewer"_s);
    lblError = new QLabel(this);
    lblError->setObjectName(u"lblError"_s);
    lblError->setWordWrap(true);
    lblError->setStyleSheet(u"color: #b00020; font-weight: bold"_s);
    lblError->hide();
    tvDictionary = new TDataDictionaryView(this);

    auto* preview = new QWidget(this);
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->addWidget(lblError);
    previewLayout->addWidget(ppViewer, 1);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tvDictionary);
    splitter->addWidget(edLayout);
    splitter->addWidget(preview);
    splitter->setSizes({220, 480, 500});

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Close, this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addWidget(buttons);

    // Because the single-shot timer restarts on each keystroke, only the last edit before a 400 ms
    // pause triggers Render.
    FRenderTimer.setSingleShot(true);
    FRenderTimer.setInterval(RenderDelayMs);
    connect(&FRenderTimer, &QTimer::timeout, this, &TReportDesignerForm::Render);
    connect(edLayout, &QPlainTextEdit::textChanged, this, [this] {
        FModified = true;
        FRenderTimer.start();
    });
    // An inserted name goes in at the text cursor and counts as an edit, so it marks the form
    // modified and schedules a render.
    connect(tvDictionary, &TDataDictionaryView::InsertRequested, edLayout,
            &QPlainTextEdit::insertPlainText);
    connect(buttons->button(QDialogButtonBox::Save), &QPushButton::clicked, this, [this] {
        emit SaveRequested(Layout());
        // The flag is cleared after the emit, so a receiver that reads Modified still sees true.
        FModified = false;
    });
    // Both Close and the Escape key reach reject, which asks about unsaved changes.
    connect(buttons, &QDialogButtonBox::rejected, this, &TReportDesignerForm::reject);
}

void TReportDesignerForm::SetLayout(const QString& name, const QByteArray& layout,
                                    const QList<TReportCondition>& conditions)
{
    setWindowTitle(u"ReportBuilder Pro - %1"_s.arg(name));
    FConditions = conditions;
    // setPlainText fires textChanged, which sets FModified and starts the timer. The next two
    // lines undo both, so a freshly loaded layout counts as unchanged and renders at once.
    edLayout->setPlainText(QString::fromUtf8(layout));
    FModified = false;
    Render();
}

QByteArray TReportDesignerForm::Layout() const
{
    return edLayout->toPlainText().toUtf8();
}

void TReportDesignerForm::Render()
{
    // Stops any pending timer so that a direct call is not followed by a second render.
    FRenderTimer.stop();
    TReportDocument document;
    TLayoutFault fault;
    try {
        if (!ReportRunner::Run(FConnection, Layout(), FConditions, &document, &fault)) {
            ShowFault(fault);
            return;
        }
    } catch (const TDBError& failure) {
        // The statement is part of the layout: the server's refusal is a fault of the text.
        ShowFault({failure.Message(), 0});
        return;
    }
    // An empty fault hides the label, clears the line mark and enables the viewer again.
    ShowFault({});
    ppViewer->SetDocument(document);
}

void TReportDesignerForm::ShowFault(const TLayoutFault& fault)
{
    FFault = fault;
    lblError->setVisible(!fault.IsEmpty());
    lblError->setText(fault.Text());
    // While a fault is shown, the viewer keeps its last good document but is disabled.
    ppViewer->setEnabled(fault.IsEmpty());
    if (fault.Line > 0) {
        QList<QTextEdit::ExtraSelection> marks(1);
        marks[0].cursor = QTextCursor(edLayout->document()->findBlockByNumber(fault.Line - 1));
        marks[0].format.setBackground(QColor(0xff, 0xe0, 0xe0));
        // Colours the whole width of the line, not only its text.
        marks[0].format.setProperty(QTextFormat::FullWidthSelection, true);
        edLayout->setExtraSelections(marks);
    } else {
        // Removes the mark left by an earlier fault.
        edLayout->setExtraSelections({});
    }
}

void TReportDesignerForm::LoadDictionary()
{
    Guarded(FPrompts, [this] { tvDictionary->Load(FConnection); });
}

void TReportDesignerForm::reject()
{
    if (FModified) {
        const TPromptAnswer answer = FPrompts.ConfirmYesNoCancel(
            u"Changes have been made to this report. Do you want to save these changes?"_s);
        // Cancel keeps the dialog open with the edits in place.
        if (answer == TPromptAnswer::Cancel)
            return;
        if (answer == TPromptAnswer::Yes)
            emit SaveRequested(Layout());
        // No discards the edits. Either way the flag is cleared before QDialog::reject closes the
        // dialog.
        FModified = false;
    }
    QDialog::reject();
}
