#pragma once

#include "client/framework/BaseFrame.h"
#include "client/tables/ZoneList.h"

#include <memory>

class QLabel;
class QPushButton;
class QSpinBox;
class TDBGrid;

// The zone-count matrix: one row per origin zone, one column per destination zone. Only the
// half on and below the diagonal is edited (a count serves both directions); edits collect in
// a pending list that Save writes to the zones table.
class TZoneFrame : public TBaseFrame {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TZoneFrame(IMainShell& shell, QWidget* parent = nullptr);
    ~TZoneFrame() override;

    // Reloads the matrix and builds its columns: Origin, then the destinations 1, 2, ...
    void Initialise() override;
    // Writes every pending entry (a refused one is reported and skipped), then empties the
    // list. A failure to read a cell's row goes to the caller with the list untouched.
    bool SaveEntry() override;

    // A cell may be edited when it is a destination no greater than the row's origin.
    bool ZoneGridEditing(const QModelIndex& index) const;
    // Remembers the edited cell's new count.
    void ZoneGridEdited(const QModelIndex& index);
    // Asks about pending changes (Yes saves, No drops them, Cancel stays), then reloads the
    // matrix.
    void ApplyBtnClick();

    // The destination zones the matrix has.
    int DestinationCount() const;
    const TZoneList& Pending() const { return *FPending; }

    QWidget* Panel1;
    QLabel* Label1;
    QSpinBox* edZoneCount;
    QPushButton* ApplyBtn;
    TDBGrid* ZoneGrid;

protected:
    // The pending cells of the matrix are the changes.
    bool HasChanges() const override;
    void DropChanges() override;

private:
    int OriginOf(int row) const;
    // The look of the Origin column and of the cells above the diagonal.
    QVariant ZoneGridCustomDrawCell(const QModelIndex& index, int role) const;
    void BuildColumns();
    void WriteEntry(const TZoneEntry& entry);

    std::unique_ptr<TZoneList> FPending;
};
