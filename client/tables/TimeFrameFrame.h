#pragma once

#include "client/framework/BaseFrame.h"

class QSplitter;
class TDBGrid;
class TDBGridView;

// The time frames, the areas and the zone times side by side. Every grid posts its rows to
// the server as they are finished, so there is nothing left to save.
class TTimeFrameFrame : public TBaseFrame {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TTimeFrameFrame(IMainShell& shell, QWidget* parent = nullptr);

    // Reopens the time frames, the areas and the zone times, in that order.
    void Initialise() override;
    bool SaveEntry() override;
    // A row still being edited is posted first; a refused post keeps the window open.
    bool CloseQuery() override;

    TDBGrid* grdTimeFrame;
    TDBGridView* tvTimeFrame;
    TDBGrid* grdAreaZone;
    TDBGridView* tvAreaZone;
    TDBGrid* grdZoneTime;
    TDBGridView* tvZoneTime;
    QSplitter* Splitter;
};
