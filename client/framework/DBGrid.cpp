/*
 * Builds a framed grid that stacks a title label, the table view and a summary footer, with no
 * margins or spacing. The label is shown only while it has text.
 */
#include "client/framework/DBGrid.h"

#include "client/framework/DBGridFooter.h"
#include "client/framework/DBGridModel.h"
#include "client/framework/DBGridView.h"

#include <QLabel>
#include <QVBoxLayout>

TDBGrid::TDBGrid(TDBQuery& dataset, TPrompts& prompts, QWidget* parent)
    : QFrame(parent)
    , Band(new QLabel(this))
    , Model(new TDBGridModel(dataset, prompts, this))
    , View(new TDBGridView(this))
    , Footer(nullptr)
{
    Band->setAlignment(Qt::AlignCenter);
    Band->setFrameShape(QFrame::StyledPanel);
    Band->setAutoFillBackground(true);
    Band->setBackgroundRole(QPalette::Button);
    Band->hide();
    View->setModel(Model);
    // The footer is created only after the view has its model, because its constructor reads the
    // view's model to hook the model's signals.
    Footer = new TDBGridFooter(*View, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Band);
    layout->addWidget(View);
    layout->addWidget(Footer);
}

QString TDBGrid::BandTitle() const
{
    return Band->text();
}

void TDBGrid::SetBandTitle(const QString& title)
{
    Band->setText(title);
    Band->setVisible(!title.isEmpty());
}
