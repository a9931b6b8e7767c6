// libFuzzer target of the install record reader, which reads a file that
// anyone with write access to the install folder can change. The first
// byte picks the install directory, the rest is the record. A parse never
// reads past its input, and what it accepts names nothing outside the
// directory's fixed candidates. Each input is read in both code pages the
// programs may have (UTF-8, or a legacy one); in UTF-8 a valid record is
// whole UTF-8 text. Run by tools/fuzz-record.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "install/install_record.h"

namespace {

const char *const Directories[] = {
    "C:\\Program Files\\Orlenby\\Quenlit",
    "C:\\Q",
    "D:\\a\\b\\c\\d\\e\\f\\g\\h\\i\\j\\k\\l\\m\\n\\o\\p\\q\\r\\s\\t\\u\\v\\w\\x\\y\\z",
    "C:\\Program Files\\Orlenby\\Quenlit\\", // not normalized: refused
    "\\\\server\\share\\Quenlit",             // not a local path: refused
    "C:\\\xD0\x9F\xD1\x80\xD0\xBE\\\xE8\xAF\x8D\xE5\x85\xB8", // C:\Про\词典: clean in UTF-8 only
};
constexpr size_t DirectoryCount = sizeof Directories / sizeof Directories[0];

} // namespace

static void ReadRecord(const char *directory, const char *input, size_t size)
{
    // A block of exactly the record's size, so that AddressSanitizer
    // reports a read one byte past it.
    std::unique_ptr<char[]> text(new char[size ? size : 1]);
    if (size > 0)
        memcpy(text.get(), input, size);

    InstallRecord record;
    RecordProblem problem = ParseInstallRecord(directory, text.get(), size, &record);
    if (problem == RecordValid) {
        size_t ends[MaxDirectoryLevels];
        if (!IsCleanDirectory(directory) || record.levels != DirectoryLevels(directory, ends) ||
            record.problemLine != 0 || (record.files >> RecordFileCount) != 0 ||
            (record.keys >> RecordKeyCount) != 0)
            abort();
        for (int i = record.levels; i < MaxDirectoryLevels; ++i)
            if (record.made[i])
                abort();
        if (!IsWholeText(text.get(), size))
            abort();
    } else if (record.files || record.keys) {
        abort();
    }
    if (RecordProblemText(problem)[0] == '\0' && problem != RecordValid)
        abort();

    // The same bytes as a record's path, as the uninstaller's command line
    // gives it: a directory it accepts is clean and lies before the name.
    char path[PathTextSize];
    char named[PathTextSize];
    if (NormalizePath(text.get(), size, path) && RecordDirectory(path, named)) {
        if (!IsCleanDirectory(named) || strncmp(named, path, strlen(named)) != 0)
            abort();
    }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *input, size_t size)
{
    if (size == 0)
        return 0;
    const char *directory = Directories[input[0] % DirectoryCount];
    for (bool utf8 : {false, true}) {
        TextIsUtf8 = utf8;
        ReadRecord(directory, reinterpret_cast<const char *>(input + 1), size - 1);
    }
    return 0;
}
