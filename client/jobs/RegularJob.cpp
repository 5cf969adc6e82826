#include "RegularJob.h"

#include "MainData.h"

using namespace Qt::Literals::StringLiterals;

// As for TJob, the shared numbering dataset keeps the data module's connection.
TRegularJob::TRegularJob(TRecordContext context, TMainData& data)
    : TBaseRegularJob(std::move(context))
{
    NextJobRefQuery = &data.tbGetNextJobRef;
}

bool TRegularJob::Open(bool forEditing, bool)
{
    return OpenRow(
        u"select * from DispatchesRegular where RegularID=%1"_s.arg(QString::number(JobRef)),
        {u"RegularID"_s}, forEditing);
}
