// The shared archive layer: bounded loading of strings and containers (they
// must round-trip with cereal's own saving, and refuse counts the bytes left
// cannot hold), the byte-order check and the size cap of whole-file reads.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/ArchiveFile.h"
#include "core/FileOutcome.h"
#include "tests/TestSupport.h"
#include "core/Exceptions.h"
#include "core/SaveArchive.h"

namespace {

// A record using every helper, read and written by one function.
struct Sample {
    std::string name;
    std::vector<float> floats;
    std::vector<bool> flags;
    std::vector<std::string> words;
    std::set<int> numbers;
    std::map<int, std::vector<float>> table;
    std::vector<std::pair<int, std::string>> pairs;

    template <class Archive>
    void serialize(Archive& ar) {
        SaveArchive::String(ar, name);
        SaveArchive::Vector(ar, floats);
        SaveArchive::Vector(ar, flags);
        SaveArchive::Vector(ar, words);
        SaveArchive::Set(ar, numbers);
        SaveArchive::Map(ar, table);
        SaveArchive::Vector(ar, pairs);
    }
    bool operator==(const Sample& o) const {
        return name == o.name && floats == o.floats && flags == o.flags && words == o.words && numbers == o.numbers &&
               table == o.table && pairs == o.pairs;
    }
};

Sample MakeSample() {
    Sample s;
    s.name = "Aldric";
    s.floats = {1.5f, -2.f, 3.25f};
    s.flags = {true, false, true};
    s.words = {"fire", "", "stone"};
    s.numbers = {3, 1, 4};
    s.table = {{1, {0.5f}}, {7, {}}};
    s.pairs = {{2, "two"}, {9, "nine"}};
    return s;
}

std::string Save(Sample sample) {
    std::ostringstream out(std::ios::binary);
    {
        cereal::PortableBinaryOutputArchive archive(out);
        archive(sample);
    }
    return out.str();
}

std::string SaveWithCerealOnly(const Sample& s) {
    std::ostringstream out(std::ios::binary);
    {
        cereal::PortableBinaryOutputArchive archive(out);
        archive(s.name, s.floats, s.flags, s.words, s.numbers, s.table, s.pairs);
    }
    return out.str();
}

TEST(SaveArchiveFields, SaveExactlyAsCerealAndLoadBack) {
    const Sample sample = MakeSample();
    const std::string bytes = Save(sample);
    EXPECT_EQ(bytes, SaveWithCerealOnly(sample)) << "the helpers must not change the bytes";
    Sample loaded;
    SaveArchive::InputFile file(bytes);
    file.Archive()(loaded);
    EXPECT_TRUE(loaded == sample);
    EXPECT_EQ(file.BytesLeft(), 0u);
}

TEST(SaveArchiveFields, EveryTruncationFailsCleanly) {
    const std::string bytes = Save(MakeSample());
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        Sample loaded;
        EXPECT_ANY_THROW({
            SaveArchive::InputFile file(bytes.substr(0, length));
            file.Archive()(loaded);
        }) << "length "
           << length;
    }
}

TEST(SaveArchiveFields, CountsBeyondTheBytesLeftAreRefused) {
    // The string's length sits right after the byte-order byte.
    std::string bytes = Save(MakeSample());
    for (std::uint64_t count : {std::uint64_t{1} << 40, std::uint64_t{0xffffffffffffffff}, std::uint64_t{bytes.size()}}) {
        std::string damaged = bytes;
        for (int i = 0; i < 8; ++i) damaged[1 + i] = static_cast<char>((count >> (8 * i)) & 0xff);
        Sample loaded;
        SaveArchive::InputFile file(damaged);
        EXPECT_THROW(file.Archive()(loaded), cereal::Exception) << count;
    }
}

TEST(SaveArchiveFields, RawVectorCountIsCheckedByElementSize) {
    // Three floats need twelve bytes: a count of 3 with eleven left fails.
    std::ostringstream out(std::ios::binary);
    {
        cereal::PortableBinaryOutputArchive archive(out);
        archive(cereal::make_size_tag(static_cast<cereal::size_type>(3)));
        const char pad[11] = {};
        archive(cereal::binary_data(pad, sizeof pad));
    }
    std::vector<float> values;
    SaveArchive::InputFile file(out.str());
    EXPECT_THROW(SaveArchive::Vector(file.Archive(), values), cereal::Exception);
    EXPECT_TRUE(values.empty());
}

// Whether the bounded loads take an archive of type A.
template <class A, class = void>
struct LoadsBounded : std::false_type {};
template <class A>
struct LoadsBounded<A, std::void_t<decltype(SaveArchive::String(std::declval<A&>(), std::declval<std::string&>())),
                                   decltype(SaveArchive::LoadCount(std::declval<A&>(), 1)),
                                   decltype(SaveArchive::BytesLeft(std::declval<A&>()))>> : std::true_type {};

// An archive whose bound is unknown (cereal's own, over any stream) cannot
// even be handed to the bounded loads; only the game's Input, which always
// knows its bytes, can. cereal binds the Input as an archive of its own, not
// as cereal's portable one, so nothing read through it falls back to cereal's
// unbounded reads.
TEST(SaveArchiveFields, ArchivesWithoutAKnownSizeAreRefused) {
    static_assert(!LoadsBounded<cereal::PortableBinaryInputArchive>::value, "an archive without a bound");
    static_assert(LoadsBounded<SaveArchive::Input>::value, "the game's archive");
    static_assert(!std::is_base_of<cereal::PortableBinaryInputArchive, SaveArchive::Input>::value,
                  "cereal would dispatch on the base");
    SaveArchive::InputFile file(Save(MakeSample()));
    EXPECT_EQ(SaveArchive::BytesLeft(file.Archive()), file.BytesLeft());
    std::string text;
    SaveArchive::String(file.Archive(), text);
    EXPECT_EQ(text, "Aldric");
    EXPECT_EQ(file.BytesLeft(), Save(MakeSample()).size() - 1 - 8 - text.size());
}

TEST(SaveArchiveFiles, ByteOrderMarkMustBeZeroOrOne) {
    EXPECT_THROW(SaveArchive::InputFile(""), GenericException);
    EXPECT_THROW(SaveArchive::InputFile("\x02"), GenericException);
    EXPECT_NO_THROW(SaveArchive::InputFile(std::string(1, '\0')));
    EXPECT_NO_THROW(SaveArchive::InputFile("\x01"));
}

TEST(SaveArchiveFiles, WholeFileReadsHonourTheCap) {
    test::ScratchDir scratch;
    std::string bytes;
    EXPECT_FALSE(SaveArchive::ReadWholeFile("missing.data", bytes));
    test::WriteFile("ten.data", std::string(10, 'x'));
    EXPECT_TRUE(SaveArchive::ReadWholeFile("ten.data", bytes, 10));
    EXPECT_EQ(bytes, std::string(10, 'x'));
    EXPECT_THROW(SaveArchive::ReadWholeFile("ten.data", bytes, 9), GenericException);
    test::WriteFile("big.data", std::string(100000, 'y'));
    EXPECT_THROW(SaveArchive::ReadWholeFile("big.data", bytes, 65536), GenericException);
}

TEST(SaveArchiveFiles, AtomicWriteKeepsTheOldFileWhenTheWriterThrows) {
    test::ScratchDir scratch;
    SaveArchive::WriteFileAtomically("saves/x.data", [](SaveArchive::Output& ar) { ar(std::int32_t{1}); });
    const std::string old = test::ReadFile("saves/x.data");
    EXPECT_EQ(old, std::string("\x01\x01\0\0\0", 5));
    EXPECT_THROW(SaveArchive::WriteFileAtomically("saves/x.data",
                                                  [](SaveArchive::Output& ar) {
                                                      ar(std::int32_t{2});
                                                      throw InvalidArgumentException("unregistered kind");
                                                  }),
                 InvalidArgumentException);
    EXPECT_EQ(test::ReadFile("saves/x.data"), old);
    EXPECT_FALSE(std::filesystem::exists("saves/x.data.tmp"));
}

// A file moved aside never replaces one moved aside before it while a name
// is free; with every name taken the oldest goes, and a folder at a name is
// someone else's and stays.
TEST(SaveArchiveFiles, MoveAsideKeepsEarlierCopiesAndOnlyAFew) {
    test::ScratchDir scratch;
    namespace fs = std::filesystem;
    const std::string bad = "saves/p.data.bad";
    fs::create_directories(bad + ".3/someone's");
    const std::vector<std::string> expected = {bad, bad + ".2", bad + ".4", bad + ".5"};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        test::WriteFile("saves/p.data", "copy " + std::to_string(i));
        std::string keptAs;
        EXPECT_TRUE(SaveArchive::MoveAside("saves/p.data", &keptAs));
        EXPECT_EQ(keptAs, expected[i]);
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(test::ReadFile(expected[i]), "copy " + std::to_string(i));
    // The oldest by its time, whatever its name.
    fs::last_write_time(bad + ".4", fs::last_write_time(bad) - std::chrono::hours(1));
    test::WriteFile("saves/p.data", "newest");
    std::string keptAs;
    EXPECT_TRUE(SaveArchive::MoveAside("saves/p.data", &keptAs));
    EXPECT_EQ(keptAs, bad + ".4");
    EXPECT_EQ(test::ReadFile(bad + ".4"), "newest");
    EXPECT_EQ(test::ReadFile(bad), "copy 0");
    EXPECT_TRUE(fs::is_directory(bad + ".3/someone's"));
    EXPECT_FALSE(fs::exists("saves/p.data"));
    EXPECT_FALSE(SaveArchive::MoveAside("saves/p.data")) << "nothing there to move";
}

}  // namespace
