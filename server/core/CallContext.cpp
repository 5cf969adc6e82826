/*
 * Gives server methods and coded-message handlers the request's parameters and gathers the output
 * parameters they set. Positional reads skip Out and Result parameters, so position 0 is the first
 * parameter the caller supplied.
 */
#include "server/core/CallContext.h"

#include "server/core/Server.h"
#include "server/db/DbError.h"

using namespace Qt::Literals::StringLiterals;

namespace {
const TValue& NullValue()
{
    // A shared untyped null returned by reference when a parameter is absent, so the reference
    // outlives the call.
    static const TValue null;
    return null;
}
} // namespace

TDatabase& TCallContext::Db()
{
    return FServer.Db();
}

const TValue& TCallContext::At(int position) const
{
    int index = 0;
    for (const auto& param : FParams) {
        if (param.Dir == TParamDir::Out || param.Dir == TParamDir::Result)
            continue;
        if (index++ == position)
            return param.Value;
    }
    return NullValue();
}

const TValue& TCallContext::Named(const QString& name) const
{
    const TParam* param = FindParam(FParams, name);
    return param ? param->Value : NullValue();
}

QString TCallContext::RequireText(int position, const QString& what) const
{
    // Counts In and InOut parameters, the same ones At numbers: with [In, Out, In], position 1 is
    // the second In and position 2 throws.
    int inputs = 0;
    for (const auto& param : FParams)
        if (param.Dir == TParamDir::In || param.Dir == TParamDir::InOut)
            ++inputs;
    if (position >= inputs)
        throw TDbError(u"Missing parameter %1 (%2)"_s.arg(position).arg(what));
    return At(position).AsString();
}

void TCallContext::SetOut(const QString& name, const TValue& value)
{
    for (auto& param : FResult.OutParams) {
        // Setting the same name twice, in any case, replaces the earlier value instead of adding a
        // second entry.
        if (param.Name.compare(name, Qt::CaseInsensitive) == 0) {
            param.Value = value;
            return;
        }
    }
    FResult.OutParams.append(TParam{name, value, TParamDir::Out});
}
