#pragma once

#include <QFrame>

class QLabel;
class TDBGridModel;
class TDBGridView;
class TDBQuery;
class TPrompts;

// A dataset grid with its band title above the column headers: the view and its model,
// both owned.
class TDBGrid : public QFrame {
    Q_OBJECT
public:
    TDBGrid(TDBQuery& dataset, TPrompts& prompts, QWidget* parent = nullptr);

    QString BandTitle() const;
    void SetBandTitle(const QString& title);

    QLabel* Band;
    TDBGridModel* Model;
    TDBGridView* View;
};
