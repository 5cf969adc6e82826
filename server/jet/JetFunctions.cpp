/*
 * Registers SQLite functions that give Jet's functions and operators their Jet behaviour. Each
 * scalar is a row of Scalars, registered as jet_<name> with that row as its user data. CallScalar
 * checks the argument count against the row and then calls the row's function. jet_first and
 * jet_last are aggregates that keep a copy of a row's value in their aggregate context.
 * JetFunctionSqlName maps a Jet function name to its registered name. Errors go back to SQLite as
 * result errors carrying Jet's messages.
 */
#include "server/jet/JetFunctions.h"

#include "protocol/DateNumber.h"
#include "server/jet/JetDate.h"
#include "server/jet/JetError.h"

#include <QDateTime>
#include <QRegularExpression>
#include <cmath>
#include <limits>
#include <optional>
#include <sqlite3.h>

using namespace Qt::Literals::StringLiterals;

namespace {

using TFunction = void (*)(sqlite3_context*, int, sqlite3_value**);

// One row of the function table. MinArgs and MaxArgs bound the argument count that CallScalar
// accepts.
struct TScalar {
    const char* Name; // registered as jet_<name>
    bool JetFunction; // Name is the Jet function's own (lower case); else a helper for operators
    int MinArgs;
    int MaxArgs;
    // False only for now, date and time, whose results change between calls.
    bool Deterministic;
    TFunction Function;
};

bool IsNull(sqlite3_value* value)
{
    return sqlite3_value_type(value) == SQLITE_NULL;
}

QString ValueText(sqlite3_value* value)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
    // The byte count is read after sqlite3_value_text, so it measures the UTF-8 form.
    return QString::fromUtf8(text, sqlite3_value_bytes(value));
}

// A number as Jet turns it into text: 8.0 gives "8", 1e20 gives "1E+20".
QString NumberText(double number)
{
    // Whole numbers below 1e15 print as integers. Other numbers use 15 significant digits,
    // upper-cased so that the exponent reads E; for example, 2.5 gives "2.5".
    if (std::floor(number) == number && std::fabs(number) < 1e15)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', 15).toUpper();
}

QString JetText(sqlite3_value* value)
{
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(value));
    case SQLITE_FLOAT:
        return NumberText(sqlite3_value_double(value));
    case SQLITE_NULL:
        // Null becomes empty text, so it adds nothing to a concatenation.
        return {};
    default:
        return ValueText(value);
    }
}

void ResultText(sqlite3_context* context, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes before the local QByteArray is freed on return.
    sqlite3_result_text(context, bytes.constData(), static_cast<int>(bytes.size()),
                        SQLITE_TRANSIENT);
}

void Fail(sqlite3_context* context, const QString& message)
{
    const QByteArray bytes = message.toUtf8();
    sqlite3_result_error(context, bytes.constData(), static_cast<int>(bytes.size()));
}

const QString TypeMismatch = u"Data type mismatch in criteria expression."_s;
const QString Overflow = u"Overflow"_s;

std::optional<double> Number(sqlite3_value* value)
{
    // Numeric affinity is applied, so the text '12' counts as a number and 'abc' does not.
    const int type = sqlite3_value_numeric_type(value);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_value_double(value);
    return std::nullopt;
}

// A date argument: a day number, or text Jet would read as a date.
std::optional<double> DayNumber(sqlite3_value* value)
{
    if (const auto number = Number(value))
        return number;
    try {
        // Text that is not a number is tried as a date literal. A parse failure becomes no value,
        // which callers report as a type mismatch.
        return JetDate::Parse(ValueText(value));
    } catch (const TJetError&) {
        return std::nullopt;
    }
}

// Jet rounds the operands of \ and Mod to whole numbers, halves to even.
std::optional<double> Whole(sqlite3_value* value)
{
    const auto number = Number(value);
    if (!number)
        return std::nullopt;
    // For example, 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint(*number);
}

// Whether a whole number fits a 64-bit integer (a cast of one that does not is undefined).
bool FitsInteger(double number)
{
    // -2^63 is exact in a double and fits a 64-bit integer, but +2^63 does not, hence the
    // half-open range.
    constexpr double Limit = 9223372036854775808.0; // 2^63
    return number >= -Limit && number < Limit;
}

void Concatenate(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    QString text;
    bool allNull = true;
    for (int i = 0; i < argc; ++i) {
        // The result is Null only when every operand is Null. A Null among other operands adds
        // empty text, so 'a' & Null gives 'a'.
        allNull = allNull && IsNull(argv[i]);
        text += JetText(argv[i]);
    }
    if (allNull)
        sqlite3_result_null(context);
    else
        ResultText(context, text);
}

void WholeDivision(sqlite3_context* context, int, sqlite3_value** argv, bool remainder)
{
    if (IsNull(argv[0]) || IsNull(argv[1]))
        return sqlite3_result_null(context);
    const auto left = Whole(argv[0]);
    const auto right = Whole(argv[1]);
    if (!left || !right)
        return Fail(context, TypeMismatch);
    if (*right == 0)
        return Fail(context, u"Division by zero"_s);
    if (!FitsInteger(*left) || !FitsInteger(*right))
        return Fail(context, Overflow);
    const auto dividend = static_cast<qint64>(*left);
    const auto divisor = static_cast<qint64>(*right);
    // The one quotient of two 64-bit integers that does not fit (it traps the process).
    if (dividend == std::numeric_limits<qint64>::min() && divisor == -1)
        return remainder ? sqlite3_result_int64(context, 0) : Fail(context, Overflow);
    sqlite3_result_int64(context, remainder ? dividend % divisor : dividend / divisor);
}

void Power(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1]))
        return sqlite3_result_null(context);
    const auto base = Number(argv[0]);
    const auto exponent = Number(argv[1]);
    // Text that is not numeric is a type mismatch; Null was already handled above.
    if (!base || !exponent)
        return Fail(context, TypeMismatch);
    sqlite3_result_double(context, std::pow(*base, *exponent));
}

void Now(sqlite3_context* context, int, sqlite3_value**)
{
    // The current local date and time, with the time of day as the fraction.
    sqlite3_result_double(context, DateNumber::FromDateTime(QDateTime::currentDateTime()));
}

void Today(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_double(context, DateNumber::FromDate(QDate::currentDate()));
}

void TimeOfDay(sqlite3_context* context, int, sqlite3_value**)
{
    sqlite3_result_double(context, DateNumber::FromTime(QTime::currentTime()));
}

// Year, Month, Day, Hour, Minute, Second of a date.
template <int (*Part)(const QDateTime&)>
void DatePart(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    // Accepts a day number or text that Jet reads as a date, so Year('3/31/2004') gives 2004.
    const auto days = DayNumber(argv[0]);
    if (!days)
        return Fail(context, TypeMismatch);
    sqlite3_result_int(context, Part(DateNumber::ToDateTime(*days)));
}

int YearOf(const QDateTime& t)
{
    return t.date().year();
}
int MonthOf(const QDateTime& t)
{
    return t.date().month();
}
int DayOf(const QDateTime& t)
{
    return t.date().day();
}
int HourOf(const QDateTime& t)
{
    return t.time().hour();
}
int MinuteOf(const QDateTime& t)
{
    return t.time().minute();
}
int SecondOf(const QDateTime& t)
{
    return t.time().second();
}

void NullToZero(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // Returns the value itself when it is not Null, otherwise the second argument when one is
    // given, and otherwise empty text. So Nz(Null) gives '' rather than 0.
    if (!IsNull(argv[0]))
        return sqlite3_result_value(context, argv[0]);
    if (argc > 1)
        return sqlite3_result_value(context, argv[1]);
    sqlite3_result_text(context, "", 0, SQLITE_STATIC);
}

template <QString (*Change)(const QString&)>
void TextChange(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    // The value is first turned into text the Jet way, so UCase(8.0) gives '8'.
    ResultText(context, Change(JetText(argv[0])));
}

QString Upper(const QString& text)
{
    return text.toUpper();
}
QString Lower(const QString& text)
{
    return text.toLower();
}

void Length(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    // Counts the UTF-16 units of the Jet text, so Len(12.5) is 4.
    sqlite3_result_int64(context, JetText(argv[0]).size());
}

// Left, Right and Mid: Null text gives Null, a negative length is an error.
std::optional<qsizetype> Count(sqlite3_context* context, sqlite3_value* value, qsizetype least)
{
    const auto number = Number(value);
    // The value must be numeric and at least least before any rounding. The error is set on the
    // context here, so callers only return.
    if (!number || *number < least) {
        Fail(context, u"Invalid procedure call or argument"_s);
        return std::nullopt;
    }
    return static_cast<qsizetype>(std::nearbyint(*number));
}

template <bool FromRight>
void Side(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    const auto count = Count(context, argv[1], 0);
    if (!count)
        return;
    const QString text = JetText(argv[0]);
    // left and right give the whole text when count exceeds its length.
    ResultText(context, FromRight ? text.right(*count) : text.left(*count));
}

void Middle(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    const auto start = Count(context, argv[1], 1);
    if (!start)
        return;
    // A length of -1 makes mid take the rest of the text. If the third argument is rejected, Count
    // has already set the error and nothing else is written.
    std::optional<qsizetype> length = -1;
    if (argc > 2)
        length = Count(context, argv[2], 0);
    if (length)
        ResultText(context, JetText(argv[0]).mid(*start - 1, *length));
}

// Val reads the number at the start of a text, spaces ignored; 0 when there is none.
void Value(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return Fail(context, u"Invalid use of Null"_s);
    static const QRegularExpression number(u"^[+-]?(?:\\d+\\.?\\d*|\\.\\d+)(?:[eEdD][+-]?\\d+)?"_s);
    static const QRegularExpression space(u"\\s"_s);
    QString text = JetText(argv[0]);
    // All white space is removed first, so ' 1 2 3' reads as 123.
    text.remove(space);
    const auto match = number.match(text);
    double result = 0;
    if (match.hasMatch())
        result = match.captured().replace(u'd', u'e').replace(u'D', u'e').toDouble();
    sqlite3_result_double(context, result);
}

template <double (*Round)(double)>
void Integer(sqlite3_context* context, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(context);
    // An integer is returned as it is, without passing through a double.
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER)
        return sqlite3_result_value(context, argv[0]);
    const auto number = Number(argv[0]);
    if (!number)
        return Fail(context, TypeMismatch);
    // Int rounds down and Fix rounds toward zero: Int(-2.5) is -3, while Fix(-2.5) is -2.
    sqlite3_result_double(context, Round(*number));
}

double Floor(double x)
{
    return std::floor(x);
}
double Truncate(double x)
{
    return std::trunc(x);
}

// Rows with false in the second field are operator helpers; JetFunctionSqlName never maps a Jet
// name to them.
const TScalar Scalars[] = {
    {"cat", false, 1, 127, true, Concatenate},
    {"idiv", false, 2, 2, true,
     [](sqlite3_context* c, int n, sqlite3_value** v) { WholeDivision(c, n, v, false); }},
    {"mod", false, 2, 2, true,
     [](sqlite3_context* c, int n, sqlite3_value** v) { WholeDivision(c, n, v, true); }},
    {"pow", false, 2, 2, true, Power},
    {"now", true, 0, 0, false, Now},
    {"date", true, 0, 0, false, Today},
    {"time", true, 0, 0, false, TimeOfDay},
    {"year", true, 1, 1, true, DatePart<YearOf>},
    {"month", true, 1, 1, true, DatePart<MonthOf>},
    {"day", true, 1, 1, true, DatePart<DayOf>},
    {"hour", true, 1, 1, true, DatePart<HourOf>},
    {"minute", true, 1, 1, true, DatePart<MinuteOf>},
    {"second", true, 1, 1, true, DatePart<SecondOf>},
    {"nz", true, 1, 2, true, NullToZero},
    {"ucase", true, 1, 1, true, TextChange<Upper>},
    {"lcase", true, 1, 1, true, TextChange<Lower>},
    {"len", true, 1, 1, true, Length},
    {"left", true, 2, 2, true, Side<false>},
    {"right", true, 2, 2, true, Side<true>},
    {"mid", true, 2, 3, true, Middle},
    {"val", true, 1, 1, true, Value},
    {"int", true, 1, 1, true, Integer<Floor>},
    {"fix", true, 1, 1, true, Integer<Truncate>},
};

void CallScalar(sqlite3_context* context, int argc, sqlite3_value** argv)
{
    // The user data is this row of Scalars, whose static storage outlives every connection.
    const auto* scalar = static_cast<const TScalar*>(sqlite3_user_data(context));
    // A wrong count fails with Jet's message and the row's name, for example 'mid'.
    if (argc < scalar->MinArgs || argc > scalar->MaxArgs)
        return Fail(context, u"Wrong number of arguments used with function in query "
                             "expression '%1'."_s.arg(QString::fromLatin1(scalar->Name)));
    scalar->Function(context, argc, argv);
}

// First and Last: the value of the first or last row of the group, Null included.
struct TPick {
    sqlite3_value* Value = nullptr;
    bool Seen = false;
};

template <bool Last>
void PickStep(sqlite3_context* context, int, sqlite3_value** argv)
{
    // SQLite zeroes the context when it first allocates it, so Value starts null and Seen starts
    // false.
    auto* pick = static_cast<TPick*>(sqlite3_aggregate_context(context, sizeof(TPick)));
    if (!pick)
        return sqlite3_result_error_nomem(context);
    // First keeps the first value and ignores later rows, while Last replaces the kept value on
    // every row.
    if (pick->Seen && !Last)
        return;
    sqlite3_value_free(pick->Value);
    // The value is copied because argv is only valid during this call. A Null is copied too, so
    // Last can end on Null.
    pick->Value = sqlite3_value_dup(argv[0]);
    pick->Seen = true;
}

void PickFinal(sqlite3_context* context)
{
    // Size 0 gives the context only if a step allocated it. A group with no rows gets null here
    // and returns Null.
    auto* pick = static_cast<TPick*>(sqlite3_aggregate_context(context, 0));
    if (!pick || !pick->Value)
        return sqlite3_result_null(context);
    // sqlite3_result_value copies the value, so it can be freed right away.
    sqlite3_result_value(context, pick->Value);
    sqlite3_value_free(pick->Value);
    pick->Value = nullptr;
}

void Register(sqlite3* db, const QString& name, int args, int flags, void* data, TFunction scalar,
              TFunction step, void (*final)(sqlite3_context*))
{
    const QByteArray utf8 = name.toUtf8();
    if (sqlite3_create_function_v2(db, utf8.constData(), args, SQLITE_UTF8 | flags, data, scalar,
                                   step, final, nullptr) != SQLITE_OK)
        throw TJetError(u"Cannot register the function %1: %2"_s.arg(
            name, QString::fromUtf8(sqlite3_errmsg(db))));
}

} // namespace

QString JetFunctionSqlName(const QString& jetName)
{
    // First and Last are aggregates and not in Scalars, so they are handled here. The name must
    // already be in lower case, and an unknown name gives empty text.
    if (jetName == u"first" || jetName == u"last")
        return u"jet_"_s + jetName;
    for (const TScalar& scalar : Scalars)
        if (scalar.JetFunction && jetName == QLatin1String(scalar.Name))
            return u"jet_"_s + jetName;
    return {};
}

void RegisterJetFunctions(sqlite3* db)
{
    for (const TScalar& scalar : Scalars) {
        // A fixed arity registers that count. A range registers -1, which lets SQLite pass any
        // count and leaves the check to CallScalar.
        const int args = scalar.MinArgs == scalar.MaxArgs ? scalar.MinArgs : -1;
        const int flags = scalar.Deterministic ? SQLITE_DETERMINISTIC : 0;
        Register(db, u"jet_"_s + QLatin1String(scalar.Name), args, flags,
                 const_cast<TScalar*>(&scalar), CallScalar, nullptr, nullptr);
    }
    // The aggregates get no user data and are not marked deterministic.
    Register(db, u"jet_first"_s, 1, 0, nullptr, nullptr, PickStep<false>, PickFinal);
    Register(db, u"jet_last"_s, 1, 0, nullptr, nullptr, PickStep<true>, PickFinal);
}
