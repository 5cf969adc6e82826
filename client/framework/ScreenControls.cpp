#include "ScreenControls.h"

#include "BaseFrame.h"
#include "ListField.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace Qt::Literals::StringLiterals;

namespace ScreenControls {

QString TextOf(QWidget* screen, const QString& name)
{
    if (auto* edit = Control<QLineEdit>(screen, name))
        return edit->text();
    if (auto* combo = Control<QComboBox>(screen, name))
        return combo->currentText();
    if (auto* memo = Control<QPlainTextEdit>(screen, name))
        return memo->toPlainText();
    return {};
}

void ShowText(QComboBox& combo, const QString& text)
{
    const int index = text.isEmpty() ? -1 : combo.findText(text, Qt::MatchFixedString);
    combo.setCurrentIndex(index);
    if (index < 0)
        combo.setEditText(text);
}

void SetText(QWidget* screen, const QString& name, const QString& text)
{
    if (auto* edit = Control<QLineEdit>(screen, name))
        edit->setText(text);
    else if (auto* combo = Control<QComboBox>(screen, name))
        ShowText(*combo, text);
    else if (auto* memo = Control<QPlainTextEdit>(screen, name))
        memo->setPlainText(text);
}

bool Ticked(QWidget* screen, const QString& name)
{
    auto* button = Control<QAbstractButton>(screen, name);
    return button && button->isChecked();
}

void SetTicked(QWidget* screen, const QString& name, bool ticked)
{
    if (auto* button = Control<QAbstractButton>(screen, name))
        button->setChecked(ticked);
}

QString ShownKey(QWidget* screen, const QString& name)
{
    auto* combo = Control<QComboBox>(screen, name);
    if (!combo || combo->currentText().isEmpty())
        return {};
    return TListField::At(*combo, combo->findText(combo->currentText(), Qt::MatchFixedString)).Key;
}

void SelectTimeFrame(QWidget* screen, const QString& timeFrameText)
{
    if (auto* timeFrame = Control<QComboBox>(screen, u"edTimeFrame"_s))
        timeFrame->setCurrentIndex(timeFrameText.isEmpty() ? -1
                                                           : timeFrame->findText(timeFrameText));
}

const QStringList& OrientationRadios()
{
    static const QStringList radios = {u"edFrom"_s, u"edTo"_s, u"edNeither"_s};
    return radios;
}

int TickedOrientation(QWidget* screen)
{
    for (int code = 0; code < OrientationRadios().size(); ++code) {
        if (Ticked(screen, OrientationRadios().at(code)))
            return code;
    }
    return -1;
}

TLoadingScope::TLoadingScope(QWidget* screen)
    : FFrame(qobject_cast<TBaseFrame*>(screen))
{
    if (FFrame)
        FFrame->State = TBaseFrame::StateLoading;
}

TLoadingScope::~TLoadingScope()
{
    if (FFrame)
        FFrame->State = TBaseFrame::StateIdle;
}

} // namespace ScreenControls
