#pragma once

#include "client/data/Generic.h"
#include "client/data/RecordScreen.h"
#include "client/framework/MainShellApi.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QComboBox;
class TPrompts;

// Base of every work screen: edits one record at a time inside a TGenericMDIChildForm. A
// screen is a Q_OBJECT subclass with a constructor
//     Q_INVOKABLE TXxxFrame(IMainShell& shell, QWidget* parent = nullptr);
// builds its editors there and overrides Initialise (calling this one first) to set Caption,
// Record, its lists and FirstField.
//
// Editors are watched by the frame: entering one gives it the current-field colour, leaving
// it the standard colour (SetEntryColour, SetExitColour), F4 opens its list (ListKeyDown).
// Initialise watches every editor there is; editors made later are watched with
// WatchEditor. Combo boxes whose text must be one of their entries are bound with
// BindComboExit, editors whose edits count as changes with BindDataChanged.
// What a work screen is doing; its editors mark the entry changed only while it is idle.
enum class TFrameState {
    Idle,     // the user edits
    Loading,  // a record fills the controls
    Saving,   // SaveEntry gathers, checks and writes the entry
    Clearing, // NewEntry empties the controls
};

// Holds a frame's State at a value for a step and brings it back to idle on every way out.
class TFrameStateScope {
public:
    TFrameStateScope(TFrameState& state, TFrameState value)
        : FState(state)
    {
        FState = value;
    }
    ~TFrameStateScope() { FState = TFrameState::Idle; }
    TFrameStateScope(const TFrameStateScope&) = delete;
    TFrameStateScope& operator=(const TFrameStateScope&) = delete;

private:
    TFrameState& FState;
};

class TBaseFrame : public QWidget, public virtual IRecordScreen {
    Q_OBJECT
public:
    explicit TBaseFrame(IMainShell& shell, QWidget* parent = nullptr);
    ~TBaseFrame() override;

    static QString RequiredFieldsMessage();
    static QString ChangesMadeQuestion();
    static QString NotInListMessage();

    IMainShell& Shell() const { return FShell; }
    TPrompts& Prompts() const;

    // The title of the window that hosts the screen.
    QString Caption() const { return FCaption; }
    void SetCaption(const QString& caption) { FCaption = caption; }

    // Editors directly inside the container, and inside its panels, group boxes and tab
    // pages, take input or not: line edits (not masked or with buttons) and spin and date
    // boxes by their read-only flag, combo boxes and buttons by being enabled; text editors
    // and grids are left alone. The look follows only with ApplyReadOnlyStyle.
    virtual void SetEditable(QWidget* container, bool editable);
    // ApplyReadOnlyStyle, State idle, no changes, no last exited control; watches the editors.
    virtual void Initialise();
    // Gathers (FromScreen), checks (Validate) and saves the record; a failed check shows
    // RequiredFieldsMessage. DataChanged clears only when the save succeeded.
    virtual bool SaveEntry();
    // May the window close? AskSaveChanges decides.
    virtual bool CloseQuery();
    // Starts a new entry: the record's NewRecord, ClearControls, no changes.
    virtual bool NewEntry();
    // Loads the record and shows it; the record is then unchanged, and so is the entry.
    virtual bool ShowCurrent();
    // Shows the entry whose key texts are given; the base shows the current one.
    virtual bool ShowEntry(const QStringList& keys);
    // Empties every editor and focuses FirstField when there is one.
    virtual void ClearControls();
    // The hosting window became active or inactive.
    virtual void Activate(QObject* sender);
    virtual void Deactivate(QObject* sender);
    // Every key pressed in the hosting window comes here first; setting key to 0 swallows it.
    virtual void FrameKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);

    // Gives every editor the look of its read-only state; read-only editors leave the tab
    // order.
    void ApplyReadOnlyStyle();
    // The record's ToScreen with change tracking held off (State loading).
    void ShowRecord();
    // State loading, then idle again: a record filling the screen.
    void BeginLoading() override;
    void EndLoading() override;

    // Handlers, run by the watched editors and open to screens.
    void SetEntryColour(QWidget* sender);
    void SetExitColour(QWidget* sender);
    // SetExitColour; then a combo box whose text is neither empty nor one of its entries
    // (letter case aside) shows NotInListMessage and takes the focus back. True when the text
    // was accepted.
    bool ComboExit(QWidget* sender);
    // F4 without Shift, Ctrl or Alt opens a combo box's list or a date box's calendar, or runs
    // the first button of a line edit with buttons. True when it did.
    bool ListKeyDown(QWidget* sender, int key, Qt::KeyboardModifiers shift);
    // Marks the entry changed, and the record too unless it is new; only while State is idle.
    void SetDataChanged();
    // SetDataChanged for the user's own edits: outside idle it leaves DataChanged alone.
    void MarkModified();
    bool Idle() const { return State == TFrameState::Idle; }
    // Runs a handler's step; a failure of the server is shown with its own text and ends the
    // step. False when it failed.
    bool Guarded(const std::function<void()>& step);
    // What the screen's record needs: the prompts and the logged-on user's name.
    TRecordContext RecordContext();

    void WatchEditor(QWidget& editor);
    void WatchEditors();
    void BindComboExit(QComboBox& combo);
    // Runs SetDataChanged when the editor's value changes (text, value, date, ticked).
    void BindDataChanged(QWidget& editor);

    TFrameState State = TFrameState::Idle;
    std::unique_ptr<TGeneric> Record;
    bool DataChanged = false;
    QPointer<QWidget> FirstField;
    QPointer<QWidget> LastExitedControl;

protected:
    // Before a new entry or closing: when the entry has changes (HasChanges), asks
    // ChangesMadeQuestion. Yes saves (true when the save succeeded), No goes on
    // without saving (true), Cancel stays (false). True without asking when nothing changed.
    bool AskSaveChanges();
    // What AskSaveChanges asks about: DataChanged, or a screen's own pending edits, which No
    // drops.
    virtual bool HasChanges() const { return DataChanged; }
    virtual void DropChanges() {}
    // The user has left a watched editor (run from the event loop once the focus has moved):
    // the base runs ComboExit for combo boxes bound to it.
    virtual void EditorExit(QWidget* sender);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QWidget*> Editors() const;
    void OnFocusOut(QWidget& editor);

    IMainShell& FShell;
    QString FCaption;
};
