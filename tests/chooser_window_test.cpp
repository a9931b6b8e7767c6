// The directory chooser's list in this process: after each fill (on opening
// and after a move) the list box is left redrawing, with its scroll bar
// covering every item. The list fills with redrawing off; a fill that left
// it off would show a list whose scroll bar stops short of its items.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "chooser/chooser_window.h"
#include "resources/resource_ids.h"
#include "shell/window.h"
#include "system/app_instance.h"

namespace {

constexpr char Top[] = "C:\\ChooserFill";
constexpr char Many[] = "C:\\ChooserFill\\Many";
// More subdirectories than the list shows at once, at each level.
constexpr int ManyCount = 40;
constexpr int InnerCount = 25;

void MakeSubdirectories(const std::string &parent, int count)
{
    for (int i = 0; i < count; ++i)
        CreateDirectoryA((parent + "\\Sub " + std::to_string(100 + i)).c_str(), nullptr);
}

void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

class ChooserFillTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AppInstance = GetModuleHandleA(nullptr);
        RegisterInstallClass();
        CreateDirectoryA(Top, nullptr);
        CreateDirectoryA(Many, nullptr);
        MakeSubdirectories(Many, ManyCount);
        MakeSubdirectories(std::string(Many) + "\\Sub 100", InnerCount);
    }

    void SetUp() override
    {
        owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        ASSERT_TRUE(owner);
        ASSERT_EQ(OpenDirectoryChooser(owner, Many, nullptr), Ok);
        list = GetDlgItem(ChooserWindow, IDC_CHOOSER_LIST);
        ASSERT_TRUE(list);
    }

    void TearDown() override
    {
        int claimed = 0;
        if (ChooserWindow)
            CloseChooser(IDCANCEL, 1, &claimed);
        DestroyWindow(owner);
        Pump();
    }

    // The list's items, and the last item its vertical scroll bar reaches.
    void Expect(int items, int selected)
    {
        UpdateWindow(ChooserWindow);
        EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), items);
        EXPECT_EQ(SendMessageA(list, LB_GETCURSEL, 0, 0), selected);
        SCROLLINFO info = {sizeof info, SIF_RANGE | SIF_PAGE};
        ASSERT_TRUE(GetScrollInfo(list, SB_VERT, &info));
        EXPECT_EQ(info.nMax, items - 1);
        EXPECT_GT(info.nPage, 0u);
        EXPECT_LT(static_cast<int>(info.nPage), items);
    }

    HWND owner = nullptr;
    HWND list = nullptr;
};

// C:\, ChooserFill, Many, then Many's subdirectories; inside Sub 100 its
// own item comes after Many's and its subdirectories follow.
TEST_F(ChooserFillTest, ScrollBarCoversEveryItemAfterEachFill)
{
    {
        SCOPED_TRACE("opened on Many");
        Expect(3 + ManyCount, LB_ERR);
    }
    OnDirectoryItem(ItemChosen, ChooserWindow, 0, 3);
    {
        SCOPED_TRACE("moved into Sub 100");
        EXPECT_STREQ(ChooserPath, "C:\\ChooserFill\\Many\\Sub 100");
        Expect(4 + InnerCount, 3);
    }
    OnDirectoryItem(ItemChosen, ChooserWindow, 0, 2);
    {
        SCOPED_TRACE("moved back up to Many");
        EXPECT_STREQ(ChooserPath, Many);
        Expect(3 + ManyCount, 2);
    }
}

} // namespace
