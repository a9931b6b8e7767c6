// Directory chooser benchmark (run by tools/bench-chooser; not a test).
//
// usage: chooser_bench [COUNT [ROUNDS]]       (defaults 10000, 9)
//
// Makes C:\Bench\Big with COUNT subdirectories (names in no particular
// order), then, in one run, times:
// - the chooser: OpenDirectoryChooser on C:\Bench\Big until its list is
//   filled and painted, and its steps one by one; a move into one
//   subdirectory; the move back out, which fills the list again;
// - the baseline: the same FindFirstFile/FindNextFile loop, a sort of the
//   names, and plain strings added to a plain list box, painted;
// - the chooser's fill taken apart: listing, sort, icon look-ups, adding the
//   item texts (the slow ones per item, on a sample of 1000), also through
//   the list's controller as the chooser adds them;
// and checks that the closed-folder icon looked up once, for a directory
// by its attributes, is the one the system gives each subdirectory by path.
// Every figure is the median of a few rounds.
#include <windows.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "chooser/chooser_window.h"
#include "chooser/dir_listing.h"
#include "resources/resource_ids.h"
#include "shell/window.h"
#include "system/app_instance.h"
#include "tests/bench_clock.h"

namespace {

constexpr char Folder[] = "C:\\Bench\\Big";
int Rounds = 9;

template <typename Work>
double MedianSeconds(Work work)
{
    std::vector<double> times;
    for (int round = 0; round < Rounds; ++round) {
        double start = Seconds();
        work();
        times.push_back(Seconds() - start);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void Pump()
{
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

// Names like "Folder 3f1a 0042": a scrambled part first, so that the
// system's order is not the sorted one.
void MakeTree(int count)
{
    CreateDirectoryA("C:\\Bench", nullptr);
    CreateDirectoryA(Folder, nullptr);
    char path[MAX_PATH];
    double start = Seconds();
    for (int i = 0; i < count; ++i) {
        unsigned scrambled = (static_cast<unsigned>(i) * 2654435761u) >> 16;
        snprintf(path, sizeof path, "%s\\Folder %04x %05d", Folder, scrambled & 0xFFFF, i);
        CreateDirectoryA(path, nullptr);
    }
    printf("made %d subdirectories of %s in %.2f s\n", count, Folder, Seconds() - start);
    fflush(stdout);
}

// ---- The baseline: what any list of the names has to do.

bool LessFolded(const std::string &a, const std::string &b)
{
    return _stricmp(a.c_str(), b.c_str()) < 0;
}

HWND MakePlainList()
{
    HWND window = CreateWindowExA(0, "LISTBOX", "", WS_POPUP | WS_VISIBLE | WS_VSCROLL | WS_BORDER | LBS_NOTIFY,
                                  100, 100, 300, 200, nullptr, nullptr, nullptr, nullptr);
    SendMessageA(window, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    return window;
}

// As a plain program fills a long list: with redrawing off meanwhile, so
// that the list box does not repaint its scroll bar for every string.
void FillPlainList(HWND list)
{
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    SendMessageA(list, LB_RESETCONTENT, 0, 0);
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((std::string(Folder) + "\\*.*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const DWORD leftOut = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
            if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !(found.dwFileAttributes & leftOut) &&
                strcmp(found.cFileName, ".") != 0 && strcmp(found.cFileName, "..") != 0)
                names.push_back(found.cFileName);
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    std::sort(names.begin(), names.end(), LessFolded);
    for (const std::string &name : names)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    UpdateWindow(list);
}

// ---- The chooser's fill, step by step.

struct Listing {
    int count = 0;
    char *pool = nullptr;
    ListingEntry *records = nullptr;
};

Listing ListFolder()
{
    Listing listing;
    ListDirectory(&listing.count, &listing.pool, &listing.records, Folder,
                  OnlyDirectories | SkipHidden | SkipSystem);
    return listing;
}

void Free(Listing &listing)
{
    FreeListing(&listing.pool, &listing.records);
}

int IconOf(const char *path, DWORD attributes, UINT flags)
{
    SHFILEINFOA info = {};
    SHGetFileInfoA(path, attributes, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON | flags);
    return info.iIcon;
}

std::vector<std::string> FullPaths(const Listing &listing)
{
    std::vector<std::string> paths;
    for (int i = 0; i < listing.count; ++i)
        paths.push_back(std::string(Folder) + "\\" + (listing.pool + listing.records[i].nameOffset));
    return paths;
}

int IndexOfItem(HWND list, const char *caption)
{
    int count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    char text[ListItemSize];
    for (int i = 0; i < count; ++i) {
        SendMessageA(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        const char *name = strstr(text, "\\s");
        if (name && strcmp(name + 2, caption) == 0)
            return i;
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    setvbuf(stdout, nullptr, _IONBF, 0);
    int count = argc > 1 ? atoi(argv[1]) : 10000;
    if (argc > 2)
        Rounds = std::max(1, atoi(argv[2]));
    AppInstance = GetModuleHandleA(nullptr);
    if (RegisterInstallClass() != 0)
        return 1;
    MakeTree(count);
    HWND owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

    // Warm-up: the system's icon list and the directory's entries are
    // made and cached by the first look.
    OpenDirectoryChooser(owner, Folder, nullptr);
    int claimed = 0;
    CloseChooser(IDCANCEL, 1, &claimed);
    Pump();

    int items = 0;
    double open = 0;
    {
        std::vector<double> times;
        for (int round = 0; round < Rounds; ++round) {
            double start = Seconds();
            OpenDirectoryChooser(owner, Folder, nullptr);
            UpdateWindow(ChooserWindow);
            times.push_back(Seconds() - start);
            items = static_cast<int>(SendDlgItemMessageA(ChooserWindow, IDC_CHOOSER_LIST, LB_GETCOUNT, 0, 0));
            CloseChooser(IDCANCEL, 1, &claimed);
            Pump();
        }
        std::sort(times.begin(), times.end());
        open = times[times.size() / 2];
    }

    // The open taken apart, step by step as OpenDirectoryChooser takes them.
    double creating = 0, drives = 0, listFill = 0, showing = 0;
    {
        std::vector<double> create, drive, fill, show;
        for (int round = 0; round < Rounds; ++round) {
            ComboController *combo = nullptr;
            ListController *controller = nullptr;
            double start = Seconds();
            ChooserWindow = CreateDialogParamA(AppInstance, "Getdir", owner, nullptr, 0);
            SetWindowHandler(ChooserWindow, ChooserHandler);
            AttachCombo(ChooserWindow, 0, IDC_CHOOSER_DRIVES, &combo, OnDriveChosen);
            AttachList(ChooserWindow, 0, IDC_CHOOSER_LIST, &controller, OnDirectoryItem);
            create.push_back(Seconds() - start);
            start = Seconds();
            FillDriveCombo(Folder);
            drive.push_back(Seconds() - start);
            HWND shown = GetDlgItem(ChooserWindow, IDC_CHOOSER_LIST);
            start = Seconds();
            SendMessageA(shown, WM_SETREDRAW, FALSE, 0);
            FillDirectoryList(Folder);
            SendMessageA(shown, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(shown, nullptr, TRUE);
            fill.push_back(Seconds() - start);
            start = Seconds();
            ShowWindow(ChooserWindow, SW_SHOW);
            UpdateWindow(ChooserWindow);
            show.push_back(Seconds() - start);
            CloseChooser(IDCANCEL, 1, &claimed);
            Pump();
        }
        for (auto *v : {&create, &drive, &fill, &show})
            std::sort(v->begin(), v->end());
        creating = create[Rounds / 2];
        drives = drive[Rounds / 2];
        listFill = fill[Rounds / 2];
        showing = show[Rounds / 2];
    }

    OpenDirectoryChooser(owner, Folder, nullptr);
    HWND list = GetDlgItem(ChooserWindow, IDC_CHOOSER_LIST);
    char first[64];
    snprintf(first, sizeof first, "Folder %04x %05d", 0, 0);
    double into = 0, outOf = 0;
    {
        std::vector<double> in, out;
        for (int round = 0; round < Rounds; ++round) {
            int index = IndexOfItem(list, first);
            double start = Seconds();
            OnDirectoryItem(ItemChosen, ChooserWindow, 0, index);
            UpdateWindow(ChooserWindow);
            in.push_back(Seconds() - start);
            start = Seconds();
            OnDirectoryItem(ItemChosen, ChooserWindow, 0, ChooserDepth - 1);
            UpdateWindow(ChooserWindow);
            out.push_back(Seconds() - start);
        }
        std::sort(in.begin(), in.end());
        std::sort(out.begin(), out.end());
        into = in[Rounds / 2];
        outOf = out[Rounds / 2];
    }
    // The back-out's two halves: emptying the full list, filling it.
    SendMessageA(list, WM_SETREDRAW, FALSE, 0);
    double clearing = 0, filling = 0;
    {
        std::vector<double> clear, fill;
        for (int round = 0; round < Rounds; ++round) {
            double start = Seconds();
            SendMessageA(list, LB_RESETCONTENT, 0, 0);
            clear.push_back(Seconds() - start);
            start = Seconds();
            FillDirectoryList(Folder);
            fill.push_back(Seconds() - start);
        }
        std::sort(clear.begin(), clear.end());
        std::sort(fill.begin(), fill.end());
        clearing = clear[Rounds / 2];
        filling = fill[Rounds / 2];
    }
    SendMessageA(list, WM_SETREDRAW, TRUE, 0);
    CloseChooser(IDCANCEL, 1, &claimed);
    Pump();

    HWND plain = MakePlainList();
    double baseline = MedianSeconds([&] { FillPlainList(plain); });
    int plainItems = static_cast<int>(SendMessageA(plain, LB_GETCOUNT, 0, 0));

    // The fill's steps.
    double listing = MedianSeconds([] {
        Listing l = ListFolder();
        Free(l);
    });
    Listing sorted = ListFolder();
    std::vector<ListingEntry> unsorted(sorted.records, sorted.records + sorted.count);
    std::vector<ListingEntry> records;
    double sorting = MedianSeconds([&] {
        records = unsorted;
        SortListing(sorted.count, sorted.pool, records.data());
    });
    SortListing(sorted.count, sorted.pool, sorted.records);
    std::vector<std::string> paths = FullPaths(sorted);
    double iconOnce = MedianSeconds([] { IconOf("folder", FILE_ATTRIBUTE_DIRECTORY, SHGFI_USEFILEATTRIBUTES); });
    int shared = IconOf("folder", FILE_ATTRIBUTE_DIRECTORY, SHGFI_USEFILEATTRIBUTES);
    // On a sample only, once: by far the slowest step when it is slow.
    const size_t sample = std::min<size_t>(paths.size(), 1000);
    int differing = 0;
    double start = Seconds();
    for (size_t i = 0; i < sample; ++i)
        differing += IconOf(paths[i].c_str(), 0, 0) != shared;
    double iconByPath = (Seconds() - start) / sample;
    // The open form, as path items show it, is asked by path once and then
    // taken for every plain directory below: the same for each of them?
    int sharedOpen = IconOf("C:\\Bench", 0, SHGFI_OPENICON);
    int differingOpen = IconOf(Folder, 0, SHGFI_OPENICON) != sharedOpen;
    const size_t openSample = std::min<size_t>(sample, 100);
    for (size_t i = 0; i < openSample; ++i)
        differingOpen += IconOf(paths[i].c_str(), 0, SHGFI_OPENICON) != sharedOpen;
    // Given the attributes alone, the system answers with the closed form.
    int openByAttributes = IconOf("folder", FILE_ATTRIBUTE_DIRECTORY, SHGFI_USEFILEATTRIBUTES | SHGFI_OPENICON);
    OpenDirectoryChooser(owner, "C:\\", nullptr);
    std::vector<std::string> texts;
    for (int i = 0; i < sorted.count; ++i)
        texts.push_back("\\t16\\l1234567 4\\s" + std::string(sorted.pool + sorted.records[i].nameOffset));
    HWND chooserList = GetDlgItem(ChooserWindow, IDC_CHOOSER_LIST);
    // The list's own controller, attached again as the chooser attached it.
    ListController *controller = nullptr;
    AttachList(ChooserWindow, 0, IDC_CHOOSER_LIST, &controller, OnDirectoryItem);
    auto add = [&](bool redrawOff, size_t count, bool throughController = false) {
        if (redrawOff)
            SendMessageA(chooserList, WM_SETREDRAW, FALSE, 0);
        SendMessageA(chooserList, LB_RESETCONTENT, 0, 0);
        for (size_t i = 0; i < count; ++i) {
            if (throughController)
                ListAddItem(controller, texts[i].c_str());
            else
                SendMessageA(chooserList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(texts[i].c_str()));
        }
        if (redrawOff) {
            SendMessageA(chooserList, WM_SETREDRAW, TRUE, 0);
            InvalidateRect(chooserList, nullptr, TRUE);
        }
        UpdateWindow(ChooserWindow);
    };
    start = Seconds();
    add(false, sample);
    double addingShown = (Seconds() - start) / sample;
    double addingQuietly = MedianSeconds([&] { add(true, texts.size()); }) / texts.size();
    double addingByController = MedianSeconds([&] { add(true, texts.size(), true); }) / texts.size();
    CloseChooser(IDCANCEL, 1, &claimed);
    Free(sorted);

    printf("list items: chooser %d, baseline %d\n", items, plainItems);
    printf("chooser open, list filled and painted: %8.1f ms\n", open * 1000);
    printf("  of which making the dialog, attaching: %7.1f ms\n", creating * 1000);
    printf("    the drives:                         %8.1f ms\n", drives * 1000);
    printf("    the list (redrawing off):           %8.1f ms\n", listFill * 1000);
    printf("    showing and painting:               %8.1f ms\n", showing * 1000);
    printf("  move into one subdirectory:           %8.1f ms\n", into * 1000);
    printf("  move back out (list filled again):    %8.1f ms\n", outOf * 1000);
    printf("    of which emptying the full list:    %8.1f ms\n", clearing * 1000);
    printf("    and FillDirectoryList:              %8.1f ms\n", filling * 1000);
    printf("baseline (find loop, sort, plain list): %8.1f ms\n", baseline * 1000);
    printf("ratio open / baseline:     %.2fx\n", open / baseline);
    printf("ratio back out / baseline: %.2fx\n", outOf / baseline);
    printf("steps of the fill:\n");
    printf("  listing (find loop into records):     %8.1f ms\n", listing * 1000);
    printf("  sort:                                 %8.1f ms\n", sorting * 1000);
    printf("  icon look-up by path, per item:       %8.3f ms (%d sampled)\n", iconByPath * 1000,
           static_cast<int>(sample));
    printf("  icon look-up once by attributes:      %8.3f ms\n", iconOnce * 1000);
    printf("  adding an item to the shown list:     %8.3f ms (%d sampled)\n", addingShown * 1000,
           static_cast<int>(sample));
    printf("  adding one with redrawing off:        %8.3f ms\n", addingQuietly * 1000);
    printf("    the same through the list controller: %6.3f ms\n", addingByController * 1000);
    printf("closed-folder icon by attributes: %d; sampled subdirectories whose icon by path differs: %d of %d\n",
           shared, differing, static_cast<int>(sample));
    printf("open-folder icon of C:\\Bench by path: %d; other directories whose open icon by path differs: %d of %d;"
           " open icon asked by attributes: %d\n",
           sharedOpen, differingOpen, static_cast<int>(openSample) + 1, openByAttributes);
    printf("figure: chooser_open_ratio %.2f x\n", open / baseline);
    printf("figure: chooser_back_out_ratio %.2f x\n", outOf / baseline);
    printf("figure: chooser_open %.1f ms\n", open * 1000);
    printf("figure: chooser_baseline %.1f ms\n", baseline * 1000);
    return 0;
}
