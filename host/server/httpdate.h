#pragma once

#include <ctime>
#include <string>

namespace lmf::server {

// "Sun, 06 Nov 1994 08:49:37 GMT": the RFC 1123 form HTTP dates are written in.
std::string httpDate(std::time_t utc);

// The same calendar date and time ten years earlier (29 February becomes
// 28 February when the earlier year has no leap day).
std::time_t tenYearsEarlier(std::time_t utc);

} // namespace lmf::server
