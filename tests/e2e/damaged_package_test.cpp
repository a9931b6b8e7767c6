// An installer whose package is damaged, as a truncated download or a bad
// copy leaves it: before any page it says so in a message box, installs
// nothing, writes nothing to the registry and ends with exit code 1620.
//
// The damaged installers are copies of the real one made here, with one
// byte of the PACKAGE resource changed (the archive is found in the
// executable by its bytes) or with the check record of another archive. A
// test copy built without the start-up check (installer_unchecked) shows
// what the install itself does when an entry is missing.
#include "tests/e2e/install_flow_fixture.h"

#include <algorithm>
#include <zlib.h>

#include "resources/resource_ids.h"
#include "base/exit_codes.h"
#include "base/product.h"
#include "tests/english_texts.h"

namespace {

constexpr char DamagedCopy[] = "C:\\Downloads\\installer.exe";

std::string UncheckedInstallerPath()
{
    std::string path = std::string("Z:") + INSTALLER_UNCHECKED_UNIX_PATH;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

std::string ReadAll(const std::string &path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, &bytes)) << path;
    return bytes;
}

bool WriteAll(const std::string &path, const std::string &bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
              written == bytes.size();
    return CloseHandle(file) && ok;
}

std::string Hex(uint32_t value)
{
    char text[9];
    snprintf(text, sizeof text, "%08X", static_cast<unsigned>(value));
    return text;
}

uint32_t Crc32(const std::string &bytes)
{
    const Bytef *data = reinterpret_cast<const Bytef *>(bytes.data());
    return static_cast<uint32_t>(crc32(0, data, static_cast<uInt>(bytes.size())));
}

// The box's whole text for a package check that failed with `reason`.
std::string DamagedText(const std::string &reason)
{
    return "This installer is damaged, so it cannot install anything.\r\n\r\n" + reason +
           ".\r\n\r\nNothing has been installed and nothing on this computer has been changed. Please get the "
           "installer again (download or copy it once more) and run the new copy.";
}

// Where in the package a byte is changed.
enum class Place { LicenceText, Dictionary, EndRecordSignature, LastByte };

struct Damage {
    const char *name;
    Place place;
};

const Damage Damages[] = {
    {"LicenceText", Place::LicenceText},
    {"Dictionary", Place::Dictionary},
    {"EndRecordSignature", Place::EndRecordSignature},
    {"LastByte", Place::LastByte},
};

void PrintTo(const Damage &damage, std::ostream *stream)
{
    *stream << damage.name;
}

std::string DamageName(const testing::TestParamInfo<Damage> &info)
{
    return info.param.name;
}

} // namespace

class DamagedPackageTest : public FlowTest {
protected:
    void SetUp() override
    {
        FlowTest::SetUp();
        package = ReadAll(PackagePath());
        ASSERT_FALSE(package.empty());
        ASSERT_TRUE(MakeDirectories("C:\\Downloads"));
    }

    // A copy of `installer` with its package's byte at `offset` changed;
    // the offset of the package inside the copy goes to *archiveAt.
    void CopyWithChangedByte(const std::string &installerPath, size_t offset, char value, size_t *archiveAt = nullptr)
    {
        std::string executable = ReadAll(installerPath);
        size_t at = executable.find(package);
        ASSERT_NE(at, std::string::npos) << "the package is not in " << installerPath;
        ASSERT_LT(offset, package.size());
        executable[at + offset] = value;
        ASSERT_TRUE(WriteAll(DamagedCopy, executable));
        if (archiveAt)
            *archiveAt = at;
    }

    // The message box comes up before any window of the installer, says
    // `expectedText`, and OK ends the installer with ExitDamagedPackage (1620), leaving
    // nothing installed.
    void ExpectRefused(const std::string &expectedText)
    {
        ASSERT_TRUE(Start(DamagedCopy));
        HWND box = WaitForMessageBox(&installer);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ReadItemText(box, 0xFFFF), expectedText);
        EXPECT_EQ(ReadText(box), "Install");
        EXPECT_EQ(FindMainWindow(installer), nullptr) << DescribeWindows(installer);
        ASSERT_TRUE(Click(&installer, box, IDOK));
        DWORD exitCode = 99;
        ASSERT_TRUE(WaitForExit(&installer, &exitCode));
        EXPECT_EQ(exitCode, static_cast<DWORD>(ExitDamagedPackage));

        EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));
        ExpectNoValue(Product::ProductKey);
        EXPECT_FALSE(Exists(DefaultInstallDirectory()));
    }

    std::string package;
};

class DamagedByteTest : public DamagedPackageTest, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedByteTest, IsRefusedBeforeTheFirstPage)
{
    size_t offset = 0;
    switch (GetParam().place) {
    case Place::LicenceText: {
        PackageEntry licence;
        ASSERT_TRUE(ReadPackageEntry(English::LicenceEntry, &licence));
        offset = package.find(licence.data) + licence.data.size() / 2;
        break;
    }
    case Place::Dictionary:
        offset = package.find(Product::DictionaryEntry) + 1000;
        break;
    case Place::EndRecordSignature:
        offset = package.rfind(std::string("PK\x05\x06", 4)) + 3;
        break;
    case Place::LastByte:
        offset = package.size() - 1;
        break;
    }
    std::string damaged = package;
    damaged[offset] = static_cast<char>(damaged[offset] ^ 0x20);
    ASSERT_NO_FATAL_FAILURE(CopyWithChangedByte(FlowInstallerPath(), offset, damaged[offset]));
    ExpectRefused(DamagedText("The installer's package is damaged: its CRC-32 is " + Hex(Crc32(damaged)) +
                              " instead of the " + Hex(Crc32(package)) + " it was built with"));
}

INSTANTIATE_TEST_SUITE_P(Places, DamagedByteTest, testing::ValuesIn(Damages), DamageName);

// The check record of another archive: the installer does not trust its
// package whichever of the two is wrong.
TEST_F(DamagedPackageTest, AForeignCheckRecordIsRefused)
{
    ASSERT_TRUE(CopyFileA(FlowInstallerPath().c_str(), DamagedCopy, FALSE));
    std::string other = package;
    other[10] = static_cast<char>(other[10] ^ 1);
    uint32_t size = static_cast<uint32_t>(other.size()), crc = Crc32(other);
    uint8_t record[8];
    for (int i = 0; i < 4; ++i) {
        record[i] = static_cast<uint8_t>(size >> 8 * i);
        record[4 + i] = static_cast<uint8_t>(crc >> 8 * i);
    }
    HANDLE update = BeginUpdateResourceA(DamagedCopy, FALSE);
    ASSERT_NE(update, nullptr);
    // windres gives every resource of the script this language.
    ASSERT_TRUE(UpdateResourceA(update, RT_RCDATA, "PACKAGECHECK", MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US),
                                record, sizeof record));
    ASSERT_TRUE(EndUpdateResourceA(update, FALSE));
    ExpectRefused(DamagedText("The installer's package is damaged: its CRC-32 is " + Hex(Crc32(package)) +
                              " instead of the " + Hex(crc) + " it was built with"));
}

// Past the start-up check (in the test copy without it), an entry that is
// missing fails its install action on the error page, naming the entry;
// what the earlier actions wrote stays, and nothing after it is written.
TEST_F(DamagedPackageTest, AMissingEntryFailsItsInstallAction)
{
    // The central directory's copy of the name is the last one in the
    // archive; changing its last letter leaves no entry of that name.
    std::string name = Product::UninstallerEntry;
    size_t offset = package.rfind(name) + name.size() - 1;
    ASSERT_NO_FATAL_FAILURE(CopyWithChangedByte(UncheckedInstallerPath(), offset, 'f'));
    ASSERT_TRUE(Start(DamagedCopy));

    HWND errorPage = ReachFlowPage(&installer, PageKind::Error);
    ASSERT_NE(errorPage, nullptr);
    EXPECT_EQ(ReadItemText(errorPage, IDC_ERROR_TEXT),
              "The installer's package has no entry Uninstall.exe: get the installer again");
    std::string directory = DefaultInstallDirectory();
    ExpectActionsBefore(directory, 3);

    // Continue fails again at the same place: the entry is still missing.
    HWND again = Go(&installer, errorPage, IDOK, PageKind::Error);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(ReadItemText(again, IDC_ERROR_TEXT),
              "The installer's package has no entry Uninstall.exe: get the installer again");

    // The error page is no page of the main window: its question has no
    // owner. Cancel undoes the install: the folders it made and the
    // dictionary go.
    ASSERT_TRUE(Click(&installer, again, IDCANCEL));
    ASSERT_TRUE(AnswerStopQuestion(&installer, nullptr, IDYES));
    ExpectCancelled();
    EXPECT_FALSE(Exists(directory));
    EXPECT_FALSE(Exists(directory.substr(0, directory.rfind('\\'))));
}

// Past the start-up check, an entry whose data is damaged (one byte of its
// deflated stream) never reaches its name: the file written beside it is
// checked and deleted, the error page says so, and Cancel leaves nothing.
TEST_F(DamagedPackageTest, ADamagedEntryNeverReachesItsNameAndCancelLeavesNothing)
{
    std::string name = Product::DictionaryEntry;
    // The dictionary is the archive's first entry: its data starts after
    // the local header's 30 bytes and its name.
    ASSERT_EQ(package.compare(30, name.size(), name), 0);
    size_t offset = 30 + name.size() + package.size() / 8;
    ASSERT_NO_FATAL_FAILURE(CopyWithChangedByte(UncheckedInstallerPath(), offset, static_cast<char>(package[offset] ^ 0x55)));
    ASSERT_TRUE(Start(DamagedCopy));

    HWND errorPage = ReachFlowPage(&installer, PageKind::Error);
    ASSERT_NE(errorPage, nullptr);
    printf("the error page says: %s\n", ReadItemText(errorPage, IDC_ERROR_TEXT).c_str());
    std::string directory = DefaultInstallDirectory();
    EXPECT_FALSE(Exists(directory + "\\Italian.dic"));
    EXPECT_FALSE(Exists(directory + "\\Italian.nw~"));

    ASSERT_TRUE(Click(&installer, errorPage, IDCANCEL));
    ASSERT_TRUE(AnswerStopQuestion(&installer, nullptr, IDYES));
    ExpectCancelled();
    EXPECT_FALSE(Exists(directory.substr(0, directory.rfind('\\'))));
    EXPECT_FALSE(RegistryKeyExists(Product::UninstallKey));
}

// Past the start-up check (in the test copy without it), a licence whose
// bytes do not match their CRC-32 is never shown: the box says why, and
// Agree is disabled, so no one agrees to a text they were not shown.
TEST_F(DamagedPackageTest, ADamagedLicenceIsNotShownAndCannotBeAgreedTo)
{
    PackageEntry licence;
    ASSERT_TRUE(ReadPackageEntry(English::LicenceEntry, &licence));
    size_t offset = package.find(licence.data) + licence.data.size() / 2;
    char changed = static_cast<char>(package[offset] ^ 0x20);
    ASSERT_NO_FATAL_FAILURE(CopyWithChangedByte(UncheckedInstallerPath(), offset, changed));
    ASSERT_TRUE(Start(DamagedCopy));

    HWND page = ReachFlowPage(&installer, PageKind::Licence);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(ReadItemText(page, IDC_LICENCE_TEXT),
              "The installer's package entry licence.txt is damaged: its CRC-32 does not match");
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, IDC_LICENCE_AGREE)));
    ASSERT_TRUE(Go(&installer, page, IDC_LICENCE_BACK, PageKind::Welcome));
}
