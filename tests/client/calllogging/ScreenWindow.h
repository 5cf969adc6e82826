#pragma once

#include "client/framework/BaseFrame.h"
#include "client/framework/GenericMDIChildForm.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QScrollArea>
#include <QTest>
#include <memory>

// A work screen in its child window inside an active window, as the main window shows it, so
// that focus moves and exit handlers run as they do for the user.
class TScreenWindow {
public:
    // Null (and the test failed) when the screen could not be opened.
    template <class TFrame>
    TFrame* Open(IMainShell& shell)
    {
        Area = std::make_unique<QMdiArea>();
        Area->resize(1100, 800);
        Area->show();
        QApplication::setActiveWindow(Area.get());
        if (!QTest::qWaitForWindowActive(Area.get()))
            return nullptr;
        Child = TGenericMDIChildForm::Create(*Area, shell, TFrame::staticMetaObject);
        if (!Child)
            return nullptr;
        Area->setActiveSubWindow(Child);
        Child->showMaximized();
        QCoreApplication::processEvents();
        return qobject_cast<TFrame*>(&Child->Frame());
    }

    void Close()
    {
        Area.reset();
        Child = nullptr;
    }

    std::unique_ptr<QMdiArea> Area;
    TGenericMDIChildForm* Child = nullptr;
};

// The office laptop's screen: the main window's work area on a 1366x768 display, less the
// window's title, menu, button bar and status bar.
inline constexpr QSize LaptopWorkArea(1366, 768 - 150);

// True when the control can be brought into view inside its screen's window: scrolled to, it
// lies wholly within the visible part.
inline bool Reachable(QWidget& control)
{
    QScrollArea* scroller = nullptr;
    for (QWidget* parent = control.parentWidget(); parent && !scroller;
         parent = parent->parentWidget())
        scroller = qobject_cast<QScrollArea*>(parent);
    QWidget* viewport = scroller ? scroller->viewport() : control.window();
    if (scroller)
        scroller->ensureWidgetVisible(&control, 0, 0);
    QCoreApplication::processEvents();
    const QRect shown(control.mapTo(viewport, QPoint(0, 0)), control.size());
    return viewport->rect().contains(shown);
}

// Focus into the box; the exit handler of the box left has run.
inline void Focus(QWidget* box)
{
    box->setFocus(Qt::OtherFocusReason);
    QCoreApplication::processEvents();
    QVERIFY(box->hasFocus());
}

// Leaves the box with Tab; its exit handler has run.
inline void Tab(QWidget* box)
{
    QTest::keyClick(box, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

// Focus into the box, replace its text by typing, and leave it with Tab.
inline void TypeAndTab(QWidget* box, const QString& text)
{
    Focus(box);
    if (auto* combo = qobject_cast<QComboBox*>(box))
        combo->clearEditText();
    else if (auto* edit = qobject_cast<QLineEdit*>(box))
        edit->clear();
    QTest::keyClicks(box, text);
    Tab(box);
}
