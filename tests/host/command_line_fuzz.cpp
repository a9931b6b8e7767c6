// libFuzzer target of the command line. The first input byte picks the
// options accepted, the rest is the line. The parse must never read past
// the line, every text it gives must be terminated within its buffer, a
// refused line gives no directory or record, and a line that parses is
// parsed the same way again. Run by tools/fuzz-command-line.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "base/command_line.h"

namespace {
void Check(bool condition)
{
    if (!condition)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    unsigned accepted = data[0] & 31u;
    std::unique_ptr<char[]> line(new char[size]);
    memcpy(line.get(), data + 1, size - 1);
    line[size - 1] = '\0';

    const char *arguments = SkipProgramName(line.get());
    Check(arguments >= line.get() && arguments <= line.get() + strlen(line.get()));

    CommandOptions options;
    bool valid = ParseCommandLine(line.get(), accepted, &options);
    Check(memchr(options.log, '\0', PathTextSize) != nullptr);
    Check(memchr(options.directory, '\0', PathTextSize) != nullptr);
    Check(memchr(options.record, '\0', PathTextSize) != nullptr);
    if (!valid) {
        Check((options.given & ~static_cast<unsigned>(OptionSilent | OptionLog)) == 0);
        Check(options.directory[0] == '\0' && options.record[0] == '\0');
    } else {
        Check((options.given & ~accepted) == 0);
        CommandOptions again;
        Check(ParseCommandLine(line.get(), accepted, &again));
        Check(memcmp(&again, &options, sizeof options) == 0);
    }
    if (options.given & OptionLog)
        Check(options.log[0] != '\0');
    return 0;
}
