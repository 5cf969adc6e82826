#pragma once

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;
class TDBQuery;
class TPrompts;

// Which of a customer's remembered lists the editor works on.
enum TListType { ltReference = 0, ltAddress = 1 };

// Corrects or deletes a customer's remembered addresses or references. Every correction and
// deletion goes to the server at once on the general-purpose dataset; the caller reloads its
// own list afterwards.
class TItemEditForm : public QDialog {
    Q_OBJECT
public:
    TItemEditForm(TDBQuery& generic, TPrompts& prompts, QWidget* owner = nullptr);

    // Setting copies the texts into the list box; reading gives the list as it stands.
    QStringList Items() const;
    void SetItems(const QStringList& items);
    QString PersonID() const { return FPersonID; }
    void SetPersonID(const QString& personID) { FPersonID = personID; }
    TListType ListType() const { return FListType; }
    void SetListType(TListType listType) { FListType = listType; }

    QListWidget* edItemList = nullptr;
    QLineEdit* edItem = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnClose = nullptr;

public slots:
    // Escape and the close box keep a pending edit as Close does.
    void reject() override;

private:
    void BuildControls();
    void LayOutControls();
    void ItemListClick(int row);
    void ItemChange(const QString& text);
    void DeleteClick();
    void CloseClick();
    bool SavePendingEdit();
    // The picked entry; -1 when none is.
    int SelectedRow() const;
    // Runs the statement; false (after showing the error) when the server refused it.
    bool Execute(const QString& sql);
    QString TableName() const;
    QString ColumnName() const;

    TDBQuery& FGeneric;
    TPrompts& FPrompts;
    QString FPersonID;
    TListType FListType = ltReference;
    // The entry's text as the server has it, for the update's condition.
    QString FOldText;
    bool FModified = false;
    // Raised while the dialog itself writes into edItem.
    bool FFilling = false;
};
