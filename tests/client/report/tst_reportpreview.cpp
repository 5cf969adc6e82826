// The preview window over a three-page report, offscreen: its tool bar, menu and keys, the
// zoom steps and limits, paging, find and find next with their messages, printing with its
// state and cancel, saving as PDF and closing.
#include "client/report/ReportEngine.h"
#include "client/report/ReportPreviewForm.h"
#include "client/report/ReportViewer.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

using namespace Qt::Literals::StringLiterals;

namespace {

// "line 0" to "line 119", about forty to a page: three pages.
TReportDocument ThreePages()
{
    // The layout name becomes the window title, the print document name and the proposed PDF file
    // name.
    TReportLayout layout;
    layout.Name = u"Lines"_s;
    TReportElement line;
    line.Kind = TReportElementKind::Field;
    line.Fields = {u"Line"_s};
    line.Rect = {0, 0, 60, 5};
    // 6.5 mm detail rows fit about forty to an A4 page, so 120 rows fill three pages.
    layout.Bands = {{TReportBandKind::Detail, 6.5, TReportPrintOn::EveryPage, {line}}};
    TTableReportData data({u"Line"_s});
    for (int i = 0; i < 120; ++i)
        data.AddRow({u"line %1"_s.arg(i)});
    return TReportEngine::Run(layout, data, {});
}

// Separators are listed as "|" so that the comparison checks where they sit, not just the action
// texts.
QStringList Texts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (const QAction* action : actions)
        texts << (action->isSeparator() ? u"|"_s : action->text());
    return texts;
}

} // namespace

// init and cleanup run around every test function, so each test gets a new form over a fresh
// three-page report.
class TestReportPreview : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void toolBarMenuAndKeys();
    void zoom_data();
    void zoom();
    void paging_data();
    void paging();
    void find();
    void printingStateAndCancel();
    void printsToTheChosenPrinter();
    void saveAsPdf();
    void closeDeletesTheWindow();

private:
    void EnterPercentage(const QString& text);

    // The form keeps a reference to these prompts, so they must outlive it. This is why cleanup
    // deletes the form first.
    std::unique_ptr<TScriptedPrompts> FPrompts;
    // QPointer becomes null once the form is deleted. closeDeletesTheWindow relies on this, and it
    // makes cleanup's delete do nothing if the window has already deleted itself.
    QPointer<TReportPreviewForm> FForm;
};

void TestReportPreview::init()
{
    FPrompts = std::make_unique<TScriptedPrompts>();
    // Every dialog the form opens goes to the scripted prompts, which return queued answers and
    // check expected messages instead of showing real windows.
    FForm = new TReportPreviewForm(*FPrompts);
    FForm->SetReport(ThreePages());
    FForm->resize(800, 600);
    FForm->show();
    // Waiting until the window is exposed makes sizes and key events behave in the offscreen
    // platform before a test starts.
    QVERIFY(QTest::qWaitForWindowExposed(FForm));
}

void TestReportPreview::cleanup()
{
    delete FForm;
    FPrompts.reset();
}

void TestReportPreview::EnterPercentage(const QString& text)
{
    // The percentage is applied on Return, the way a user would enter it.
    FForm->mskPreviewPercentage->setText(text);
    QTest::keyClick(FForm->mskPreviewPercentage, Qt::Key_Return);
}

void TestReportPreview::toolBarMenuAndKeys()
{
    QCOMPARE(FForm->windowTitle(), u"Lines"_s);
    QStringList bar = Texts(FForm->tbToolbar->actions());
    // The two empty strings are tool bar entries that have no text.
    QCOMPARE(bar, (QStringList{u"&Print"_s,     u"Save as PDF"_s, u"|"_s,    u"Whole Page"_s,
                               u"Page Width"_s, u"100 Percent"_s, u"|"_s,    u"Zoom In"_s,
                               u"Zoom Out"_s,   u"|"_s,           QString(), u"|"_s,
                               u"&Find"_s,      u"Find &Next"_s,  u"|"_s,    u"First"_s,
                               u"Previous"_s,   QString(),        u"Next"_s, u"Last"_s,
                               u"|"_s,          u"&Close"_s}));
    QCOMPARE(FForm->btn100Percent->toolTip(), u"100 %"_s);
    QCOMPARE(FForm->btnFirst->toolTip(), u"First Page"_s);
    QCOMPARE(FForm->btnPrior->toolTip(), u"Previous Page"_s);
    QCOMPARE(FForm->btnNext->toolTip(), u"Next Page"_s);
    QCOMPARE(FForm->btnLast->toolTip(), u"Last Page"_s);
    QCOMPARE(FForm->actClose->toolTip(), u"Close Preview"_s);
    QCOMPARE(Texts(FForm->ContextMenu->actions()),
             (QStringList{u"Print"_s, u"Save as PDF"_s, u"Page Setup"_s, u"Whole Page"_s,
                          u"Page Width"_s, u"100 Percent"_s, u"|"_s, u"Zoom In"_s, u"Zoom Out"_s,
                          u"|"_s, u"&Find"_s, u"Fnid Next"_s, u"&Design"_s, u"Close"_s}));
    QCOMPARE(FForm->actPrint->shortcut(), QKeySequence(u"Ctrl+P"_s));
    QCOMPARE(FForm->actFind->shortcut(), QKeySequence(u"Ctrl+F"_s));
    QCOMPARE(FForm->actFindNext->shortcut(), QKeySequence(u"Ctrl+N"_s));
    // Escape is bound to Close. printingStateAndCancel shows that during printing it cancels
    // instead.
    QCOMPARE(FForm->actClose->shortcut(), QKeySequence(Qt::Key_Escape));
    // Opened at the page width, its toggle ticked; Find Next waits for a match.
    QVERIFY(FForm->btnPageWidth->isChecked());
    QVERIFY(FForm->actFind->isEnabled());
    QVERIFY(!FForm->actFindNext->isEnabled());
    QCOMPARE(FForm->mskPreviewPage->text(), u"1"_s);
}

void TestReportPreview::zoom_data()
{
    // Rows give the percentage typed first (or none), the zoom button to press, and the zoom that
    // should result.
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("expected");
    // The steps are not even: 40 goes out to 30 but 100 goes out to 50. 10 is the floor and 250
    // the ceiling, as the next rows show.
    QTest::newRow("out from 40 goes to 30") << u"40"_s << u"Zoom Out"_s << 30;
    QTest::newRow("out from 10 stays") << u"10"_s << u"Zoom Out"_s << 10;
    QTest::newRow("out from 100") << u"100"_s << u"Zoom Out"_s << 50;
    QTest::newRow("in from 100") << u"100"_s << u"Zoom In"_s << 150;
    QTest::newRow("in stops at the largest") << u"240"_s << u"Zoom In"_s << 250;
    // An empty percentage box is read as 100 %, so Zoom In goes to 150.
    QTest::newRow("empty box counts as 100") << QString() << u"Zoom In"_s << 150;
    // "70 %" is read as 70 despite the sign, and Zoom Out from it goes to 20.
    QTest::newRow("typed with the sign") << u"70 %"_s << u"Zoom Out"_s << 20;
}

void TestReportPreview::zoom()
{
    QFETCH(QString, start);
    QFETCH(QString, button);
    QFETCH(int, expected);
    // Typing a zoom turns off the page-width toggle that was ticked at opening.
    if (!start.isEmpty()) {
        EnterPercentage(start);
        QVERIFY(!FForm->btnPageWidth->isChecked());
    } else {
        FForm->mskPreviewPercentage->clear();
    }
    (button == u"Zoom In"_s ? FForm->btnZoomIn : FForm->btnZoomOut)->trigger();
    // After a step, the viewer's zoom and the box (written as "n %") must agree.
    QCOMPARE(FForm->ppViewer1->CalculatedZoom(), expected);
    QCOMPARE(FForm->mskPreviewPercentage->text(), u"%1 %"_s.arg(expected));
}

void TestReportPreview::paging_data()
{
    QTest::addColumn<QList<int>>("keys"); // key codes, Ctrl held
    QTest::addColumn<QString>("typed");   // then typed into the page box, when not empty
    QTest::addColumn<int>("page");
    // With Ctrl held, PageDown and PageUp move one page, and End and Home jump to the last and
    // first page.
    QTest::newRow("ctrl+page down twice")
        << QList<int>{Qt::Key_PageDown, Qt::Key_PageDown} << QString() << 3;
    QTest::newRow("next past the last stays")
        << QList<int>{Qt::Key_End, Qt::Key_PageDown} << QString() << 3;
    QTest::newRow("ctrl+end, ctrl+home") << QList<int>{Qt::Key_End, Qt::Key_Home} << QString() << 1;
    QTest::newRow("ctrl+end, ctrl+page up")
        << QList<int>{Qt::Key_End, Qt::Key_PageUp} << QString() << 2;
    QTest::newRow("page box") << QList<int>{} << u"2"_s << 2;
    // A page number past the end goes to the last page, and zero goes to the first.
    QTest::newRow("page box beyond the last") << QList<int>{} << u"99999"_s << 3;
    QTest::newRow("page box zero") << QList<int>{Qt::Key_End} << u"0"_s << 1;
}

void TestReportPreview::paging()
{
    QFETCH(QList<int>, keys);
    QFETCH(QString, typed);
    QFETCH(int, page);
    for (int key : keys)
        QTest::keyClick(FForm->ppViewer1, Qt::Key(key), Qt::ControlModifier);
    if (!typed.isEmpty()) {
        FForm->mskPreviewPage->setText(typed);
        QTest::keyClick(FForm->mskPreviewPage, Qt::Key_Return);
    }
    // PageNo counts from 1, and the page box always shows the same number.
    QCOMPARE(FForm->ppViewer1->PageNo(), page);
    QCOMPARE(FForm->mskPreviewPage->text(), QString::number(page));
    // The buttons do the same.
    FForm->btnFirst->trigger();
    QCOMPARE(FForm->ppViewer1->PageNo(), 1);
    FForm->btnLast->trigger();
    QCOMPARE(FForm->ppViewer1->PageNo(), 3);
    FForm->btnPrior->trigger();
    QCOMPARE(FForm->mskPreviewPage->text(), u"2"_s);
    FForm->btnNext->trigger();
    QCOMPARE(FForm->mskPreviewPage->text(), u"3"_s);
    // The viewer must not be left with painting switched off after moving between pages.
    QVERIFY(FForm->ppViewer1->updatesEnabled());
    // Without Ctrl the keys scroll by the viewer's step.
    EnterPercentage(u"200"_s);
    QScrollBar* vertical = FForm->ppViewer1->verticalScrollBar();
    // Without Ctrl, Down and PageDown each move one single step, so the bar ends at two steps, and
    // the page does not change.
    QTest::keyClick(FForm->ppViewer1, Qt::Key_Down);
    QTest::keyClick(FForm->ppViewer1, Qt::Key_PageDown);
    QCOMPARE(vertical->value(), 2 * vertical->singleStep());
    QTest::keyClick(FForm->ppViewer1, Qt::Key_Up);
    QCOMPARE(vertical->value(), vertical->singleStep());
    QTest::keyClick(FForm->ppViewer1, Qt::Key_Right);
    QCOMPARE(FForm->ppViewer1->horizontalScrollBar()->value(),
             FForm->ppViewer1->horizontalScrollBar()->singleStep());
    QCOMPARE(FForm->ppViewer1->PageNo(), 3);
}

void TestReportPreview::find()
{
    // Cancelled: nothing.
    FPrompts->AnswerInput(std::nullopt, u"Search for"_s);
    FForm->actFind->trigger();
    // Confirmed empty: the warning.
    FPrompts->AnswerInput(QString(), u"Search for"_s)
        .Expect(TPromptKind::Warning, u"Please enter some text to search for."_s);
    FForm->actFind->trigger();
    QVERIFY(!FForm->actFindNext->isEnabled());
    // Found on the second page; then once more, then no more.
    FPrompts->AnswerInput(u"LINE 7"_s);
    // Ctrl+F opens the same search as the action, and the search ignores case.
    QTest::keyClick(FForm, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(FForm->actFindNext->isEnabled());
    QCOMPARE(FForm->ppViewer1->PageNo(), 1); // "line 7"
    FForm->actFindNext->trigger();           // "line 70"
    QCOMPARE(FForm->ppViewer1->PageNo(), 2);
    for (int i = 71; i <= 79; ++i)
        FForm->actFindNext->trigger();
    QCOMPARE(FForm->ppViewer1->PageNo(), 2);
    FPrompts->Expect(TPromptKind::Information, u"No more matches were found."_s);
    // Past the last match, Find Next shows the information message and stays on the same page.
    QTest::keyClick(FForm, Qt::Key_N, Qt::ControlModifier);
    // The box offers the last text; nothing found disables Find Next.
    FPrompts->AnswerInput(u"nowhere"_s)
        .Expect(TPromptKind::Information, u"No matches were found."_s);
    FForm->actFind->trigger();
    // Shown records every prompt in order. The second to last is the input box, which offers the
    // previous search text; the last is the information message.
    QCOMPARE(FPrompts->Shown().at(FPrompts->Shown().size() - 2).Value, u"LINE 7"_s);
    QCOMPARE(FPrompts->Shown().at(FPrompts->Shown().size() - 2).Caption, u"Search Report"_s);
    QVERIFY(!FForm->actFindNext->isEnabled());
    // Zero pending answers shows that every queued answer was consumed.
    QCOMPARE(FPrompts->PendingAnswers(), 0);
}

void TestReportPreview::printingStateAndCancel()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"printed.pdf"_s);
    QList<bool> controlsWhilePrinting;
    QString closeWhilePrinting;
    bool hourglass = false;
    // Connected before the counter, so Qt calls this lambda first for each page. It samples the
    // form's state only while page 1 is printing.
    connect(FForm->ppViewer1, &TReportViewer::PrintingPage, this, [&](int page) {
        if (page != 1)
            return;
        controlsWhilePrinting = {FForm->actPrint->isEnabled(), FForm->btnNext->isEnabled(),
                                 FForm->mskPreviewPage->isEnabled(), FForm->actClose->isEnabled()};
        closeWhilePrinting = FForm->actClose->text();
        hourglass = QApplication::overrideCursor() &&
                    QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        // Escape cancels the printing instead of closing the window.
        QTest::keyClick(FForm, Qt::Key_Escape);
    });
    int pages = 0;
    // Counts every PrintingPage signal, so the test can check that nothing printed after the
    // cancel.
    connect(FForm->ppViewer1, &TReportViewer::PrintingPage, this, [&] { ++pages; });
    // Accepting the print setup runs the callback on the chosen printer, which redirects output to
    // a PDF file. The printer's document name comes from the layout name.
    FPrompts->AnswerPrintSetup(true, [&](QPrinter& printer) {
        QCOMPARE(printer.docName(), u"Lines"_s);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    });
    QTest::keyClick(FForm, Qt::Key_P, Qt::ControlModifier);
    // While printing, Print, Next and the page box are disabled, and Close stays enabled but reads
    // "Cancel".
    QCOMPARE(controlsWhilePrinting, (QList<bool>{false, false, false, true}));
    QCOMPARE(closeWhilePrinting, u"Cancel"_s);
    QVERIFY(hourglass);
    QCOMPARE(pages, 1); // cancelled before the first page went out: nothing more
    // The form still exists, so Escape cancelled the printing and did not close the window.
    QVERIFY(FForm);
    QVERIFY(FForm->isVisible());
    QCOMPARE(FForm->actClose->text(), u"&Close"_s);
    QVERIFY(FForm->actPrint->isEnabled());
    QVERIFY(!FForm->actFindNext->isEnabled());
    // After the cancel, the wait cursor is removed and the viewer is no longer busy.
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(!FForm->ppViewer1->Busy());
}

void TestReportPreview::printsToTheChosenPrinter()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"printed.pdf"_s);
    // Cancelled in the print dialog: nothing printed.
    FPrompts->AnswerPrintSetup(false);
    FForm->actPrint->trigger();
    FPrompts->AnswerPrintSetup(true, [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
    });
    FForm->actPrint->trigger();
    // More than 1000 bytes shows that a real document was written to the chosen file.
    QVERIFY(QFileInfo(file).size() > 1000);
    // A printer that cannot be printed on: said so, not passed over.
    const QString bad = dir.filePath(u"missing/folder/printed.pdf"_s);
    // The folder does not exist, so the printer cannot open its file, and the form must report
    // this with an error naming the file.
    FPrompts
        ->AnswerPrintSetup(true,
                           [&](QPrinter& printer) {
                               printer.setOutputFormat(QPrinter::PdfFormat);
                               printer.setOutputFileName(bad);
                           })
        .Expect(TPromptKind::Error, u"The report could not be printed on %1."_s.arg(bad));
    FForm->actPrint->trigger();
    QCOMPARE(FPrompts->PendingAnswers(), 0);
}

void TestReportPreview::saveAsPdf()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(u"lines.pdf"_s);
    // An empty file name answers the save dialog as cancelled, but the dialog's proposed name and
    // filter are still recorded.
    FPrompts->AnswerFileName(TPromptKind::SaveFileName, QString(), u"Save as PDF"_s);
    FForm->actSaveAsPdf->trigger();
    // The proposed name is the report name with ".pdf" added.
    QCOMPARE(FPrompts->Shown().last().Folder, u"Lines.pdf"_s);
    QCOMPARE(FPrompts->Shown().last().Filter, u"PDF Files (*.pdf)"_s);
    FPrompts->AnswerFileName(TPromptKind::SaveFileName, file);
    FForm->actSaveAsPdf->trigger();
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // A written file starts with the PDF signature.
    QVERIFY(pdf.read(5) == "%PDF-");
    // A place that cannot be written: the reason, nothing lost.
    const QString bad = dir.filePath(u"missing/folder/lines.pdf"_s);
    // Only the error kind is expected here. The text is checked by prefix afterwards, since the
    // reason follows the path.
    FPrompts->AnswerFileName(TPromptKind::SaveFileName, bad).Expect(TPromptKind::Error);
    FForm->actSaveAsPdf->trigger();
    QVERIFY(FPrompts->Shown().last().Text.startsWith(u"Cannot write "_s + bad));
}

void TestReportPreview::closeDeletesTheWindow()
{
    // Escape triggers Close, and the form deletes itself. The deletion may come later, so
    // QTRY_VERIFY polls until the QPointer is null.
    QTest::keyClick(FForm, Qt::Key_Escape);
    QTRY_VERIFY(!FForm);
}

QTEST_MAIN(TestReportPreview)
#include "tst_reportpreview.moc"
