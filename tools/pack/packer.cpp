/*
 * Implements the packer's commands: building a program with an archive of a folder inside it, and
 * listing, printing, extracting, checking or adding to what such a program holds. runPacker parses
 * the arguments and picks a command, whose return value is the exit status: 0 for success, 1 for a
 * failure, 2 for wrong usage. The commands that write a program load the existing one into a
 * ProgramImage, copy it through a ResourceBlockWriter into a PartialFile, and commit only after
 * the writer has finished. The commands that read archive entries start with openProgram, which
 * reports its own errors. Reasons for failed reads pass through the shared g_readError, so a
 * message must be built before the next file is read.
 */
#include "packer.h"

#include "archivewriter.h"
#include "atomicfile.h"
#include "archivekey.h"
#include "contentarchive.h"
#include "filemeta.h"
#include "resourceblock.h"
#include "resourceblockwriter.h"
#include "streamcodec.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace lmf::pack {

namespace fs = std::filesystem;
using archive::ArchiveWriter;
using archive::ContentArchive;
using archive::ResourceBlock;
using archive::ResourceBlockWriter;

namespace {

constexpr const char *kTool = "corvalin_pack: ";

const char *kUsage =
    "usage:\n"
    "  corvalin_pack pack SOURCE_FOLDER --start PAGE [--mode 0|1|2] --host HOST_PROGRAM -o OUTPUT_PROGRAM [--quiet]\n"
    "  corvalin_pack list PROGRAM\n"
    "  corvalin_pack cat PROGRAM NAME\n"
    "  corvalin_pack extract PROGRAM FOLDER [--overwrite]\n"
    "  corvalin_pack verify PROGRAM\n"
    "  corvalin_pack resources PROGRAM\n"
    "  corvalin_pack add PROGRAM TYPE NAME FILE [-o OUTPUT_PROGRAM]\n"
    "  corvalin_pack --help | --version\n";

// A name as the programs print it: control characters (C0, DEL and the C1
// range, and bytes that are not UTF-8) as "\xNN", so a name can neither
// forge a line nor send a terminal sequence; in messages (`maxBytes`) a long
// name is cut, with its length told.
std::string shown(const std::string &name, std::size_t maxBytes = std::string::npos)
{
    // The limit is tested on the escaped text before each step, not on the input. A step adds up
    // to four bytes, so with a limit of 200 the text can reach 203 before the note about the
    // length is added.
    std::string text;
    const auto escape = [&](unsigned char c) {
        static const char digits[] = "0123456789abcdef";
        text += "\\x";
        text += digits[c >> 4];
        text += digits[c & 15];
    };
    std::size_t i = 0;
    while (i < name.size() && text.size() < maxBytes) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f) {
            escape(c);
            ++i;
            continue;
        }
        if (c < 0x80) {
            text += char(c);
            ++i;
            continue;
        }
        // One UTF-8 sequence, kept whole when it is valid and no C1 control.
        const std::size_t length = c >= 0xf0 && c < 0xf5 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
        bool valid = length > 0 && i + length <= name.size();
        for (std::size_t k = 1; valid && k < length; ++k)
            valid = (static_cast<unsigned char>(name[i + k]) & 0xc0) == 0x80;
        // U+0080 to U+009F are encoded as C2 80 to C2 9F. Such a pair is escaped one byte at a
        // time: for C2 85 this turn writes "\xc2", and the next finds 85, which cannot start a
        // sequence, and writes "\x85".
        if (valid && length == 2 && c == 0xc2 && static_cast<unsigned char>(name[i + 1]) < 0xa0)
            valid = false;
        if (!valid) {
            escape(c);
            ++i;
            continue;
        }
        text.append(name, i, length);
        i += length;
    }
    // Input is left over only when the loop stopped at the limit, so a name that fits gets no
    // note.
    if (i < name.size())
        text += "... (" + std::to_string(name.size()) + " bytes in all)";
    return text;
}

// Names in messages are cut after this many bytes.
constexpr std::size_t kShownNameBytes = 200;

std::string named(const std::string &name)
{
    return shown(name, kShownNameBytes);
}

// Why a file could not be read whole, or the empty text.
std::string g_readError;

// Reads a regular file whole. The file is opened without waiting (a FIFO
// would block an ordinary open until a writer came) and its type and size
// come from fstat of what was opened: a folder, device or FIFO is refused by
// name (a folder's size would read as 2^63), and so is a file beyond
// `maxBytes`, before anything is read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const fs::path &path, std::uint64_t maxBytes = kMaxFileBytes)
{
    // Cleared on every call, so after a successful read no reason from an earlier file is left for
    // readFailure to report.
    g_readError.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        g_readError = errno == EISDIR ? "it is a folder, not a file" : std::strerror(errno);
        return std::nullopt;
    }
    // Closes the descriptor on every way out below, including an exception.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info{};
    if (::fstat(fd, &info) != 0) {
        g_readError = std::strerror(errno);
        return std::nullopt;
    }
    if (S_ISDIR(info.st_mode)) {
        g_readError = "it is a folder, not a file";
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        g_readError = "it is not a regular file (a device, FIFO or socket)";
        return std::nullopt;
    }
    if (std::uint64_t(info.st_size) > maxBytes) {
        g_readError = "it holds " + std::to_string(info.st_size) + " bytes; at most " + std::to_string(maxBytes)
                      + " are read";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes;
    // Running out of memory for one file becomes an ordinary read error here, so the caller can
    // name the file instead of the whole program ending with a general message.
    try {
        bytes.resize(static_cast<std::size_t>(info.st_size));
    } catch (const std::bad_alloc &) {
        g_readError = "not enough memory for " + std::to_string(info.st_size) + " bytes";
        return std::nullopt;
    }
    std::size_t done = 0;
    // One read may deliver less than was asked for, so the loop goes on from `done`. An
    // interrupted call is repeated. A result of 0 before the expected size means the file has
    // shrunk since fstat, and is refused rather than returning a tail of zeros. Bytes appended
    // after fstat are not read.
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            g_readError = n < 0 ? std::strerror(errno) : "it could not be read whole";
            return std::nullopt;
        }
        done += std::size_t(n);
    }
    return bytes;
}

std::string readFailure(const std::string &what, const std::string &path)
{
    // With g_readError empty the message ends after the name. That happens when the read itself
    // worked and a later step on the same file failed, as with readFileTimes in packCommand.
    return "cannot read " + what + named(path) + (g_readError.empty() ? std::string() : ": " + g_readError);
}

// A file found by collectFiles. Its content is read again later by packCommand, so `size` is the
// size at the time of the walk and serves for the progress total.
struct SourceFile
{
    fs::path path;
    std::string name; // relative, "\" between folders
    std::uint64_t size = 0;
};

// Every regular file below the folder, in a stable order, named as a Windows
// packer names them.
bool collectFiles(const fs::path &folder, std::vector<SourceFile> &files, std::ostream &err)
{
    // `ec` belongs to the walk: an error when opening the folder or stepping on ends the loop and
    // is reported after it. Errors about a single item go to `typeError`, so a link that leads
    // nowhere is passed over without ending the walk.
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::directory_entry &item = *it;
        std::error_code typeError;
        // The test follows links, so a link to a regular file is packed as that file. A link to a
        // folder is neither packed nor entered, because the iterator does not follow folder links
        // by default.
        if (!item.is_regular_file(typeError))
            continue;
        // For the folder "site", the file "site/css/a.css" becomes "css/a.css" and then
        // "css\a.css".
        std::string name = item.path().lexically_relative(folder).generic_string();
        std::replace(name.begin(), name.end(), '/', '\\');
        const std::uint64_t size = item.file_size(typeError);
        if (size > kMaxEntryBytes) {
            err << kTool << "cannot pack " << named(item.path().string()) << ": it holds " << size
                << " bytes; an archive entry holds at most " << kMaxEntryBytes << "\n";
            return false;
        }
        files.push_back({item.path(), std::move(name), size});
    }
    if (ec) {
        err << kTool << "cannot read the folder " << named(folder.string()) << ": " << ec.message() << "\n";
        return false;
    }
    // The system lists folders in no fixed order. Sorting by name gives the same entry order for
    // the same set of files.
    std::sort(files.begin(), files.end(), [](const SourceFile &a, const SourceFile &b) { return a.name < b.name; });
    return true;
}

// Tells how far packing has come. Nothing is printed with the quiet option, or when the job is
// below both the byte and the file threshold; one of them reached is enough.
class Progress
{
public:
    Progress(const PackOptions &options, std::size_t files, std::uint64_t bytes, std::ostream &err)
        : m_err(err), m_files(files), m_bytes(bytes), m_oneLine(options.progressOnOneLine),
          m_shown(!options.quiet && (bytes >= kProgressMinBytes || files >= kProgressMinFiles))
    {
    }

    void fileDone(std::uint64_t size)
    {
        ++m_filesDone;
        m_bytesDone += size;
        if (!m_shown)
            return;
        // When every file is empty there are no bytes to measure by, and the share of files is
        // used: one of three empty files done is 33%. The count of files is not 0 then, since
        // packCommand refuses a folder without files.
        const int percent = m_bytes ? int(m_bytesDone * 100 / m_bytes) : int(m_filesDone * 100 / m_files);
        // On a terminal the same line is rewritten after "\r" whenever the percentage changes, and
        // the last file ends it with a newline. Otherwise a new line is printed when a multiple of
        // ten is reached or passed: 9 to 10 or 18 to 31 prints, 12 to 18 does not. The last file
        // prints in both cases.
        if (m_oneLine) {
            if (percent != m_lastPercent || m_filesDone == m_files)
                m_err << "\r" << kTool << "packing " << std::setw(3) << percent << "% (" << m_filesDone << " of "
                      << m_files << " files)" << (m_filesDone == m_files ? "\n" : "") << std::flush;
        } else if (percent / 10 != m_lastPercent / 10 || m_filesDone == m_files) {
            m_err << kTool << "packed " << m_filesDone << " of " << m_files << " files, " << percent << "%\n";
        }
        m_lastPercent = percent;
    }

private:
    std::ostream &m_err;
    std::size_t m_files;
    std::uint64_t m_bytes;
    bool m_oneLine;
    bool m_shown;
    std::size_t m_filesDone = 0;
    std::uint64_t m_bytesDone = 0;
    int m_lastPercent = 0;
};

// A stream buffer that writes to a file descriptor and remembers the first
// error, so a full disk is reported with its reason.
// A stream buffer over the base writer's new file.
class AtomicFileBuffer : public std::streambuf
{
public:
    explicit AtomicFileBuffer(lmf::base::AtomicFile &file) : m_file(file)
    {
        // The put area spans the whole array, so overflow is called only when all 65536 bytes are
        // taken.
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
    }
    bool failed() const { return m_failed; }

protected:
    int_type overflow(int_type c) override
    {
        // Draining empties the put area, so there is room for the character that did not fit
        // before. An eof argument asks only for the drain, and not_eof then returns a value that
        // does not read as a failure.
        if (!drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain()
    {
        // The failure is sticky. After one refused write nothing more is sent, so the file cannot
        // go on with a gap in the middle, and the file's error stays the one that failed()
        // announces.
        if (m_failed)
            return false;
        const std::size_t size = std::size_t(pptr() - pbase());
        if (size > 0 && !m_file.write(pbase(), size))
            m_failed = true;
        // The put area is reset after a failed write too; those bytes are gone, which is why
        // m_failed must outlast this call.
        setp(m_buffer.data(), m_buffer.data() + m_buffer.size());
        return !m_failed;
    }

    lmf::base::AtomicFile &m_file;
    bool m_failed = false;
    std::array<char, 1 << 16> m_buffer{};
};

// The output goes through the base writer: a new file made exclusively
// beside its final name and renamed over it once complete, so a failure
// never leaves half a program behind and no existing file or link is
// written through (a link at the output is replaced).
class PartialFile
{
public:
    // m_file is built from m_target, not from the parameter, which has been moved from by then.
    // This relies on m_target being declared before m_file.
    explicit PartialFile(fs::path target) : m_target(std::move(target)), m_file(m_target.string(), options()) {}
    PartialFile(const PartialFile &) = delete;
    PartialFile &operator=(const PartialFile &) = delete;

    // Empty on success, else why the new file could not be made.
    std::string open()
    {
        // "out/" has an empty last part, and "." and ".." are folders, so none of them can be the
        // name of a new file.
        const std::string name = m_target.filename().string();
        if (name.empty() || name == "." || name == "..")
            return m_target.string() + " names a folder, not a file";
        if (!m_file.open())
            return m_file.error().message();
        // The stream exists only once the file is open, so stream() and commit() may be called
        // only after open() has returned the empty text.
        m_buffer = std::make_unique<AtomicFileBuffer>(m_file);
        m_stream = std::make_unique<std::ostream>(m_buffer.get());
        return {};
    }
    std::ostream &stream() { return *m_stream; }
    // The message for a writer that stopped: the file and the system's reason
    // when the disk refused the bytes.
    std::string failure(const std::string &writerError) const
    {
        // A refused write also makes the resource writer stop, but with a general message. The
        // file's own error is the cause and goes first.
        if (m_buffer && m_buffer->failed())
            return m_file.error().message();
        return writerError + " (" + m_target.string() + ")";
    }
    bool commit(mode_t mode, std::string &error)
    {
        // Neither the stream nor its buffer flushes when destroyed, so up to 64 KiB may still be
        // waiting here. Flushing before the test makes an error in that last part count, and
        // nothing gets its final name unless all bytes were accepted.
        m_stream->flush();
        if (m_buffer->failed() || !*m_stream) {
            error = m_buffer->failed() ? m_file.error().message() : "cannot write " + m_target.string() + ": the write failed";
            return false;
        }
        m_file.setMode(mode);
        if (!m_file.commit()) {
            error = m_file.error().message();
            return false;
        }
        return true;
    }

private:
    static lmf::base::AtomicWriteOptions options()
    {
        lmf::base::AtomicWriteOptions options;
        options.links = lmf::base::LinkRule::ReplaceLink;
        // A program is never rewritten in place: a half-written one must not run.
        options.inPlaceFallback = false;
        return options;
    }

    // The order of these members matters: the stream uses the buffer and the buffer refers to the
    // file. Members are destroyed in reverse order, so each goes before the one it depends on.
    fs::path m_target;
    lmf::base::AtomicFile m_file;
    std::unique_ptr<AtomicFileBuffer> m_buffer;
    std::unique_ptr<std::ostream> m_stream;
};

// The archive is opened from the block, so the two are kept together; the block is declared first
// and is destroyed last.
struct OpenedProgram
{
    ResourceBlock block;
    ContentArchive archive;
};

// Opens a packaged program for the commands that read its entries. On false the reason has already
// been written to `err`, and the caller only has to return its status.
bool openProgram(const std::string &program, OpenedProgram &opened, std::ostream &err)
{
    if (!opened.block.open(program)) {
        switch (opened.block.error()) {
        case ResourceBlock::Error::NoBlock:
            err << kTool << named(program) << " holds no packaged application (it has no resource block)\n";
            break;
        case ResourceBlock::Error::Damaged:
            // Text from the reader is escaped like a name, with a wider limit of 4 * 200 = 800
            // bytes because it is a whole sentence.
            err << kTool << "the program file is damaged: " << shown(opened.block.errorString(), 4 * kShownNameBytes) << "\n";
            break;
        default:
            err << kTool << shown(opened.block.errorString(), 4 * kShownNameBytes) << "\n";
            break;
        }
        return false;
    }
    if (!opened.archive.open(opened.block)) {
        // A block without a directory resource is a program that was never given an archive, for
        // instance one with icons only. It is told apart from an archive that is there but cannot
        // be read.
        if (!opened.block.resource(ContentArchive::kResourceType, ContentArchive::kDirectoryResource))
            err << kTool << named(program) << " holds no packaged application (no archive resources)\n";
        else
            err << kTool << "the packaged archive in " << named(program)
                << " is damaged: " << shown(opened.archive.errorString(), 4 * kShownNameBytes) << "\n";
        return false;
    }
    return true;
}

// A program file split into its program bytes and the resources of its block.
struct ProgramImage
{
    std::vector<std::uint8_t> bytes;
    ResourceBlock block;
    std::span<const std::uint8_t> program;
    mode_t mode = 0755;
};

bool loadProgramImage(const std::string &path, const char *what, ProgramImage &image, std::ostream &err)
{
    auto bytes = readWholeFile(path);
    if (!bytes) {
        err << kTool << readFailure(std::string("the ") + what + " ", path) << "\n";
        return false;
    }
    // The bytes are moved into place before any view of them is taken.
    image.bytes = std::move(*bytes);
    image.program = image.bytes;
    // Without a trailer the whole file counts as program bytes and the block stays unopened. With
    // one, the view is cut to the part before the resources: if a file of 1000 bytes has a program
    // size of 600, `program` covers the first 600.
    if (ResourceBlock::hasTrailer(image.bytes)) {
        if (!image.block.openBytes(image.bytes)) {
            err << kTool << "the " << what << " " << named(path) << " is damaged: " << shown(image.block.errorString(), 4 * kShownNameBytes) << "\n";
            return false;
        }
        image.program = image.program.first(image.block.programSize());
    }
    // The mask drops the file type and keeps the permission, set-id and sticky bits. If stat
    // fails, the default of 0755 stands.
    struct stat info{};
    if (::stat(path.c_str(), &info) == 0)
        image.mode = info.st_mode & 07777;
    return true;
}

// Writes the program bytes and every resource that `skip` does not drop.
template <typename Skip>
void copyProgramImage(const ProgramImage &image, ResourceBlockWriter &writer, Skip skip)
{
    // The program bytes go first and the kept resources follow in their old order. The caller can
    // then add its own resources before it finishes the writer.
    writer.writeProgram(image.program);
    for (const archive::ResourceInfo &info : image.block.resources()) {
        if (skip(info))
            continue;
        // An empty name marks a resource known by its integer id, and it must be written back in
        // the same form.
        if (info.name.empty())
            writer.beginResource(info.type, info.id);
        else
            writer.beginResource(info.type, info.name);
        writer.write(image.block.fileBytes().subspan(info.offset, info.size));
        writer.endResource();
    }
}

// "128" and "#128" are integer names; anything else is a text name.
std::optional<std::uint32_t> integerResourceName(const std::string &name)
{
    const std::string digits = !name.empty() && name[0] == '#' ? name.substr(1) : name;
    // At most five digits reach std::stoul, so it can neither throw nor overflow. "00128" is 128;
    // "65536" passes here but fails the range test below, as does "0"; a lone "#" has no digits.
    // Whatever is refused is taken by the caller as a text name.
    if (digits.empty() || digits.size() > 5 || digits.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const unsigned long id = std::stoul(digits);
    return id >= 1 && id <= 0xffff ? std::optional<std::uint32_t>(std::uint32_t(id)) : std::nullopt;
}

mode_t currentUmask()
{
    // The mask can be read only by setting another one, so it is 0 for a moment and then put back.
    // It belongs to the whole process: no other thread should be creating files meanwhile.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

bool parseMode(const std::string &text, std::uint32_t &mode)
{
    // Only these exact texts count. "01" or "1 " is refused, and `mode` is then left as it was.
    if (text == "0" || text == "1" || text == "2") {
        mode = std::uint32_t(text[0] - '0');
        return true;
    }
    return false;
}

} // namespace

// Checks the folder, the start page and the host before the output is opened, so a mistake in the
// arguments creates no file. From then on each error returns before commit, except for the final
// check of the finished program.
int packCommand(const PackOptions &options, std::ostream &out, std::ostream &err)
{
    static_cast<void>(out);
    const fs::path folder(options.sourceFolder);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        err << kTool << "the source folder " << options.sourceFolder << " does not exist or is not a folder\n";
        return 1;
    }
    std::vector<SourceFile> files;
    if (!collectFiles(folder, files, err))
        return 1;
    if (files.empty()) {
        err << kTool << "the source folder " << options.sourceFolder << " holds no files\n";
        return 1;
    }
    // The collected names use "\", so a start page given as "docs/index.html" is looked up as
    // "docs\index.html". The rotation below moves only the match to the front: a, b, c with b as
    // the start page becomes b, a, c.
    std::string start = options.startPage;
    std::replace(start.begin(), start.end(), '/', '\\');
    const auto startFile = std::find_if(files.begin(), files.end(), [&](const SourceFile &file) {
        return ContentArchive::namesMatch(file.name, start);
    });
    if (startFile == files.end()) {
        err << kTool << "the start page " << named(options.startPage) << " is not in " << named(options.sourceFolder) << "\n";
        return 1;
    }
    // Entry 0 is the start page.
    std::rotate(files.begin(), startFile, startFile + 1);

    // A host that already carries a block (its icons, or an earlier archive)
    // contributes its program bytes and its other resources.
    ProgramImage host;
    if (!loadProgramImage(options.hostProgram, "host program", host, err))
        return 1;

    // The host is completely in memory by now and the output gets its name only at commit, so both
    // may be the same path.
    PartialFile output(options.outputProgram);
    if (const std::string problem = output.open(); !problem.empty()) {
        err << kTool << problem << "\n";
        return 1;
    }
    ResourceBlockWriter writer(output.stream());
    // Drops the directory and data of an earlier archive, which are written anew below; keeping
    // them would put two resources under the same type and id. Other resources of the host are
    // kept, including those of the same type under another id or a text name.
    copyProgramImage(host, writer, [](const archive::ResourceInfo &info) {
        return info.name.empty()
               && (info.id == ContentArchive::kDirectoryResource || info.id == ContentArchive::kDataResource)
               && ContentArchive::namesMatch(info.type, ContentArchive::kResourceType);
    });

    std::uint64_t totalBytes = 0;
    for (const SourceFile &file : files)
        totalBytes += file.size;
    Progress progress(options, files.size(), totalBytes, err);

    ArchiveWriter archiveWriter(options.servingMode);
    // The data resource comes before the directory, because the directory describes the entries
    // and is complete only after the last addFile. The encoded files are streamed into the one
    // open resource, in the order in which the directory will list them.
    writer.beginResource(std::string(ContentArchive::kResourceType), ContentArchive::kDataResource);
    for (const SourceFile &file : files) {
        FileTimes times;
        const auto bytes = readWholeFile(file.path);
        if (!bytes || !readFileTimes(file.path.string(), times)) {
            err << kTool << readFailure("", file.path.string()) << "\n";
            return 1;
        }
        // The hidden bit depends on the last part of the path alone: "css\.cache" is hidden, while
        // a file inside a folder named ".git" is not.
        const archive::ArchiveFileInfo info{file.name, times.creationTime, times.lastWriteTime,
                                            attributesFromMode(times.mode, file.path.filename().string())};
        auto encoded = archiveWriter.addFile(info, *bytes);
        if (!encoded) {
            err << kTool << encoded.error() << "\n";
            return 1;
        }
        writer.write(*encoded);
        progress.fileDone(bytes->size());
    }
    writer.endResource();
    const auto directory = archiveWriter.directoryResource();
    if (!directory) {
        err << kTool << directory.error() << "\n";
        return 1;
    }
    writer.addResource(std::string(ContentArchive::kResourceType), ContentArchive::kDirectoryResource, *directory);
    // The writer must finish before the commit: commit puts whatever the stream has received under
    // the final name.
    if (!writer.finish()) {
        err << kTool << output.failure(writer.errorString()) << "\n";
        return 1;
    }
    std::string error;
    // The output takes the host's permission bits, so an executable host gives an executable
    // program.
    if (!output.commit(host.mode, error)) {
        err << kTool << error << "\n";
        return 1;
    }

    // Read the result back as the host will.
    OpenedProgram check;
    // This opens the file under its final name, after the commit. A failure is reported through
    // the status, and the file stays where it is.
    if (!openProgram(options.outputProgram, check, err) || check.archive.entryCount() != files.size()) {
        err << kTool << "the written program does not read back\n";
        return 1;
    }
    if (!options.quiet)
        err << kTool << "packed " << files.size() << " files into " << options.outputProgram << "\n";
    return 0;
}

int listCommand(const std::string &program, std::ostream &out, std::ostream &err)
{
    OpenedProgram opened;
    if (!openProgram(program, opened, err))
        return 1;
    const ContentArchive &archive = opened.archive;
    out << "Serving mode: " << archive.servingMode() << "\n";
    out << "Entries: " << archive.entryCount() << "\n";
    // The headings use the widths of the rows below, 6, 12 and 12, so the two must be changed
    // together. The name comes last because it has no fixed width and is printed here without a
    // length limit.
    out << std::setw(6) << "Index" << std::setw(12) << "Size" << std::setw(12) << "Stored"
        << "  Attr   Last written (UTC)    Name\n";
    for (std::uint32_t i = 0; i < archive.entryCount(); ++i) {
        const auto entry = archive.entry(i);
        out << std::setw(6) << i << std::setw(12) << entry->size << std::setw(12) << entry->storedSize << "  "
            << attributeLetters(entry->attributes) << "  " << formatFileTime(entry->lastWriteTime) << "  "
            << shown(entry->name) << "\n";
    }
    return 0;
}

int catCommand(const std::string &program, const std::string &name, std::ostream &out, std::ostream &err)
{
    OpenedProgram opened;
    if (!openProgram(program, opened, err))
        return 1;
    const int index = opened.archive.find(name);
    if (index < 0) {
        err << kTool << "no entry named " << named(name) << " in " << named(program) << "\n";
        return 1;
    }
    auto data = opened.archive.decodeEntry(std::uint32_t(index));
    if (!data) {
        err << kTool << "the entry " << named(name) << " is damaged: " << data.error() << "\n";
        return 1;
    }
    // The entry goes out unescaped and by its length, so zero bytes in it are kept.
    out.write(data->c_str(), std::streamsize(data->size()));
    // Output may still sit in the stream's buffer. Flushing before the test lets a full disk or a
    // closed pipe show up in the exit status.
    out.flush();
    if (!out) {
        err << kTool << "cannot write the entry to the output\n";
        return 1;
    }
    return 0;
}

// Joins an entry name to the folder, or returns the empty text when the name must not be used.
// With the folder "out", "css\a.css" gives "out/css/a.css", while "..\a", "\a" and "C:\a" give
// nothing. Both separators are understood, whichever the name uses.
std::string extractionPath(const std::string &folder, const std::string &entryName)
{
    if (entryName.empty() || entryName[0] == '\\' || entryName[0] == '/')
        return {};
    fs::path path(folder);
    std::size_t start = 0;
    bool first = true;
    // The bound includes the end of the name so that a trailing separator is followed by one last,
    // empty part: for "a\" the second turn starts at 2, finds no further separator and stops.
    while (start <= entryName.size()) {
        const std::size_t end = entryName.find_first_of("\\/", start);
        const std::string part = entryName.substr(start, end == std::string::npos ? std::string::npos : end - start);
        // A drive such as "C:" has a meaning only at the front, so the two-character test applies
        // to the first part. The dot names are refused at every depth.
        if (part == ".." || part == "." || (first && part.size() == 2 && part[1] == ':'))
            return {};
        if (!part.empty())
            path /= part;
        first = false;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return path == fs::path(folder) ? std::string() : path.string();
}

namespace {

// A file descriptor that closes itself.
class Fd
{
public:
    explicit Fd(int fd = -1) : m_fd(fd) {}
    Fd(Fd &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Fd &operator=(Fd &&other) noexcept
    {
        // The swap hands the old descriptor to the temporary on the right, whose destructor closes
        // it at the end of the statement.
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

// The parts of an entry name between "\" and "/" (extractionPath has
// checked that none of them leaves the folder).
std::vector<std::string> nameParts(const std::string &entryName)
{
    std::vector<std::string> parts;
    std::string part;
    for (char c : entryName) {
        if (c == '\\' || c == '/') {
            if (!part.empty())
                parts.push_back(std::move(part));
            // A string that was moved from has an unspecified value, so it is cleared before the
            // next part is gathered.
            part.clear();
        } else {
            part += c;
        }
    }
    if (!part.empty())
        parts.push_back(std::move(part));
    return parts;
}

// Opens (making it when missing) the folder of an entry below `root`,
// one step at a time and never through a link, so a link planted inside the
// target folder cannot lead the extraction outside it.
Fd openEntryFolder(int root, const std::vector<std::string> &parts, std::string &error)
{
    // A duplicate is used because `folder` closes what it holds at each step, and the caller needs
    // `root` again for the next entry.
    Fd folder(::dup(root));
    // The last part is the file itself and is left to the caller. For "a\b\c.txt" the loop opens a
    // and then b; for "c.txt" it does not run and the result is the root folder.
    for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
        // O_NOFOLLOW guards only the last component of a path, which is why every folder is opened
        // by its single name relative to the one before.
        int fd = ::openat(folder.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0 && errno == ENOENT) {
            // EEXIST is no failure: another process may have made the folder in between. The
            // second open applies the same flags, so it decides whether what is there now may be
            // entered.
            if (::mkdirat(folder.get(), parts[i].c_str(), 0777) != 0 && errno != EEXIST) {
                error = "cannot make the folder " + parts[i] + ": " + std::strerror(errno);
                return Fd();
            }
            fd = ::openat(folder.get(), parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (fd < 0) {
            // With these flags a link or a plain file is reported as ELOOP or ENOTDIR. Both get a
            // message of their own, since the system's text would not tell that a link was in the
            // way.
            error = errno == ELOOP || errno == ENOTDIR ? parts[i] + " is a link or a file, not a folder; it is not followed"
                                                        : "cannot open the folder " + parts[i] + ": " + std::strerror(errno);
            return Fd();
        }
        folder = Fd(fd);
    }
    return folder;
}

// Writes one file through the base writer in `folder`: a failure never
// leaves a cut file under the final name, and an existing link is replaced,
// never followed.
bool writeEntryFile(int folder, const std::string &name, std::span<const std::uint8_t> data, mode_t mode,
                    const timespec &lastWrite, std::string &error)
{
    lmf::base::AtomicWriteOptions options;
    options.links = lmf::base::LinkRule::ReplaceLink;
    options.inPlaceFallback = false;
    options.mode = mode;
    options.lastWrite = lastWrite;
    lmf::base::AtomicFile file(folder, name, options);
    // The steps stop at the first failure, so the reason read below belongs to that step. The mode
    // and time were handed over with the options, and the name appears only with the commit.
    if (file.open() && file.write(data.data(), data.size()) && file.commit())
        return true;
    error = file.error().reason;
    return false;
}

} // namespace

// Extracts every entry it can. An entry that is refused, already exists or is damaged is reported
// and passed over, and the status becomes 1 while the rest go on. Only an unreadable program or
// target folder ends the command at once.
int extractCommand(const std::string &program, const std::string &folder, bool overwrite, std::ostream &out,
                   std::ostream &err)
{
    OpenedProgram opened;
    if (!openProgram(program, opened, err))
        return 1;
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, the open below fails and
    // gives the reason.
    fs::create_directories(folder, ec);
    // The folder the user named may itself be a link; nothing below it is followed.
    const Fd root(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (root.get() < 0) {
        err << kTool << "cannot open the folder " << named(folder) << ": " << std::strerror(errno) << "\n";
        return 1;
    }
    const mode_t mask = currentUmask();
    int status = 0;
    std::uint32_t written = 0;
    for (std::uint32_t i = 0; i < opened.archive.entryCount(); ++i) {
        const auto entry = opened.archive.entry(i);
        // The path serves to check the name and to fill messages. The file is reached through the
        // folder descriptor and the last part, never by opening this path.
        const std::string path = extractionPath(folder, entry->name);
        const std::vector<std::string> parts = nameParts(entry->name);
        if (path.empty() || parts.empty()) {
            err << kTool << "skipped " << named(entry->name) << ": the name leads outside the folder\n";
            status = 1;
            continue;
        }
        std::string error;
        const Fd entryFolder = openEntryFolder(root.get(), parts, error);
        if (entryFolder.get() < 0) {
            err << kTool << "skipped " << named(entry->name) << ": " << error << "\n";
            status = 1;
            continue;
        }
        struct stat existing{};
        // The link itself is examined, not its target, so a link that leads nowhere also counts as
        // existing and is not replaced without --overwrite.
        if (::fstatat(entryFolder.get(), parts.back().c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
            if (!overwrite) {
                err << kTool << "skipped " << named(entry->name) << ": " << named(path) << " exists (--overwrite replaces it)\n";
                status = 1;
                continue;
            }
            // --overwrite replaces files and links, but a file cannot be renamed over a folder.
            if (S_ISDIR(existing.st_mode)) {
                err << kTool << "skipped " << named(entry->name) << ": " << named(path) << " is a folder\n";
                status = 1;
                continue;
            }
        }
        // Decoding waits until the target has been accepted, so entries that are skipped cost no
        // decompression.
        auto data = opened.archive.decodeEntry(i);
        if (!data) {
            err << kTool << "skipped " << named(entry->name) << ": the entry is damaged: " << data.error() << "\n";
            status = 1;
            continue;
        }
        // Linux keeps no settable creation time; access and write time take the entry's last write time.
        if (!writeEntryFile(entryFolder.get(), parts.back(), data->bytes(),
                            modeFromAttributes(entry->attributes, mask), unixFromFileTime(entry->lastWriteTime),
                            error)) {
            err << kTool << "cannot write " << named(path) << ": " << error << "\n";
            status = 1;
            continue;
        }
        ++written;
    }
    out << "extracted " << written << " of " << opened.archive.entryCount() << " files into " << named(folder) << "\n";
    return status;
}

// Checks from cheap to costly: the stamp over the program, then the bounds, sizes and overlaps in
// the directory, and last the decoding of each entry. The first problem ends the command, unlike
// in extractCommand.
int verifyCommand(const std::string &program, std::ostream &out, std::ostream &err)
{
    OpenedProgram opened;
    if (!openProgram(program, opened, err))
        return 1;
    if (!opened.block.verifyStamp()) {
        err << kTool << named(program) << " has changed since it was packed (its integrity stamp does not match)\n";
        return 1;
    }
    const auto data = opened.block.resource(ContentArchive::kResourceType, ContentArchive::kDataResource);
    if (!data) {
        err << kTool << named(program) << " holds no archive data\n";
        return 1;
    }
    // Sizes and overlaps first: a damaged directory must not make the decoder
    // run through the same bytes again and again.
    struct Extent {
        std::uint64_t begin;
        std::uint64_t end;
        std::uint32_t index;
    };
    std::vector<Extent> extents;
    for (std::uint32_t i = 0; i < opened.archive.entryCount(); ++i) {
        const auto entry = opened.archive.entry(i);
        // The sum is made in 64 bits. 0xfffffff0 + 0x20 gives 0x100000010 and is refused, where a
        // 32-bit sum would wrap to 0x10 and pass.
        const std::uint64_t end = std::uint64_t(entry->offset) + entry->storedSize;
        if (end > data->size()) {
            err << kTool << "the entry " << named(entry->name) << " is damaged: it lies outside the archive data\n";
            return 1;
        }
        // Deflate can expand its input only by a bounded factor, so a claimed size beyond that is
        // refused without decoding anything.
        if (entry->size > std::uint64_t(entry->storedSize) * archive::kMaxDeflateExpansion + archive::kExpansionSlack) {
            err << kTool << "the entry " << named(entry->name) << " is damaged: " << entry->storedSize
                << " stored bytes cannot hold " << entry->size << " bytes\n";
            return 1;
        }
        // An entry without stored bytes occupies nothing. Its offset may fall inside another
        // entry, which the test below would take for an overlap.
        if (entry->storedSize > 0)
            extents.push_back({entry->offset, end, i});
    }
    // Once sorted by start, comparing neighbours is enough: if each extent starts at or after the
    // end of the one before, no two can overlap. Ends are exclusive, so 0-10 and 10-20 only touch,
    // while 0-10 and 8-12 overlap.
    std::sort(extents.begin(), extents.end(), [](const Extent &a, const Extent &b) { return a.begin < b.begin; });
    for (std::size_t k = 1; k < extents.size(); ++k) {
        if (extents[k].begin < extents[k - 1].end) {
            err << kTool << "the archive is damaged: the entries "
                << named(opened.archive.entry(extents[k - 1].index)->name)
                << " and " << named(opened.archive.entry(extents[k].index)->name) << " overlap\n";
            return 1;
        }
    }
    for (std::uint32_t i = 0; i < opened.archive.entryCount(); ++i) {
        // The first loop has shown that every extent lies within the data, which subspan needs, as
        // it does not check its bounds. The empty text from checkStream means the entry decodes.
        const auto entry = opened.archive.entry(i);
        // The decoder cat and extract use, through a buffer reused for the whole entry.
        if (const std::string problem = archive::checkStream(data->subspan(entry->offset, entry->storedSize),
                                                             entry->size, archive::entryKey(), kVerifyBufferBytes);
            !problem.empty()) {
            err << kTool << "the entry " << named(entry->name) << " is damaged: " << problem << "\n";
            return 1;
        }
    }
    out << shown(program) << ": stamp matches, " << opened.archive.entryCount() << " entries decode\n";
    return 0;
}

// Works on the block alone, so it also lists a program that has resources but no archive. A stamp
// that does not match is only printed here and leaves the status at 0; verifyCommand is the one
// that fails on it.
int resourcesCommand(const std::string &program, std::ostream &out, std::ostream &err)
{
    ResourceBlock block;
    if (!block.open(program)) {
        if (block.error() == ResourceBlock::Error::NoBlock)
            err << kTool << named(program) << " has no resource block\n";
        else
            err << kTool << shown(block.errorString(), 4 * kShownNameBytes) << "\n";
        return 1;
    }
    out << "Program bytes: " << block.programSize() << "\n";
    out << "Resources: " << block.resources().size() << "\n";
    for (const archive::ResourceInfo &info : block.resources()) {
        // The alignment stays set on the stream while the width applies to the next item only, so
        // each column sets both. A text name is put in quotes, which tells the name "128" from the
        // integer 128.
        out << std::left << std::setw(10) << info.type << std::right << " "
            << std::left << std::setw(16) << (info.name.empty() ? std::to_string(info.id) : "\"" + shown(info.name) + "\"")
            << std::right << std::setw(12) << info.size << "\n";
    }
    out << "Stamp: " << (block.verifyStamp() ? "matches" : "does not match") << "\n";
    return 0;
}

// Puts a file into a program as a resource. One with the same type and name is replaced, and the
// new one is written after all those kept. Input file and program are both read before the output
// is opened.
int addResourceCommand(const std::string &program, const std::string &type, const std::string &name,
                       const std::string &file, const std::string &output, std::ostream &out, std::ostream &err)
{
    static_cast<void>(out);
    if (type.empty() || name.empty() || type.size() > 0xffff || name.size() > 0xffff) {
        err << kTool << "a resource type and name must not be empty\n";
        return 2;
    }
    const auto bytes = readWholeFile(file, kMaxEntryBytes);
    if (!bytes) {
        err << kTool << readFailure("", file) << "\n";
        return 1;
    }
    ProgramImage image;
    if (!loadProgramImage(program, "program", image, err))
        return 1;
    const auto id = integerResourceName(name);
    // True for the resource that the new one replaces. A name such as "#128" is compared with
    // integer ids only, so a resource whose text name is "#128" is not touched.
    auto sameResource = [&](const archive::ResourceInfo &info) {
        if (!ContentArchive::namesMatch(info.type, type))
            return false;
        return id ? (info.name.empty() && info.id == *id) : ContentArchive::namesMatch(info.name, name);
    };

    // Without an output name the program itself is replaced. Its content is already in memory, and
    // the new file takes its name only at commit.
    PartialFile target(output.empty() ? program : output);
    if (const std::string problem = target.open(); !problem.empty()) {
        err << kTool << problem << "\n";
        return 1;
    }
    ResourceBlockWriter writer(target.stream());
    copyProgramImage(image, writer, sameResource);
    if (id)
        writer.beginResource(type, *id);
    else
        writer.beginResource(type, name);
    writer.write(*bytes);
    writer.endResource();
    std::string error;
    if (!writer.finish()) {
        err << kTool << target.failure(writer.errorString()) << "\n";
        return 1;
    }
    // The new program keeps the permission bits of the old one, also under another name.
    if (!target.commit(image.mode, error)) {
        err << kTool << error << "\n";
        return 1;
    }
    return 0;
}

int runPacker(const std::vector<std::string> &args, std::ostream &out, std::ostream &err, bool errIsTerminal)
{
    // Explains a wrong command line on the error stream and returns 2, so that callers can write
    // "return usage(...)". Help that was asked for goes to the normal output with status 0
    // instead.
    auto usage = [&](const std::string &problem) {
        if (!problem.empty())
            err << kTool << problem << "\n";
        err << kUsage;
        return 2;
    };
    if (args.empty())
        return usage("");
    const std::string &command = args[0];
    if (command == "-h" || command == "--help") {
        out << kUsage;
        return 0;
    }
    if (command == "--version") {
        out << "corvalin_pack " << LMF_VERSION << "\n";
        return 0;
    }
    if (command == "pack") {
        PackOptions options;
        options.progressOnOneLine = errIsTerminal;
        std::vector<std::string> positional;
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string &arg = args[i];
            // Takes the argument after an option and moves `i` past it, so the loop does not see
            // it again. The value is taken as it stands: "--start --quiet" makes "--quiet" the
            // start page.
            auto value = [&](std::string &into) {
                if (i + 1 >= args.size())
                    return false;
                into = args[++i];
                return true;
            };
            std::string mode;
            if (arg == "--start") {
                if (!value(options.startPage))
                    return usage("--start needs a page");
            } else if (arg == "--host") {
                if (!value(options.hostProgram))
                    return usage("--host needs a program");
            } else if (arg == "-o" || arg == "--output") {
                if (!value(options.outputProgram))
                    return usage("-o needs a file name");
            } else if (arg == "--mode") {
                if (!value(mode) || !parseMode(mode, options.servingMode))
                    return usage("--mode takes 0, 1 or 2");
            } else if (arg == "--quiet" || arg == "-q") {
                options.quiet = true;
            } else if (!arg.empty() && arg[0] == '-') {
                return usage("unknown option " + named(arg));
            } else {
                positional.push_back(arg);
            }
        }
        // Options and the folder may come in any order, so completeness is tested only after the
        // whole line has been read. An empty value given for a required option counts as missing.
        if (positional.size() != 1)
            return usage("pack takes one source folder");
        if (options.startPage.empty() || options.hostProgram.empty() || options.outputProgram.empty())
            return usage("pack needs --start, --host and -o");
        options.sourceFolder = positional[0];
        return packCommand(options, out, err);
    }
    // The number of arguments is part of each condition from here on. A known command with too few
    // or too many falls through to the usage message at the end.
    if (command == "list" && args.size() == 2)
        return listCommand(args[1], out, err);
    if (command == "cat" && args.size() == 3)
        return catCommand(args[1], args[2], out, err);
    // Four arguments are accepted only when the last is --overwrite, so the count alone can then
    // serve as the flag.
    if (command == "extract" && (args.size() == 3 || (args.size() == 4 && args[3] == "--overwrite")))
        return extractCommand(args[1], args[2], args.size() == 4, out, err);
    if (command == "verify" && args.size() == 2)
        return verifyCommand(args[1], out, err);
    if (command == "resources" && args.size() == 2)
        return resourcesCommand(args[1], out, err);
    // Seven arguments are accepted only with -o or --output in the sixth place. With five, the
    // empty output name tells addResourceCommand to replace the program itself.
    if (command == "add" && (args.size() == 5 || (args.size() == 7 && (args[5] == "-o" || args[5] == "--output"))))
        return addResourceCommand(args[1], args[2], args[3], args[4], args.size() == 7 ? args[6] : std::string(), out,
                                  err);
    return usage("unknown command or wrong arguments: " + named(command));
}

} // namespace lmf::pack
