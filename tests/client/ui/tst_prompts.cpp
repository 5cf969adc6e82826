/*
 * Checks two implementations of the prompts interface. The scripted one answers from a queue of
 * expected prompts and reports any mismatch through a failure handler, while the widget one shows
 * real Qt dialogs. Scripted tests call the prompts directly and compare answers, recorded details
 * and failure messages. Widget tests build a TWhenModal before calling the prompt: its timer fires
 * inside the prompt's modal loop, finds the dialog, reads what it shows and closes it. AskFor
 * turns each prompt kind into one call returning text, so data rows can give every outcome as a
 * string.
 */
#include "client/ui/prompts/WidgetPrompts.h"
#include "tests/fixtures/ScriptedPrompts.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Qt::Literals::StringLiterals;

namespace {

// A dialog of our own as a test meets it.
class TNameDialog : public QDialog {
    Q_OBJECT
public:
    // The window title is what the scripted prompts record as the shown text of a ShowModal.
    TNameDialog() { setWindowTitle(u"Name"_s); }
    QLineEdit edName{this};
};

// Each OK box and confirmation called with a text, its outcome as text.
using TAsk = std::function<QString(TPrompts&, const QString&)>;

// Prompts that return nothing are reported as "-", so every kind's outcome can be compared as
// text.
QString Done(const std::function<void()>& show)
{
    show();
    return u"-"_s;
}

QString YesOrNo(bool yes)
{
    return yes ? u"true"_s : u"false"_s;
}

// Every kind passes t as its text. Input starts from "start" and gives the edited text or
// "cancelled", ShowModal gives the dialog result as a number, and the file kinds give the chosen
// path.
TAsk AskFor(TPromptKind kind)
{
    switch (kind) {
    case TPromptKind::Error:
        return [](TPrompts& p, const QString& t) { return Done([&] { p.Error(t); }); };
    case TPromptKind::Warning:
        return [](TPrompts& p, const QString& t) { return Done([&] { p.Warning(t); }); };
    case TPromptKind::Information:
        return [](TPrompts& p, const QString& t) { return Done([&] { p.Information(t); }); };
    case TPromptKind::ConfirmYesNo:
        return [](TPrompts& p, const QString& t) { return YesOrNo(p.ConfirmYesNo(t)); };
    case TPromptKind::ConfirmOkCancel:
        return [](TPrompts& p, const QString& t) { return YesOrNo(p.ConfirmOkCancel(t)); };
    case TPromptKind::ConfirmYesNoCancel:
        return
            [](TPrompts& p, const QString& t) { return PromptAnswerName(p.ConfirmYesNoCancel(t)); };
    case TPromptKind::Input:
        return [](TPrompts& p, const QString& t) {
            QString text = u"start"_s;
            return p.Input(u"Caption"_s, t, false, &text) ? text : u"cancelled"_s;
        };
    case TPromptKind::SaveFileName:
        return [](TPrompts& p, const QString& t) { return p.SaveFileName(t, u"/tmp"_s, {}); };
    case TPromptKind::FolderName:
        return [](TPrompts& p, const QString& t) { return p.FolderName(t, u"/tmp"_s); };
    case TPromptKind::OpenFileName:
        return [](TPrompts& p, const QString& t) { return p.OpenFileName(t, u"/tmp"_s, {}); };
    case TPromptKind::OpenDocument:
        return [](TPrompts& p, const QString& t) { return Done([&] { p.OpenDocument(t); }); };
    case TPromptKind::ShowModal:
        return [](TPrompts& p, const QString& t) {
            QDialog dialog;
            dialog.setWindowTitle(t);
            return QString::number(p.ShowModal(dialog));
        };
    case TPromptKind::PrintSetup:
        return [](TPrompts& p, const QString& t) {
            QPrinter printer;
            printer.setDocName(t);
            return p.PrintSetup(printer) ? u"print"_s : u"cancelled"_s;
        };
    }
    // Reached only for a value that matches none of the cases above.
    return {};
}

// Collects the failures of a scripted prompts object instead of failing the test.
struct TFailures {
    QStringList Messages;
    // The handler captures this, so a TFailures must outlive the prompts object it is given to.
    // unusedAnswersFail relies on the handler still working while the prompts object is destroyed.
    TScriptedPrompts::TFailureHandler Handler()
    {
        return [this](const QString& message) { Messages.append(message); };
    }
};

// Runs `act` on the dialog of class TDialog as soon as it is the active modal window; stops
// looking when it goes out of scope.
template <typename TDialog>
class TWhenModal {
public:
    explicit TWhenModal(std::function<void(TDialog&)> act)
        : FAct(std::move(act))
    {
        // A modal exec runs its own event loop, so the timer keeps firing inside it until the
        // active modal widget is a TDialog.
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            if (auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget())) {
                // Stops before acting so the action runs only once.
                FTimer.stop();
                FAct(*dialog);
            }
        });
        // A zero interval fires whenever the event loop has nothing else to do, which includes the
        // prompt's modal loop.
        FTimer.start(0);
    }

private:
    std::function<void(TDialog&)> FAct;
    // Declared after FAct, so it is destroyed first and the timer stops before the action it calls
    // is gone.
    QTimer FTimer;
};

// What a message box showed.
struct TBoxSeen {
    // Starts at NoIcon so that a box which never appeared fails the icon check.
    QMessageBox::Icon Icon = QMessageBox::NoIcon;
    QString Title;
    QString Text;
    QMessageBox::StandardButtons Buttons;
};

} // namespace

class TestPrompts : public QObject {
    Q_OBJECT

private slots:
    void scriptAnswersInOrder();
    void scriptRecordsDetails();
    void unscriptedPromptFails_data();
    void unscriptedPromptFails();
    void otherKindFailsAndKeepsScript();
    void otherTextFails();
    void scriptingMistakesFail();
    void unusedAnswersFail();
    void dialogOfOtherClassFails();

    void messageBoxes_data();
    void messageBoxes();
    void inputBox_data();
    void inputBox();
    void saveFileName_data();
    void saveFileName();
    void folderName();
    void showModal_data();
    void showModal();

private:
    // Gives the file dialog tests a real folder to open in.
    QTemporaryDir FDir;
};

void TestPrompts::scriptAnswersInOrder()
{
    TScriptedPrompts prompts;
    // Each Expect, Answer and AnswerInput queues one entry. Entries are used in order, and each is
    // checked against the kind and, when one is given, the text.
    prompts
        .Expect(TPromptKind::Warning, u"Cannot save, not all required fields have been entered."_s)
        .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes)
        .Answer(TPromptKind::ConfirmOkCancel, TPromptAnswer::Cancel, u"Sure?"_s)
        .Answer(TPromptKind::ConfirmYesNoCancel, TPromptAnswer::No)
        .AnswerInput(u"typed"_s, u"Search for"_s)
        .AnswerInput(std::nullopt)
        .AnswerFileName(TPromptKind::SaveFileName, u"/tmp/Kivo20040315.txt"_s)
        .AnswerFileName(TPromptKind::FolderName, QString())
        .AnswerDialog<TNameDialog>([](TNameDialog& dialog) {
            dialog.edName.setText(u"Carol"_s);
            dialog.accept();
            return dialog.result();
        })
        .Expect(TPromptKind::Error)
        .Expect(TPromptKind::Information, u"No matches were found."_s);
    // Eleven entries are queued: three expects, seven answers and one dialog.
    QCOMPARE(prompts.PendingAnswers(), 11);

    prompts.Warning(u"Cannot save, not all required fields have been entered."_s);
    QCOMPARE(prompts.ConfirmYesNo(u"Delete?"_s), true);
    // Cancel on an OK/Cancel box gives false.
    QCOMPARE(prompts.ConfirmOkCancel(u"Sure?"_s), false);
    QCOMPARE(prompts.ConfirmYesNoCancel(u"Save changes?"_s), TPromptAnswer::No);
    QString text = u"old"_s;
    QVERIFY(prompts.Input(u"Search Report"_s, u"Search for"_s, false, &text));
    QCOMPARE(text, u"typed"_s);
    // The cancelled masked input leaves text as the previous call set it.
    QVERIFY(!prompts.Input(u"Password"_s, u"Password"_s, true, &text));
    QCOMPARE(text, u"typed"_s);
    QCOMPARE(prompts.SaveFileName(u"Export"_s, u"/tmp"_s, u"*.txt"_s), u"/tmp/Kivo20040315.txt"_s);
    QCOMPARE(prompts.FolderName(u"Folder"_s, u"/tmp"_s), QString());
    TNameDialog dialog;
    // The scripted function receives the real dialog object, fills its field and accepts it, and
    // its result comes back from ShowModal.
    QCOMPARE(prompts.ShowModal(dialog), int(QDialog::Accepted));
    QCOMPARE(dialog.edName.text(), u"Carol"_s);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // An Expect without text accepts any text.
    prompts.Error(u"any text"_s);
    prompts.Information(u"No matches were found."_s);

    QCOMPARE(prompts.PendingAnswers(), 0);
    // Texts are recorded in call order, with a ShowModal recorded by the dialog's window title.
    QCOMPARE(
        prompts.ShownTexts(),
        (QStringList{u"Cannot save, not all required fields have been entered."_s, u"Delete?"_s,
                     u"Sure?"_s, u"Save changes?"_s, u"Search for"_s, u"Password"_s, u"Export"_s,
                     u"Folder"_s, u"Name"_s, u"any text"_s, u"No matches were found."_s}));
}

void TestPrompts::scriptRecordsDetails()
{
    TScriptedPrompts prompts;
    prompts.AnswerInput(u"x"_s)
        .AnswerFileName(TPromptKind::SaveFileName, u"f"_s)
        .AnswerFileName(TPromptKind::FolderName, u"d"_s)
        .AnswerDialog([](QDialog&) { return int(QDialog::Rejected); });
    QString text = u"start"_s;
    prompts.Input(u"Search Report"_s, u"Search for"_s, true, &text);
    prompts.SaveFileName(u"Export"_s, u"/home/kivo/Kivo20040315"_s,
                         u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*"_s);
    prompts.FolderName(u"Choose"_s, u"/home"_s);
    TNameDialog dialog;
    QCOMPARE(prompts.ShowModal(dialog), int(QDialog::Rejected));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // Input is recorded with its label as the text and its caption second. The value is the one
    // passed in ("start"), not the scripted answer "x", and the masked flag is kept too.
    TShownPrompt input{TPromptKind::Input, u"Search for"_s, u"Search Report"_s};
    input.Value = u"start"_s;
    input.Masked = true;
    TShownPrompt save{TPromptKind::SaveFileName, u"Export"_s};
    // The file prompts record their folder, and the filter as given.
    save.Folder = u"/home/kivo/Kivo20040315"_s;
    save.Filter = u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*"_s;
    TShownPrompt folder{TPromptKind::FolderName, u"Choose"_s};
    folder.Folder = u"/home"_s;
    TShownPrompt modal{TPromptKind::ShowModal, u"Name"_s};
    // ShowModal records the dialog's title and its class name.
    modal.DialogClass = u"TNameDialog"_s;
    QCOMPARE(prompts.Shown().size(), 4);
    QCOMPARE(prompts.Shown()[0], input);
    QCOMPARE(prompts.Shown()[1], save);
    QCOMPARE(prompts.Shown()[2], folder);
    QCOMPARE(prompts.Shown()[3], modal);
}

void TestPrompts::unscriptedPromptFails_data()
{
    QTest::addColumn<TPromptKind>("kind");
    QTest::addColumn<QString>("answer");

    // Each row gives the fallback answer for an unscripted prompt: the negative or cancelling
    // outcome, an empty path, or Rejected.
    QTest::newRow("Error") << TPromptKind::Error << u"-"_s;
    QTest::newRow("Warning") << TPromptKind::Warning << u"-"_s;
    QTest::newRow("Information") << TPromptKind::Information << u"-"_s;
    QTest::newRow("ConfirmYesNo") << TPromptKind::ConfirmYesNo << u"false"_s;
    QTest::newRow("ConfirmOkCancel") << TPromptKind::ConfirmOkCancel << u"false"_s;
    QTest::newRow("ConfirmYesNoCancel") << TPromptKind::ConfirmYesNoCancel << u"Cancel"_s;
    QTest::newRow("Input") << TPromptKind::Input << u"cancelled"_s;
    QTest::newRow("SaveFileName") << TPromptKind::SaveFileName << QString();
    QTest::newRow("FolderName") << TPromptKind::FolderName << QString();
    QTest::newRow("OpenFileName") << TPromptKind::OpenFileName << QString();
    QTest::newRow("ShowModal") << TPromptKind::ShowModal << QString::number(QDialog::Rejected);
    QTest::newRow("PrintSetup") << TPromptKind::PrintSetup << u"cancelled"_s;
    QTest::newRow("OpenDocument") << TPromptKind::OpenDocument << u"-"_s;
}

void TestPrompts::unscriptedPromptFails()
{
    QFETCH(TPromptKind, kind);
    QFETCH(QString, answer);
    TFailures failures;
    TScriptedPrompts prompts(failures.Handler());

    // With an empty script, each prompt still returns a value, is recorded as shown, and reports
    // exactly one failure naming its kind and text.
    QCOMPARE(AskFor(kind)(prompts, u"Out of the blue"_s), answer);
    QCOMPARE(
        failures.Messages,
        QStringList{u"Unscripted prompt: %1 \"Out of the blue\"; the script expected nothing"_s.arg(
            PromptKindName(kind))});
    QCOMPARE(prompts.Shown().size(), 1);
    QCOMPARE(prompts.Shown()[0].Kind, kind);
}

void TestPrompts::otherKindFailsAndKeepsScript()
{
    TFailures failures;
    TScriptedPrompts prompts(failures.Handler());
    prompts.Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes);

    // A prompt of the wrong kind fails without using up the queued answer, and the next matching
    // prompt still gets that answer.
    prompts.Warning(u"Unexpected"_s);
    QCOMPARE(failures.Messages,
             QStringList{
                 u"Unscripted prompt: Warning \"Unexpected\"; the script expected ConfirmYesNo"_s});
    QCOMPARE(prompts.PendingAnswers(), 1);
    QVERIFY(prompts.ConfirmYesNo(u"Delete?"_s));
    QCOMPARE(failures.Messages.size(), 1);
}

void TestPrompts::otherTextFails()
{
    TFailures failures;
    TScriptedPrompts prompts(failures.Handler());
    prompts.Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Yes, u"Delete this job?"_s);

    // A text mismatch is reported, but the queued answer is still used, so the call returns Yes.
    QVERIFY(prompts.ConfirmYesNo(u"Delete this job ?"_s));
    QCOMPARE(failures.Messages,
             QStringList{u"ConfirmYesNo \"Delete this job ?\" shown; the script expected the text "
                         "\"Delete this job?\""_s});
}

void TestPrompts::scriptingMistakesFail()
{
    TFailures failures;
    TScriptedPrompts prompts(failures.Handler());
    // An answer naming a button the box lacks, an Expect on a confirm kind and an AnswerFileName
    // on a kind that is not a file kind are each reported when scripted.
    prompts.Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::Ok)
        .Answer(TPromptKind::ConfirmOkCancel, TPromptAnswer::Yes)
        .Answer(TPromptKind::Warning, TPromptAnswer::Ok)
        .Expect(TPromptKind::ConfirmYesNo)
        .AnswerFileName(TPromptKind::Input, u"x"_s);
    QCOMPARE(failures.Messages,
             (QStringList{
                 u"ConfirmYesNo offers no Ok button"_s, u"ConfirmOkCancel offers no Yes button"_s,
                 u"Warning offers no Ok button"_s,
                 u"Expect scripts Error, Warning or Information, not ConfirmYesNo"_s,
                 u"AnswerFileName scripts SaveFileName, OpenFileName or FolderName, not Input"_s}));
    // None of the five mistaken entries is queued.
    QCOMPARE(prompts.PendingAnswers(), 0);
}

void TestPrompts::unusedAnswersFail()
{
    TFailures failures;
    {
        TScriptedPrompts prompts(failures.Handler());
        // The scope ends with the prompts object, which reports every entry still queued in one
        // message, showing an entry without text as "".
        prompts.Expect(TPromptKind::Warning, u"Never shown"_s)
            .Answer(TPromptKind::ConfirmYesNo, TPromptAnswer::No);
    }
    QCOMPARE(
        failures.Messages,
        QStringList{u"Scripted prompts never shown: Warning \"Never shown\", ConfirmYesNo \"\""_s});
}

void TestPrompts::dialogOfOtherClassFails()
{
    TFailures failures;
    TScriptedPrompts prompts(failures.Handler());
    prompts.AnswerDialog<QInputDialog>([](QInputDialog&) { return int(QDialog::Accepted); });

    TNameDialog dialog;
    // A dialog of another class than the one scripted is rejected, and the failure names both
    // classes.
    QCOMPARE(prompts.ShowModal(dialog), int(QDialog::Rejected));
    QCOMPARE(failures.Messages,
             QStringList{u"ShowModal of TNameDialog, the script expected QInputDialog"_s});
}

void TestPrompts::messageBoxes_data()
{
    QTest::addColumn<TPromptKind>("kind");
    // NoButton presses Escape.
    QTest::addColumn<QMessageBox::StandardButton>("press");
    QTest::addColumn<QMessageBox::Icon>("icon");
    QTest::addColumn<QMessageBox::StandardButtons>("buttons");
    QTest::addColumn<QString>("answer");

    using B = QMessageBox;
    // The buttons each kind of box must offer.
    const B::StandardButtons yesNo = B::Yes | B::No;
    const B::StandardButtons okCancel = B::Ok | B::Cancel;
    const B::StandardButtons yesNoCancel = B::Yes | B::No | B::Cancel;
    QTest::newRow("error") << TPromptKind::Error << B::Ok << B::Critical
                           << B::StandardButtons(B::Ok) << u"-"_s;
    QTest::newRow("warning") << TPromptKind::Warning << B::Ok << B::Warning
                             << B::StandardButtons(B::Ok) << u"-"_s;
    QTest::newRow("information") << TPromptKind::Information << B::Ok << B::Information
                                 << B::StandardButtons(B::Ok) << u"-"_s;
    QTest::newRow("yes/no: yes") << TPromptKind::ConfirmYesNo << B::Yes << B::Question << yesNo
                                 << u"true"_s;
    QTest::newRow("yes/no: no") << TPromptKind::ConfirmYesNo << B::No << B::Question << yesNo
                                << u"false"_s;
    // Escape on a yes/no box counts as No.
    QTest::newRow("yes/no: escape")
        << TPromptKind::ConfirmYesNo << B::NoButton << B::Question << yesNo << u"false"_s;
    QTest::newRow("ok/cancel: ok")
        << TPromptKind::ConfirmOkCancel << B::Ok << B::Question << okCancel << u"true"_s;
    QTest::newRow("ok/cancel: cancel")
        << TPromptKind::ConfirmOkCancel << B::Cancel << B::Question << okCancel << u"false"_s;
    QTest::newRow("yes/no/cancel: yes")
        << TPromptKind::ConfirmYesNoCancel << B::Yes << B::Question << yesNoCancel << u"Yes"_s;
    QTest::newRow("yes/no/cancel: no")
        << TPromptKind::ConfirmYesNoCancel << B::No << B::Question << yesNoCancel << u"No"_s;
    QTest::newRow("yes/no/cancel: cancel") << TPromptKind::ConfirmYesNoCancel << B::Cancel
                                           << B::Question << yesNoCancel << u"Cancel"_s;
    // Escape on a yes/no/cancel box gives Cancel.
    QTest::newRow("yes/no/cancel: escape") << TPromptKind::ConfirmYesNoCancel << B::NoButton
                                           << B::Question << yesNoCancel << u"Cancel"_s;
}

void TestPrompts::messageBoxes()
{
    QFETCH(TPromptKind, kind);
    QFETCH(QMessageBox::StandardButton, press);
    QFETCH(QMessageBox::Icon, icon);
    QFETCH(QMessageBox::StandardButtons, buttons);
    QFETCH(QString, answer);
    const QString text =
        u"Changes have been made to this entry. Do you want to save these changes?"_s;

    TBoxSeen seen;
    TWhenModal<QMessageBox> driver([&](QMessageBox& box) {
        // Records the box before pressing anything. It then presses Escape for NoButton or clicks
        // the wanted button, and a box lacking that button is closed directly so the test cannot
        // hang.
        seen = {box.icon(), box.windowTitle(), box.text(), box.standardButtons()};
        if (press == QMessageBox::NoButton)
            QTest::keyClick(&box, Qt::Key_Escape);
        else if (QAbstractButton* button = box.button(press))
            button->click();
        else
            box.done(QMessageBox::NoButton);
    });
    // The driver exists before the prompt is called, so its timer is already running when the
    // modal loop starts.
    TWidgetPrompts prompts;

    QCOMPARE(AskFor(kind)(prompts, text), answer);
    QCOMPARE(seen.Icon, icon);
    // Every box carries the same fixed title.
    QCOMPARE(seen.Title, u"Kivo"_s);
    QCOMPARE(seen.Text, text);
    QCOMPARE(seen.Buttons, buttons);
}

void TestPrompts::inputBox_data()
{
    QTest::addColumn<bool>("masked");
    QTest::addColumn<bool>("accept");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("text");

    QTest::newRow("typed and OK") << false << true << true << u"typed"_s;
    QTest::newRow("masked and OK") << true << true << true << u"typed"_s;
    // Cancel leaves the caller's text untouched, even though the driver changed the dialog's
    // value.
    QTest::newRow("cancelled keeps the text") << false << false << false << u"last search"_s;
}

void TestPrompts::inputBox()
{
    QFETCH(bool, masked);
    QFETCH(bool, accept);
    QFETCH(bool, result);
    QFETCH(QString, text);

    QString title;
    QString label;
    QString start;
    QLineEdit::EchoMode echo = QLineEdit::NoEcho;
    TWhenModal<QInputDialog> driver([&](QInputDialog& dialog) {
        // The starting state is read before the value is overwritten with "typed".
        title = dialog.windowTitle();
        label = dialog.labelText();
        start = dialog.textValue();
        echo = dialog.textEchoMode();
        dialog.setTextValue(u"typed"_s);
        accept ? dialog.accept() : dialog.reject();
    });
    TWidgetPrompts prompts;
    QString value = u"last search"_s;

    QCOMPARE(prompts.Input(u"Search Report"_s, u"Search for"_s, masked, &value), result);
    QCOMPARE(value, text);
    QCOMPARE(title, u"Search Report"_s);
    QCOMPARE(label, u"Search for"_s);
    QCOMPARE(start, u"last search"_s);
    // Masked input uses password echo.
    QCOMPARE(echo, masked ? QLineEdit::Password : QLineEdit::Normal);
}

void TestPrompts::saveFileName_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("proposed");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("nameFilters");
    QTest::addColumn<QString>("chosen");

    // A pipe-separated filter alternates description and pattern, and the prompt turns each pair
    // into one Qt name filter.
    const QString delphi = u"Text Files (*.txt)|*.txt|All Files (*.*)|*.*"_s;
    const QStringList textAndAll{u"Text Files (*.txt)"_s, u"All Files (*.*)"_s};
    // A bare typed name gets the first filter's extension, so .txt is added.
    QTest::newRow("extension added")
        << delphi << QString() << u"Kivo20040315"_s << textAndAll << u"Kivo20040315.txt"_s;
    // A file name given in the start path is proposed and completed in the same way.
    QTest::newRow("proposed name")
        << delphi << u"Kivo20040315"_s << QString() << textAndAll << u"Kivo20040315.txt"_s;
    // A name that already has an extension keeps it.
    QTest::newRow("own extension kept")
        << delphi << QString() << u"export.csv"_s << textAndAll << u"export.csv"_s;
    // A filter already in Qt's ";;" form is split as it stands.
    QTest::newRow("Qt filter") << u"Excel Files (*.xls);;All Files (*)"_s << QString()
                               << u"analysis"_s
                               << QStringList{u"Excel Files (*.xls)"_s, u"All Files (*)"_s}
                               << u"analysis.xls"_s;
    // A pattern without a description in brackets gets its pattern added in brackets.
    QTest::newRow("pattern without description")
        << u"Excel Files|*.xls"_s << QString() << u"a"_s << QStringList{u"Excel Files (*.xls)"_s}
        << u"a.xls"_s;
    // Cancel returns an empty string.
    QTest::newRow("cancelled") << delphi << QString() << QString() << textAndAll << QString();
}

void TestPrompts::saveFileName()
{
    QFETCH(QString, filter);
    QFETCH(QString, proposed);
    QFETCH(QString, typed);
    QFETCH(QStringList, nameFilters);
    QFETCH(QString, chosen);
    const QString folder = FDir.path();

    QString title;
    QFileDialog::AcceptMode mode = QFileDialog::AcceptOpen;
    QStringList filters;
    QString directory;
    TWhenModal<QFileDialog> driver([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        mode = dialog.acceptMode();
        filters = dialog.nameFilters();
        directory = dialog.directory().absolutePath();
        // An empty typed name leaves the proposed name selected.
        if (!typed.isEmpty())
            dialog.selectFile(typed);
        // QFileDialog hides its accept(); the dialog's own check of the name still runs.
        QDialog& base = dialog;
        chosen.isEmpty() ? base.reject() : base.accept();
    });
    TWidgetPrompts prompts;

    // The start path is the folder, or the folder plus the proposed name.
    const QString start = proposed.isEmpty() ? folder : folder + u'/' + proposed;
    const QString name = prompts.SaveFileName(u"Export"_s, start, filter);
    QCOMPARE(name, chosen.isEmpty() ? QString() : folder + u'/' + chosen);
    QCOMPARE(title, u"Export"_s);
    QCOMPARE(mode, QFileDialog::AcceptSave);
    QCOMPARE(filters, nameFilters);
    // The dialog opens in the folder part of the start path.
    QCOMPARE(directory, folder);
}

void TestPrompts::folderName()
{
    QVERIFY(QDir(FDir.path()).mkpath(u"exports"_s));
    QString title;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    TWhenModal<QFileDialog> driver([&](QFileDialog& dialog) {
        title = dialog.windowTitle();
        mode = dialog.fileMode();
        // Selecting the subfolder and accepting through the QDialog base makes the prompt return
        // the subfolder's full path.
        dialog.selectFile(FDir.filePath(u"exports"_s));
        static_cast<QDialog&>(dialog).accept();
    });
    TWidgetPrompts prompts;

    QCOMPARE(prompts.FolderName(u"Export folder"_s, FDir.path()), FDir.filePath(u"exports"_s));
    QCOMPARE(title, u"Export folder"_s);
    // Choosing a folder uses Directory mode.
    QCOMPARE(mode, QFileDialog::Directory);
}

void TestPrompts::showModal_data()
{
    QTest::addColumn<bool>("accept");
    QTest::addColumn<int>("result");

    QTest::newRow("accepted") << true << int(QDialog::Accepted);
    QTest::newRow("rejected") << false << int(QDialog::Rejected);
}

void TestPrompts::showModal()
{
    QFETCH(bool, accept);
    QFETCH(int, result);
    // The test creates the dialog itself, so its state after ShowModal is checked on the same
    // object.
    TNameDialog dialog;
    bool visible = false;
    TWhenModal<TNameDialog> driver([&](TNameDialog& shown) {
        visible = shown.isVisible();
        shown.edName.setText(u"Carol"_s);
        accept ? shown.accept() : shown.reject();
    });
    TWidgetPrompts prompts;

    QCOMPARE(prompts.ShowModal(dialog), result);
    // visible confirms that ShowModal had shown the dialog before the driver closed it.
    QVERIFY(visible);
    QCOMPARE(dialog.edName.text(), u"Carol"_s);
}

QTEST_MAIN(TestPrompts)
#include "tst_prompts.moc"
