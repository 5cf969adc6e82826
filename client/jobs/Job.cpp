#include "client/jobs/Job.h"

#include "client/data/MainData.h"
#include "protocol/DateNumber.h"

using namespace Qt::Literals::StringLiterals;

// tbGetNextJobRef already lives on the data module's connection, which is the one every
// record is given, so SetConnection leaves that shared dataset alone.
TJob::TJob(TRecordContext context, TMainData& data)
    : TBaseJob(std::move(context))
{
    NextJobRefQuery = &data.tbGetNextJobRef;
}

bool TJob::Open(bool forEditing, bool)
{
    return OpenRow(u"select * from %1 where jobref=%2 and datein=:DateIn"_s.arg(
                       TableName, QString::number(JobRef)),
                   KeyFields, forEditing, [this](TDBQuery& query) {
                       query.Param(0).SetAsDate(DateNumber::ToDate(DateIn));
                   });
}
