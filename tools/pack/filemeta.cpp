/*
 * Converts between Unix and Windows file metadata: times to and from 100 ns step counts,
 * permission bits to and from attribute bits, and both to text for listings. Apart from
 * readFileTimes, which asks the system about a path, the functions work on their arguments alone.
 * The two time conversions are inverses down to 100 ns within the range both can hold, and
 * formatFileTime goes through the same conversion before splitting the date.
 */
#include "filemeta.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>

namespace lmf::pack {

namespace {
constexpr std::int64_t kStepsPerSecond = 10000000;
}

std::uint64_t fileTimeFromUnix(const timespec &time)
{
    // The division drops what is below one step: 1 s and 250 ns become 10000000 + 2 steps.
    const std::int64_t steps = (std::int64_t(time.tv_sec) * kStepsPerSecond) + time.tv_nsec / 100;
    const std::int64_t base = std::int64_t(kFileTimeOfUnixEpoch);
    // Times before 1601 do not exist in FILETIME.
    return steps < -base ? 0 : std::uint64_t(steps + base);
}

timespec unixFromFileTime(std::uint64_t fileTime)
{
    // Signed arithmetic: a FILETIME before 1970 is a negative Unix time.
    const std::int64_t steps = std::int64_t(fileTime > std::uint64_t(INT64_MAX) ? INT64_MAX : fileTime)
                               - std::int64_t(kFileTimeOfUnixEpoch);
    std::int64_t seconds = steps / kStepsPerSecond;
    std::int64_t rest = steps % kStepsPerSecond;
    // C++ division rounds towards zero, but tv_nsec must not be negative. For -5 steps the
    // quotient is 0 and the rest -5; borrowing a second gives -1 s and 9999995 steps, so 999999500
    // ns.
    if (rest < 0) {
        rest += kStepsPerSecond;
        --seconds;
    }
    timespec time{};
    time.tv_sec = time_t(seconds);
    time.tv_nsec = long(rest * 100);
    return time;
}

std::uint32_t attributesFromMode(mode_t mode, const std::string &fileName)
{
    std::uint32_t attributes = kAttributeArchive;
    if (!(mode & S_IWUSR))
        attributes |= kAttributeReadOnly;
    if (!fileName.empty() && fileName[0] == '.')
        attributes |= kAttributeHidden;
    return attributes;
}

mode_t modeFromAttributes(std::uint32_t attributes, mode_t umask)
{
    // No execute bit is ever given. With a umask of 022 an ordinary file gets 0644 and a read-only
    // one 0444.
    const mode_t mode = (attributes & kAttributeReadOnly) ? 0444 : 0666;
    return mode & ~umask;
}

std::string attributeLetters(std::uint32_t attributes)
{
    std::string letters = "-----";
    if (attributes & kAttributeReadOnly)
        letters[0] = 'R';
    if (attributes & kAttributeHidden)
        letters[1] = 'H';
    if (attributes & kAttributeSystem)
        letters[2] = 'S';
    if (attributes & kAttributeDirectory)
        letters[3] = 'D';
    if (attributes & kAttributeArchive)
        letters[4] = 'A';
    return letters;
}

std::string formatFileTime(std::uint64_t fileTime)
{
    const timespec time = unixFromFileTime(fileTime);
    std::tm parts{};
    const time_t seconds = time.tv_sec;
    if (!gmtime_r(&seconds, &parts))
        return "(time out of range)";
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

bool readFileTimes(const std::string &path, FileTimes &times)
{
    struct statx info{};
    // Flags of 0 follow a link, so the times and mode are those of the file it points to.
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return false;
    const timespec modified{time_t(info.stx_mtime.tv_sec), long(info.stx_mtime.tv_nsec)};
    times.lastWriteTime = fileTimeFromUnix(modified);
    if (info.stx_mask & STATX_BTIME)
        times.creationTime = fileTimeFromUnix({time_t(info.stx_btime.tv_sec), long(info.stx_btime.tv_nsec)});
    else
        times.creationTime = times.lastWriteTime;
    times.mode = info.stx_mode;
    return true;
}

} // namespace lmf::pack
