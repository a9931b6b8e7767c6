// The archive reader over archives made by Python's zipfile
// (make_archive_fixtures.py) and small byte edits of them.
//
// Each archive under test is copied into a heap block of exactly its size,
// so AddressSanitizer reports any read past its end.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "package/archive.h"
#include "tests/archive_walk.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t EndSignature[] = {0x50, 0x4B, 0x05, 0x06};
constexpr uint8_t CentralSignature[] = {0x50, 0x4B, 0x01, 0x02};

// The entries of the fixtures, in directory order.
enum Entry {
    Licence, Dictionary, Uninstaller, Readme, Notes, TwiceFirst, TwiceSecond, High, Deflated, Empty, EntryCount
};
const char *const StoredNames[EntryCount] = {
    "licence.txt", "Italian.dic", "Uninstall.exe", "docs/readme.txt", "docs\\notes.txt",
    "twice.txt", "TWICE.TXT", "high-@@.txt", "deflated.txt", "empty.txt",
};

Bytes LoadFixture(const char *name)
{
    std::ifstream in(std::string(ARCHIVE_FIXTURE_DIR) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

uint32_t Get16(const Bytes &bytes, size_t at)
{
    return bytes[at] | bytes[at + 1] << 8;
}

uint32_t Get32(const Bytes &bytes, size_t at)
{
    return Get16(bytes, at) | Get16(bytes, at + 2) << 16;
}

void Put16(Bytes &bytes, size_t at, uint32_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(Bytes &bytes, size_t at, uint32_t value)
{
    Put16(bytes, at, value & 0xFFFF);
    Put16(bytes, at + 2, value >> 16);
}

// The fixtures' own layout, found independently of the reader under test.
size_t EndRecordAt(const Bytes &bytes)
{
    auto found = std::find_end(bytes.begin(), bytes.end(), std::begin(EndSignature), std::end(EndSignature));
    return found - bytes.begin();
}

size_t CentralAt(const Bytes &bytes, int entry)
{
    size_t at = Get32(bytes, EndRecordAt(bytes) + 16);
    for (int i = 0; i < entry; ++i)
        at += 46 + Get16(bytes, at + 28) + Get16(bytes, at + 30) + Get16(bytes, at + 32);
    return at;
}

size_t LocalAt(const Bytes &bytes, int entry)
{
    return Get32(bytes, CentralAt(bytes, entry) + 42);
}

size_t LocalDataAt(const Bytes &bytes, int entry)
{
    size_t local = LocalAt(bytes, entry);
    return local + 30 + Get16(bytes, local + 26) + Get16(bytes, local + 28);
}

// Writes two bytes over the "@@" of the central name "high-@@.txt".
void SetHighName(Bytes &bytes, uint8_t first, uint8_t second)
{
    size_t name = CentralAt(bytes, High) + 46;
    bytes[name + 5] = first;
    bytes[name + 6] = second;
}

class ArchiveTest : public ::testing::Test {
protected:
    void TearDown() override { ThePackage = PackageArchive{}; }

    Status Open(const Bytes &bytes)
    {
        image.reset(new uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), image.get());
        return OpenArchiveBytes(image.get(), static_cast<uint32_t>(bytes.size()));
    }

    const uint8_t *At(size_t offset) const { return image.get() + offset; }

    // In [base, end], compared as addresses.
    bool Inside(const uint8_t *position) const
    {
        uintptr_t at = reinterpret_cast<uintptr_t>(position);
        return at >= reinterpret_cast<uintptr_t>(ThePackage.base) &&
               at <= reinterpret_cast<uintptr_t>(ThePackage.end);
    }

    std::unique_ptr<uint8_t[]> image;
};

// Every entry in directory order, walked with no name and resumeOut.
std::vector<std::string> WalkNames()
{
    std::vector<std::string> names;
    const uint8_t *start = nullptr;
    for (;;) {
        char name[256];
        const uint8_t *resume = nullptr;
        if (!FindEntry(nullptr, start, name, &resume))
            break;
        names.push_back(name);
        if (!resume || names.size() > EntryCount)
            break;
        start = resume;
    }
    return names;
}

std::string ViewText(const char *name)
{
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    ViewEntry(name, &data, &length);
    return data ? std::string(reinterpret_cast<const char *>(data), length) : std::string("<no view>");
}

// ---- Opening

TEST_F(ArchiveTest, OpensAndLocatesTheDirectory)
{
    Bytes bytes = LoadFixture("plain.zip");
    ASSERT_EQ(Open(bytes), Ok);
    EXPECT_EQ(ThePackage.base, At(0));
    EXPECT_EQ(ThePackage.size, bytes.size());
    EXPECT_EQ(ThePackage.end, At(bytes.size()));
    EXPECT_EQ(ThePackage.endRecord, At(bytes.size() - 22));
    EXPECT_EQ(ThePackage.centralDirectory, At(CentralAt(bytes, 0)));
}

TEST_F(ArchiveTest, ScansBackPastAnArchiveComment)
{
    Bytes bytes = LoadFixture("comment.zip");
    size_t commentLength = Get16(bytes, EndRecordAt(bytes) + 20);
    ASSERT_GT(commentLength, 0u);
    ASSERT_EQ(Open(bytes), Ok);
    EXPECT_EQ(ThePackage.endRecord, At(bytes.size() - 22 - commentLength));
    EXPECT_EQ(FindEntry("licence.txt", nullptr, nullptr, nullptr), At(LocalAt(bytes, Licence)));
    EXPECT_EQ(WalkNames().size(), size_t{EntryCount});
}

// Archives in which no whole end record stands are not opened: the result
// is a failure without a system code, and nothing is found afterwards.
TEST_F(ArchiveTest, RefusesArchivesWithoutAWholeEndRecord)
{
    Bytes plain = LoadFixture("plain.zip");
    Bytes noSignature = plain;
    noSignature[EndRecordAt(plain)] = 'X';
    Bytes cutShort(plain.begin(), plain.end() - 1);
    Bytes signatureAlone(std::begin(EndSignature), std::end(EndSignature));
    Bytes twentyOne = signatureAlone;
    twentyOne.resize(21);

    static const struct {
        const char *what;
        Bytes bytes;
        const char *text;
    } cases[] = {
        {"empty", {}, "no end of central directory record"},
        {"three bytes", {0x50, 0x4B, 0x05}, "no end of central directory record"},
        {"signature in the last four bytes", signatureAlone, "cut short"},
        {"21-byte record", twentyOne, "cut short"},
        {"no end signature", noSignature, "no end of central directory record"},
        {"last byte cut off", cutShort, "cut short"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.what);
        TheErrorReport = ErrorReport{};
        EXPECT_EQ(Open(row.bytes), &TheErrorReport);
        EXPECT_EQ(TheErrorReport.code, 0);
        EXPECT_NE(strstr(TheErrorReport.text, "The installer's package is damaged"), nullptr) << TheErrorReport.text;
        EXPECT_NE(strstr(TheErrorReport.text, row.text), nullptr) << TheErrorReport.text;
        EXPECT_EQ(ThePackage.end, nullptr);
        EXPECT_EQ(ThePackage.endRecord, nullptr);
        EXPECT_EQ(ThePackage.centralDirectory, nullptr);
        EXPECT_EQ(FindEntry(nullptr, nullptr, nullptr, nullptr), nullptr);
        EXPECT_EQ(FindEntry("licence.txt", nullptr, nullptr, nullptr), nullptr);
        EXPECT_EQ(ViewText("licence.txt"), "<no view>");
    }
}

TEST_F(ArchiveTest, OpensAnEmptyArchiveOfTwentyTwoBytes)
{
    Bytes bytes(22);
    std::copy(std::begin(EndSignature), std::end(EndSignature), bytes.begin());
    ASSERT_EQ(Open(bytes), Ok);
    EXPECT_EQ(ThePackage.centralDirectory, At(0));
    EXPECT_EQ(FindEntry(nullptr, nullptr, nullptr, nullptr), nullptr);
}

TEST_F(ArchiveTest, FindsNothingBeforeAnyOpen)
{
    ThePackage = PackageArchive{};
    Bytes bytes = LoadFixture("plain.zip");
    const uint8_t *resume = At(0);
    EXPECT_EQ(FindEntry(nullptr, nullptr, nullptr, &resume), nullptr);
    EXPECT_EQ(resume, nullptr);
    EXPECT_EQ(FindEntry("", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(FindEntry("licence.txt", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(FindEntryByName("licence.txt"), nullptr);
    EXPECT_EQ(ViewText("licence.txt"), "<no view>");
    LocalHeader header;
    const uint8_t *data = nullptr;
    std::unique_ptr<uint8_t[]> loose(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), loose.get());
    EXPECT_FALSE(ReadLocalHeader(loose.get(), &header, &data));
    EXPECT_EQ(data, nullptr);
}

TEST_F(ArchiveTest, FindsNothingAfterAFailedOpen)
{
    Bytes plain = LoadFixture("plain.zip");
    ASSERT_EQ(Open(plain), Ok);
    Bytes damaged = plain;
    damaged[EndRecordAt(plain) + 1] = 0;
    EXPECT_NE(Open(damaged), Ok);
    EXPECT_EQ(ThePackage.end, nullptr);
    EXPECT_EQ(ThePackage.centralDirectory, nullptr);
    EXPECT_EQ(FindEntry("licence.txt", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(FindEntryByName("licence.txt"), nullptr);
}

// ---- Looking entries up by name

TEST_F(ArchiveTest, MatchesNamesByTheNameRule)
{
    Bytes bytes = LoadFixture("plain.zip");
    ASSERT_EQ(Open(bytes), Ok);
    static const struct {
        const char *wanted;
        int entry; // -1: no match
        const char *delivered;
    } cases[] = {
        {"licence.txt", Licence, "licence.txt"},
        {"LICENCE.TXT", Licence, "licence.txt"},
        {"Licence.Txt", Licence, "licence.txt"},
        {"licence", Licence, "licence.txt"},
        {"lic", Licence, "licence.txt"},
        {"", Licence, "licence.txt"},
        {"licence.txtx", -1, nullptr},
        {"licence.txt ", -1, nullptr},
        {"licence.txt\\", -1, nullptr},
        {"italian.dic", Dictionary, "Italian.dic"},
        {"i", Dictionary, "Italian.dic"},
        {"uninstall.EXE", Uninstaller, "Uninstall.exe"},
        {"docs/readme.txt", Readme, "docs\\readme.txt"},
        {"docs\\readme.txt", Readme, "docs\\readme.txt"},
        {"DOCS\\README.TXT", Readme, "docs\\readme.txt"},
        {"docs", Readme, "docs\\readme.txt"},
        {"docs/readme.txt/", -1, nullptr},
        {"docs\\notes.txt", Notes, "docs\\notes.txt"},
        {"docs/notes.txt", Notes, "docs\\notes.txt"},
        {"docs/n", Notes, "docs\\notes.txt"},
        {"docs|notes.txt", -1, nullptr},
        {"twice.txt", TwiceFirst, "twice.txt"},
        {"TWICE.TXT", TwiceFirst, "twice.txt"},
        {"empty.txt", Empty, "empty.txt"},
        {"missing.txt", -1, nullptr},
        {"deflated.txt", Deflated, "deflated.txt"},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.wanted);
        char name[64];
        strcpy(name, "untouched");
        const uint8_t *resume = At(0);
        const uint8_t *found = FindEntry(row.wanted, nullptr, name, &resume);
        if (row.entry < 0) {
            EXPECT_EQ(found, nullptr);
            EXPECT_EQ(resume, nullptr);
            EXPECT_STREQ(name, "untouched");
        } else {
            EXPECT_EQ(found, At(LocalAt(bytes, row.entry)));
            EXPECT_STREQ(name, row.delivered);
            EXPECT_EQ(resume, At(CentralAt(bytes, row.entry + 1)));
        }
        // Without the optional outputs the answer is the same, and so is
        // that of the installer's lookup by name alone.
        EXPECT_EQ(FindEntry(row.wanted, nullptr, nullptr, nullptr), found);
        EXPECT_EQ(FindEntryByName(row.wanted), found);
    }
}

TEST_F(ArchiveTest, NoNameYieldsTheFirstEntryAndAWalkYieldsAllWithBackslashes)
{
    Bytes bytes = LoadFixture("plain.zip");
    ASSERT_EQ(Open(bytes), Ok);
    EXPECT_EQ(FindEntry(nullptr, nullptr, nullptr, nullptr), At(LocalAt(bytes, Licence)));
    std::vector<std::string> expected;
    for (const char *stored : StoredNames) {
        std::string name = stored;
        std::replace(name.begin(), name.end(), '/', '\\');
        expected.push_back(name);
    }
    EXPECT_EQ(WalkNames(), expected);
}

TEST_F(ArchiveTest, ResumeFindsTheSecondOfTwoMatches)
{
    Bytes bytes = LoadFixture("plain.zip");
    ASSERT_EQ(Open(bytes), Ok);
    char name[64];
    const uint8_t *resume = nullptr;
    EXPECT_EQ(FindEntry("Twice.txt", nullptr, name, &resume), At(LocalAt(bytes, TwiceFirst)));
    EXPECT_STREQ(name, "twice.txt");
    ASSERT_EQ(resume, At(CentralAt(bytes, TwiceSecond)));

    EXPECT_EQ(FindEntry("Twice.txt", resume, name, &resume), At(LocalAt(bytes, TwiceSecond)));
    EXPECT_STREQ(name, "TWICE.TXT");
    ASSERT_EQ(resume, At(CentralAt(bytes, High)));

    EXPECT_EQ(FindEntry("Twice.txt", resume, name, &resume), nullptr);
    EXPECT_EQ(resume, nullptr);
    EXPECT_EQ(ViewText("twice.txt"), "first");
}

TEST_F(ArchiveTest, ComparesBytesAbove127Exactly)
{
    Bytes bytes = LoadFixture("plain.zip");
    SetHighName(bytes, 0xE9, 0xC9);
    ASSERT_EQ(Open(bytes), Ok);
    static const struct {
        const char *wanted;
        bool matches;
    } cases[] = {
        {"high-\xE9\xC9.txt", true},
        {"HIGH-\xE9\xC9.TXT", true},
        {"high-\xE9", true},
        {"high-\xC9\xC9.txt", false}, // a Latin-1 case pair is not folded
        {"high-\xE9\xE9.txt", false},
        {"high-\x69\x49.txt", false}, // nor are the top bits dropped
        {"high-\xE9\xC9.txt\xE9", false},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.wanted);
        char name[64];
        const uint8_t *found = FindEntry(row.wanted, nullptr, name, nullptr);
        EXPECT_EQ(found, row.matches ? At(LocalAt(bytes, High)) : nullptr);
        if (row.matches)
            EXPECT_STREQ(name, "high-\xE9\xC9.txt");
    }
}

TEST_F(ArchiveTest, AWrongCentralSignatureEndsTheWalk)
{
    Bytes bytes = LoadFixture("plain.zip");
    bytes[CentralAt(bytes, Readme) + 2] = 0x03;
    ASSERT_EQ(Open(bytes), Ok);
    EXPECT_EQ(WalkNames(), (std::vector<std::string>{"licence.txt", "Italian.dic", "Uninstall.exe"}));
    EXPECT_NE(FindEntry("Uninstall.exe", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(FindEntry("docs/readme.txt", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(FindEntry("empty.txt", nullptr, nullptr, nullptr), nullptr);
}

// ---- Local headers and views

TEST_F(ArchiveTest, ReadsTheLocalHeaderFields)
{
    Bytes bytes = LoadFixture("plain.zip");
    ASSERT_EQ(Open(bytes), Ok);
    for (int entry = 0; entry < EntryCount; ++entry) {
        SCOPED_TRACE(StoredNames[entry]);
        size_t central = CentralAt(bytes, entry);
        LocalHeader header;
        const uint8_t *data = nullptr;
        ASSERT_TRUE(ReadLocalHeader(At(LocalAt(bytes, entry)), &header, &data));
        EXPECT_EQ(header.method, Get16(bytes, central + 10));
        EXPECT_EQ(header.method, entry == Deflated ? 8 : 0);
        EXPECT_EQ(header.flags, Get16(bytes, central + 8));
        EXPECT_EQ(header.versionNeeded, Get16(bytes, central + 6));
        EXPECT_EQ(header.dosTime, 12u << 11);                          // 12:00:00
        EXPECT_EQ(header.dosDate, (2026u - 1980) << 9 | 11 << 5 | 2); // 2 November 2026
        EXPECT_EQ(header.crc32, Get32(bytes, central + 16));
        EXPECT_EQ(header.compressedSize, Get32(bytes, central + 20));
        EXPECT_EQ(header.uncompressedSize, Get32(bytes, central + 24));
        EXPECT_EQ(header.nameLength, strlen(StoredNames[entry]));
        EXPECT_EQ(header.extraLength, 0);
        EXPECT_EQ(data, At(LocalDataAt(bytes, entry)));
    }
}

TEST_F(ArchiveTest, DataFollowsTheLocalExtraFieldNotTheCentralOne)
{
    Bytes bytes = LoadFixture("extra.zip");
    ASSERT_EQ(Open(bytes), Ok);
    size_t central = CentralAt(bytes, Licence);
    ASSERT_EQ(Get16(bytes, central + 30), 17u);
    LocalHeader header;
    const uint8_t *data = nullptr;
    ASSERT_TRUE(ReadLocalHeader(At(LocalAt(bytes, Licence)), &header, &data));
    EXPECT_EQ(header.extraLength, 117);
    EXPECT_EQ(data, At(LocalAt(bytes, Licence) + 30 + 11 + 117));

    static const struct {
        const char *name;
        const char *text;
    } cases[] = {
        {"licence.txt", "Licence: you may use this dictionary.\r\n"},
        {"docs\\readme.txt", "read me"},
        {"docs/notes.txt", "notes"},
        {"TWICE.TXT", "first"},
        {"empty.txt", ""},
    };
    for (const auto &row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ViewText(row.name), row.text);
    }
}

TEST_F(ArchiveTest, ViewsStoredEntriesOnly)
{
    Bytes bytes = LoadFixture("plain.zip");
    ASSERT_EQ(Open(bytes), Ok);
    std::string uninstaller = ViewText("Uninstall.exe");
    ASSERT_EQ(uninstaller.size(), 2u + 256);
    EXPECT_EQ(uninstaller.substr(0, 2), "MZ");
    EXPECT_EQ(static_cast<uint8_t>(uninstaller[2 + 200]), 200);

    // A missing entry and a compressed one leave the caller's values.
    for (const char *name : {"missing.txt", "deflated.txt", "licence.txt.bak"}) {
        SCOPED_TRACE(name);
        const uint8_t *data = At(1);
        uint32_t length = 12345;
        ViewEntry(name, &data, &length);
        EXPECT_EQ(data, At(1));
        EXPECT_EQ(length, 12345u);
    }
}

TEST_F(ArchiveTest, ReleaseEntryViewClearsTheReference)
{
    Bytes bytes = LoadFixture("plain.zip");
    ASSERT_EQ(Open(bytes), Ok);
    const uint8_t *data = nullptr;
    uint32_t length = 0;
    ViewEntry("licence.txt", &data, &length);
    ASSERT_NE(data, nullptr);
    ReleaseEntryView(&data);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(ViewText("licence.txt"), "Licence: you may use this dictionary.\r\n");
}

TEST_F(ArchiveTest, ReadLocalHeaderRefusesPositionsOutsideTheArchive)
{
    Bytes bytes = LoadFixture("plain.zip");
    ASSERT_EQ(Open(bytes), Ok);
    std::unique_ptr<uint8_t[]> other(new uint8_t[bytes.size()]);
    std::copy(bytes.begin(), bytes.end(), other.get());
    LocalHeader header;
    const uint8_t *data = nullptr;
    EXPECT_FALSE(ReadLocalHeader(nullptr, &header, &data));
    EXPECT_FALSE(ReadLocalHeader(other.get(), &header, &data));
    EXPECT_FALSE(ReadLocalHeader(At(bytes.size()), &header, &data));
    EXPECT_FALSE(ReadLocalHeader(At(CentralAt(bytes, 0)), &header, &data));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(FindEntry(nullptr, other.get(), nullptr, nullptr), nullptr);
}

// ---- Offsets and lengths that point past the end

enum class Outcome {
    NotFound,      // FindEntry gives none
    NoLocalHeader, // found, but no (whole) local header stands there
    HeaderNoView,  // a local header, but no view (not stored)
    Viewed,        // viewed
};

using Edit = void (*)(Bytes &);

struct BoundsCase {
    const char *what;
    Edit edit;
    const char *lookup;
    Outcome outcome;
};

size_t RemainingAfterLocalData(const Bytes &bytes, int entry)
{
    return bytes.size() - LocalDataAt(bytes, entry);
}

const BoundsCase BoundsCases[] = {
    {"directory offset at the end",
     [](Bytes &b) { Put32(b, EndRecordAt(b) + 16, static_cast<uint32_t>(b.size())); }, nullptr, Outcome::NotFound},
    {"directory offset far past the end", [](Bytes &b) { Put32(b, EndRecordAt(b) + 16, 0xFFFFFFFF); }, nullptr,
     Outcome::NotFound},
    {"directory offset 10 bytes before the end",
     [](Bytes &b) { Put32(b, EndRecordAt(b) + 16, static_cast<uint32_t>(b.size() - 10)); }, nullptr,
     Outcome::NotFound},
    {"directory offset 45 bytes before the end, signature there",
     [](Bytes &b) {
         size_t at = b.size() - 45;
         std::copy(std::begin(CentralSignature), std::end(CentralSignature), b.begin() + at);
         Put32(b, EndRecordAt(b) + 16, static_cast<uint32_t>(at));
     },
     nullptr, Outcome::NotFound},
    {"last central name runs past the end", [](Bytes &b) { Put16(b, CentralAt(b, Empty) + 28, 0xFFFF); },
     "empty.txt", Outcome::NotFound},
    {"last central name one byte past the end",
     [](Bytes &b) {
         size_t at = CentralAt(b, Empty);
         Put16(b, at + 28, static_cast<uint32_t>(b.size() - at - 46 + 1));
     },
     "empty.txt", Outcome::NotFound},
    {"last central name reaching exactly the end",
     [](Bytes &b) {
         size_t at = CentralAt(b, Empty);
         Put16(b, at + 28, static_cast<uint32_t>(b.size() - at - 46));
     },
     "empty.txt", Outcome::Viewed},
    {"first central name runs past the end", [](Bytes &b) { Put16(b, CentralAt(b, Licence) + 28, 0xFFFF); },
     "empty.txt", Outcome::NotFound},
    {"central extra and comment lengths past the end",
     [](Bytes &b) {
         Put16(b, CentralAt(b, Licence) + 30, 0xFFFF);
         Put16(b, CentralAt(b, Licence) + 32, 0xFFFF);
     },
     "italian.dic", Outcome::NotFound},
    {"local header offset far past the end", [](Bytes &b) { Put32(b, CentralAt(b, Licence) + 42, 0xFFFFFFFF); },
     "licence.txt", Outcome::NoLocalHeader},
    {"local header offset at the end",
     [](Bytes &b) { Put32(b, CentralAt(b, Licence) + 42, static_cast<uint32_t>(b.size())); }, "licence.txt",
     Outcome::NoLocalHeader},
    {"local header 29 bytes before the end",
     [](Bytes &b) {
         size_t at = b.size() - 29;
         b[at] = 0x50, b[at + 1] = 0x4B, b[at + 2] = 0x03, b[at + 3] = 0x04;
         Put32(b, CentralAt(b, Licence) + 42, static_cast<uint32_t>(at));
     },
     "licence.txt", Outcome::NoLocalHeader},
    {"local header offset at a central header",
     [](Bytes &b) { Put32(b, CentralAt(b, Licence) + 42, static_cast<uint32_t>(CentralAt(b, Licence))); },
     "licence.txt", Outcome::NoLocalHeader},
    {"local name length past the end", [](Bytes &b) { Put16(b, LocalAt(b, Licence) + 26, 0xFFFF); },
     "licence.txt", Outcome::NoLocalHeader},
    {"local extra length past the end", [](Bytes &b) { Put16(b, LocalAt(b, Empty) + 28, 0xFFFF); }, "empty.txt",
     Outcome::NoLocalHeader},
    {"compressed size past the end", [](Bytes &b) { Put32(b, LocalAt(b, Licence) + 18, 0xFFFFFFFF); },
     "licence.txt", Outcome::NoLocalHeader},
    {"stored size past the end", [](Bytes &b) { Put32(b, LocalAt(b, Licence) + 22, 0xFFFFFFFF); }, "licence.txt",
     Outcome::NoLocalHeader},
    {"deflated size past the end is no view", [](Bytes &b) { Put32(b, LocalAt(b, Deflated) + 22, 0xFFFFFFFF); },
     "deflated.txt", Outcome::HeaderNoView},
    {"deflated data past the end", [](Bytes &b) { Put32(b, LocalAt(b, Deflated) + 18, 0xFFFFFFFF); },
     "deflated.txt", Outcome::NoLocalHeader},
    {"stored data reaching exactly the end",
     [](Bytes &b) {
         uint32_t room = static_cast<uint32_t>(RemainingAfterLocalData(b, Empty));
         Put32(b, LocalAt(b, Empty) + 18, room);
         Put32(b, LocalAt(b, Empty) + 22, room);
     },
     "empty.txt", Outcome::Viewed},
    {"stored data one byte past the end",
     [](Bytes &b) {
         uint32_t room = static_cast<uint32_t>(RemainingAfterLocalData(b, Empty));
         Put32(b, LocalAt(b, Empty) + 22, room + 1);
     },
     "empty.txt", Outcome::NoLocalHeader},
};

TEST_F(ArchiveTest, NeverReadsPastTheEnd)
{
    for (const BoundsCase &row : BoundsCases) {
        SCOPED_TRACE(row.what);
        Bytes bytes = LoadFixture("plain.zip");
        row.edit(bytes);
        ASSERT_EQ(Open(bytes), Ok);

        // Walking the whole directory must stay inside, whatever it finds.
        char name[0x10000 + 1];
        const uint8_t *start = nullptr;
        const uint8_t *resume = nullptr;
        int walked = 0;
        while (const uint8_t *local = FindEntry(nullptr, start, name, &resume)) {
            LocalHeader header;
            const uint8_t *data;
            ReadLocalHeader(local, &header, &data);
            ASSERT_NE(resume, nullptr);
            ASSERT_LE(++walked, EntryCount);
            start = resume;
        }

        // Positions handed out never lie outside the archive, not even as
        // pointers that are only compared.
        const uint8_t *found = FindEntry(row.lookup, nullptr, nullptr, &resume);
        EXPECT_EQ(FindEntryByName(row.lookup), found);
        EXPECT_TRUE(found == nullptr || Inside(found));
        EXPECT_TRUE(resume == nullptr || Inside(resume));
        EXPECT_TRUE(Inside(ThePackage.centralDirectory));
        LocalHeader header;
        const uint8_t *data = nullptr;
        bool hasHeader = found && ReadLocalHeader(found, &header, &data);
        const uint8_t *view = nullptr;
        uint32_t length = 0;
        ViewEntry(row.lookup, &view, &length);

        EXPECT_EQ(found != nullptr, row.outcome != Outcome::NotFound);
        EXPECT_EQ(hasHeader, row.outcome == Outcome::HeaderNoView || row.outcome == Outcome::Viewed);
        EXPECT_EQ(view != nullptr, row.outcome == Outcome::Viewed);
        if (view) {
            EXPECT_LE(length, static_cast<uint32_t>(ThePackage.end - view));
            volatile uint8_t sum = 0;
            for (uint32_t i = 0; i < length; ++i)
                sum = sum + view[i];
        }
    }
}

} // namespace
