/*
 * Tests EditedTextFile, which decodes a file's bytes into lines and turns edited lines back into
 * bytes, and entryDisplayText, which makes the short text lists show. A table of cases pairs bytes
 * read with edited lines, each tagged with the read line it came from, and the bytes expected
 * back. Lines left alone must keep their exact bytes and line end, while changed or new lines take
 * an encoding and line end chosen from the rest of the file. Further tests cover decoding, refusal
 * of characters a line's encoding cannot hold, and how long entries are cut.
 */
#include "textfile/edited_text_file.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "textfile/entry_text.h"

namespace {

using textfile::EditedTextFile;

// Source literals such as "é" are UTF-8, so this makes them characters; raw file bytes are written
// as escapes instead, so "\xe9" is one byte.
QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// How edited lines map back onto the lines that were read: each edited line names the read
// line it grew from (its block's origin in the editor), or -1.
struct EditCase {
  // Becomes the generated test's name through the lambda at the end of the instantiation, so it
  // must be a valid, unique identifier.
  const char* name;
  std::string read;
  // Each edited line's int is the 0-based index of the read line it grew from, or -1 for a line
  // with no origin.
  std::vector<textfile::EditedLine> edited;
  // The exact bytes bytesFor must return, line ends included.
  std::string written;
};

class EditedLines : public testing::TestWithParam<EditCase> {};

// Every case must be writable; a refused character would make unwritable set and fail the first
// check.
TEST_P(EditedLines, KeepTheBytesAndLineEndOfEveryLineLeftAlone) {
  const EditCase& c = GetParam();
  const textfile::EditedBytes edited = EditedTextFile(c.read).bytesFor(c.edited);
  EXPECT_FALSE(edited.unwritable.has_value());
  EXPECT_EQ(edited.bytes, c.written);
}

// Worked example, the CRLF tie: "a\r\nb\nc\rd" has one CRLF, one LF and one CR, so the new line
// takes CRLF. The changed "b!" is also written with CRLF, not its own LF, while the untouched "a",
// "c" and "d" keep theirs. Likewise "\xe9a", "\xe9b" and "\xc3\xa9c" give two Windows-1252 lines
// to one UTF-8 line, so the new "én" is written as "\xe9n".
INSTANTIATE_TEST_SUITE_P(
    Table, EditedLines,
    testing::Values(EditCase{"LineInsertedAboveKeepsTheLinesBelow",
                             "\xe9t\xe9\n\xc3\xbc\n",
                             {{"new", -1}, {u("été"), 0}, {u("ü"), 1}},
                             "new\n\xe9t\xe9\n\xc3\xbc\n"},
                    EditCase{"LinesSwappedKeepTheirBytes",
                             "\xe9\n\xc3\xa9x\n",
                             {{u("éx"), 1}, {u("é"), 0}},
                             "\xc3\xa9x\n\xe9\n"},
                    EditCase{"LinesOfEqualTextKeepTheirOwnBytes",
                             "caf\xe9\ncaf\xc3\xa9\n",
                             {{u("café"), 1}},
                             "caf\xc3\xa9\n"},
                    EditCase{"LineSplitOffItsBlockFindsItsBytesByText",
                             "a\n\xe9\n",
                             {{"a", 0}, {"", 1}, {u("é"), -1}},
                             "a\n\n\xe9\n"},
                    EditCase{"ChangedLineKeepsItsEncodingNewLineTakesTheMostCommon",
                             "\xe9"
                             "a\n\xe9"
                             "b\n\xc3\xa9"
                             "c\n",
                             {{u("éa"), 0}, {u("éb!"), 1}, {u("éc"), 2}, {u("én"), -1}},
                             "\xe9"
                             "a\n\xe9"
                             "b!\n\xc3\xa9"
                             "c\n\xe9n\n"},
                    EditCase{"AsciiLinesDoNotOutvoteTheOthers",
                             "a\nb\nc\n\xe9\n",
                             {{"a", 0}, {"b", 1}, {"c", 2}, {u("é"), 3}, {u("ü"), -1}},
                             "a\nb\nc\n\xe9\n\xfc\n"},
                    EditCase{"Windows1252PunctuationIsWrittenBackInWindows1252",
                             "\x93q\x94\n",
                             {{u("\u201cq\u201d \u2013 \u20ac"), 0}},
                             "\x93q\x94 \x96 \x80\n"},
                    EditCase{"Windows1252BytesThatWouldReadAsUtf8AreWrittenAsUtf8",
                             "\xe9\n",
                             {{u("é"), 0}, {u("Ã©"), -1}},
                             "\xe9\n\xc3\x83\xc2\xa9\n"},
                    EditCase{"CharactersAreWrittenAsGivenStandInSymbolsIncluded",
                             "x\ny\n",
                             {{u("x\u2029"), 0}, {u("y\u204b"), 1}},
                             "x\xe2\x80\xa9\ny\xe2\x81\x8b\n"},
                    EditCase{"UntouchedLinesKeepTheirLineEndsNewOnesTakeCrlfOnATie",
                             "a\r\nb\nc\rd",
                             {{"a", 0}, {"b!", 1}, {"c", 2}, {"new", -1}, {"d", 3}},
                             "a\r\nb!\r\nc\rnew\r\nd"},
                    EditCase{"NewLinesTakeTheMostCommonLineEnd",
                             "a\nb\nc\r\n",
                             {{"a", 0}, {"x", -1}, {"b", 1}, {"c", 2}},
                             "a\nx\nb\nc\r\n"},
                    EditCase{
                        "LastLineWithoutAnEndMovedUpGetsOne", "a\nb", {{"b", 1}, {"a", 0}}, "b\na"},
                    EditCase{"FileWithNoLineEndYetTakesCrlf", "a", {{"a", 0}, {"b", -1}}, "a\r\nb"},
                    EditCase{"EmptyTextBoxOfAnEmptyFileWritesNothing", "", {{"", -1}}, ""},
                    EditCase{"EmptiedTextBoxWritesOneEmptyLine", "a\nb\n", {{"", 0}}, "\n"},
                    EditCase{"ByteOrderMarkStaysWhenTheFirstLineGoes",
                             "\xef\xbb\xbfone\ntwo\n",
                             {{"two", 1}},
                             "\xef\xbb\xbftwo\n"}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

// The byte order mark is not part of the first line's text, "\xfc" decodes as Windows-1252 "ü",
// and U+2028 and control byte 0x01 stay inside their line rather than splitting it.
TEST(EditedTextFile, DecodesEachLineAsTheBookListDecodesIt) {
  const EditedTextFile file("\xef\xbb\xbf\xc3\xbc\n\xfc\n\x93q\x94\na\xe2\x80\xa8\x01\n");
  EXPECT_EQ(file.lines(), QStringList({u("ü"), u("ü"), u("\u201cq\u201d"), u("a\u2028\x01")}));
  // Read and saved unchanged, every byte stays.
  std::vector<textfile::EditedLine> unchanged;
  // Each line names its own position as its origin, which is how an untouched editor maps its
  // lines back.
  for (const QString& line : file.lines()) unchanged.push_back({line, int(unchanged.size())});
  EXPECT_EQ(file.bytesFor(unchanged).bytes, file.bytesRead());
}

TEST(EditedTextFile, RefusesACharacterTheLinesEncodingCannotHold) {
  const EditedTextFile file("caf\xe9\nplain\n");
  const textfile::EditedBytes edited = file.bytesFor({{u("café ↵"), 0}, {"plain", 1}});
  ASSERT_TRUE(edited.unwritable.has_value());
  EXPECT_TRUE(edited.bytes.empty());
  EXPECT_EQ(edited.unwritable->message(),
            u("Nothing was saved: \"↵\" (U+21B5) on line 1 cannot be written in Windows-1252, the "
              "encoding of that line."));
  // A separator or control character is named by its mark, so the message stays one line.
  const auto separator = file.bytesFor({{u("caf\u00e9\u2028"), 0}}).unwritable;
  ASSERT_TRUE(separator.has_value());
  EXPECT_EQ(separator->message(),
            u("Nothing was saved: \"↵\" (U+2028) on line 1 cannot be written in Windows-1252, the "
              "encoding of that line."));
  // A lone surrogate has no UTF-8 form at all.
  const auto lone =
      EditedTextFile("x\n").bytesFor({{"x", 0}, {QString(QChar(0xd800)), -1}}).unwritable;
  ASSERT_TRUE(lone.has_value());
  EXPECT_EQ(lone->lineNumber, 2);
  EXPECT_EQ(lone->encoding, textfile::TextEncoding::Utf8);
}

// Up to kShownEntryCharacters characters are shown whole; a longer entry keeps that many and gains
// an ellipsis (U+2026).
TEST(EntryDisplayText, ShowsStandInsAndCutsLongEntriesAtACharacter) {
  using textfile::entryDisplayText;
  using textfile::kShownEntryCharacters;
  const qsizetype limit = static_cast<qsizetype>(kShownEntryCharacters);
  EXPECT_EQ(entryDisplayText(std::string(limit, 'a')), QString(limit, 'a'));

  // Lists show the stand-ins the editors show.
  EXPECT_EQ(entryDisplayText("a\xe2\x80\xa8"
                             "b"),
            u("a\u21b5b"));

  // One MiB of 'x' still shows only limit characters plus the ellipsis.
  const QString cut = entryDisplayText(std::string(1 << 20, 'x'));
  EXPECT_EQ(cut, QString(limit, 'x') + QChar(0x2026));

  // "é" is two bytes in UTF-8; a stray byte far past the cut still makes the entry Latin-1.
  std::string utf8;
  for (int i = 0; i < 1000; ++i) utf8 += "\xc3\xa9";
  EXPECT_EQ(entryDisplayText(utf8), QString(limit, QChar(0xe9)) + QChar(0x2026));
  // The "\xff" lies past anything shown, yet the whole entry decodes as Latin-1, so each "é"
  // becomes the two characters "Ã©" and limit / 2 pairs fill the limit.
  EXPECT_EQ(entryDisplayText(utf8 + "\xff"), u("Ã©").repeated(limit / 2) + QChar(0x2026));
}

}  // namespace
