// A silent install stopped from outside (TerminateProcess) at each step,
// over nothing (a first install) and over an earlier install (an upgrade),
// and what the next run of either program makes of it:
// - Remove: a product the program list shows is removed by its own quiet
//   command, with 0 and nothing left; not listed, the uninstaller that the
//   stopped run left, started by hand, does the same.
// - NextSilent, NextInteractive: the next installer restores exactly the
//   state before the stopped run (files, values, keys, folders) before it
//   does anything else: checked as it ends refusing a silent directory that
//   is not a full path, and as its welcome page shows.
//
// The test copy of the installer pauses at the step INSTALLER_PAUSE names
// (every wrapper call that changes something, the journal's writes and
// flushes included), so that the kill lands exactly there.
#include "tests/e2e/install_flow_fixture.h"

#include <cstdio>
#include <map>

#include "install/install_record.h"
#include "install/journal_file.h"
#include "base/product.h"

namespace {

constexpr char ProgramFiles[] = "C:\\Program Files";
constexpr char EarlierDictionary[] = "the earlier version's dictionary\r\n";
// After the program's own bytes, which it does not read: the earlier
// uninstaller runs as this one does.
constexpr char EarlierUninstallerTail[] = "the earlier version's uninstaller\r\n";
constexpr char EarlierVersion[] = "0.9.0";
constexpr char Log[] = "C:\\removal.log";

enum class Over { Nothing, EarlierInstall };
enum class Then { Remove, NextSilent, NextInteractive };

struct StopCase {
    Over over;
    Then then;
    int first, last; // the steps
};

const char *Name(Then then)
{
    return then == Then::Remove ? "Remove" : then == Then::NextSilent ? "NextSilent" : "NextInteractive";
}

void PrintTo(const StopCase &stop, std::ostream *stream)
{
    *stream << (stop.over == Over::Nothing ? "first install" : "upgrade") << ", " << Name(stop.then) << ", steps "
            << stop.first << " to " << stop.last;
}

// The registry keys (under HKLM) whose values the state holds.
std::string KeyOf(const char *path)
{
    std::string text = path + strlen("HKLM\\");
    return text.substr(0, text.size() - 1);
}

using State = std::map<std::string, std::string>;

void AddKey(State *state, const std::string &key)
{
    HKEY opened;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS)
        return;
    (*state)["key " + key] = "";
    for (DWORD index = 0;; ++index) {
        char name[256];
        BYTE data[4096];
        DWORD nameSize = sizeof name;
        DWORD dataSize = sizeof data;
        DWORD type;
        if (RegEnumValueA(opened, index, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
            break;
        (*state)["value " + key + "\\" + name] =
            std::to_string(type) + ":" + std::string(reinterpret_cast<char *>(data), dataSize);
    }
    RegCloseKey(opened);
}

// Everything of the product the machine holds: the folders of the install
// directory's chain, every file in the install directory, the keys and
// their values, and the journal.
State ReadState(const std::string &directory)
{
    State state;
    for (std::string folder = directory; folder.size() > strlen(ProgramFiles);
         folder = folder.substr(0, folder.rfind('\\')))
        if (Exists(folder))
            state["folder " + folder] = "";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((directory + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            std::string name = found.cFileName;
            std::string bytes;
            if (name != "." && name != "..")
                state["file " + name] = ReadWholeFile(directory + "\\" + name, &bytes) ? bytes : "<unreadable>";
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    for (const std::string &key : {KeyOf(Product::UninstallKey), std::string("Software\\Orlenby"),
                                   KeyOf(Product::ProductKey)})
        AddKey(&state, key);
    if (Exists(std::string(ProgramFiles) + "\\" + JournalFileName))
        state["journal"] = "";
    return state;
}

bool WriteBytes(const std::string &path, const std::string &bytes)
{
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    bool whole = file != INVALID_HANDLE_VALUE &&
                 WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                 written == bytes.size();
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return whole;
}

std::string Differences(const State &expected, const State &found)
{
    std::string text;
    for (const auto &[name, value] : expected)
        if (!found.count(name))
            text += "\n  missing: " + name;
        else if (found.at(name) != value)
            text += "\n  changed: " + name + " (" + std::to_string(found.at(name).size()) + " bytes)";
    for (const auto &[name, value] : found)
        if (!expected.count(name))
            text += "\n  left: " + name;
    return text;
}

} // namespace

class StoppedRunTest : public FlowTest, public testing::WithParamInterface<StopCase> {
protected:
    // What the machine holds before each stopped run: nothing, or an
    // install whose files, version and size differ from this one's.
    void Prepare()
    {
        if (GetParam().over == Over::EarlierInstall) {
            ASSERT_TRUE(Start(FlowInstallerPath(), "/S"));
            ASSERT_NO_FATAL_FAILURE(ExpectExitCodeZero());
            ASSERT_TRUE(MakeFile(Path(Product::DictionaryEntry).c_str(), EarlierDictionary));
            std::string uninstaller;
            ASSERT_TRUE(ReadWholeFile(Path(Product::UninstallerEntry), &uninstaller));
            ASSERT_TRUE(WriteBytes(Path(Product::UninstallerEntry), uninstaller + EarlierUninstallerTail));
            HKEY key;
            ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, KeyOf(Product::UninstallKey).c_str(), 0, KEY_SET_VALUE, &key),
                      ERROR_SUCCESS);
            RegSetValueExA(key, "DisplayVersion", 0, REG_SZ, reinterpret_cast<const BYTE *>(EarlierVersion),
                           sizeof EarlierVersion);
            RegDeleteValueA(key, "EstimatedSize");
            RegCloseKey(key);
        }
        before = ReadState(directory);
    }

    std::string Path(const char *name) const { return directory + "\\" + name; }

    // Starts a silent install that pauses at `step` and ends it there; false
    // when the install finished before that step.
    bool StopAt(int step)
    {
        std::string marker = "C:\\paused at " + std::to_string(step);
        EXPECT_TRUE(SetEnvironmentVariableA("INSTALLER_PAUSE", (std::to_string(step) + "|" + marker).c_str()));
        EXPECT_TRUE(Start(FaultInstallerPath(), "/S"));
        EXPECT_TRUE(WaitUntil(&installer, "the pause or the end",
                              [&] { return Exists(marker) || !IsRunning(installer); }));
        bool paused = Exists(marker);
        KillInstaller(&installer);
        SetEnvironmentVariableA("INSTALLER_PAUSE", nullptr);
        DeleteFileA(marker.c_str());
        return paused;
    }

    // A command line's exit code (it shows no window: /S).
    DWORD Run(const std::string &line) { return RunCommand(line); }

    // The uninstaller the stopped run left removes what there is: by the
    // listed quiet command, else started by hand. What was found is noted.
    void Remove(std::string *found)
    {
        RegistryValue quiet = ReadRegistryPath(Product::QuietUninstallStringPath);
        bool listed = quiet.result == ERROR_SUCCESS;
        bool uninstaller = Exists(Path(Product::UninstallerEntry));
        if (!uninstaller) {
            // Nothing to start; the next install undoes the stopped run. A
            // listed product always has one: over an earlier install, the
            // real name holds the earlier uninstaller or the new one at every
            // moment.
            EXPECT_FALSE(listed) << "listed, but its uninstaller is missing";
            *found = "no uninstaller";
            NextInstall(nullptr);
            return;
        }
        std::string command = listed ? std::string(quiet.bytes.c_str())
                                     : "\"" + Path(Product::UninstallerEntry) + "\" \"" + Path(RecordFileName) +
                                           "\" /S";
        *found = listed ? "listed" : "not listed, uninstaller there";
        EXPECT_EQ(Run(command + " /LOG=" + Log), 0u) << command;
        // The uninstaller's temporary copy ends a moment after the result,
        // with its own last line in the log, which it holds open (and the
        // running lock) until it ends. The directory is not listed
        // meanwhile: a listing holds it open, and the copy could not remove
        // it.
        State empty;
        std::string log;
        for (int attempt = 0; attempt < 100; ++attempt) {
            ReadWholeFile(Log, &log);
            size_t first = log.find("exit code");
            if (first != std::string::npos && log.find("exit code", first + 1) != std::string::npos &&
                DeleteFileA(Log))
                break;
            Sleep(100);
        }
        EXPECT_EQ(Differences(empty, ReadState(directory)), "") << log;
    }

    // A run stopped after its commit (the journal's deletion, before its
    // kept copies were deleted) is a finished install: it stays, and the
    // earlier one is made again for the next step.
    void NextInstall(std::string *found)
    {
        bool committed = !Exists(std::string(ProgramFiles) + "\\" + JournalFileName);
        if (found)
            *found = committed ? "committed" : "journal";
        if (GetParam().then != Then::NextInteractive) {
            EXPECT_TRUE(Start(FlowInstallerPath(), "/S /D=Quenlit"));
            DWORD exitCode = 99;
            EXPECT_TRUE(WaitForExit(&installer, &exitCode));
            EXPECT_EQ(exitCode, static_cast<DWORD>(ExitBadCommandLine));
        } else {
            EXPECT_TRUE(Start());
            EXPECT_TRUE(WaitForPage(&installer, PageKind::Welcome));
        }
        KillInstaller(&installer);
        if (!committed) {
            EXPECT_EQ(Differences(before, ReadState(directory)), "");
            return;
        }
        ExpectInstalled(directory);
        ASSERT_EQ(GetParam().over, Over::EarlierInstall) << "a first install has no kept copies to delete";
        Prepare();
    }

    const std::string directory = DefaultInstallDirectory();
    State before;
};

TEST_P(StoppedRunTest, TheNextRunRestoresTheStateBeforeItOrRemovesTheProduct)
{
    const StopCase &stop = GetParam();
    ASSERT_NO_FATAL_FAILURE(Prepare());
    std::map<std::string, std::string> seen;
    int step = stop.first;
    for (; step <= stop.last; ++step) {
        SCOPED_TRACE("stopped at step " + std::to_string(step));
        if (!StopAt(step))
            break;
        std::string found;
        if (stop.then == Then::Remove) {
            Remove(&found);
            // The earlier install again for the next step.
            if (stop.over == Over::EarlierInstall && ReadState(directory) != before)
                ASSERT_NO_FATAL_FAILURE(Prepare());
        } else {
            NextInstall(&found);
        }
        seen[found] += " " + std::to_string(step);
        if (HasFatalFailure())
            return;
    }
    for (const auto &[found, steps] : seen)
        printf("%s:%s\n", found.c_str(), steps.c_str());
    printf("stopped at steps %d to %d%s\n", stop.first, step - 1, step <= stop.last ? ", then it finished" : "");
}

static std::vector<StopCase> StopCases()
{
    std::vector<StopCase> cases;
    for (Over over : {Over::Nothing, Over::EarlierInstall})
        for (Then then : {Then::Remove, Then::NextSilent, Then::NextInteractive})
            for (int first = 1; first <= 101; first += 25)
                cases.push_back({over, then, first, first + 24});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Steps, StoppedRunTest, testing::ValuesIn(StopCases()),
                         [](const testing::TestParamInfo<StopCase> &info) {
                             return std::string(info.param.over == Over::Nothing ? "FirstInstall" : "Upgrade") +
                                    Name(info.param.then) + "From" + std::to_string(info.param.first);
                         });
