/*
 * Pushes and pops Qt's stacked override cursor.
 */
#include "client/ui/prompts/BusyCursor.h"

#include <QCursor>
#include <QGuiApplication>

TBusyCursor::TBusyCursor()
{
    Show();
}

TBusyCursor::~TBusyCursor()
{
    Restore();
}

void TBusyCursor::Show()
{
    // Only a GUI application has a cursor; under a plain core application both calls do nothing.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}

void TBusyCursor::Restore()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        QGuiApplication::restoreOverrideCursor();
}
