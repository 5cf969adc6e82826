/*
 * Holds the fixed catalogue of sample data: areas with zone numbers, zone centres from which zone
 * counts are computed, time frames with bill factors and minutes, customers with zone, rate and
 * time-frame exceptions, name lists, drivers and regular jobs. Most tables are function-local
 * statics built on the first call and returned by reference, so callers may keep references and
 * pointers into them; the name lists are namespace-scope constants. AreaZone maps an area to its
 * zone, ZoneMatrix turns two zones into a count, ZoneTimeFrame and ZoneMinutes turn a count into a
 * default frame and duration, and FindRate searches the rate tables by customer and key.
 */
#include "server/schema/DemoCatalogue.h"

#include <QHash>
#include <array>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace DemoData {

namespace {
// Seconds since midnight for a clock time, with no range check: Seconds(11, 30) is (11 × 60 + 30)
// × 60 = 41400.
int Seconds(int hours, int minutes)
{
    return (hours * 60 + minutes) * 60;
}
} // namespace

// The group name and its four customer codes; each code also appears among the codes of
// CustomerInfos.
const QString HarbourGroup = u"Harbour Group"_s;
const QStringList HarbourCustomers = {u"HARBOURC"_s, u"HARBOURO"_s, u"HBRLOG"_s, u"PORTSIDE"_s};

// Every zone from 1 to 12 has four or five areas, 50 in all, so each of the twelve zone centres is
// reached through some area's zone.
const QList<TAreaInfo>& Areas()
{
    // Each entry holds an area name, its zone number, a three-letter code and a list of streets;
    // the names are the keys AreaZone and the exception tables use.
    static const QList<TAreaInfo> areas = {
        {u"City"_s, 1, u"CBD"_s, {u"Queen St"_s, u"Customs St East"_s, u"Albert St"_s}},
        {u"Freemans Bay"_s, 1, u"FBY"_s, {u"College Hill"_s, u"Franklin Rd"_s}},
        {u"Parnell"_s, 1, u"PAR"_s, {u"Parnell Rd"_s, u"St Georges Bay Rd"_s}},
        {u"Grafton"_s, 1, u"GRF"_s, {u"Park Rd"_s, u"Khyber Pass Rd"_s}},
        {u"Ponsonby"_s, 2, u"PON"_s, {u"Ponsonby Rd"_s, u"Jervois Rd"_s}},
        {u"Grey Lynn"_s, 2, u"GLN"_s, {u"Great North Rd"_s, u"Richmond Rd"_s}},
        {u"Herne Bay"_s, 2, u"HBY"_s, {u"Sarsfield St"_s, u"Curran St"_s}},
        {u"Kingsland"_s, 2, u"KGL"_s, {u"New North Rd"_s, u"Kingsland Ave"_s}},
        {u"Newmarket"_s, 3, u"NMK"_s, {u"Broadway"_s, u"Nuffield St"_s}},
        {u"Mt Eden"_s, 3, u"MTE"_s, {u"Mt Eden Rd"_s, u"Dominion Rd"_s}},
        {u"Epsom"_s, 3, u"EPS"_s, {u"Manukau Rd"_s, u"Gillies Ave"_s}},
        {u"Greenlane"_s, 3, u"GRL"_s, {u"Great South Rd"_s, u"Greenlane Rd East"_s}},
        {u"Remuera"_s, 4, u"REM"_s, {u"Remuera Rd"_s, u"Victoria Ave"_s}},
        {u"Orakei"_s, 4, u"ORK"_s, {u"Orakei Rd"_s, u"Kepa Rd"_s}},
        {u"Mission Bay"_s, 4, u"MBY"_s, {u"Tamaki Dr"_s, u"Patteson Ave"_s}},
        {u"Meadowbank"_s, 4, u"MDB"_s, {u"Meadowbank Rd"_s, u"Gowing Dr"_s}},
        {u"Mt Albert"_s, 5, u"MTA"_s, {u"Carrington Rd"_s, u"Mt Albert Rd"_s}},
        {u"Sandringham"_s, 5, u"SDR"_s, {u"Sandringham Rd"_s, u"Kiwitea St"_s}},
        {u"Avondale"_s, 5, u"AVD"_s, {u"Rosebank Rd"_s, u"Racecourse Pde"_s}},
        {u"New Lynn"_s, 5, u"NLN"_s, {u"Totara Ave"_s, u"Margan Ave"_s}},
        {u"Onehunga"_s, 6, u"ONE"_s, {u"Onehunga Mall"_s, u"Neilson St"_s}},
        {u"Ellerslie"_s, 6, u"ELL"_s, {u"Main Highway"_s, u"Ladies Mile"_s}},
        {u"Penrose"_s, 6, u"PEN"_s, {u"Church St"_s, u"Station Rd"_s}},
        {u"Mt Wellington"_s, 6, u"MTW"_s, {u"Mt Wellington Hwy"_s, u"Sylvia Park Rd"_s}},
        {u"Glen Innes"_s, 7, u"GLI"_s, {u"Apirana Ave"_s, u"Line Rd"_s}},
        {u"St Heliers"_s, 7, u"STH"_s, {u"St Heliers Bay Rd"_s, u"Polygon Rd"_s}},
        {u"Panmure"_s, 7, u"PAN"_s, {u"Queens Rd"_s, u"Ireland Rd"_s}},
        {u"Glendowie"_s, 7, u"GLD"_s, {u"Riddell Rd"_s, u"West Tamaki Rd"_s}},
        {u"Takapuna"_s, 8, u"TAK"_s, {u"Hurstmere Rd"_s, u"Anzac St"_s, u"Shea Tce"_s}},
        {u"Devonport"_s, 8, u"DEV"_s, {u"Victoria Rd"_s, u"King Edward Pde"_s}},
        {u"Northcote"_s, 8, u"NCT"_s, {u"Lake Rd"_s, u"College Rd"_s}},
        {u"Birkenhead"_s, 8, u"BKH"_s, {u"Mokoia Rd"_s, u"Birkenhead Ave"_s}},
        {u"Glenfield"_s, 8, u"GLF"_s, {u"Glenfield Rd"_s, u"Downing St"_s}},
        {u"Henderson"_s, 9, u"HEN"_s, {u"Lincoln Rd"_s, u"Railside Ave"_s}},
        {u"Glen Eden"_s, 9, u"GLE"_s, {u"West Coast Rd"_s, u"Glenview Rd"_s}},
        {u"Titirangi"_s, 9, u"TIT"_s, {u"Titirangi Rd"_s, u"South Titirangi Rd"_s}},
        {u"Te Atatu"_s, 9, u"TAT"_s, {u"Te Atatu Rd"_s, u"Flanshaw Rd"_s}},
        {u"Mangere"_s, 10, u"MGR"_s, {u"Bader Dr"_s, u"Massey Rd"_s}},
        {u"Airport"_s, 10, u"AKL"_s, {u"Ray Emery Dr"_s, u"George Bolt Memorial Dr"_s}},
        {u"Otahuhu"_s, 10, u"OTA"_s, {u"Atkinson Ave"_s, u"Station Rd"_s}},
        {u"Manukau"_s, 10, u"MNK"_s, {u"Cavendish Dr"_s, u"Great South Rd"_s}},
        {u"Papatoetoe"_s, 10, u"PTO"_s, {u"St George St"_s, u"Kolmar Rd"_s}},
        {u"Howick"_s, 11, u"HWK"_s, {u"Picton St"_s, u"Moore St"_s}},
        {u"Pakuranga"_s, 11, u"PKR"_s, {u"Pakuranga Rd"_s, u"Ti Rakau Dr"_s}},
        {u"Botany"_s, 11, u"BOT"_s, {u"Te Irirangi Dr"_s, u"Town Centre Dr"_s}},
        {u"East Tamaki"_s, 11, u"ETK"_s, {u"Springs Rd"_s, u"Harris Rd"_s, u"Cryers Rd"_s}},
        {u"Albany"_s, 12, u"ALB"_s, {u"Don McKinnon Dr"_s, u"Apollo Dr"_s}},
        {u"Browns Bay"_s, 12, u"BRB"_s, {u"Clyde Rd"_s, u"Anzac Rd"_s}},
        {u"Silverdale"_s, 12, u"SLV"_s, {u"Silverdale St"_s, u"Hibiscus Coast Hwy"_s}},
        {u"Rosedale"_s, 12, u"RSD"_s, {u"Rosedale Rd"_s, u"William Pickering Dr"_s}},
    };
    return areas;
}

int AreaZone(const QString& area)
{
    // Built once from Areas on first use; area names are unique, so each insert adds a new key,
    // and a repeated name would keep the later zone.
    static const QHash<QString, int> zones = [] {
        QHash<QString, int> byName;
        for (const TAreaInfo& info : Areas())
            byName.insert(info.Name, info.Zone);
        return byName;
    }();
    // value() returns 0 for a name not in the hash, including one in another letter case, because
    // the lookup compares exactly.
    return zones.value(area);
}

namespace {

// Rough centres of the zones in kilometres from the city centre; the zone count between
// two zones grows with the distance between them.
struct TPoint {
    double X;
    double Y;
};
// clang-format off
constexpr std::array<TPoint, ZoneNumbers> ZoneCentres = {{
    {0, 0}, {-3, -1}, {0, -4}, {4, -2}, {-7, -5}, {2, -9},
    {9, -6}, {0, 7}, {-15, -8}, {3, -17}, {14, -12}, {-3, 17},
}};
// clang-format on
constexpr double KilometresPerZone = 4.5;

// Short trips default to the standard service, long ones to the economy run.
constexpr int LastStandardZones = 6;

} // namespace

int ZoneMatrix(int origin, int destination)
{
    // at() throws std::out_of_range for a zone outside 1 to the array size; zone 0 becomes an
    // index far past the end, not -1.
    const TPoint& a = ZoneCentres.at(origin - 1);
    const TPoint& b = ZoneCentres.at(destination - 1);
    // One more than the straight-line distance in 4.5 km steps, rounded: zone 1 (0, 0) to zone 12
    // (-3, 17) is about 17.26 km, 3.84 steps, rounded to 4, so 5. Zone 9 to zone 12 is about 27.73
    // km, which gives 7. A zone to itself gives 1, and swapping the arguments gives the same
    // count.
    return 1 + static_cast<int>(std::lround(std::hypot(a.X - b.X, a.Y - b.Y) / KilometresPerZone));
}

const QList<TTimeFrameInfo>& TimeFrames()
{
    // Five frames, each with a one-letter id, a name and a factor; the ids are the keys of
    // TimeFrameExceptions and the frames the regular jobs book.
    static const QList<TTimeFrameInfo> frames = {
        {u"S"_s, u"Standard"_s, 1.0}, {u"U"_s, u"Urgent"_s, 1.5},      {u"D"_s, u"Direct"_s, 2.0},
        {u"E"_s, u"Economy"_s, 0.8},  {u"A"_s, u"After Hours"_s, 2.5},
    };
    return frames;
}

double BillFactor(const QString& timeFrame)
{
    for (const TTimeFrameInfo& frame : TimeFrames())
        if (frame.Id == timeFrame)
            return frame.BillFactor;
    // The search runs in list order and compares exactly, so an unknown or lower-case id yields a
    // factor of 0 rather than an error.
    return 0;
}

QString ZoneTimeFrame(int zones)
{
    // Six zones or fewer give S and seven or more give E; with the counts above, zone 1 to 12 (5)
    // gives S and zone 9 to 12 (7) gives E.
    return zones <= LastStandardZones ? u"S"_s : u"E"_s;
}

double ZoneMinutes(int zones)
{
    // Two straight lines that meet at the boundary: 1 zone gives 45 minutes, 6 give 30 + 90 = 120,
    // and 7 give 120 + 20 = 140, so each zone past six adds 20 minutes where those up to six add
    // 15.
    return zones <= LastStandardZones ? 30 + 15 * zones : 120 + 20 * (zones - LastStandardZones);
}

double FrameMinutes(const QString& timeFrame)
{
    // Only U, D and A have their own figure; S, E and any other id give 0.
    if (timeFrame == u"U"_s)
        return 60;
    if (timeFrame == u"D"_s)
        return 45;
    if (timeFrame == u"A"_s)
        return 90;
    return 0;
}

// ------------------------------------------------------------------------------------------
// Customers and their negotiated exceptions

const QList<TCustomerInfo>& CustomerInfos()
{
    // clang-format off
    static const QList<TCustomerInfo> customers = {
        {u"ACME"_s, u"Acme Print Ltd"_s, u"Acme Print Ltd"_s, u"Sarah Chen"_s,
         u"18 Customs St East"_s, u"City"_s, 5.50, 3.00, 5, 2.00, 8, false},
        {u"OBRIEN"_s, u"O'Brien Legal"_s, u"O'Brien Legal"_s, u"Patrick O'Brien"_s,
         u"120 Albert St"_s, u"City"_s, 6.00, 3.30, 0, 0, 7, false},
        {u"O'NEILL"_s, u"O'Neill Plumbing Supplies"_s, u"O'Neill Plumbing"_s, u"Dermot O'Neill"_s,
         u"44 Church St"_s, u"Penrose"_s, 5.00, 2.75, 10, 3.50, 5, false},
        {u"HARBOURC"_s, u"Harbour Shipping (City)"_s, u"Harbour Shipping Ltd"_s, u"Mere Ngata"_s,
         u"2 Quay St"_s, u"City"_s, 5.25, 2.90, 10, 2.50, 9, false},
        {u"HARBOURO"_s, u"Harbour Shipping (Onehunga)"_s, u"Harbour Shipping Ltd"_s, u"Tony Fifita"_s,
         u"85 Neilson St"_s, u"Onehunga"_s, 5.25, 2.90, 10, 2.50, 6, false},
        {u"HBRLOG"_s, u"Harbour Logistics"_s, u"Harbour Logistics"_s, u"Grant Wilson"_s,
         u"31 Cryers Rd"_s, u"East Tamaki"_s, 4.80, 2.65, 10, 2.50, 5, false},
        {u"PORTSIDE"_s, u"Portside Customs Brokers"_s, u"Portside Customs"_s, u"Helen Park"_s,
         u"7 Tyler St"_s, u"City"_s, 5.50, 3.00, 0, 0, 4, false},
        {u"KIWIPHARM"_s, u"Kiwi Pharmacy Wholesale"_s, u"Kiwi Pharmacy Wholesale"_s, u"Raj Patel"_s,
         u"210 Station Rd"_s, u"Penrose"_s, 4.50, 2.50, 5, 1.50, 9, true,
         {u"ORDERS"_s, u"RETURNS"_s, u"CONTROLLED DRUGS"_s, u"SAMPLES"_s}},
        {u"MEDLAB"_s, u"Auckland Medical Laboratories"_s, u"Auckland Medical Labs"_s, u"Anna Kowalski"_s,
         u"60 Park Rd"_s, u"Grafton"_s, 5.00, 2.80, 0, 0, 8, true,
         {u"PATHOLOGY"_s, u"HAEMATOLOGY"_s, u"MICROBIOLOGY"_s, u"SPECIMENS"_s}},
        {u"WAITCC"_s, u"Waitemata City Council"_s, u"Waitemata City Council"_s, u"Brian Thompson"_s,
         u"1 Greys Ave"_s, u"City"_s, 4.80, 2.60, 0, 0, 7, true,
         {u"CC100 Parks"_s, u"CC210 Libraries"_s, u"CC340 Building Consents"_s, u"CC450 Rates"_s}},
        {u"TASMAN"_s, u"Tasman Bank"_s, u"Tasman Bank"_s, u"Linda Marsh"_s,
         u"150 Queen St"_s, u"City"_s, 5.00, 2.75, 0, 0, 7, true,
         {u"BR01 Queen St"_s, u"BR02 Newmarket"_s, u"BR03 Takapuna"_s, u"BR04 Manukau"_s, u"TREASURY"_s}},
        {u"GRAPHIX"_s, u"Graphix Design Studio"_s, u"Graphix Design"_s, u"Jess Walker"_s,
         u"88 Ponsonby Rd"_s, u"Ponsonby"_s, 5.80, 3.20, 5, 2.00, 4, false},
        {u"EDENARCH"_s, u"Eden Architects"_s, {}, u"Michael Young"_s,
         u"301 Dominion Rd"_s, u"Mt Eden"_s, 5.80, 3.20, 0, 0, 3, false},
        {u"NMKFASH"_s, u"Newmarket Fashion House"_s, u"Newmarket Fashion House"_s, u"Chloe Martin"_s,
         u"24 Nuffield St"_s, u"Newmarket"_s, 5.50, 3.00, 5, 2.00, 4, false},
        {u"BROADDENT"_s, u"Broadway Dental"_s, u"Broadway Dental"_s, u"Sam Lee"_s,
         u"277 Broadway"_s, u"Newmarket"_s, 5.50, 3.00, 0, 0, 3, false},
        {u"REMVET"_s, u"Remuera Veterinary Clinic"_s, u"Remuera Vets"_s, u"Kate Harris"_s,
         u"400 Remuera Rd"_s, u"Remuera"_s, 5.50, 3.00, 5, 2.00, 2, false},
        {u"MBAYREAL"_s, u"Mission Bay Realty"_s, u"Mission Bay Realty"_s, u"Nick Robinson"_s,
         u"55 Tamaki Dr"_s, u"Mission Bay"_s, 6.00, 3.30, 0, 0, 3, false},
        {u"ALBERTENG"_s, u"Mt Albert Engineering"_s, u"Mt Albert Engineering"_s, u"Steve Kumar"_s,
         u"12 Carrington Rd"_s, u"Mt Albert"_s, 4.80, 2.65, 20, 4.00, 4, false},
        {u"AVMOTORS"_s, u"Avondale Motors"_s, u"Avondale Motors"_s, u"Wayne Taylor"_s,
         u"160 Rosebank Rd"_s, u"Avondale"_s, 5.00, 2.75, 20, 4.00, 3, false},
        {u"NLELEC"_s, u"New Lynn Electrical"_s, {}, u"Peter Singh"_s,
         u"9 Margan Ave"_s, u"New Lynn"_s, 5.00, 2.75, 10, 3.00, 3, false},
        {u"ONETIMBER"_s, u"Onehunga Timber & Hardware"_s, u"Onehunga Timber"_s, u"Bruce Campbell"_s,
         u"400 Neilson St"_s, u"Onehunga"_s, 4.50, 2.50, 20, 5.00, 4, false},
        {u"ELLEVENTS"_s, u"Ellerslie Event Centre"_s, u"Ellerslie Events"_s, u"Rachel King"_s,
         u"80 Ladies Mile"_s, u"Ellerslie"_s, 5.50, 3.00, 0, 0, 2, false},
        {u"PENSTEEL"_s, u"Penrose Steel Fabricators"_s, u"Penrose Steel"_s, u"Dave Brown"_s,
         u"15 Station Rd"_s, u"Penrose"_s, 4.50, 2.50, 25, 6.00, 3, false},
        {u"TECHHUB"_s, u"TechHub Computers"_s, u"TechHub Computers"_s, u"Aaron Chen"_s,
         u"3 Sylvia Park Rd"_s, u"Mt Wellington"_s, 5.25, 2.90, 5, 2.00, 5, false},
        {u"GIPRINT"_s, u"Glen Innes Print & Copy"_s, u"GI Print & Copy"_s, u"Sione Tupou"_s,
         u"210 Apirana Ave"_s, u"Glen Innes"_s, 5.00, 2.75, 5, 2.00, 3, false},
        {u"SHBOOKS"_s, u"St Heliers Bay Books"_s, {}, u"Margaret White"_s,
         u"17 Polygon Rd"_s, u"St Heliers"_s, 5.50, 3.00, 5, 2.00, 2, false},
        {u"TAKLAW"_s, u"Takapuna Law Chambers"_s, u"Takapuna Law"_s, u"James Wright"_s,
         u"6 Hurstmere Rd"_s, u"Takapuna"_s, 6.00, 3.30, 0, 0, 5, false},
        {u"DEVMARINE"_s, u"Devonport Marine Services"_s, u"Devonport Marine"_s, u"Hemi Walker"_s,
         u"2 King Edward Pde"_s, u"Devonport"_s, 5.25, 2.90, 15, 3.50, 2, false},
        {u"NSMED"_s, u"North Shore Medical Centre"_s, u"North Shore Medical"_s, u"Priya Nair"_s,
         u"10 Shea Tce"_s, u"Takapuna"_s, 5.00, 2.80, 0, 0, 5, false},
        {u"HVWINES"_s, u"Henderson Valley Wines"_s, u"Henderson Valley Wines"_s, u"Marko Petrovic"_s,
         u"230 Lincoln Rd"_s, u"Henderson"_s, 5.00, 2.75, 20, 4.50, 3, false},
        {u"TITIPOT"_s, u"Titirangi Pottery"_s, {}, u"Ruth Anderson"_s,
         u"500 South Titirangi Rd"_s, u"Titirangi"_s, 5.50, 3.00, 10, 3.00, 1, false},
        {u"SKYFREIGHT"_s, u"Skyline Air Freight"_s, u"Skyline Air Freight"_s, u"Kevin Moana"_s,
         u"12 Ray Emery Dr"_s, u"Airport"_s, 4.80, 2.65, 25, 5.00, 8, false},
        {u"MANAUTO"_s, u"Manukau Auto Parts"_s, u"Manukau Auto Parts"_s, u"Vijay Kumar"_s,
         u"45 Cavendish Dr"_s, u"Manukau"_s, 4.80, 2.65, 20, 4.00, 4, false},
        {u"OTAFOODS"_s, u"Otahuhu Wholesale Foods"_s, u"Otahuhu Foods"_s, u"Lupe Fonoti"_s,
         u"98 Atkinson Ave"_s, u"Otahuhu"_s, 4.50, 2.50, 20, 4.50, 3, false},
        {u"HOWPHARM"_s, u"Howick Pharmacy"_s, u"Howick Pharmacy"_s, u"Grace Liu"_s,
         u"12 Picton St"_s, u"Howick"_s, 5.50, 3.00, 5, 1.50, 3, false},
        {u"BOTOPT"_s, u"Botany Optometrists"_s, {}, u"Daniel Kim"_s,
         u"588 Te Irirangi Dr"_s, u"Botany"_s, 5.50, 3.00, 0, 0, 2, false},
        {u"ETPACK"_s, u"East Tamaki Packaging"_s, u"East Tamaki Packaging"_s, u"Craig Morrison"_s,
         u"77 Springs Rd"_s, u"East Tamaki"_s, 4.50, 2.50, 25, 6.00, 4, false},
        {u"ALBTECH"_s, u"Albany Technology Park"_s, u"Albany Tech Park"_s, u"Fiona McLeod"_s,
         u"20 Apollo Dr"_s, u"Albany"_s, 5.25, 2.90, 5, 2.00, 4, false},
        {u"BBFLORIST"_s, u"Browns Bay Florist"_s, u"Browns Bay Florist"_s, u"Lily Evans"_s,
         u"31 Clyde Rd"_s, u"Browns Bay"_s, 5.50, 3.00, 0, 0, 2, false},
        {u"SILVSIGNS"_s, u"Silverdale Signs"_s, u"Silverdale Signs"_s, u"Mark Dunn"_s,
         u"5 Silverdale St"_s, u"Silverdale"_s, 5.00, 2.75, 15, 3.50, 1, false},
        {u"GLSTUDIO"_s, u"Grey Lynn Studios"_s, u"Grey Lynn Studios"_s, u"Tama Rewi"_s,
         u"412 Great North Rd"_s, u"Grey Lynn"_s, 5.80, 3.20, 10, 2.50, 3, false},
        {u"KINGREC"_s, u"Kingsland Records"_s, {}, u"Zoe Hall"_s,
         u"468 New North Rd"_s, u"Kingsland"_s, 5.80, 3.20, 5, 2.00, 2, false},
        {u"FBINTERIOR"_s, u"Freemans Bay Interiors"_s, u"Freemans Bay Interiors"_s, u"Olivia Grant"_s,
         u"15 College Hill"_s, u"Freemans Bay"_s, 6.00, 3.30, 15, 3.50, 2, false},
        {u"PARNGALL"_s, u"Parnell Art Gallery"_s, u"Parnell Art Gallery"_s, u"Henry Scott"_s,
         u"230 Parnell Rd"_s, u"Parnell"_s, 6.50, 3.60, 10, 3.00, 2, false},
        {u"QSSTAT"_s, u"Queen Street Stationers"_s, u"Queen Street Stationers"_s, u"Alan Moore"_s,
         u"310 Queen St"_s, u"City"_s, 5.00, 2.75, 5, 2.00, 0, false},
        {u"OLDMILL"_s, u"Old Mill Bakery"_s, {}, u"Rosa Bianchi"_s,
         u"67 Kepa Rd"_s, u"Orakei"_s, 5.00, 2.75, 10, 2.50, 0, false},
        {u"RAPIDPRT"_s, u"Rapid Print"_s, u"Rapid Print"_s, u"Gary Fox"_s,
         u"2 Gillies Ave"_s, u"Epsom"_s, 5.00, 2.75, 5, 2.00, 0, false},
    };
    // clang-format on
    return customers;
}

// Each entry names a customer code, two area names and a zone count; every code and area used here
// is present in CustomerInfos and Areas.
const QList<TZoneExceptionInfo>& ZoneExceptions()
{
    // Stored in one direction; the booking screen applies them both ways.
    static const QList<TZoneExceptionInfo> exceptions = {
        {u"SKYFREIGHT"_s, u"Airport"_s, u"City"_s, 3},
        {u"SKYFREIGHT"_s, u"Penrose"_s, u"Airport"_s, 2},
        {u"HARBOURC"_s, u"Onehunga"_s, u"City"_s, 2},
        {u"HARBOURO"_s, u"Onehunga"_s, u"East Tamaki"_s, 2},
        {u"MEDLAB"_s, u"Takapuna"_s, u"Grafton"_s, 2},
    };
    return exceptions;
}

const QList<TRateInfo>& RateExceptions()
{
    // Keyed by customer code and a digit string; no customer and key pair repeats, so the first
    // match FindRate returns is the only one.
    static const QList<TRateInfo> exceptions = {
        {u"TASMAN"_s, u"1"_s, false, 4.00, 2.20},     {u"TASMAN"_s, u"2"_s, false, 3.80, 2.10},
        {u"SKYFREIGHT"_s, u"3"_s, true, 18.00, 9.50}, {u"KIWIPHARM"_s, u"4"_s, true, 20.00, 11.00},
        {u"ETPACK"_s, u"5"_s, false, 4.00, 2.20},
    };
    return exceptions;
}

const QList<TRateInfo>& TimeFrameExceptions()
{
    // The keys are frame ids from TimeFrames, and each customer appears once.
    static const QList<TRateInfo> exceptions = {
        {u"MEDLAB"_s, u"U"_s, true, 15.00, 8.00},
        {u"WAITCC"_s, u"E"_s, false, 4.20, 2.40},
        {u"KIWIPHARM"_s, u"D"_s, false, 4.00, 2.30},
        {u"OBRIEN"_s, u"A"_s, true, 45.00, 25.00},
    };
    return exceptions;
}

// A linear search in list order for the first entry whose customer code and key both match
// exactly, returning nullptr when none does. The pointer points into the list passed, so it stays
// valid as long as that list; for the static exception lists that is the whole run.
const TRateInfo* FindRate(const QList<TRateInfo>& list, const QString& customer, const QString& key)
{
    for (const TRateInfo& info : list)
        if (info.Customer == customer && info.Key == key)
            return &info;
    return nullptr;
}

// ------------------------------------------------------------------------------------------
// People

const QStringList FirstNames = {
    u"Aroha"_s, u"James"_s, u"Sarah"_s,  u"Wiremu"_s, u"Mei"_s,   u"Ravi"_s,   u"Priya"_s,
    u"Tom"_s,   u"Emma"_s,  u"Liam"_s,   u"Sione"_s,  u"Grace"_s, u"Hannah"_s, u"Daniel"_s,
    u"Chloe"_s, u"Jack"_s,  u"Olivia"_s, u"Mere"_s,   u"Ben"_s,   u"Sophie"_s, u"Nikau"_s,
    u"Ana"_s,   u"Lucy"_s,  u"Sam"_s,    u"Tevita"_s, u"Ruby"_s,  u"Josh"_s,   u"Kiri"_s,
};
// Like the other name lists here, this is a namespace-scope constant built before main runs, not
// on first call like the tables returned by the functions.
const QStringList LastNames = {
    u"Smith"_s,    u"Wilson"_s, u"Ngata"_s,  u"Chen"_s,   u"Patel"_s,    u"Taylor"_s,
    u"Brown"_s,    u"Walker"_s, u"Tane"_s,   u"Singh"_s,  u"Lee"_s,      u"Harris"_s,
    u"Martin"_s,   u"Young"_s,  u"King"_s,   u"Wright"_s, u"Robinson"_s, u"Clarke"_s,
    u"Campbell"_s, u"White"_s,  u"Henare"_s, u"Li"_s,     u"Morgan"_s,   u"Fonoti"_s,
};
const QStringList Desks = {u"Reception"_s, u"Front Desk"_s, u"Goods Inwards"_s, u"Accounts Dept"_s,
                           u"Warehouse"_s};
const QStringList Titles = {
    u"Office Manager"_s, u"Accounts Payable"_s,   u"Practice Manager"_s, u"Operations Manager"_s,
    u"Owner"_s,          u"Purchasing Officer"_s, u"Director"_s,         u"Administrator"_s};
const QStringList Departments = {u"ACCOUNTS"_s,  u"SALES"_s,   u"WAREHOUSE"_s, u"RECEPTION"_s,
                                 u"MARKETING"_s, u"SERVICE"_s, u"ORDERS"_s};
const QStringList JobNotes = {
    u"Fragile"_s,
    u"Signature required"_s,
    u"Leave at reception"_s,
    u"Call on arrival"_s,
    u"Courier to wait for return parcel"_s,
    u"Two boxes"_s,
    u"Tender documents - must arrive by 4pm"_s,
};

// ------------------------------------------------------------------------------------------
// Drivers

const QList<TDriverInfo>& DriverInfos()
{
    // Twelve drivers, each with a first and last name, a home area taken from Areas and two flags;
    // only the last entry has its second flag false, and three have the first flag true.
    static const QList<TDriverInfo> drivers = {
        {u"Mike"_s, u"Tane"_s, u"City"_s, true, true},
        {u"Sione"_s, u"Fifita"_s, u"Otahuhu"_s, false, true},
        {u"Karen"_s, u"Walsh"_s, u"Ponsonby"_s, true, true},
        {u"Raj"_s, u"Sharma"_s, u"Mt Albert"_s, false, true},
        {u"Wiremu"_s, u"Ngata"_s, u"Glen Innes"_s, false, true},
        {u"Lisa"_s, u"Chen"_s, u"Takapuna"_s, false, true},
        {u"Tom"_s, u"Harris"_s, u"Remuera"_s, true, true},
        {u"Grant"_s, u"McKenzie"_s, u"Henderson"_s, false, true},
        {u"Mele"_s, u"Tupou"_s, u"Mangere"_s, false, true},
        {u"Dave"_s, u"Robinson"_s, u"Howick"_s, false, true},
        {u"Hemi"_s, u"Parata"_s, u"Onehunga"_s, false, true},
        {u"Craig"_s, u"Dunn"_s, u"Albany"_s, false, false},
    };
    return drivers;
}

// Numbered far above a day's job references, so they never meet.
const QList<TRegularInfo>& Regulars()
{
    // clang-format off
    static const QList<TRegularInfo> regulars = {
        {901, u"TASMAN"_s, Seconds(9, 0), u"S"_s, false, {u"277 Broadway"_s, u"Newmarket"_s},
         u"Branch Manager"_s, u"BR02 Newmarket"_s, u"3"_s, u"Daily branch mail bag"_s},
        {902, u"MEDLAB"_s, Seconds(11, 30), u"U"_s, true, {u"10 Shea Tce"_s, u"Takapuna"_s},
         u"Practice Nurse"_s, u"SPECIMENS"_s, u"6"_s, u"Chilled specimens - keep upright"_s},
        {903, u"KIWIPHARM"_s, Seconds(14, 0), u"S"_s, false, {u"12 Picton St"_s, u"Howick"_s},
         u"Grace Liu"_s, u"ORDERS"_s, u"10"_s, u"Pharmacy order - signature required"_s},
        {904, u"WAITCC"_s, Seconds(8, 30), u"E"_s, false, {u"33 Lake Rd"_s, u"Northcote"_s},
         u"Library Manager"_s, u"CC210 Libraries"_s, u"6"_s, u"Inter-library returns"_s},
        {905, u"HARBOURC"_s, Seconds(16, 0), u"S"_s, false, {u"85 Neilson St"_s, u"Onehunga"_s},
         u"Tony Fifita"_s, u"DEPOT TRANSFER"_s, u"11"_s, u"Manifests for the Onehunga depot"_s},
        {906, u"OBRIEN"_s, Seconds(10, 0), u"D"_s, false, {u"65 Albert St"_s, u"City"_s},
         u"Registry Counter"_s, u"COURT FILINGS"_s, u"1"_s,
         u"Court filings - must be lodged before noon"_s},
    };
    // clang-format on
    return regulars;
}

} // namespace DemoData
