/*
 * Lets a QDateEdit stand empty by treating its minimum date as "no date", shown blank through the
 * special value text.
 */
#include "client/invoicing/DateBox.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const QDate Empty(1899, 12, 30);
}

TDateBox::TDateBox(QWidget* parent)
    : QDateEdit(parent)
{
    setDisplayFormat(u"dd/MM/yyyy"_s);
    setCalendarPopup(true);
    // QDateEdit shows the special value text when the value equals the minimum, so Empty has to be
    // the minimum for the blank to appear.
    setMinimumDate(Empty);
    setSpecialValueText(u" "_s);
    SetDate({});
}

QDate TDateBox::Date() const
{
    return date() == Empty ? QDate() : date();
}

void TDateBox::SetDate(const QDate& date)
{
    setDate(date.isValid() ? date : Empty);
}
