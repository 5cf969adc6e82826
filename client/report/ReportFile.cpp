/*
 * Reads a JSON report layout into a TReportLayout, checking each named value and reporting the
 * first problem as a message and, where possible, a line of the text. The helpers throw TBadLayout
 * with a place such as "band 2, element 3" in the message. Band turns an element's failure into a
 * TBadPlace carrying the element index. Parse catches both, adds the band index and asks LineOf
 * for the line, because QJsonDocument keeps no positions. The caller's layout is written only
 * after every part has been read.
 */
#include "client/report/ReportFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace ReportFile {

namespace {

// Each parse failure carries its message in what(); Parse turns it back into a QString.
struct TBadLayout : std::runtime_error {
    explicit TBadLayout(const QString& message)
        : std::runtime_error(message.toStdString())
    {}
};

// Where in the layout a fault lies: a band and an element of it (from 0), -1 for none.
struct TPlace {
    // Both index from 0 into the JSON arrays, unlike the numbers from 1 in the messages.
    int Band = -1;
    int Element = -1;
};

int LineAt(const QByteArray& json, qsizetype offset)
{
    return static_cast<int>(json.left(offset).count('\n')) + 1;
}

// The line where the band or element of `place` begins. QJsonDocument keeps no positions,
// so the text is walked once, tracking the path to each value.
int LineOf(const QByteArray& json, TPlace place)
{
    // One open object or array on the path: an array counts its items, an object keeps its current
    // key and whether the next string is a key.
    struct TLevel {
        bool Array = false;
        int Index = 0;
        QByteArray Key;
        bool WantKey = false;
    };
    QList<TLevel> path;
    const auto isTarget = [&] {
        // The target is bands[Band] itself, or bands[Band].elements[Element] when an element is
        // asked for; path sizes 2 and 4 are exactly those depths.
        if (path.size() < 2 || path[0].Key != "bands" || !path[1].Array ||
            path[1].Index != place.Band)
            return false;
        if (place.Element < 0)
            return path.size() == 2;
        return path.size() == 4 && path[2].Key == "elements" && path[3].Array &&
               path[3].Index == place.Element;
    };
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json.at(i);
        // Colons can be skipped because reading a key already clears WantKey, so the next token is
        // taken as the value.
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == ':')
            continue;
        if (c == ',') {
            // A comma moves an array to its next index or makes an object's next string a key.
            if (!path.isEmpty() && path.last().Array)
                ++path.last().Index;
            else if (!path.isEmpty())
                path.last().WantKey = true;
            continue;
        }
        if (c == '}' || c == ']') {
            if (!path.isEmpty())
                path.removeLast();
            continue;
        }
        // A string where a key is expected is a key, not a value, so it can never be the target.
        const bool key = !path.isEmpty() && !path.last().Array && path.last().WantKey;
        // Tested at the first character of each value, so the line returned is where the value
        // begins, such as the opening brace of the band object.
        if (!key && isTarget())
            return LineAt(json, i);
        if (c == '"') {
            const qsizetype start = i + 1;
            // Skips each escaped character, so an escaped quote does not end the string.
            for (++i; i < json.size() && json.at(i) != '"'; ++i)
                if (json.at(i) == '\\')
                    ++i;
            if (key) {
                path.last().Key = json.mid(start, i - start);
                path.last().WantKey = false;
            }
        } else if (c == '{' || c == '[') {
            // Objects start out wanting a key; arrays start at index 0.
            path.append({c == '[', 0, {}, c == '{'});
        } else {
            // Numbers, true, false and null are passed over up to the next delimiter.
            while (i + 1 < json.size() && !QByteArray(",}] \n\r\t").contains(json.at(i + 1)))
                ++i;
        }
    }
    // 0 when the place is not found, the same as no line.
    return 0;
}

// Thrown by Band for a failing element, so Parse can give that element's line rather than the
// band's.
struct TBadPlace : TBadLayout {
    TBadPlace(const QString& message, TPlace place)
        : TBadLayout(message)
        , Place(place)
    {}
    TPlace Place;
};

template <typename T>
T Named(const QList<std::pair<QString, T>>& names, const QString& name, const QString& where)
{
    // Names match exactly, case included; an unknown name fails listing every accepted one, so
    // paper "A6" lists A4, A5, A3, Letter and Legal.
    for (const auto& [key, value] : names)
        if (key == name)
            return value;
    QStringList known;
    for (const auto& entry : names)
        known << entry.first;
    throw TBadLayout(u"%1: unknown value \"%2\" (one of %3)"_s.arg(where, name, known.join(u", ")));
}

QRectF Rect(const QJsonValue& value, const QString& where)
{
    const QJsonArray a = value.toArray();
    // Anything but a four-item array fails, a missing rect included; items that are not numbers
    // read as 0.
    if (a.size() != 4)
        throw TBadLayout(u"%1: \"rect\" needs four numbers: x, y, width, height"_s.arg(where));
    return {a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble(), a.at(3).toDouble()};
}

TReportElement Element(const QJsonObject& o, const QString& folder, const QString& where)
{
    static const QList<std::pair<QString, TReportElementKind>> kinds = {
        {u"label"_s, TReportElementKind::Label},
        {u"field"_s, TReportElementKind::Field},
        {u"fieldLines"_s, TReportElementKind::FieldLines},
        {u"sum"_s, TReportElementKind::Sum},
        {u"pageNumber"_s, TReportElementKind::PageNumber},
        {u"printTime"_s, TReportElementKind::PrintTime},
        {u"line"_s, TReportElementKind::Line},
        {u"doubleLine"_s, TReportElementKind::DoubleLine},
        {u"image"_s, TReportElementKind::Image},
    };
    static const QList<std::pair<QString, Qt::Alignment>> aligns = {
        {u"left"_s, Qt::AlignLeft},
        {u"right"_s, Qt::AlignRight},
        {u"center"_s, Qt::AlignHCenter},
    };
    TReportElement e;
    e.Kind = Named(kinds, o.value(u"kind"_s).toString(), where);
    e.Rect = Rect(o.value(u"rect"_s), where);
    e.Text = o.value(u"text"_s).toString();
    for (const QJsonValue& field : o.value(u"fields"_s).toArray())
        e.Fields << field.toString();
    // Absent optional keys keep the defaults of TReportElement, while bold, italic and grows
    // default to false.
    e.Separator = o.value(u"separator"_s).toString(e.Separator);
    e.Format = o.value(u"format"_s).toString();
    e.Factor = o.value(u"factor"_s).toDouble(1.0);
    // Only horizontal alignment is read; every element is top-aligned.
    e.Align = Named(aligns, o.value(u"align"_s).toString(u"left"_s), where) | Qt::AlignTop;
    const QJsonObject font = o.value(u"font"_s).toObject();
    e.Font.Family = font.value(u"family"_s).toString(e.Font.Family);
    e.Font.PointSize = font.value(u"size"_s).toInt(e.Font.PointSize);
    e.Font.Bold = font.value(u"bold"_s).toBool();
    e.Font.Italic = font.value(u"italic"_s).toBool();
    e.Grows = o.value(u"grows"_s).toBool();
    e.LineWidth = o.value(u"lineWidth"_s).toDouble(e.LineWidth);
    if (e.Kind == TReportElementKind::Image) {
        // Image names are relative to the layout's folder, and an image that cannot be read fails
        // the whole layout.
        const QString path = QDir(folder).filePath(o.value(u"image"_s).toString());
        if (!e.Picture.load(path))
            throw TBadLayout(u"%1: cannot read the image %2"_s.arg(where, path));
    }
    return e;
}

TReportBand Band(const QJsonObject& o, const QString& folder, const QString& where)
{
    static const QList<std::pair<QString, TReportBandKind>> kinds = {
        {u"title"_s, TReportBandKind::Title},
        {u"pageHeader"_s, TReportBandKind::PageHeader},
        {u"groupHeader"_s, TReportBandKind::GroupHeader},
        {u"detail"_s, TReportBandKind::Detail},
        {u"groupFooter"_s, TReportBandKind::GroupFooter},
        {u"pageFooter"_s, TReportBandKind::PageFooter},
        {u"summary"_s, TReportBandKind::Summary},
    };
    static const QList<std::pair<QString, TReportPrintOn>> printOn = {
        {u"everyPage"_s, TReportPrintOn::EveryPage},
        {u"laterPagesOfGroup"_s, TReportPrintOn::LaterPagesOfGroup},
    };
    TReportBand band;
    band.Kind = Named(kinds, o.value(u"kind"_s).toString(), where);
    band.Height = o.value(u"height"_s).toDouble(band.Height);
    band.PrintOn = Named(printOn, o.value(u"printOn"_s).toString(u"everyPage"_s), where);
    const QJsonArray elements = o.value(u"elements"_s).toArray();
    for (qsizetype i = 0; i < elements.size(); ++i) {
        try {
            band.Elements << Element(elements.at(i).toObject(), folder,
                                     u"%1, element %2"_s.arg(where).arg(i + 1));
        } catch (const TBadPlace&) {
            throw;
        } catch (const TBadLayout& bad) {
            throw TBadPlace(QString::fromStdString(bad.what()), {-1, static_cast<int>(i)});
        }
    }
    return band;
}

} // namespace

bool Parse(const QByteArray& json, const QString& folder, TReportLayout* layout, QString* error,
           int* line)
{
    if (line)
        *line = 0;
    static const QList<std::pair<QString, QPageSize::PageSizeId>> papers = {
        {u"A4"_s, QPageSize::A4},         {u"A5"_s, QPageSize::A5},       {u"A3"_s, QPageSize::A3},
        {u"Letter"_s, QPageSize::Letter}, {u"Legal"_s, QPageSize::Legal},
    };
    static const QList<std::pair<QString, QPageLayout::Orientation>> orientations = {
        {u"portrait"_s, QPageLayout::Portrait},
        {u"landscape"_s, QPageLayout::Landscape},
    };
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    try {
        if (!document.isObject()) {
            // Valid JSON that is not an object has no parse offset, so no line is given.
            if (parseError.error == QJsonParseError::NoError)
                throw TBadLayout(u"the layout is not a JSON object"_s);
            if (line)
                *line = LineAt(json, parseError.offset);
            throw TBadLayout(u"not JSON at offset %1: %2"_s.arg(parseError.offset)
                                 .arg(parseError.errorString()));
        }
        const QJsonObject o = document.object();
        TReportLayout read;
        read.Name = o.value(u"name"_s).toString();
        // A missing paper or orientation means A4 and portrait.
        read.PaperSize = Named(papers, o.value(u"paper"_s).toString(u"A4"_s), u"paper"_s);
        read.Orientation = Named(orientations, o.value(u"orientation"_s).toString(u"portrait"_s),
                                 u"orientation"_s);
        // Margins are optional, but when given they must be four numbers: left, top, right,
        // bottom.
        if (o.contains(u"margins"_s)) {
            const QJsonArray m = o.value(u"margins"_s).toArray();
            if (m.size() != 4)
                throw TBadLayout(u"margins: four numbers needed: left, top, right, bottom"_s);
            read.Margins = {m.at(0).toDouble(), m.at(1).toDouble(), m.at(2).toDouble(),
                            m.at(3).toDouble()};
        }
        read.GroupField = o.value(u"group"_s).toString();
        // Groups start new pages unless groupNewPage is false.
        read.GroupNewPage = o.value(u"groupNewPage"_s).toBool(true);
        const QJsonArray bands = o.value(u"bands"_s).toArray();
        for (qsizetype i = 0; i < bands.size(); ++i) {
            const int band = static_cast<int>(i);
            try {
                read.Bands << Band(bands.at(i).toObject(), folder, u"band %1"_s.arg(i + 1));
            } catch (const TBadPlace& bad) {
                if (line)
                    *line = LineOf(json, {band, bad.Place.Element});
                throw;
            } catch (const TBadLayout& bad) {
                if (line)
                    *line = LineOf(json, {band, -1});
                throw;
            }
        }
        QString sourceError;
        // The data source is read from the raw JSON text, and its error message is passed on
        // unchanged.
        if (!ReportQuery::SourceOfLayout(json, &read.Source, &sourceError))
            throw TBadLayout(sourceError);
        *layout = std::move(read);
        return true;
    } catch (const TBadLayout& bad) {
        if (error)
            *error = QString::fromStdString(bad.what());
        return false;
    }
}

bool Load(const QString& fileName, TReportLayout* layout, QString* error)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = u"Cannot read %1: %2"_s.arg(fileName, file.errorString());
        return false;
    }
    // Images resolve against the file's absolute folder, so a relative file name works from any
    // working directory.
    if (Parse(file.readAll(), QFileInfo(fileName).absolutePath(), layout, error))
        return true;
    if (error)
        *error = u"%1: %2"_s.arg(fileName, *error);
    return false;
}

} // namespace ReportFile
