#include "client/framework/GenericMDIChildForm.h"

#include "client/data/ShownFailure.h"
#include "client/framework/BaseFrame.h"
#include "client/framework/EditorLook.h"
#include "client/framework/MainShellApi.h"
#include "client/ui/prompts/Prompts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

bool IsEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool IsPushButton(const QWidget* widget)
{
    return qobject_cast<const QPushButton*>(widget) || qobject_cast<const QToolButton*>(widget);
}

bool InsideGrid(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QAbstractItemView*>(widget))
            return true;
    }
    return false;
}

} // namespace

TGenericMDIChildForm::TGenericMDIChildForm(IMainShell& shell, const QMetaObject& screenClass,
                                           QWidget* parent)
    : QMdiSubWindow(parent)
    , FShell(shell)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFont(QFont(u"Arial"_s, 8));
    resize(DefaultSize);
    FFrame = CreateFrame(shell, screenClass, this);
    // A screen larger than the window (a small laptop screen) scrolls rather than being cut
    // off: the frame keeps its layout's minimum size inside the scroll area.
    auto* scroller = new QScrollArea(this);
    scroller->setObjectName(u"ScreenScroller"_s);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setWidget(FFrame);
    setWidget(scroller);
    FFrame->Initialise();
    setWindowTitle(FFrame->Caption());
    connect(this, &QMdiSubWindow::windowStateChanged, this,
            &TGenericMDIChildForm::OnWindowStateChanged);
    // Keys reach the window before the control that has the focus.
    qApp->installEventFilter(this);
}

TGenericMDIChildForm::~TGenericMDIChildForm() = default;

TBaseFrame* TGenericMDIChildForm::CreateFrame(IMainShell& shell, const QMetaObject& screenClass,
                                              QWidget* parent)
{
    const QString name = QString::fromUtf8(screenClass.className());
    if (!screenClass.inherits(&TBaseFrame::staticMetaObject))
        throw std::invalid_argument(u"%1 is not a work screen"_s.arg(name).toStdString());
    QObject* screen = screenClass.newInstance(Q_ARG(IMainShell&, shell), Q_ARG(QWidget*, parent));
    if (!screen)
        throw std::invalid_argument(
            u"%1 has no constructor (IMainShell&, QWidget*)"_s.arg(name).toStdString());
    return static_cast<TBaseFrame*>(screen);
}

TGenericMDIChildForm* TGenericMDIChildForm::Create(QMdiArea& area, IMainShell& shell,
                                                   const QMetaObject& screenClass)
{
    try {
        auto* child = new TGenericMDIChildForm(shell, screenClass);
        area.addSubWindow(child);
        child->show();
        return child;
    } catch (const std::exception& failure) {
        shell.Prompts().Error(QString::fromUtf8(failure.what()));
        return nullptr;
    }
}

TGenericMDIChildForm* TGenericMDIChildForm::Find(const QMdiArea& area,
                                                 const QMetaObject& screenClass)
{
    for (QMdiSubWindow* window : area.subWindowList()) {
        auto* child = qobject_cast<TGenericMDIChildForm*>(window);
        if (child && child->Hosts(screenClass))
            return child;
    }
    return nullptr;
}

bool TGenericMDIChildForm::Hosts(const QMetaObject& screenClass) const
{
    return FFrame->metaObject()->inherits(&screenClass);
}

// A failure of the server or the connection that a screen leaves to its caller ends here,
// shown with its own text, instead of escaping the event loop; the command did not succeed.
bool TGenericMDIChildForm::Guarded(const std::function<bool()>& command)
{
    bool done = false;
    ::Guarded(FShell.Prompts(), [&] { done = command(); });
    return done;
}

bool TGenericMDIChildForm::New()
{
    return Guarded([this] {
        if (!FFrame->NewEntry())
            return false;
        FFrame->ShowRecord();
        return true;
    });
}

bool TGenericMDIChildForm::Save()
{
    return Guarded([this] { return FFrame->SaveEntry(); });
}

void TGenericMDIChildForm::closeEvent(QCloseEvent* event)
{
    if (!Guarded([this] { return FFrame->CloseQuery(); })) {
        event->ignore();
        return;
    }
    QMdiSubWindow::closeEvent(event);
}

bool TGenericMDIChildForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // A key the focused control leaves alone travels on to its parents; it is seen once.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget != QApplication::focusWidget() || !isAncestorOf(widget))
        return false;
    return PreviewKey(*static_cast<QKeyEvent*>(event));
}

// True when the key was used up here.
bool TGenericMDIChildForm::PreviewKey(const QKeyEvent& event)
{
    int key = event.key();
    FFrame->FrameKeyDown(this, key, event.modifiers());
    if (key == 0)
        return true;
    if (key == Qt::Key_F3) {
        FShell.RunFind();
        return true;
    }
    if (key == Qt::Key_F9) {
        Save();
        return true;
    }
    if (!IsEnter(key))
        return false;
    QWidget* focus = QApplication::focusWidget();
    if (IsPushButton(focus)) {
        static_cast<QAbstractButton*>(focus)->click();
        return true;
    }
    if (!EnterMovesOn(focus))
        return false;
    FocusNextControl(*focus);
    return true;
}

bool TGenericMDIChildForm::EnterMovesOn(QWidget* focus) const
{
    return focus && isAncestorOf(focus) && !TEditorLook::IsMultiLine(*focus) && !InsideGrid(focus);
}

// The next control in tab order within this window, as Tab between controls would find it;
// Tab itself would step through the sections of a date box first.
void TGenericMDIChildForm::FocusNextControl(QWidget& focus)
{
    for (QWidget* next = focus.nextInFocusChain(); next && next != &focus;
         next = next->nextInFocusChain()) {
        if (TEditorLook::TabStop(*next) && !next->focusProxy() && next->isVisible() &&
            next->isEnabled() && isAncestorOf(next)) {
            next->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

void TGenericMDIChildForm::OnWindowStateChanged(Qt::WindowStates oldState,
                                                Qt::WindowStates newState)
{
    const bool wasActive = oldState.testFlag(Qt::WindowActive);
    const bool isActive = newState.testFlag(Qt::WindowActive);
    if (isActive && !wasActive)
        FFrame->Activate(this);
    else if (wasActive && !isActive)
        FFrame->Deactivate(this);
}
