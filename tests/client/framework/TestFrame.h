#pragma once

#include "client/data/DBQueryError.h"
#include "client/data/Generic.h"
#include "client/framework/BaseFrame.h"
#include "client/ui/prompts/Prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

// A record whose answers the test sets; it writes down every call it gets.
class TTestFrame;

class TFakeRecord : public TGeneric {
public:
    explicit TFakeRecord(TPrompts& prompts)
        : TGeneric({prompts, [] { return u"tester"_s; }})
    {}

    void ToScreen() override;
    void FromScreen() override;
    bool Validate() override
    {
        Calls << u"Validate"_s;
        return ValidateResult;
    }
    bool Load() override
    {
        Calls << u"Load"_s;
        return LoadResult;
    }
    bool Save() override
    {
        Calls << u"Save"_s;
        if (SaveThrows)
            throw TDBError(u"The connection to the server was lost."_s);
        return SaveResult;
    }
    void NewRecord() override
    {
        Calls << u"NewRecord"_s;
        TGeneric::NewRecord();
    }

    bool ValidateResult = true;
    bool LoadResult = true;
    bool SaveResult = true;
    // Save fails as the data layer does when the server is gone.
    bool SaveThrows = false;
    // What ToScreen puts into the name box.
    QString Name;
    QStringList Calls;
    // The screen it is shown on.
    TTestFrame* Screen = nullptr;
};

// A work screen with one editor of each kind, a button, a record and change tracking that
// asks before a new entry and before closing.
class TTestFrame : public TBaseFrame {
    Q_OBJECT
public:
    Q_INVOKABLE TTestFrame(IMainShell& shell, QWidget* parent = nullptr)
        : TBaseFrame(shell, parent)
    {
        setObjectName(u"TestFrame"_s);
        const QList<std::pair<QWidget*, QString>> names = {
            {edName, u"edName"_s},     {edArea, u"edArea"_s},   {edDate, u"edDate"_s},
            {edCount, u"edCount"_s},   {edNotes, u"edNotes"_s}, {edActive, u"edActive"_s},
            {edLookup, u"edLookup"_s}, {btnGo, u"btnGo"_s},     {pnlPages, u"pnlPages"_s},
            {edOnPage, u"edOnPage"_s}};
        for (const auto& [control, name] : names)
            control->setObjectName(name);
        pnlPages->addTab(pgFirst, u"First"_s);
        (new QVBoxLayout(pgFirst))->addWidget(edOnPage);
        edArea->setEditable(true);
        edArea->setInsertPolicy(QComboBox::NoInsert);
        edArea->addItems({u"North"_s, u"South"_s, u"East"_s});
        edDate->setCalendarPopup(true);
        edLookup->addAction(actLookup, QLineEdit::TrailingPosition);
        auto* layout = new QVBoxLayout(this);
        for (QWidget* control : Controls())
            layout->addWidget(control);
        connect(actLookup, &QAction::triggered, this, [this] { ++LookupRuns; });
    }

    QList<QWidget*> Controls() const
    {
        return {edName, edArea, edDate, edCount, edNotes, edActive, edLookup, btnGo, pnlPages};
    }

    void Initialise() override
    {
        TBaseFrame::Initialise();
        SetCaption(u"Test Screen"_s);
        auto record = std::make_unique<TFakeRecord>(Prompts());
        record->Screen = this;
        Record = std::move(record);
        FirstField = edName;
        BindComboExit(*edArea);
        for (QWidget* editor : {static_cast<QWidget*>(edName), static_cast<QWidget*>(edArea),
                                static_cast<QWidget*>(edDate), static_cast<QWidget*>(edCount),
                                static_cast<QWidget*>(edNotes), static_cast<QWidget*>(edActive)})
            BindDataChanged(*editor);
        ++InitialiseRuns;
    }

    bool NewEntry() override { return AskSaveChanges() && TBaseFrame::NewEntry(); }

    void Activate(QObject*) override { Activity << u"Activate"_s; }
    void Deactivate(QObject*) override { Activity << u"Deactivate"_s; }

    void FrameKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers) override
    {
        KeySender = sender;
        KeysSeen << key;
        if (key == SwallowKey)
            key = 0;
    }

    TFakeRecord& FakeRecord() const { return static_cast<TFakeRecord&>(*Record); }

    QLineEdit* edName = new QLineEdit(this);
    QComboBox* edArea = new QComboBox(this);
    QDateEdit* edDate = new QDateEdit(this);
    QSpinBox* edCount = new QSpinBox(this);
    QPlainTextEdit* edNotes = new QPlainTextEdit(this);
    QCheckBox* edActive = new QCheckBox(u"Active"_s, this);
    QLineEdit* edLookup = new QLineEdit(this);
    QAction* actLookup = new QAction(u"Look up"_s, this);
    QPushButton* btnGo = new QPushButton(u"Go"_s, this);
    // A line edit on a tab page, for what is done to nested controls.
    QTabWidget* pnlPages = new QTabWidget(this);
    QWidget* pgFirst = new QWidget;
    QLineEdit* edOnPage = new QLineEdit;

    int InitialiseRuns = 0;
    int LookupRuns = 0;
    int SwallowKey = -1;
    QList<int> KeysSeen;
    QObject* KeySender = nullptr;
    QStringList Activity;
};

// The calls that get the screen note the screen's State, as "ToScreen@1".
inline void TFakeRecord::ToScreen()
{
    Calls << u"ToScreen@%1"_s.arg(int(Screen->State));
    Screen->edName->setText(Name);
}

inline void TFakeRecord::FromScreen()
{
    Calls << u"FromScreen@%1"_s.arg(int(Screen->State));
}

// A screen derived from another one, for finding open windows by class.
class TDerivedTestFrame : public TTestFrame {
    Q_OBJECT
public:
    Q_INVOKABLE TDerivedTestFrame(IMainShell& shell, QWidget* parent = nullptr)
        : TTestFrame(shell, parent)
    {}
};
