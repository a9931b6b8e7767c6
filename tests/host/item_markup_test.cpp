// The item markup, on the host under the sanitizers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chooser/item_markup.h"

namespace {
struct Field {
    char type;
    std::string value;
    bool operator==(const Field &other) const { return type == other.type && value == other.value; }
};

std::ostream &operator<<(std::ostream &out, const Field &field)
{
    return out << field.type << ":" << field.value;
}

// Every field of `text`, as a caller walks an item.
std::vector<Field> Fields(const std::string &text, size_t capacity = 260)
{
    std::vector<Field> fields;
    std::vector<char> value(capacity);
    for (const char *at = text.c_str(); *at != '\0';) {
        char type = '?';
        const char *next = ParseMarkupField(at, &type, value.data(), capacity);
        if (next <= at || next > text.c_str() + text.size()) {
            ADD_FAILURE() << "the cursor went to offset " << next - text.c_str();
            break;
        }
        fields.push_back({type, value.data()});
        at = next;
    }
    return fields;
}
} // namespace

TEST(ItemMarkupTest, FieldsOfWholeTexts)
{
    static const struct {
        const char *text;
        std::vector<Field> fields;
    } cases[] = {
        {"abc", {{'s', "abc"}}},
        {"\\t16\\l1234 5\\sWindows", {{'t', "16"}, {'l', "1234 5"}, {'s', "Windows"}}},
        {"\\l1234 5\\sC:\\\\", {{'l', "1234 5"}, {'s', "C:\\"}}},
        {"\\s", {{'s', ""}}},
        {"\\t\\s", {{'t', ""}, {'s', ""}}},
        {"", {}},
        {"\\sa\\\\b\\t4", {{'s', "a\\b"}, {'t', "4"}}},
        {"lead\\sx", {{'s', "lead"}, {'s', "x"}}},
        {"\\c", {{'c', ""}}},
        {"\\zany\\s", {{'z', "any"}, {'s', ""}}},
        // A backslash before a quote is the quote, inside a value.
        {"\\sSay \\\"hi\\\"", {{'s', "Say \"hi\""}}},
        // At the start of a field it introduces, as any backslash does.
        {"\\\"x", {{'"', "x"}}},
        {"\\\\x", {{'\\', "x"}}},
        // A lone backslash at the end ends the parse on the NUL.
        {"\\sab\\", {{'s', "ab"}}},
        {"\\sab\\t\\", {{'s', "ab"}, {'t', ""}}},
        {"\\", {{'\0', ""}}},
        // Bytes above 0x7F are values like any other.
        {"\\s\xe9t\xe9", {{'s', "\xe9t\xe9"}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Fields(c.text), c.fields);
    }
}

TEST(ItemMarkupTest, ParseReturnsTheNextIntroducerOrTheNul)
{
    const char *text = "\\t16\\l1234 5\\sWindows";
    char type;
    char value[32];
    const char *at = ParseMarkupField(text, &type, value, sizeof value);
    EXPECT_EQ(at, text + 4);
    at = ParseMarkupField(at, &type, value, sizeof value);
    EXPECT_EQ(at, text + 12);
    at = ParseMarkupField(at, &type, value, sizeof value);
    EXPECT_EQ(at, text + strlen(text));
}

TEST(ItemMarkupTest, ValuesAreCutToTheirBufferAndTheCursorStillMovesPast)
{
    static const struct {
        const char *text;
        size_t capacity;
        const char *value;
        size_t end;
    } cases[] = {
        {"\\sWindows\\t4", 4, "Win", 9},
        {"\\sWindows", 8, "Windows", 9},
        {"\\sWindows", 1, "", 9},
        {"\\sa\\\\b\\\\c", 3, "a\\", 9},
        {"\\sa\\\"b", 3, "a\"", 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        std::vector<char> value(c.capacity, 'x');
        char type;
        const char *end = ParseMarkupField(c.text, &type, value.data(), c.capacity);
        EXPECT_EQ(end - c.text, static_cast<ptrdiff_t>(c.end));
        EXPECT_STREQ(value.data(), c.value);
    }
    // No buffer at all: nothing is written, the field is still passed over.
    char type = 0;
    const char *text = "\\tab\\s";
    EXPECT_EQ(ParseMarkupField(text, &type, nullptr, 0), text + 4);
    EXPECT_EQ(type, 't');
}

TEST(ItemMarkupTest, EscapeDoublesBackslashesAndQuotesWhenTheTextFits)
{
    static const struct {
        const char *source;
        size_t capacity;
        const char *escaped; // null: does not fit
    } cases[] = {
        {"C:\\", 64, "C:\\\\"},
        {"C:\\", 5, "C:\\\\"},
        {"C:\\", 4, nullptr},
        {"a\"b", 5, "a\\\"b"},
        {"a\"b", 4, nullptr},
        {"plain", 6, "plain"},
        {"plain", 5, nullptr},
        {"", 1, ""},
        {"", 0, nullptr},
        {"\\\\", 5, "\\\\\\\\"},
        // The cut would fall between a backslash and the byte it escapes.
        {"ab\\", 4, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.source) + " in " + std::to_string(c.capacity));
        std::vector<char> destination(c.capacity + 1, 'x');
        char *result = EscapeMarkup(destination.data(), c.capacity, c.source);
        if (c.escaped) {
            EXPECT_EQ(result, destination.data());
            EXPECT_STREQ(destination.data(), c.escaped);
        } else {
            EXPECT_EQ(result, nullptr);
            if (c.capacity > 0)
                EXPECT_EQ(destination[0], '\0');
        }
        // Never a byte past the capacity.
        EXPECT_EQ(destination[c.capacity], 'x');
    }
}

TEST(ItemMarkupTest, EscapedTextsReadBackAsTheOriginalInAnyField)
{
    static const char *const sources[] = {
        "C:\\", "Program Files", "a\\b", "\\\\server\\share", "say \"x\"", "\"", "\\", "ends\\", "\\t", "",
        "\x80\xff",
    };
    for (const char *source : sources) {
        SCOPED_TRACE(source);
        char escaped[64];
        ASSERT_NE(EscapeMarkup(escaped, sizeof escaped, source), nullptr);
        EXPECT_EQ(Fields(std::string("\\t8\\l1 2\\s") + escaped),
                  (std::vector<Field>{{'t', "8"}, {'l', "1 2"}, {'s', source}}));
        EXPECT_EQ(Fields(std::string("\\s") + escaped + "\\t4"),
                  (std::vector<Field>{{'s', source}, {'t', "4"}}));
    }
}

// What an item tells beyond its drawing: its caption (the name a screen
// reader speaks) and its indentation (the level in the path).
TEST(ItemMarkupTest, CaptionAndIndentationOfWholeItems)
{
    static const struct {
        const char *text;
        const char *caption; // "(kept)": the buffer is left alone
        int indent;          // -1: none
    } cases[] = {
        {"\\t16\\l1234 5\\sProgram Files", "Program Files", 16},
        {"\\l-1 3\\sC:\\\\", "C:\\", -1},
        {"Windows", "Windows", -1},
        {"\\t8\\l1 2", "(kept)", 8},
        {"", "(kept)", -1},
        // The last caption wins, the first indentation.
        {"\\sa\\t4\\sb\\t8", "b", 4},
        // An indentation that is no number is not one.
        {"\\tabc\\sx", "x", -1},
        {"\\t\\sx", "x", -1},
        {"\\t-8\\sx", "x", -8},
        {"\\s\\t0", "", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        char caption[260] = "(kept)";
        MarkupCaption(c.text, caption, sizeof caption);
        EXPECT_STREQ(caption, c.caption);
        int indent = -1;
        EXPECT_EQ(MarkupIndent(c.text, &indent), c.indent != -1);
        EXPECT_EQ(indent, c.indent);
    }
    // A caption longer than its buffer is cut, its NUL kept.
    char caption[4] = "xyz";
    MarkupCaption("\\sabcdef", caption, sizeof caption);
    EXPECT_STREQ(caption, "abc");
}
