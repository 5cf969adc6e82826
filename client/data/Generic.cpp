#include "client/data/Generic.h"

#include "client/data/DBQueryError.h"
#include "client/data/SqlQuote.h"

using namespace Qt::Literals::StringLiterals;

bool TGeneric::Open(bool forEditing, bool quoteKey)
{
    try {
        // A quoted key has its quotes doubled, so O'Brien loads; an unquoted key must be a
        // number, so a key can never change what the statement does.
        QString key = KeyValues.value(0);
        if (quoteKey) {
            key = QuotedSql(key);
        } else {
            bool isNumber = false;
            key.toDouble(&isNumber);
            if (!isNumber)
                throw TDBError(u"'%1' is not a valid value for %2"_s.arg(key, KeyFields.value(0)));
        }
        Query.Close();
        Query.ClearSql();
        Query.AddSql(u"select * from %1 where %2=%3"_s.arg(TableName, KeyFields.value(0), key));
        Query.Open();
        if (forEditing) {
            Query.SetPrimeFields(KeyFields);
            Query.SetUpdateTable(TableName);
            Query.SetUpdateMethod(TUpdateMethod::AfterPost);
            if (Mode == TRecordMode::New)
                Query.Append();
            else
                Query.Edit();
        } else {
            KeepReadRow();
        }
        return true;
    } catch (const std::exception& failure) {
        ShowError(failure);
    }
    return false;
}
