/*
 * Fills a modal list dialog from an open quick-search dataset, one line per row. Alongside each
 * line it keeps a TSearchResult in the same order, so the list's current row indexes both. Job
 * rows show a padded reference, a date and the customer; other rows show the customer id in
 * brackets. Double-click, Return or Enter accept the current line, and Escape rejects.
 */
#include "client/search/SearchResultList.h"

#include "client/data/DBQuery.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QStatusBar>
#include <QVBoxLayout>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString JobType = u"Job"_s;
// The program's short date and short time formats.
const QString LineDateTimeFormat = u"dd/MM/yyyy HH:mm"_s;

// FormCreate asks this once, on the dataset's current row, to choose the walking order; AddLine
// asks it again for each row to choose its line format.
bool IsJobRow(TDBQuery& query)
{
    return query.FieldByName(u"SearchType"_s).AsString() == JobType;
}

// Courier New where it exists, another fixed-pitch face elsewhere, so the columns line up.
QFont ListFont()
{
    QFont font(u"Courier New"_s, 8);
    // Named stand-ins first: not every font back end follows the style hint.
    font.setFamilies({u"Courier New"_s, u"DejaVu Sans Mono"_s, u"Liberation Mono"_s,
                      u"Noto Sans Mono"_s, u"Nimbus Mono PS"_s, u"monospace"_s});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

} // namespace

TSearchResultForm::TSearchResultForm(TDBQuery& tbQuickSearch, QWidget* parent)
    : QDialog(parent)
    , ResultDisplayList(new QListWidget(this))
    , StatusBar1(new QStatusBar(this))
{
    setObjectName(u"SearchResultForm"_s);
    setWindowTitle(u"Results Found"_s);
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    ResultDisplayList->setObjectName(u"ResultDisplayList"_s);
    ResultDisplayList->setFont(ListFont());
    StatusBar1->setObjectName(u"StatusBar1"_s);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ResultDisplayList);
    layout->addWidget(StatusBar1);
    resize(420, 240);
    connect(ResultDisplayList, &QListWidget::itemDoubleClicked, this,
            &TSearchResultForm::AcceptSelected);
    FormCreate(tbQuickSearch);
}

TSearchResultForm::~TSearchResultForm() = default;

// Jobs come newest first when walked backwards, so the last row received heads the list.
void TSearchResultForm::FormCreate(TDBQuery& tbQuickSearch)
{
    if (!tbQuickSearch.IsEmpty()) {
        const bool backwards = IsJobRow(tbQuickSearch);
        const int count = tbQuickSearch.RecordCount();
        for (int i = 0; i < count; ++i) {
            tbQuickSearch.MoveTo(backwards ? count - 1 - i : i);
            AddLine(tbQuickSearch);
        }
    }
    // On an empty dataset no line exists and the status reads "0 Results Found"; AcceptSelected
    // then sees row -1 and does nothing.
    ResultDisplayList->setCurrentRow(0);
    StatusBar1->showMessage(u"%1 Results Found"_s.arg(ResultDisplayList->count()));
}

void TSearchResultForm::AddLine(TDBQuery& tbQuickSearch)
{
    const QString customerName = tbQuickSearch.FieldByName(u"CustomerName"_s).AsString();
    if (IsJobRow(tbQuickSearch)) {
        const QString jobRef = tbQuickSearch.FieldByName(u"JobRef"_s).AsString();
        TDBField dateIn = tbQuickSearch.FieldByName(u"DateIn"_s);
        ResultDisplayList->addItem(
            u"%1 %2 - %3"_s.arg(u"%1"_s.arg(jobRef, 6),
                                dateIn.AsQDateTime().toString(LineDateTimeFormat), customerName));
        // Key2 keeps DateIn's own string rather than the display text, which drops the seconds.
        FResults.append({jobRef, dateIn.AsString(), false});
        return;
    }
    const QString customerId = tbQuickSearch.FieldByName(u"CustomerID"_s).AsString();
    ResultDisplayList->addItem(u"(%1) %2"_s.arg(customerId, customerName));
    FResults.append({customerId, QString(), true});
}

void TSearchResultForm::AcceptSelected()
{
    const int row = ResultDisplayList->currentRow();
    // Guards against no current line, as on an empty list.
    if (row < 0 || row >= FResults.size())
        return;
    const TSearchResult& picked = FResults.at(row);
    FSelectedKeys = {picked.Key1, picked.Key2};
    FSelectedIsCustomer = picked.IsCustomer;
    accept();
}

void TSearchResultForm::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        AcceptSelected();
        return;
    case Qt::Key_Escape:
        reject();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}
