#pragma once

#include <QComboBox>

// A sorted list of names with an edit field: what is typed must be the beginning of one of
// the names, so the text is either one of them or on its way to one.
class TNameComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit TNameComboBox(QWidget* parent = nullptr);

    // Replaces the names; the text is left empty.
    void SetEntries(const QStringList& names);
    QStringList Entries() const;
    void AddEntry(const QString& name);
    void RemoveEntry(const QString& name);
    // The name the text stands for, spelled as in the list; empty when the text is not one
    // of the names.
    QString ChosenName() const;
    // Sets the text without announcing the change.
    void SetTextQuietly(const QString& text);
};
