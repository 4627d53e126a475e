/*
 * Tests PkCipher and the archive keys. The strongest check takes a file enciphered by Info-ZIP's
 * zip, cuts the member out of the zip container, deciphers it here and compares it with the
 * original. The remaining tests need no outside program: the keystream must continue across calls,
 * each key byte must change the output, and key text must parse strictly.
 */
#include "archivetestutil.h"
#include "pkcipher.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace lmf::archive;
using namespace lmf::archive::testing;

namespace {

namespace fs = std::filesystem;

// The cipher's password is the key's 16 bytes; printable ones let Info-ZIP's
// zip, an independent implementation, encipher with the same key.
constexpr char kPassword[] = "Kv1bU8eT6jR4rA3v";

ArchiveKey passwordKey()
{
    // 16 characters are copied; the literal's terminating zero is not part of the key.
    ArchiveKey key{};
    std::copy(kPassword, kPassword + 16, key.begin());
    return key;
}

std::vector<std::uint8_t> readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ZipMember
{
    // Stays -1 when firstMember finds no usable zip, so the test's check of the method fails
    // instead of going on with empty data.
    int method = -1;
    std::vector<std::uint8_t> encrypted; // the 12-byte header, then the data
};

// The first member of a zip file, found through its central directory.
ZipMember firstMember(const std::vector<std::uint8_t> &zip)
{
    using blockformat::readU16;
    using blockformat::readU32;
    ZipMember member;
    if (zip.size() < 22)
        return member;
    // The end record is 22 bytes when the archive has no comment, which holds for the files zip
    // writes here.
    const std::uint8_t *end = zip.data() + zip.size() - 22;
    if (readU32(end) != 0x06054b50u)
        return member;
    const std::uint32_t central = readU32(end + 16);
    if (central + 46 > zip.size() || readU32(zip.data() + central) != 0x02014b50u)
        return member;
    const std::uint8_t *c = zip.data() + central;
    member.method = readU16(c + 10);
    // Taken from the central directory, since a local header may leave its size zero and give it
    // after the data. It includes the 12-byte encryption header.
    const std::uint32_t compressedSize = readU32(c + 20);
    const std::uint32_t local = readU32(c + 42);
    const std::uint8_t *l = zip.data() + local;
    // The local header is 30 fixed bytes, then the name and the extra field. Their lengths come
    // from this header because its extra field may differ from the central one.
    const std::size_t dataStart = local + 30 + readU16(l + 26) + readU16(l + 28);
    if (dataStart + compressedSize > zip.size())
        return member;
    member.encrypted.assign(zip.begin() + dataStart, zip.begin() + dataStart + compressedSize);
    return member;
}

class ZipInterop : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array.
        char pattern[] = "/tmp/lmf_pkcipher_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    fs::path m_dir;
};

} // namespace

// Info-ZIP's "zip -e" enciphers with the same keystream from the same
// password: deciphering its output with PkCipher must give the member back.
TEST_P(ZipInterop, DeciphersWhatInfoZipEnciphered)
{
    const int level = GetParam();
    // Noise that cannot shrink, a long run that shrinks well, and a recognisable tail: 23008 bytes
    // in all.
    const std::string plain = noiseText(3000, 7) + std::string(20000, 'a') + "the end\n";
    {
        // The inner scope closes the file, so its contents are on disk before zip starts.
        std::ofstream out(m_dir / "plain.bin", std::ios::binary);
        out << plain;
    }
    // Level 0 stores the member and 9 deflates it. Changing into the folder keeps the path out of
    // the member's name.
    const std::string command = "cd '" + m_dir.string() + "' && zip -q -X -" + std::to_string(level) + " -P "
                                + kPassword + " member.zip plain.bin";
    ASSERT_EQ(std::system(command.c_str()), 0) << "Info-ZIP's zip is needed (scripts/packages.txt)";

    ZipMember member = firstMember(readFile(m_dir / "member.zip"));
    // In a zip file, method 0 is stored and 8 is deflate.
    ASSERT_EQ(member.method, level == 0 ? 0 : 8);
    ASSERT_GT(member.encrypted.size(), 12u);

    PkCipher cipher(passwordKey());
    // The header must be deciphered too, since the cipher's state advances with each plain byte;
    // skipping those 12 bytes first would garble everything after them.
    cipher.decipher(member.encrypted.data(), member.encrypted.size());
    std::vector<std::uint8_t> stream(member.encrypted.begin() + 12, member.encrypted.end());
    if (level == 0) {
        EXPECT_EQ(std::string(stream.begin(), stream.end()), plain);
        return;
    }
    // zip's deflated members are raw deflate, as our archive's streams are.
    std::string inflated(plain.size() + 16, '\0');
    // The 16 spare bytes let an overlong result show as a difference instead of stopping at the
    // expected size.
    z_stream zs{};
    // Negative window bits tell zlib to expect raw deflate without a zlib header.
    ASSERT_EQ(inflateInit2(&zs, -MAX_WBITS), Z_OK);
    zs.next_in = stream.data();
    zs.avail_in = uInt(stream.size());
    zs.next_out = reinterpret_cast<Bytef *>(inflated.data());
    zs.avail_out = uInt(inflated.size());
    EXPECT_EQ(inflate(&zs, Z_FINISH), Z_STREAM_END);
    inflated.resize(zs.total_out);
    inflateEnd(&zs);
    EXPECT_EQ(inflated, plain);
}

INSTANTIATE_TEST_SUITE_P(StoredAndDeflated, ZipInterop, ::testing::Values(0, 9));

TEST(PkCipher, KeystreamRunsOnAcrossCalls)
{
    const std::string text = noiseText(1000, 3);
    std::vector<std::uint8_t> whole = bytesOf(text), pieces = bytesOf(text);
    PkCipher a(passwordKey()), b(passwordKey());
    a.encipher(whole.data(), whole.size());
    // Pieces of 1, 3, 7, 15 and so on start at 0, 1, 4, 11, 26; the last starts at 502 and is cut
    // to 498 bytes.
    for (std::size_t at = 0, step = 1; at < pieces.size(); at += step, step = step * 2 + 1)
        b.encipher(pieces.data() + at, std::min(step, pieces.size() - at));
    EXPECT_EQ(whole, pieces);
    EXPECT_NE(whole, bytesOf(text));

    PkCipher back(passwordKey());
    back.decipher(whole.data(), whole.size());
    EXPECT_EQ(whole, bytesOf(text));
}

TEST(PkCipher, EveryKeyByteCounts)
{
    // Enciphering zeros exposes the keystream itself, so a key byte that had no effect would leave
    // the output equal to the reference.
    const std::vector<std::uint8_t> zeros(64, 0);
    std::vector<std::uint8_t> reference = zeros;
    PkCipher(passwordKey()).encipher(reference.data(), reference.size());
    for (std::size_t i = 0; i < 16; ++i) {
        ArchiveKey key = passwordKey();
        key[i] ^= 1;
        std::vector<std::uint8_t> other = zeros;
        PkCipher(key).encipher(other.data(), other.size());
        EXPECT_NE(other, reference) << "key byte " << i;
    }
}

TEST(ArchiveKey, ParsesThirtyTwoHexDigits)
{
    // Both letter cases are accepted. The refused texts are too short, one digit short, one too
    // long, not hexadecimal, or written with braces and dashes.
    const auto key = parseArchiveKey("00112233445566778899aabbccddeeFF");
    ASSERT_TRUE(key);
    EXPECT_EQ((*key)[0], 0x00);
    EXPECT_EQ((*key)[1], 0x11);
    EXPECT_EQ((*key)[15], 0xff);
    for (const char *bad : {"", "0011", "00112233445566778899aabbccddeeF", "00112233445566778899aabbccddeeFF0",
                            "00112233445566778899aabbccddeeFG", "{0112233-4455-6677-8899-aabbccddeeff}"})
        EXPECT_FALSE(parseArchiveKey(bad)) << bad;
    EXPECT_NE(directoryKey(), entryKey());
}
