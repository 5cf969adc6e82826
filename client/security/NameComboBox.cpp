/*
 * Keeps an editable combo box's names sorted and lets the edit field hold only a name of the list
 * or a beginning of one, compared without regard to case. The validator rebuilds the name list
 * from the items on every keystroke, so it follows each insertion or removal. Every change to the
 * items restores the typed text afterwards with signals blocked, so listeners hear only what the
 * user types or picks.
 */
#include "client/security/NameComboBox.h"

#include <QLineEdit>
#include <QValidator>

namespace {

// Accepts a name of the list, and any beginning of one while it is being typed.
class TEntryValidator : public QValidator {
public:
    explicit TEntryValidator(TNameComboBox& box)
        : QValidator(&box)
        , FBox(box)
    {}

    // With names "Admin" and "Alice", "al" gives Intermediate, "ALICE" gives Acceptable and "ax"
    // gives Invalid, and the line edit refuses that keystroke.
    State validate(QString& input, int&) const override
    {
        // An empty field must stay possible, or the last character could never be deleted.
        if (input.isEmpty())
            return Intermediate;
        State state = Invalid;
        for (const QString& name : FBox.Entries()) {
            if (name.compare(input, Qt::CaseInsensitive) == 0)
                return Acceptable;
            // No early return here, because a later name may still match the input in full.
            if (name.startsWith(input, Qt::CaseInsensitive))
                state = Intermediate;
        }
        return state;
    }

private:
    TNameComboBox& FBox;
};

} // namespace

TNameComboBox::TNameComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // The box is the validator's parent, so the validator lives exactly as long as the box.
    setValidator(new TEntryValidator(*this));
}

void TNameComboBox::SetEntries(const QStringList& names)
{
    const QSignalBlocker quiet(this);
    clear();
    QStringList sorted = names;
    sorted.sort();
    addItems(sorted);
    // With no current item and an empty text, nothing counts as chosen after a refill.
    setCurrentIndex(-1);
    setEditText(QString());
}

QStringList TNameComboBox::Entries() const
{
    QStringList names;
    for (int i = 0; i < count(); ++i)
        names.append(itemText(i));
    return names;
}

void TNameComboBox::AddEntry(const QString& name)
{
    int row = 0;
    // Walks to the first item not below the name, which keeps the list sorted; a name already
    // present goes in just before its twin.
    while (row < count() && itemText(row) < name)
        ++row;
    const QSignalBlocker quiet(this);
    const QString text = currentText();
    // Inserting or removing can move the current item and with it the edit text, so the typed text
    // saved above is put back.
    insertItem(row, name);
    setEditText(text);
}

void TNameComboBox::RemoveEntry(const QString& name)
{
    const int row = findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (row < 0)
        return;
    const QSignalBlocker quiet(this);
    const QString text = currentText();
    removeItem(row);
    setEditText(text);
}

QString TNameComboBox::ChosenName() const
{
    // MatchFixedString without MatchCaseSensitive ignores case, so "alice" returns the list's
    // "Alice".
    const int row = findText(currentText(), Qt::MatchFixedString);
    return row >= 0 ? itemText(row) : QString();
}

void TNameComboBox::SetTextQuietly(const QString& text)
{
    const QSignalBlocker quiet(this);
    // A text that is not in the list gives -1, which leaves no item current while the text is
    // still shown.
    const int row = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    setCurrentIndex(row);
    setEditText(text);
}
