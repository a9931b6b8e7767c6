// Root names of registry path texts, on the host under the sanitizers.
#include <gtest/gtest.h>

#include <cstring>

#include "system/registry_path.h"

TEST(RegistryPathTest, RootNamesInEitherFormAndAnyCase)
{
    static const struct {
        const char *text;
        size_t length; // of the root part
        RootKeyValue expected;
    } cases[] = {
        {"HKEY_CLASSES_ROOT\\x", 17, 0x80000000}, {"hkcr\\x", 4, 0x80000000},
        {"HKEY_CURRENT_USER", 17, 0x80000001},    {"HkCu", 4, 0x80000001},
        {"hklm\\Software", 4, 0x80000002},        {"HkEy_Local_Machine", 18, 0x80000002},
        {"HKEY_USERS", 10, 0x80000003},           {"hku", 3, 0x80000003},
        {"HKEY_CURRENT_CONFIG", 19, 0x80000005},  {"HKCC", 4, 0x80000005},
        // Only the given length counts: a longer or shorter name is not one.
        {"HKLMX", 5, NoRootKey},                  {"HKLMX", 4, 0x80000002},
        {"HKL", 3, NoRootKey},                    {"HKEY_LOCAL_MACHINE", 17, NoRootKey},
        {"", 0, NoRootKey},
        // Not listed.
        {"HKEY_PERFORMANCE_DATA", 21, NoRootKey}, {"HKEY_DYN_DATA", 13, NoRootKey},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RootKeyFromName(c.text, c.length), c.expected);
    }
}

TEST(RegistryPathTest, MatchRootNameComparesTheWholeLength)
{
    EXPECT_TRUE(MatchRootName("HKEY_USERSX", 10, "HKEY_USERS", "HKU"));
    EXPECT_TRUE(MatchRootName("hkux", 3, "HKEY_USERS", "HKU"));
    EXPECT_FALSE(MatchRootName("HKEY_USERS", 9, "HKEY_USERS", "HKU"));
    EXPECT_FALSE(MatchRootName("HKEY_USERS", 2, "HKEY_USERS", "HKU"));
}
