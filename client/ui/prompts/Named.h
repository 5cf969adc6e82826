#pragma once

#include <QString>

// Gives a control its object name as it is created, so tests and styles find it by name.
template <typename TWidget>
TWidget* Named(TWidget* widget, const QString& name)
{
    widget->setObjectName(name);
    return widget;
}
