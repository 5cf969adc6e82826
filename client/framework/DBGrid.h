#pragma once

#include <QFrame>

class QLabel;
class TDBGridFooter;
class TDBGridModel;
class TDBGridView;
class TDBQuery;
class TPrompts;

// A dataset grid with its band title above the column headers and, when a column has a
// summary, a footer below the rows: the view and its model, both owned.
class TDBGrid : public QFrame {
    Q_OBJECT
public:
    TDBGrid(TDBQuery& dataset, TPrompts& prompts, QWidget* parent = nullptr);

    QString BandTitle() const;
    void SetBandTitle(const QString& title);

    QLabel* Band;
    TDBGridModel* Model;
    TDBGridView* View;
    TDBGridFooter* Footer;
};
