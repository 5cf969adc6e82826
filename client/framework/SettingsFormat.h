#pragma once

#include <QSettings>

// The settings file's format, for every QSettings opened on the settings file (the groups of
// TSettings, window placement, grid layouts): INI text in UTF-8 with section and key names
// written as they are ("[Database Settings]"), every value as text, and the keys of TSettings
// in their fixed order ahead of any others, which follow sorted by name. Values are text; a
// value of another type is stored as its text form.
QSettings::Format SettingsFormat();
