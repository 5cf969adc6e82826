#pragma once

#include <QList>
#include <QString>

class QWidget;

// One window's help: the class of the screen or dialog, its help context number and the
// guide page (file name of the built page) that explains it.
struct THelpContext {
    QString ClassName;
    int Number = 0;
    QString Page;
};

// The guide's contents page: shown for a number without a page of its own.
inline constexpr char16_t ContentsPage[] = u"index.html";
// The main window's number, also the answer for a window that carries none.
inline constexpr int MainHelpContext = 1;

// Every screen and dialog that carries a help context number.
const QList<THelpContext>& HelpContexts();
// The number of the class or its nearest listed base class; 0 when none is listed.
int HelpContextOfClass(const QWidget& window);
// The number of the window: its own class's, else that of the nearest enclosing widget
// that has one, else the main window's.
int HelpContextOf(const QWidget* window);
// The page of the number; the contents page when the number has none.
QString HelpPageFor(int number);
