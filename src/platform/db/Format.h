#pragma once
// Number and date texts as the program shows and reads them. The decimal separator is
// always "."; the short date format is process-wide ("dd/mm/yyyy" or "mm/dd/yyyy").

#include <QDate>
#include <QString>
#include <optional>

namespace db {

// Formats with a picture like "0.00", "000000", "#,##0.00" or "" (general).
// A value exactly half-way between two shown values rounds away from zero.
QString formatFloat(double value, const QString& format);
// The shortest text that reads back as the same double ("12.5", "3").
QString floatToText(double value);
// Reads a number written with "." as decimal separator (blanks around allowed).
std::optional<double> parseFloat(const QString& text);
std::optional<qint64> parseInteger(const QString& text);

// The process-wide short date format in Delphi style ("dd/mm/yyyy", "mm/dd/yyyy").
void setShortDateFormat(const QString& format);
QString shortDateFormat();
QString formatDate(const QDate& date);                   // by the short date format
std::optional<QDate> parseDate(const QString& text);     // by the short date format
// A date that a date field holds: a valid day of the years 1 to 9999.
bool isStorableDate(const QDate& date);
QString formatDate(const QDate& date, const QString& format); // Delphi-style picture

} // namespace db
