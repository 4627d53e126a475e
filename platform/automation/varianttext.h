// Text of numbers and dates as variants give and read it, whatever the
// system locale says: "1234.5", "1E+20", "12/15/2026 2:05:09 PM". One home
// for these rules, used by the automation Variant and the script engines.
#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>

namespace lmf::automation::text {

// A number as numeric text is read: white space, sign, digits, decimals, an
// exponent (E or D), or &H / &O (up to four hex digits give a 16-bit value).
bool parseNumber(QStringView text, double &out);
// Up to significant digits, exponent form for large and small magnitudes.
QString formatDouble(double d, int significant = 15);
// A currency amount counted in ten-thousandths: "-1.25", "3".
QString formatCurrency(int64_t scaled);

// Date serials: days since 30 December 1899, the time of day as the fraction.
double dateSerial(int year, int month, int day);   // normalises overflowing month/day
void dateParts(double serial, int &year, int &month, int &day);
void timeParts(double serial, int &hour, int &minute, int &second);
double timeSerial(int hour, int minute, int second);
// "M/D/YYYY h:mm:ss AM"; the date alone at midnight, the time alone on day 0.
QString formatDate(double serial);
// Dates and times in the forms people write them (numbers with / - . or
// month names, AM/PM); false when the text is none.
bool parseDate(const QString &text, double &serial);

} // namespace lmf::automation::text
