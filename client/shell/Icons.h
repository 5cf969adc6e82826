#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

// The program's pictures, drawn at run time in one flat style: tool-bar commands ("New",
// "Save", "Print", "Preview", "Find", "Toggle", "Close"), the button bar ("CallLogging",
// "Dispatching", "Customers", "Drivers", "Reporting", "Regulars", "Zones", "TimeFrames",
// "InvCustomer", "InvDriver", "Analysis") and the status bar's 16x16 "ONLINE" and "OFFLINE".
namespace Icons {

// The picture of the name at size x size pixels; an empty tile for an unknown name.
QPixmap Pixmap(const QString& name, int size);
// The picture at the sizes menus, tool bars and the button bar use.
QIcon Icon(const QString& name);
// Every name there is a picture for.
QStringList Names();

} // namespace Icons
