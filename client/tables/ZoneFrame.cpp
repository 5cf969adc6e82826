/*
 * Shows the zones dataset as a matrix whose first column is the origin and whose other columns are
 * destinations, numbered by position. The grid model asks this frame whether a cell may be edited
 * and how it looks, and FPending records each finished edit. SaveEntry writes the pending entries
 * through the shared generic dataset, reading and posting one row per entry. Initialise reloads
 * the matrix, and so does the Apply button once the pending changes are settled.
 */
#include "client/tables/ZoneFrame.h"

#include "client/data/MainData.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"
#include "client/framework/EditorLook.h"
#include "client/ui/prompts/BusyCursor.h"
#include "client/ui/prompts/Prompts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

// A selected cell that may be edited shows as the editor with the focus does; a selected
// cell that may not keeps its own look.
class TZoneCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!(option->state & QStyle::State_Selected))
            return;
        // A read-only cell drops its selection and focus marks, so the read-only half of a
        // selected row looks unselected.
        if (!(index.flags() & Qt::ItemIsEditable)) {
            option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
            return;
        }
        // Both palette groups are set, so the highlight stays the same when the view loses focus.
        for (const auto group : {QPalette::Active, QPalette::Inactive}) {
            option->palette.setColor(group, QPalette::Highlight, TEditorLook::CurrentFieldColour());
            option->palette.setColor(group, QPalette::HighlightedText, Qt::black);
        }
    }
};

} // namespace

TZoneFrame::TZoneFrame(IMainShell& shell, QWidget* parent)
    : TBaseFrame(shell, parent)
    , Panel1(new QWidget(this))
    , Label1(new QLabel(u"Zone Count"_s, Panel1))
    , edZoneCount(new QSpinBox(Panel1))
    , ApplyBtn(new QPushButton(u"Apply"_s, Panel1))
    , ZoneGrid(new TDBGrid(shell.Data().tbZone, Prompts(), this))
    , FPending(std::make_unique<TZoneList>())
{
    edZoneCount->setRange(0, 999);
    auto* panel = new QHBoxLayout(Panel1);
    panel->addWidget(Label1);
    panel->addWidget(edZoneCount);
    panel->addWidget(ApplyBtn);
    panel->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Panel1);
    layout->addWidget(ZoneGrid);

    TDBGridModel& model = *ZoneGrid->Model;
    // These callbacks let the frame decide, for each index, whether a cell may be edited and how
    // it looks.
    model.CanEdit = [this](const QModelIndex& index) { return ZoneGridEditing(index); };
    model.CellLook = [this](const QModelIndex& index, int role) {
        return ZoneGridCustomDrawCell(index, role);
    };
    connect(&model, &TDBGridModel::CellEdited, this, &TZoneFrame::ZoneGridEdited);
    ZoneGrid->View->setItemDelegate(new TZoneCellDelegate(ZoneGrid->View));
    connect(ApplyBtn, &QPushButton::clicked, this, &TZoneFrame::ApplyBtnClick);
}

TZoneFrame::~TZoneFrame() = default;

void TZoneFrame::Initialise()
{
    TBaseFrame::Initialise();
    // The window is named after the button that opens it.
    SetCaption(u"Zones"_s);
    TDBQuery& zones = Shell().Data().tbZone;
    zones.Close();
    zones.Open();
    BuildColumns();
    // The spin box starts at the number of destination columns just built.
    edZoneCount->setValue(DestinationCount());
    // A fresh list drops whatever was pending before the reload.
    FPending = std::make_unique<TZoneList>();
}

void TZoneFrame::BuildColumns()
{
    const TDBQuery& zones = Shell().Data().tbZone;
    QList<TDBGridColumn> columns;
    for (int field = 0; field < zones.Columns().size(); ++field) {
        const QString& name = zones.Columns().at(field).Name;
        // Column 0 keeps its field name as its header; the others are headed by position, so field
        // 3 shows as 3 whatever its name.
        columns.append({name, field == 0 ? name : QString::number(field)});
    }
    ZoneGrid->Model->SetColumns(columns);
}

int TZoneFrame::DestinationCount() const
{
    // One column less for Origin; qMax keeps an empty grid at 0 instead of -1.
    return qMax(0, ZoneGrid->Model->columnCount() - 1);
}

int TZoneFrame::OriginOf(int row) const
{
    return ZoneGrid->Model->index(row, 0).data(Qt::EditRole).toInt();
}

bool TZoneFrame::ZoneGridEditing(const QModelIndex& index) const
{
    // In the row whose origin is 3, columns 1 to 3 may be edited, while column 4 and column 0 may
    // not.
    return index.column() >= 1 && OriginOf(index.row()) >= index.column();
}

QVariant TZoneFrame::ZoneGridCustomDrawCell(const QModelIndex& index, int role) const
{
    // Greyed is the Origin column plus every column past the row's origin, the opposite of
    // editable for columns above 0; an empty QVariant keeps the model's own look.
    const bool greyed = index.column() == 0 || index.column() > OriginOf(index.row());
    if (!greyed)
        return {};
    const QPalette palette = QApplication::palette(ZoneGrid->View);
    if (role == Qt::BackgroundRole)
        return palette.brush(QPalette::Button);
    if (role == Qt::ForegroundRole)
        return palette.brush(QPalette::ButtonText);
    return {};
}

void TZoneFrame::ZoneGridEdited(const QModelIndex& index)
{
    // The column number is the destination, matching the headers from BuildColumns; editing the
    // same cell again overwrites its pending count.
    FPending->Put(OriginOf(index.row()), index.column(), index.data(Qt::EditRole).toInt());
}

bool TZoneFrame::SaveEntry()
{
    // The busy cursor stays for the whole write and is restored even when WriteEntry throws.
    const TBusyCursor busy;
    for (const TZoneEntry& entry : FPending->Entries())
        WriteEntry(entry);
    FPending->Clear();
    // The shared dataset goes back to plain reading for its next user.
    TDBQuery& row = Shell().Data().tbGeneric;
    row.Close();
    row.SetPrimeFields({});
    row.SetUpdateTable({});
    return true;
}

void TZoneFrame::WriteEntry(const TZoneEntry& entry)
{
    TDBQuery& row = Shell().Data().tbGeneric;
    row.SetSql({u"select * from zones where origin=:Origin and destination=:Destination"_s});
    row.ParamByName(u"Origin"_s).SetAsInteger(entry.Origin);
    row.ParamByName(u"Destination"_s).SetAsInteger(entry.Destination);
    row.Open();
    row.SetPrimeFields({u"Origin"_s, u"Destination"_s});
    row.SetUpdateTable(u"Zones"_s);
    row.SetUpdateMethod(TUpdateMethod::AfterPost);
    // With no row for the pair yet, a new row is appended with its key fields; otherwise the found
    // row is edited. Either way Zones is set below.
    if (row.IsEmpty()) {
        row.Append();
        row.FieldByName(u"Origin"_s).SetAsInteger(entry.Origin);
        row.FieldByName(u"Destination"_s).SetAsInteger(entry.Destination);
    } else {
        row.Edit();
    }
    row.FieldByName(u"Zones"_s).SetAsInteger(entry.Zones);
    try {
        row.Post();
    } catch (const TDBError& error) {
        // A refused post is cancelled and reported, and the loop goes on with the next entry.
        row.Cancel();
        Prompts().Error(error.Message());
    }
}

bool TZoneFrame::HasChanges() const
{
    return !FPending->IsEmpty();
}

void TZoneFrame::DropChanges()
{
    FPending->Clear();
}

void TZoneFrame::ApplyBtnClick()
{
    // Pending cells are saved or dropped first; a save that fails keeps them pending.
    bool goOn = false;
    // goOn stays false unless AskSaveChanges finishes and returns true.
    Guarded([this, &goOn] { goOn = AskSaveChanges(); });
    if (!goOn) {
        // The grid keeps its columns, and the count says so.
        edZoneCount->setValue(DestinationCount());
        return;
    }
    // Reopening the zones dataset reloads the matrix.
    Guarded([this] {
        TDBQuery& zones = Shell().Data().tbZone;
        zones.Close();
        zones.Open();
    });
}
