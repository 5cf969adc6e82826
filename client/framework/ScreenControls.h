#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class TBaseFrame;

// Records show themselves on a screen's controls found by object name, so that they do not
// depend on the screen's class. A control the screen lacks is skipped.
namespace ScreenControls {

template <typename TControl>
TControl* Control(QWidget* screen, const QString& name)
{
    return screen ? screen->findChild<TControl*>(name) : nullptr;
}

// The text of a line edit, a combo box or a memo; empty when there is none of the name.
QString TextOf(QWidget* screen, const QString& name);
// A combo box shows the entry of that text when it has one (letter case aside), else the
// text alone.
void SetText(QWidget* screen, const QString& name, const QString& text);
void ShowText(QComboBox& combo, const QString& text);
bool Ticked(QWidget* screen, const QString& name);
void SetTicked(QWidget* screen, const QString& name, bool ticked);
// The key of the entry whose text the combo box shows (letter case aside); empty when none.
QString ShownKey(QWidget* screen, const QString& name);
// The time frame entry of the record's TimeFrameID, or none.
void SelectTimeFrame(QWidget* screen, const QString& timeFrameText);

// edFrom, edTo and edNeither, by orientation code.
const QStringList& OrientationRadios();
// The code of the ticked orientation radio; -1 when none is ticked.
int TickedOrientation(QWidget* screen);

// Sets a work screen's State to loading for the span of one step and brings it back to idle.
class TLoadingScope {
public:
    explicit TLoadingScope(QWidget* screen);
    ~TLoadingScope();
    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;

private:
    TBaseFrame* FFrame;
};

} // namespace ScreenControls
