// Who may change the product's folders: the descriptor the installer gives
// the folders it makes, read back entry by entry, and the decision "others
// can change this folder" over descriptors written as SDDL. Wine keeps no
// descriptor of a folder of its own (it reads one back from the Linux
// mode), so a folder made here shows the system's answer, not ours.
#include <gtest/gtest.h>

#include <aclapi.h>
#include <sddl.h>

#include <string>

#include "system/files.h"
#include "system/folder_security.h"
#include "tests/unix_links.h"

namespace {

// The account that the tables name as "self", standing for the one running
// the program.
constexpr char SelfSid[] = "S-1-5-21-7-8-9-1000";
constexpr char TrustedInstaller[] = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";

std::string SidText(PSID sid)
{
    char *text = nullptr;
    if (!ConvertSidToStringSidA(sid, &text))
        return "<bad SID>";
    std::string result = text;
    LocalFree(text);
    return result;
}

std::string Replace(std::string text, const std::string &from, const std::string &to)
{
    for (size_t at; (at = text.find(from)) != std::string::npos;)
        text.replace(at, from.size(), to);
    return text;
}

TEST(FolderSecurityTest, TheProductFolderDescriptorReadsBackEntryByEntry)
{
    SECURITY_ATTRIBUTES *security = nullptr;
    ASSERT_EQ(ProductFolderSecurity(&security), Ok);
    ASSERT_TRUE(security);
    EXPECT_EQ(security->nLength, sizeof(SECURITY_ATTRIBUTES));
    EXPECT_FALSE(security->bInheritHandle);

    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(security->lpSecurityDescriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PRESENT);
    EXPECT_TRUE(control & SE_DACL_PROTECTED) << "the parent's entries would be inherited";

    BOOL present = FALSE;
    BOOL defaulted = TRUE;
    PACL dacl = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(security->lpSecurityDescriptor, &present, &dacl, &defaulted));
    ASSERT_TRUE(present && dacl);
    struct Entry {
        std::string sid;
        DWORD mask;
    };
    const Entry expected[] = {
        {"S-1-5-18", FILE_ALL_ACCESS},
        {"S-1-5-32-544", FILE_ALL_ACCESS},
        {"S-1-5-32-545", FILE_GENERIC_READ | FILE_GENERIC_EXECUTE},
        {"S-1-5-11", FILE_GENERIC_READ | FILE_GENERIC_EXECUTE},
    };
    ASSERT_EQ(dacl->AceCount, sizeof expected / sizeof expected[0]);
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        SCOPED_TRACE(expected[i].sid);
        ACCESS_ALLOWED_ACE *entry = nullptr;
        ASSERT_TRUE(GetAce(dacl, i, reinterpret_cast<void **>(&entry)));
        EXPECT_EQ(entry->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(entry->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        EXPECT_EQ(entry->Mask, expected[i].mask);
        EXPECT_EQ(SidText(&entry->SidStart), expected[i].sid);
    }

    // The same descriptor each time: it is built once.
    SECURITY_ATTRIBUTES *again = nullptr;
    ASSERT_EQ(ProductFolderSecurity(&again), Ok);
    EXPECT_EQ(again, security);
}

struct DescriptorCase {
    const char *what;
    std::string sddl; // "SELF" stands for the running account
    bool othersCanChange; // the install directory
    bool othersCanMove;   // a folder above it
};

TEST(FolderSecurityTest, OthersCanChangeTheFolderOfTheDescriptor)
{
    const std::string product = "D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)(A;OICI;0x1200a9;;;AU)";
    const std::string admins = "(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
    const DescriptorCase cases[] = {
        {"the product's folders, owned by the administrators", "O:BA" + product, false, false},
        {"the product's folders, owned by the system", "O:SY" + product, false, false},
        {"the product's folders, owned by the running account", "O:SELF" + product, false, false},
        {"the product's folders, owned by another account", "O:S-1-5-21-1-2-3-1001" + product, true, true},
        {"the program-files folder",
         "O:" + std::string(TrustedInstaller) + "D:PAI(A;;FA;;;" + TrustedInstaller + ")(A;CIIO;GA;;;" +
             TrustedInstaller +
             ")(A;;0x1301bf;;;SY)(A;OICIIO;GA;;;SY)(A;;0x1301bf;;;BA)(A;OICIIO;GA;;;BA)(A;;0x1200a9;;;BU)"
             "(A;OICIIO;GXGR;;;BU)(A;OICIIO;GA;;;CO)",
         false, false},
        {"the root of the system drive",
         "O:" + std::string(TrustedInstaller) + "D:PAI" + admins +
             "(A;OICI;0x1200a9;;;BU)(A;OICIIO;SDGXGWGR;;;AU)(A;;0x4;;;AU)",
         true, false},
        {"a new folder at the root of the system drive",
         "O:BAD:AI(A;ID;FA;;;BA)(A;OICIIOID;GA;;;BA)(A;ID;FA;;;SY)(A;OICIIOID;GA;;;SY)(A;OICIID;0x1200a9;;;BU)"
         "(A;ID;0x1301bf;;;AU)(A;OICIIOID;SDGXGWGR;;;AU)",
         true, true},
        {"no DACL", "O:BA", true, true},
        {"an empty DACL", "O:BAD:P", false, false},
        {"everyone may read", "O:BAD:P" + admins + "(A;OICI;FR;;;WD)", false, false},
        {"users may add a file", "O:BAD:P" + admins + "(A;;0x2;;;BU)", true, false},
        {"users may add a folder", "O:BAD:P" + admins + "(A;;0x4;;;BU)", true, false},
        {"users may delete inside", "O:BAD:P" + admins + "(A;;0x40;;;BU)", true, true},
        {"users may delete the folder", "O:BAD:P" + admins + "(A;;SD;;;BU)", true, true},
        {"users may change the permissions", "O:BAD:P" + admins + "(A;;WD;;;BU)", true, true},
        {"users may take ownership", "O:BAD:P" + admins + "(A;;WO;;;BU)", true, true},
        {"users may write the files inside", "O:BAD:P" + admins + "(A;OICIIO;GW;;;BU)", true, false},
        {"users have full control of what is made inside", "O:BAD:P" + admins + "(A;OICIIO;GA;;;BU)", true, false},
        {"users have full control", "O:BAD:P" + admins + "(A;OICI;GA;;;BU)", true, true},
        {"the creator owner has full control inside", "O:BAD:P" + admins + "(A;OICIIO;GA;;;CO)", false, false},
        {"the owner rights", "O:BAD:P" + admins + "(A;OICI;FA;;;OW)", false, false},
        {"the installer service", "O:BAD:P" + admins + "(A;OICI;FA;;;" + TrustedInstaller + ")", false, false},
        {"the running account", "O:BAD:P" + admins + "(A;OICI;FA;;;SELF)", false, false},
        {"everyone denied, then allowed", "O:BAD:P(D;OICI;FA;;;WD)" + admins + "(A;OICI;FA;;;WD)", true, true},
        {"everyone denied writing only", "O:BAD:P(D;OICI;FW;;;WD)" + admins, false, false},
        // What Wine reads back from a folder's Linux mode: 755, then 777.
        {"Wine's folder of mode 755", "O:SELFD:(A;OICI;FA;;;SY)(A;OICI;FA;;;SELF)(A;OICI;0x1200a9;;;WD)", false,
         false},
        {"Wine's folder of mode 777", "O:SELFD:(A;OICI;FA;;;SY)(A;OICI;FA;;;SELF)(A;OICI;0x1301ff;;;WD)", true,
         true},
    };
    PSID self = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidA(SelfSid, &self));
    for (const DescriptorCase &row : cases) {
        std::string sddl = Replace(row.sddl, "SELF", SelfSid);
        SCOPED_TRACE(std::string(row.what) + ": " + sddl);
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorA(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                                         nullptr))
            << GetLastError();
        EXPECT_EQ(OthersCanChange(descriptor, self, TheFolder), row.othersCanChange);
        EXPECT_EQ(OthersCanChange(descriptor, self, AFolderAbove), row.othersCanMove);
        // Without the running account, its own rights are anyone's.
        if (row.sddl.find("SELF") != std::string::npos)
            EXPECT_TRUE(OthersCanChange(descriptor, nullptr, TheFolder));
        LocalFree(descriptor);
    }
    LocalFree(self);
}

// Two descriptors that Wine 8 cannot make from SDDL (a null DACL reads as an
// empty one there, and an object entry is refused), made by hand.
TEST(FolderSecurityTest, ANullDaclAndAnObjectEntryAreOpenToOthers)
{
    PSID admins = nullptr;
    PSID users = nullptr;
    ASSERT_TRUE(ConvertStringSidToSidA("S-1-5-32-544", &admins));
    ASSERT_TRUE(ConvertStringSidToSidA("S-1-5-32-545", &users));
    SECURITY_DESCRIPTOR descriptor;
    ASSERT_TRUE(InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION));
    ASSERT_TRUE(SetSecurityDescriptorOwner(&descriptor, admins, FALSE));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE));
    EXPECT_TRUE(OthersCanChange(&descriptor, nullptr, TheFolder)) << "a null DACL";

    alignas(DWORD) BYTE aclBytes[256];
    PACL acl = reinterpret_cast<PACL>(aclBytes);
    ASSERT_TRUE(InitializeAcl(acl, sizeof aclBytes, ACL_REVISION_DS));
    ASSERT_TRUE(AddAccessAllowedAce(acl, ACL_REVISION_DS, FILE_ALL_ACCESS, admins));
    ASSERT_TRUE(SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE));
    EXPECT_FALSE(OthersCanChange(&descriptor, nullptr, TheFolder)) << "the administrators alone";
    GUID property = {0xbf967aba, 0x0de6, 0x11d0, {0xa2, 0x85, 0x00, 0xaa, 0x00, 0x30, 0x49, 0xe2}};
    // Wine 8 makes no object entries (AddAccessAllowedObjectAce fails):
    // only Windows reaches the last check.
    if (AddAccessAllowedObjectAce(acl, ACL_REVISION_DS, 0, FILE_WRITE_DATA, &property, nullptr, users))
        EXPECT_TRUE(OthersCanChange(&descriptor, nullptr, TheFolder)) << "an object entry that lets users write";
    LocalFree(admins);
    LocalFree(users);
}

// ---- Folders on the disk

class FolderCheckTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(CreateDirectoryA(Top, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    static constexpr char Top[] = "C:\\folder-security-test";
};

TEST_F(FolderCheckTest, AMissingPathOrAFileIsNoFolderToRefuse)
{
    EXPECT_EQ(CheckFolderIsProtected("C:\\folder-security-test\\missing"), Ok);
    EXPECT_EQ(CheckFolderIsProtected("C:\\folder-security-test\\missing\\deeper\\"), Ok);
    HANDLE file = CreateFileA("C:\\folder-security-test\\file", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_EQ(CheckFolderIsProtected("C:\\folder-security-test\\file"), Ok);
}

// Each level the chain makes gets the product's descriptor; the level that
// was there keeps its own. Read back as the system answers (Wine: from the
// Linux mode it gave the folder, which has no entry for everyone).
TEST_F(FolderCheckTest, TheLevelsAChainMakesAreProtectedAndTheOthersKeepTheirs)
{
    const std::string before = "C:\\folder-security-test\\before";
    ASSERT_TRUE(CreateDirectoryA(before.c_str(), nullptr));
    ASSERT_TRUE(ChangeUnixMode(before, "777"));
    char *earlier = nullptr;
    auto describe = [](const std::string &path, char **text) {
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        ASSERT_EQ(GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT,
                                        OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                        nullptr, nullptr, &descriptor),
                  static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorA(
            descriptor, SDDL_REVISION_1, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, text, nullptr));
        LocalFree(descriptor);
    };
    ASSERT_NO_FATAL_FAILURE(describe(before, &earlier));

    SECURITY_ATTRIBUTES *security = nullptr;
    ASSERT_EQ(ProductFolderSecurity(&security), Ok);
    char path[MAX_PATH] = "C:\\folder-security-test\\before\\one\\two";
    ASSERT_EQ(MakeDirectoryChain(path, 1, security), Ok);

    char *after = nullptr;
    ASSERT_NO_FATAL_FAILURE(describe(before, &after));
    EXPECT_STREQ(after, earlier);
    // The folder of mode 777 is open to everyone, and so is whatever it
    // holds: a folder inside can be moved away and replaced.
    const char *const made[] = {"C:\\folder-security-test\\before\\one",
                                "C:\\folder-security-test\\before\\one\\two"};
    for (const std::string path : {before.c_str(), made[0], made[1]}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(CheckFolderIsProtected(path.c_str()), &TheErrorReport);
        EXPECT_EQ(TheErrorReport.code, 0);
        EXPECT_NE(std::string(TheErrorReport.text).find(" " + before + ","), std::string::npos)
            << TheErrorReport.text;
    }
    ASSERT_TRUE(ChangeUnixMode(before, "755"));
    for (const char *path : made) {
        SCOPED_TRACE(path);
        char *text = nullptr;
        ASSERT_NO_FATAL_FAILURE(describe(path, &text));
        EXPECT_EQ(CheckFolderIsProtected(path), Ok) << text;
        LocalFree(text);
    }
    LocalFree(earlier);
    LocalFree(after);
}

} // namespace
