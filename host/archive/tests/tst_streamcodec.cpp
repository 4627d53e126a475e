/*
 * Checks the stream codec from both ends: text is encoded under one key, decoded into a buffer of
 * a chosen size, and the bytes or the failure are compared. The shared sample list feeds the round
 * trip, the undersized buffer, the two-thread comparison and the buffered check, so a sample added
 * there widens those four tests together. Two tests take decodeStream on one thread as the
 * reference and hold the two-thread decode and checkStream to its verdict. Damaged streams, a
 * changed key and sizes beyond deflate's reach are built inside the tests that need them.
 */
#include "archivetestutil.h"
#include "streamcodec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <set>

using namespace lmf::archive;
using namespace lmf::archive::testing;

namespace {

// A failed encode is recorded without ending the test, and an empty vector stands in for the
// stream, so the error result is not dereferenced. The decode that follows then usually fails as
// well, with the encoder's message printed first.
std::vector<std::uint8_t> encode(const std::string &text)
{
    auto encoded = encodeStream(bytesOf(text), entryKey());
    EXPECT_TRUE(encoded.ok()) << encoded.error();
    return encoded.ok() ? *encoded : std::vector<std::uint8_t>{};
}

struct Sample
{
    const char *label;
    std::string text;
};

// The lengths sit on and beside the codec's own block and window constants, where a loop that
// stops one step early or late shows up. They follow the constants if those change.
std::vector<Sample> samples()
{
    return {
        {"empty", ""},
        {"one byte", "x"},
        {"text", "<html><body>Hello</body></html>\r\n"},
        {"zeros at a window", std::string(kOutputWindowSize, '\0')},
        {"zeros past a window", std::string(kOutputWindowSize * 3 + 1, '\0')},
        {"noise below an input block", noiseText(kInputBlockSize - 1)},
        {"noise of one input block", noiseText(kInputBlockSize)},
        {"noise over many input blocks", noiseText(kInputBlockSize * 6 + 123)},
        {"noise at a window", noiseText(kOutputWindowSize, 5)},
    };
}

} // namespace

TEST(StreamCodec, RoundTripsWithTwoTrailingZeros)
{
    for (const Sample &sample : samples()) {
        SCOPED_TRACE(sample.label);
        std::string text = sample.text;
        for (char &c : text)
            c = c ? c : '\1'; // no zero inside, so the trailing zeros are the codec's
        auto decoded = decodeStream(encode(text), std::uint32_t(text.size()), entryKey());
        ASSERT_TRUE(decoded.ok()) << decoded.error();
        EXPECT_EQ(decoded->size(), text.size());
        EXPECT_EQ(decoded->view(), text);
        // These two reads lie behind size(): the buffer has to own two more bytes than it reports.
        EXPECT_EQ(decoded->data()[text.size()], 0);
        EXPECT_EQ(decoded->data()[text.size() + 1], 0);
        // Building a string from c_str() stops at the first zero, so this holds only because the
        // loop above replaced the zeros inside the text.
        EXPECT_EQ(std::string(decoded->c_str()), text);
    }
}

TEST(StreamCodec, ShortStreamLeavesZeros)
{
    const std::string text = "abcdef";
    auto decoded = decodeStream(encode(text), 100, entryKey());
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    ASSERT_EQ(decoded->size(), 100u);
    // Six bytes arrive for a buffer of 100, so the remaining 94 must read as zero and the size
    // stays the requested one.
    EXPECT_EQ(decoded->view(), text + std::string(94, '\0'));
}

// A stream holding even one byte more than the buffer fails, including when
// the buffer ends exactly where an output window does and all input is used.
TEST(StreamCodec, OverlongStreamFails)
{
    for (const Sample &sample : samples()) {
        // An empty text has no smaller buffer: size() - 1 would wrap round to a huge number.
        if (sample.text.empty())
            continue;
        SCOPED_TRACE(sample.label);
        auto decoded = decodeStream(encode(sample.text), std::uint32_t(sample.text.size() - 1), entryKey());
        EXPECT_FALSE(decoded.ok());
        EXPECT_FALSE(decoded.error().empty());
    }
    // A run of one letter packs into very little input, so output past the window can still be
    // pending when the input is used up. One deflate match yields at most 258 bytes, so this range
    // covers a surplus of more than two full matches.
    for (std::size_t extra = 1; extra <= 600; ++extra) {
        const std::string text(kOutputWindowSize + extra, 'z');
        EXPECT_FALSE(decodeStream(encode(text), kOutputWindowSize, entryKey()).ok()) << "extra " << extra;
    }
}

TEST(StreamCodec, DamagedStreamFails)
{
    const std::string text = noiseText(50000, 9);
    const std::vector<std::uint8_t> encoded = encode(text);
    const auto size = std::uint32_t(text.size());

    struct Case
    {
        const char *label;
        std::vector<std::uint8_t> bytes;
        ArchiveKey key;
    };
    ArchiveKey otherKey = entryKey();
    // A single flipped bit in one byte makes a different key.
    otherKey[7] ^= 0x40;
    const std::vector<Case> cases = {
        {"cut in half", {encoded.begin(), encoded.begin() + encoded.size() / 2}, entryKey()},
        {"last byte missing", {encoded.begin(), encoded.end() - 1}, entryKey()},
        {"nothing", {}, entryKey()},
        {"other key", encoded, otherKey},
        {"plain deflate", bytesOf(std::string(1000, '\xff')), entryKey()},
    };
    for (const Case &c : cases) {
        auto decoded = decodeStream(c.bytes, size, c.key);
        EXPECT_FALSE(decoded.ok()) << c.label;
    }
}

// A size no deflate stream of the stored length can reach is refused before
// anything is allocated; sizes up to that bound are an ordinary short stream.
TEST(StreamCodec, SizeBeyondDeflateExpansionFails)
{
    const std::vector<std::uint8_t> encoded = encode("tiny");
    // Computed in 64 bits from the encoded length, not from the four letters of the text.
    const std::uint64_t bound = encoded.size() * kMaxDeflateExpansion + kExpansionSlack;
    auto atBound = decodeStream(encoded, std::uint32_t(bound), entryKey());
    ASSERT_TRUE(atBound.ok()) << atBound.error();
    // The explicit length 5 takes the zero after "tiny" into the comparison, which a plain literal
    // would drop.
    EXPECT_EQ(atBound->view().substr(0, 5), std::string_view("tiny\0", 5));
    EXPECT_FALSE(decodeStream(encoded, std::uint32_t(bound + 1), entryKey()).ok());
    EXPECT_FALSE(decodeStream(encoded, 0xffffffffu, entryKey()).ok());
}

TEST(StreamCodec, ZlibResultTextNamesEveryCode)
{
    const int codes[] = {Z_OK,         Z_STREAM_END, Z_NEED_DICT,  Z_ERRNO,         Z_STREAM_ERROR,
                         Z_DATA_ERROR, Z_MEM_ERROR,  Z_BUF_ERROR,  Z_VERSION_ERROR, 42};
    std::set<std::string> texts;
    for (const int code : codes) {
        const std::string text = zlibResultText(code);
        EXPECT_FALSE(text.empty()) << code;
        texts.insert(text);
    }
    // A set keeps one copy of equal texts, so two codes sharing a text would leave fewer than ten
    // entries. 42 is no zlib code and needs a text of its own too.
    EXPECT_EQ(texts.size(), std::size(codes));
}

// Deciphering on a second thread changes no byte and no verdict: every
// sample, a stream filling the block ring several times over, and every
// damaged or wrongly sized stream give the same result on one thread and on two.
TEST(StreamCodec, SecondCipherThreadGivesTheSameResults)
{
    std::vector<Sample> all = samples();
    // The odd 7 bytes keep the length from being a whole number of blocks.
    all.push_back({"noise over the block ring", noiseText(kPipelineBlockSize * kPipelineBlocks * 3 + 7, 3)});
    std::string text;
    while (text.size() < (1u << 20))
        text += "<div class=\"frame\" style=\"left:" + std::to_string(text.size() % 977) + "px\">tour</div>\r\n";
    all.push_back({"page-like text", text});

    struct Case
    {
        std::string label;
        std::vector<std::uint8_t> bytes;
        std::uint32_t size;
    };
    std::vector<Case> cases;
    for (const Sample &sample : all) {
        const std::vector<std::uint8_t> encoded = encode(sample.text);
        const auto size = std::uint32_t(sample.text.size());
        cases.push_back({std::string(sample.label), encoded, size});
        // For the empty sample the size stays 0, since 0 - 1 would wrap to 0xffffffff.
        cases.push_back({std::string(sample.label) + ", one byte too small", encoded, size ? size - 1 : 0});
        cases.push_back({std::string(sample.label) + ", larger buffer", encoded, size + 1000});
        if (encoded.size() > 2) {
            cases.push_back({std::string(sample.label) + ", cut short", {encoded.begin(), encoded.end() - 2}, size});
            std::vector<std::uint8_t> damaged = encoded;
            // Nothing here demands that the damaged stream fails, only that both thread counts
            // agree on it.
            damaged[damaged.size() / 2] ^= 0x5a;
            cases.push_back({std::string(sample.label) + ", damaged", damaged, size});
        }
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        auto one = decodeStream(c.bytes, c.size, entryKey(), DecodeThreads::One);
        auto two = decodeStream(c.bytes, c.size, entryKey(), DecodeThreads::Two);
        ASSERT_EQ(one.ok(), two.ok()) << one.error() << " / " << two.error();
        if (one.ok()) {
            // The sizes must match before the comparison below, which reads size() + 2 bytes from
            // both buffers to take in the trailing zeros.
            ASSERT_EQ(two->size(), one->size());
            EXPECT_TRUE(std::equal(one->data(), one->data() + one->size() + 2, two->data()));
        }
    }
}

// The check through a reused buffer gives decodeStream's verdict and reason
// for every stream and size, whatever the buffer's size.
TEST(StreamCodec, CheckGivesTheVerdictOfDecoding)
{
    std::string noise(70000, '\0');
    std::uint32_t state = 5;
    for (char &c : noise) {
        // The unsigned product wraps modulo 2^32, which gives the same bytes on each run. From
        // state 5 the first step gives 1222621274, whose top byte is 72, the letter H.
        state = state * 1103515245u + 12345u;
        c = char(state >> 24);
    }
    const std::vector<std::uint8_t> whole = encode(noise);
    // The cases below form whole.end() - 1, which is undefined for an empty vector, so the test
    // has to stop here.
    ASSERT_FALSE(whole.empty());
    struct Case {
        std::string label;
        std::vector<std::uint8_t> encoded;
        std::uint32_t size;
    };
    std::vector<Case> cases;
    for (const Sample &sample : samples()) {
        const std::vector<std::uint8_t> encoded = encode(sample.text);
        const auto size = std::uint32_t(sample.text.size());
        cases.push_back({sample.label, encoded, size});
        cases.push_back({std::string(sample.label) + ", one byte short", encoded, size ? size - 1 : 0});
        cases.push_back({std::string(sample.label) + ", one byte more", encoded, size + 1});
    }
    cases.push_back({"noise", whole, 70000});
    cases.push_back({"noise cut in half", {whole.begin(), whole.begin() + whole.size() / 2}, 70000});
    cases.push_back({"noise cut by one byte", {whole.begin(), whole.end() - 1}, 70000});
    cases.push_back({"nothing stored for five bytes", {}, 5});
    cases.push_back({"nothing stored for nothing", {}, 0});
    for (const Case &c : cases) {
        const auto decoded = decodeStream(c.encoded, c.size, entryKey(), DecodeThreads::One);
        // The buffers run from a single byte, which forces a stop after each byte of output, to 1
        // MiB, which holds the 70000 bytes of noise in one go.
        for (const std::size_t buffer : {std::size_t(1), std::size_t(7), std::size_t(4096), std::size_t(1) << 20}) {
            SCOPED_TRACE(c.label + ", buffer " + std::to_string(buffer));
            // Successes and failures go through the same comparison, so the reason must match word
            // for word and not just the verdict.
            EXPECT_EQ(checkStream(c.encoded, c.size, entryKey(), buffer), decoded.error());
        }
    }
}
