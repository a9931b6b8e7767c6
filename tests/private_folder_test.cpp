// The security descriptor of the uninstaller's temporary folder, as the
// program builds it, read back through the system's own text form entry by
// entry. (Wine keeps no permissions on its folders: a folder made with this
// descriptor reads back with Wine's default one, so the descriptor itself
// is what is checked.)
#include <gtest/gtest.h>

#include <windows.h>
#include <sddl.h>

#include <string>
#include <vector>

#include "payload/private_folder.h"

namespace {

// The descriptor's parts in text form ("D:P(A;OICI;FA;;;SY)..."), asked for
// every kind of information it may hold.
std::string DescriptorText(PSECURITY_DESCRIPTOR descriptor)
{
    char *text = nullptr;
    EXPECT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorA(
        descriptor, SDDL_REVISION_1,
        OWNER_SECURITY_INFORMATION | GROUP_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION |
            SACL_SECURITY_INFORMATION | LABEL_SECURITY_INFORMATION,
        &text, nullptr))
        << GetLastError();
    std::string result = text ? text : "";
    LocalFree(text);
    return result;
}

// The entries "(...)" of a text form, without their parentheses.
std::vector<std::string> Entries(const std::string &text)
{
    std::vector<std::string> entries;
    for (size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1))
        entries.push_back(text.substr(open + 1, text.find(')', open) - open - 1));
    return entries;
}

} // namespace

TEST(PrivateFolderTest, OnlyTheSystemAndAdministratorsHaveAccessAndNothingIsInherited)
{
    PSECURITY_DESCRIPTOR descriptor = MakePrivateFolderDescriptor();
    ASSERT_TRUE(descriptor) << GetLastError();
    std::string text = DescriptorText(descriptor);
    SCOPED_TRACE(text);

    // No owner or group of its own (the creator's token gives them), no
    // audit list; a protected access list: nothing flows down from the
    // folder above.
    EXPECT_EQ(text.find("O:"), std::string::npos);
    EXPECT_EQ(text.find("G:"), std::string::npos);
    EXPECT_EQ(text.find("S:"), std::string::npos);
    EXPECT_EQ(text.compare(0, 3, "D:P"), 0);
    EXPECT_EQ(text.find('('), 3u) << "flags besides P";

    // Each entry: allow; inherited by files (OI) and folders (CI) made
    // inside; all access; for one trustee. Nobody else: no users, no
    // everyone, no creator-owner entry.
    const char *const trustees[] = {"SY", "BA"};
    std::vector<std::string> entries = Entries(text);
    ASSERT_EQ(entries.size(), 2u);
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(entries[i]);
        EXPECT_EQ(entries[i], std::string("A;OICI;FA;;;") + trustees[i]);
    }

    // The same list read as the system reads it.
    BOOL present = FALSE;
    BOOL defaulted = TRUE;
    PACL list = nullptr;
    ASSERT_TRUE(GetSecurityDescriptorDacl(descriptor, &present, &list, &defaulted));
    EXPECT_TRUE(present);
    EXPECT_FALSE(defaulted);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->AceCount, 2);
    const WELL_KNOWN_SID_TYPE sids[] = {WinLocalSystemSid, WinBuiltinAdministratorsSid};
    for (DWORD i = 0; i < list->AceCount; ++i) {
        SCOPED_TRACE(i);
        ACCESS_ALLOWED_ACE *entry = nullptr;
        ASSERT_TRUE(GetAce(list, i, reinterpret_cast<void **>(&entry)));
        EXPECT_EQ(entry->Header.AceType, ACCESS_ALLOWED_ACE_TYPE);
        EXPECT_EQ(entry->Header.AceFlags, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE);
        EXPECT_EQ(entry->Mask, static_cast<ACCESS_MASK>(FILE_ALL_ACCESS));
        BYTE expected[SECURITY_MAX_SID_SIZE];
        DWORD size = sizeof expected;
        ASSERT_TRUE(CreateWellKnownSid(sids[i], nullptr, expected, &size));
        EXPECT_TRUE(EqualSid(&entry->SidStart, expected));
    }
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    ASSERT_TRUE(GetSecurityDescriptorControl(descriptor, &control, &revision));
    EXPECT_TRUE(control & SE_DACL_PROTECTED);
    LocalFree(descriptor);
}
