/*
 * Lays out three grids on the main data's time frame, area and zone time datasets. The time frames
 * sit above the zone times on the left, and the areas are on the right, all in splitters.
 * Initialise reopens the three datasets, and SaveEntry has nothing to write. CloseQuery posts the
 * row left in edit in each grid and stops at the first grid that refuses.
 */
#include "client/tables/TimeFrameFrame.h"

#include "client/data/MainData.h"
#include "client/framework/DBGrid.h"
#include "client/framework/DBGridModel.h"

#include <QHBoxLayout>
#include <QSplitter>

using namespace Qt::Literals::StringLiterals;

namespace {

TDBGrid* MakeGrid(TDBQuery& dataset, TPrompts& prompts, const QString& title,
                  const QList<TDBGridColumn>& columns, bool sorted)
{
    auto* grid = new TDBGrid(dataset, prompts);
    grid->SetBandTitle(title);
    grid->Model->SetColumns(columns);
    // Sorting is on the first listed column; the zone time grid passes false and is left unsorted.
    if (sorted)
        grid->Model->SetSortColumn(0);
    return grid;
}

} // namespace

TTimeFrameFrame::TTimeFrameFrame(IMainShell& shell, QWidget* parent)
    : TBaseFrame(shell, parent)
{
    TMainData& data = shell.Data();
    grdTimeFrame = MakeGrid(data.tbTimeFrame, Prompts(), u"Time Frame Settings"_s,
                            {{u"TimeFrameID"_s, u"Time Frame ID"_s},
                             {u"TimeFrame"_s, u"Time Frame"_s},
                             {u"BillFactor"_s, u"Bill Factor Rate"_s}},
                            true);
    grdAreaZone = MakeGrid(
        data.tbArea, Prompts(), u"Area Zone Settings"_s,
        {{u"Area"_s, u"Area"_s}, {u"Zone"_s, u"Zone"_s}, {u"Dispatch"_s, u"Dispatch"_s}}, true);
    grdZoneTime = MakeGrid(data.tbZoneTime, Prompts(), u"Zone Time Settings"_s,
                           {{u"Zones"_s, u"Zones"_s},
                            {u"TimeFrameID"_s, u"Time Frame"_s},
                            {u"Minutes"_s, u"Minutes"_s}},
                           false);
    tvTimeFrame = grdTimeFrame->View;
    tvAreaZone = grdAreaZone->View;
    tvZoneTime = grdZoneTime->View;

    // The left splitter has no parent until it is added to Splitter, which then owns it.
    auto* left = new QSplitter(Qt::Vertical);
    left->addWidget(grdTimeFrame);
    left->addWidget(grdZoneTime);
    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->addWidget(left);
    Splitter->addWidget(grdAreaZone);
    auto* layout = new QHBoxLayout(this);
    // With no margins, the splitter reaches the frame's edges.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter);
}

void TTimeFrameFrame::Initialise()
{
    TBaseFrame::Initialise();
    SetCaption(u"TimeFrame / Area Zones"_s);
    TMainData& data = Shell().Data();
    const QList<TDBQuery*> datasets = {&data.tbTimeFrame, &data.tbArea, &data.tbZoneTime};
    for (TDBQuery* dataset : datasets)
        dataset->Close();
    for (TDBQuery* dataset : datasets)
        dataset->Open();
}

bool TTimeFrameFrame::SaveEntry()
{
    return true;
}

// The datasets are shared: a row left in edit would be posted, or lost, by their next user.
bool TTimeFrameFrame::CloseQuery()
{
    // The grids are posted in order; a refusal returns at once, so the grids after it are not
    // posted.
    for (TDBGrid* grid : {grdTimeFrame, grdAreaZone, grdZoneTime}) {
        if (!grid->Model->PostRow())
            return false;
    }
    return true;
}
