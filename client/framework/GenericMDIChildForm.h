#pragma once

#include <QMdiSubWindow>
#include <QSize>
#include <functional>

class IMainShell;
class QKeyEvent;
class QMdiArea;
class TBaseFrame;

// The child window of the main window that hosts exactly one work screen, filling it. Every
// key pressed in it goes first to the screen's FrameKeyDown; then F3 runs the find dialog, F9
// saves, and Enter moves to the next control (on a push button it presses the button; text
// editors and grids keep it). Closing asks the screen's CloseQuery; a closed window is
// destroyed with its screen.
class TGenericMDIChildForm : public QMdiSubWindow {
    Q_OBJECT
public:
    static constexpr QSize DefaultSize{612, 448};

    // Creates the screen of the class (a TBaseFrame descendant with a Q_INVOKABLE constructor
    // (IMainShell&, QWidget*)), runs its Initialise and takes its Caption as the title.
    // Throws std::invalid_argument when the class cannot be created that way; failures of
    // Initialise reach the caller.
    TGenericMDIChildForm(IMainShell& shell, const QMetaObject& screenClass,
                         QWidget* parent = nullptr);
    ~TGenericMDIChildForm() override;

    // A new child window for the class, shown in the area; null, after an error box with
    // the failure's message, when it could not be created.
    static TGenericMDIChildForm* Create(QMdiArea& area, IMainShell& shell,
                                        const QMetaObject& screenClass);
    // The first child window of the area whose screen is of the class or derives from it;
    // null when there is none.
    static TGenericMDIChildForm* Find(const QMdiArea& area, const QMetaObject& screenClass);

    TBaseFrame& Frame() const { return *FFrame; }
    bool Hosts(const QMetaObject& screenClass) const;

    // The main window's New: the screen's NewEntry, then its record shown.
    bool New();
    // The main window's Save: the screen's SaveEntry.
    bool Save();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Guarded(const std::function<bool()>& command);
    static TBaseFrame* CreateFrame(IMainShell& shell, const QMetaObject& screenClass,
                                   QWidget* parent);
    bool PreviewKey(const QKeyEvent& event);
    bool EnterMovesOn(QWidget* focus) const;
    void FocusNextControl(QWidget& focus);
    void OnWindowStateChanged(Qt::WindowStates oldState, Qt::WindowStates newState);

    IMainShell& FShell;
    TBaseFrame* FFrame = nullptr;
};
