/*
 * Writes times as HTTP dates and moves them back ten calendar years, both in UTC, so the machine's
 * time zone plays no part.
 */
#include "httpdate.h"

#include <cstdio>

namespace lmf::server {

namespace {

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

} // namespace

std::string httpDate(std::time_t utc)
{
    // Fixed English names, so the locale cannot change the text.
    static const char *const weekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char *const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t{};
    gmtime_r(&utc, &t);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", weekdays[t.tm_wday % 7], t.tm_mday,
                  months[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::time_t tenYearsEarlier(std::time_t utc)
{
    std::tm t{};
    gmtime_r(&utc, &t);
    t.tm_year -= 10;
    // tm_mon counts from 0, so 1 is February. Without this, timegm() would carry 29 February 2014,
    // reached from 2024, over to 1 March.
    if (t.tm_mon == 1 && t.tm_mday == 29 && !isLeapYear(t.tm_year + 1900))
        t.tm_mday = 28;
    return timegm(&t);
}

} // namespace lmf::server
