/*
 * Seeds the report explorer with three demo reports. WriteDemoReports creates folder 3
 * ("Dispatch") under parent 0. It then stores each JSON layout through AddItem as one rbItem row,
 * putting "Jobs per driver" in folder 3 and the other two in folder 2. Each row holds the layout
 * text as a blob, its byte size, the report item type, the current time and a filter string. A
 * filter string holds one line per condition, "and", field, operator and value separated by tabs,
 * with dates written month first.
 */
#include "server/schema/DemoReports.h"

#include "protocol/DateNumber.h"
#include "server/db/Database.h"
#include "server/db/Statement.h"

#include <QDateTime>

using namespace Qt::Literals::StringLiterals;

namespace DemoData {

namespace {
// The item type the explorer lists as a report.
constexpr int ReportItemType = 1;

// Jobs of the day and archived jobs alike, one row a job with its driver.
const char JobsPerDriver[] = R"({
  "name": "Jobs per driver",
  "paper": "Letter",
  "margins": [6.35, 6.35, 6.35, 6.35],
  "sql": "select j.DriverID, d.FirstName & ' ' & d.LastName as DriverName, j.DateIn, j.JobRef, j.CustomerID, j.OriginArea, j.DestinationArea, j.Charge + j.CallOutCharge + j.VanHireCharge + j.WeightCharge as Total, 1 as Jobs from DispatchesToday as j inner join Driver as d on d.DriverID = j.DriverID where j.Cancelled = False\nunion all\nselect j.DriverID, d.FirstName & ' ' & d.LastName as DriverName, j.DateIn, j.JobRef, j.CustomerID, j.OriginArea, j.DestinationArea, j.Charge + j.CallOutCharge + j.VanHireCharge + j.WeightCharge as Total, 1 as Jobs from DispatchesOld as j inner join Driver as d on d.DriverID = j.DriverID where j.Cancelled = False",
  "orderBy": "DriverName, DriverID, DateIn, JobRef",
  "filterFields": [
    {"field": "DateIn", "type": "date", "caption": "Date"},
    {"field": "DriverID", "type": "text", "caption": "Driver"},
    {"field": "CustomerID", "type": "text", "caption": "Customer"}
  ],
  "group": "DriverID",
  "groupNewPage": false,
  "bands": [
    {"kind": "title", "height": 12, "elements": [
      {"kind": "label", "rect": [0, 0, 120, 8], "text": "Jobs per driver", "font": {"size": 16, "bold": true}}
    ]},
    {"kind": "groupHeader", "height": 11, "elements": [
      {"kind": "field", "rect": [0, 1, 120, 5], "fields": ["DriverID", "DriverName"], "separator": "  ", "font": {"bold": true}},
      {"kind": "label", "rect": [0, 6, 22, 4], "text": "Date", "font": {"size": 8}},
      {"kind": "label", "rect": [24, 6, 12, 4], "text": "Job", "font": {"size": 8}},
      {"kind": "label", "rect": [38, 6, 26, 4], "text": "Customer", "font": {"size": 8}},
      {"kind": "label", "rect": [66, 6, 50, 4], "text": "From", "font": {"size": 8}},
      {"kind": "label", "rect": [118, 6, 50, 4], "text": "To", "font": {"size": 8}},
      {"kind": "label", "rect": [173, 6, 30, 4], "text": "Charge", "align": "right", "font": {"size": 8}},
      {"kind": "line", "rect": [0, 10.5, 203, 0]}
    ]},
    {"kind": "detail", "height": 5, "elements": [
      {"kind": "field", "rect": [0, 0.5, 22, 4], "fields": ["DateIn"], "format": "dd/mm/yyyy"},
      {"kind": "field", "rect": [24, 0.5, 12, 4], "fields": ["JobRef"]},
      {"kind": "field", "rect": [38, 0.5, 26, 4], "fields": ["CustomerID"]},
      {"kind": "field", "rect": [66, 0.5, 50, 4], "fields": ["OriginArea"]},
      {"kind": "field", "rect": [118, 0.5, 50, 4], "fields": ["DestinationArea"]},
      {"kind": "field", "rect": [173, 0.5, 30, 4], "fields": ["Total"], "format": "$#,0.00", "align": "right"}
    ]},
    {"kind": "groupFooter", "height": 9, "elements": [
      {"kind": "line", "rect": [150, 0.5, 53, 0]},
      {"kind": "label", "rect": [100, 1.5, 30, 5], "text": "Jobs:", "align": "right"},
      {"kind": "sum", "rect": [132, 1.5, 15, 5], "fields": ["Jobs"], "align": "right"},
      {"kind": "sum", "rect": [173, 1.5, 30, 5], "fields": ["Total"], "format": "$#,0.00", "align": "right", "font": {"bold": true}}
    ]},
    {"kind": "pageFooter", "height": 7, "elements": [
      {"kind": "printTime", "rect": [0, 1, 60, 5], "format": "dd/mm/yyyy hh:nn"},
      {"kind": "pageNumber", "rect": [143, 1, 60, 5], "text": "Page %1 of %2", "align": "right"}
    ]}
  ]
}
)";

// One line a customer: the group footer carries the totals, the detail prints nothing.
const char RevenuePerCustomer[] = R"({
  "name": "Revenue per customer",
  "paper": "Letter",
  "margins": [6.35, 6.35, 6.35, 6.35],
  "sql": "select j.CustomerID, c.CustomerName, j.DateIn, j.Charge + j.CallOutCharge + j.VanHireCharge + j.WeightCharge as Revenue, 1 as Jobs from DispatchesOld as j inner join Customer as c on c.CustomerID = j.CustomerID where j.Cancelled = False",
  "orderBy": "CustomerName, CustomerID",
  "filterFields": [
    {"field": "DateIn", "type": "date", "caption": "Date"},
    {"field": "CustomerID", "type": "text", "caption": "Customer"},
    {"field": "CustomerName", "type": "text", "caption": "Customer name"}
  ],
  "group": "CustomerID",
  "groupNewPage": false,
  "bands": [
    {"kind": "title", "height": 20, "elements": [
      {"kind": "label", "rect": [0, 0, 150, 8], "text": "Revenue per customer", "font": {"size": 16, "bold": true}},
      {"kind": "label", "rect": [0, 14, 25, 5], "text": "Customer", "font": {"bold": true}},
      {"kind": "label", "rect": [27, 14, 100, 5], "text": "Name", "font": {"bold": true}},
      {"kind": "label", "rect": [130, 14, 30, 5], "text": "Jobs", "align": "right", "font": {"bold": true}},
      {"kind": "label", "rect": [163, 14, 40, 5], "text": "Revenue", "align": "right", "font": {"bold": true}},
      {"kind": "line", "rect": [0, 19.5, 203, 0]}
    ]},
    {"kind": "detail", "height": 0},
    {"kind": "groupFooter", "height": 5.5, "elements": [
      {"kind": "field", "rect": [0, 0.5, 25, 5], "fields": ["CustomerID"]},
      {"kind": "field", "rect": [27, 0.5, 100, 5], "fields": ["CustomerName"]},
      {"kind": "sum", "rect": [130, 0.5, 30, 5], "fields": ["Jobs"], "align": "right"},
      {"kind": "sum", "rect": [163, 0.5, 40, 5], "fields": ["Revenue"], "format": "$#,0.00", "align": "right"}
    ]},
    {"kind": "pageFooter", "height": 7, "elements": [
      {"kind": "printTime", "rect": [0, 1, 60, 5], "format": "dd/mm/yyyy hh:nn"},
      {"kind": "pageNumber", "rect": [143, 1, 60, 5], "text": "Page %1 of %2", "align": "right"}
    ]}
  ]
}
)";

const char CustomerList[] = R"({
  "name": "Customer list",
  "paper": "Letter",
  "orientation": "landscape",
  "margins": [6.35, 6.35, 6.35, 6.35],
  "sql": "select CustomerID, CustomerName, ContactName, Phone, Email, StreetAddress1, StreetArea from Customer where Active = True",
  "orderBy": "CustomerName",
  "filterFields": [
    {"field": "CustomerID", "type": "text", "caption": "Customer"},
    {"field": "CustomerName", "type": "text", "caption": "Name"},
    {"field": "StreetArea", "type": "text", "caption": "Area"}
  ],
  "bands": [
    {"kind": "pageHeader", "height": 16, "elements": [
      {"kind": "label", "rect": [0, 0, 150, 8], "text": "Customer list", "font": {"size": 16, "bold": true}},
      {"kind": "label", "rect": [0, 10, 24, 5], "text": "Customer", "font": {"bold": true}},
      {"kind": "label", "rect": [26, 10, 64, 5], "text": "Name", "font": {"bold": true}},
      {"kind": "label", "rect": [92, 10, 40, 5], "text": "Contact", "font": {"bold": true}},
      {"kind": "label", "rect": [134, 10, 28, 5], "text": "Phone", "font": {"bold": true}},
      {"kind": "label", "rect": [164, 10, 60, 5], "text": "Address", "font": {"bold": true}},
      {"kind": "label", "rect": [226, 10, 40, 5], "text": "Area", "font": {"bold": true}},
      {"kind": "line", "rect": [0, 15.5, 266, 0]}
    ]},
    {"kind": "detail", "height": 5, "elements": [
      {"kind": "field", "rect": [0, 0.5, 24, 4], "fields": ["CustomerID"]},
      {"kind": "field", "rect": [26, 0.5, 64, 4], "fields": ["CustomerName"]},
      {"kind": "field", "rect": [92, 0.5, 40, 4], "fields": ["ContactName"]},
      {"kind": "field", "rect": [134, 0.5, 28, 4], "fields": ["Phone"]},
      {"kind": "field", "rect": [164, 0.5, 60, 4], "fields": ["StreetAddress1"]},
      {"kind": "field", "rect": [226, 0.5, 40, 4], "fields": ["StreetArea"]}
    ]},
    {"kind": "pageFooter", "height": 7, "elements": [
      {"kind": "printTime", "rect": [0, 1, 60, 5], "format": "dd/mm/yyyy hh:nn"},
      {"kind": "pageNumber", "rect": [206, 1, 60, 5], "text": "Page %1 of %2", "align": "right"}
    ]}
  ]
}
)";

// Writes a date month first, the order the stored filters use. For example, day 7 of month 3 gives
// "03/07" followed by the four-digit year.
QString UsDate(const QDate& date)
{
    // MM and dd are zero-padded, so every value is exactly ten characters long.
    return date.toString(u"MM/dd/yyyy"_s);
}

// Inserts one report row into rbItem with the given id, folder, name and layout, stamped with the
// current time.
void AddItem(TDatabase& db, int itemId, int folderId, const QString& name, const char* layout,
             const QString& filters)
{
    // Takes the layout up to its terminating NUL, so Size and the blob below both count the same
    // bytes, without the NUL.
    const QByteArray bytes(layout);
    // Placeholders follow the column list in order, and Bind numbers them from 1.
    TStatement insert(db, u"insert into rbItem (ItemId, FolderId, Name, Size, ItemType, Modified,"
                          " Template, Filters) values (?, ?, ?, ?, ?, ?, ?, ?)"_s);
    insert.Bind(1, TValue::Int(itemId));
    insert.Bind(2, TValue::Int(folderId));
    insert.Bind(3, TValue::Text(name));
    // Size is the layout's byte length, narrowed to 32 bits.
    insert.Bind(4, TValue::Int(static_cast<qint32>(bytes.size())));
    insert.Bind(5, TValue::Int(ReportItemType));
    // Modified is the moment of writing, converted to the DateNumber form.
    insert.Bind(6, TValue::DateTime(DateNumber::FromDateTime(QDateTime::currentDateTime())));
    insert.Bind(7, TValue::Blob(bytes));
    // An empty string stands for a report stored without filters, as the customer list is.
    insert.Bind(8, TValue::Memo(filters));
    insert.Execute();
}
} // namespace

// Writes the folder row first, so that folder 3 already exists when "Jobs per driver" is placed in
// it.
void WriteDemoReports(TDatabase& db, const QDate& today)
{
    TStatement folder(
        db, u"insert into rbFolder (FolderId, Name, ParentId) values (3, 'Dispatch', 0)"_s);
    folder.Execute();
    // The first day of today's month, the lower bound of the revenue report's filter.
    const QDate month(today.year(), today.month(), 1);
    // A single condition: the date equals today.
    AddItem(db, 1, 3, u"Jobs per driver"_s, JobsPerDriver, u"and\tDateIn\t=\t"_s + UsDate(today));
    // Two lines joined by a newline give a half-open range, from the first of this month up to but
    // not including the first of the next. Adding a month to day 1 never clamps, and December
    // rolls into January of the next year. For month 3 the range is ">= 03/01/yyyy" and "<
    // 04/01/yyyy".
    AddItem(db, 2, 2, u"Revenue per customer"_s, RevenuePerCustomer,
            u"and\tDateIn\t>=\t%1\nand\tDateIn\t<\t%2"_s.arg(UsDate(month),
                                                             UsDate(month.addMonths(1))));
    // The customer list has no filter; its Active = True condition is already part of the layout's
    // SQL.
    AddItem(db, 3, 2, u"Customer list"_s, CustomerList, QString());
}

} // namespace DemoData
