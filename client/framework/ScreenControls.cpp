/*
 * Shows a record's text on a combo box, either as a matching entry or as plain edit text.
 */
#include "client/framework/ScreenControls.h"

#include <QComboBox>

namespace ScreenControls {

void ShowText(QComboBox& combo, const QString& text)
{
    const int index = text.isEmpty() ? -1 : combo.findText(text, Qt::MatchFixedString);
    combo.setCurrentIndex(index);
    if (index < 0)
        combo.setEditText(text);
}

} // namespace ScreenControls
