#include "textfile/edited_text_file.h"

#include <gtest/gtest.h>
#include <string>

#include "textfile/entry_text.h"

namespace {

using textfile::EditedTextFile;

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

// How lines edited in a text box map back onto the lines that were read.
struct EditCase {
  const char* name;
  std::string read;
  QStringList shown;  // the text box's lines after the edit
  std::string written;
};

class EditedLines : public testing::TestWithParam<EditCase> {};

TEST_P(EditedLines, KeepTheBytesOfEveryLineLeftAlone) {
  const EditCase& c = GetParam();
  const textfile::EditedBytes edited = EditedTextFile(c.read).bytesFor(c.shown);
  EXPECT_FALSE(edited.unwritable.has_value());
  EXPECT_EQ(edited.bytes, c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EditedLines,
    testing::Values(EditCase{"LineInsertedAboveKeepsTheLinesBelow",
                             "\xe9t\xe9\n\xc3\xbc\n",
                             {"new", u("été"), u("ü")},
                             "new\r\n\xe9t\xe9\r\n\xc3\xbc\r\n"},
                    EditCase{"LinesSwappedKeepTheirBytes",
                             "\xe9\n\xc3\xa9x\n",
                             {u("éx"), u("é")},
                             "\xc3\xa9x\r\n\xe9\r\n"},
                    EditCase{"ChangedLineKeepsItsEncodingNewLineTakesTheMostCommon",
                             "\xe9"
                             "a\n\xe9"
                             "b\n\xc3\xa9"
                             "c\n",
                             {u("éa"), u("éb!"), u("éc"), u("én")},
                             "\xe9"
                             "a\r\n\xe9"
                             "b!\r\n\xc3\xa9"
                             "c\r\n\xe9n\r\n"},
                    EditCase{"AsciiLinesDoNotOutvoteTheOthers",
                             "a\nb\nc\n\xe9\n",
                             {"a", "b", "c", u("é"), u("ü")},
                             "a\r\nb\r\nc\r\n\xe9\r\n\xfc\r\n"},
                    EditCase{"Latin1BytesThatWouldReadAsUtf8AreWrittenAsUtf8",
                             "\xe9\n",
                             {u("é"), u("Ã©")},
                             "\xe9\r\n\xc3\x83\xc2\xa9\r\n"},
                    EditCase{"TypedStandInBecomesTheCharacterItStandsFor",
                             "x\n",
                             {u("x\u204b")},
                             "x\xe2\x80\xa9\r\n"},
                    EditCase{"StandInSymbolReadFromTheFileStaysASymbol",
                             "\xe2\x81\x8b and \xe2\x80\xa9\n",
                             {u("\u204b and \u204b!")},
                             "\xe2\x81\x8b and \xe2\x80\xa9!\r\n"},
                    EditCase{"EmptyTextBoxOfAnEmptyFileWritesNothing", "", {""}, ""},
                    EditCase{"EmptiedTextBoxWritesOneEmptyLine", "a\nb\n", {""}, "\r\n"},
                    EditCase{"ByteOrderMarkStaysWhenTheFirstLineGoes",
                             "\xef\xbb\xbfone\ntwo\n",
                             {"two"},
                             "\xef\xbb\xbftwo\r\n"}),
    [](const testing::TestParamInfo<EditCase>& info) { return std::string(info.param.name); });

TEST(EditedTextFile, ShowsEachLineAsTheBookListDecodesItWithStandIns) {
  const EditedTextFile file(
      "\xef\xbb\xbf\xc3\xbc\n\xfc\na\xe2\x80\xa8"
      "b\xe2\x80\xa9"
      "c\xef\xb7\x90"
      "d\xef\xb7\x91\xc2\xa0\n");
  EXPECT_EQ(file.shownLines(),
            QStringList({u("ü"), u("ü"), u("a\u21b5b\u204bc\u2b1ad\u2327\u00a0")}));
  for (const QString& line : file.shownLines()) {
    EXPECT_EQ(textfile::withStandIns(textfile::withoutStandIns(line)), line);
  }
}

TEST(EditedTextFile, RefusesACharacterTheLinesEncodingCannotHold) {
  const EditedTextFile file("caf\xe9\nplain\n");
  const textfile::EditedBytes edited = file.bytesFor({u("café €"), "plain"});
  ASSERT_TRUE(edited.unwritable.has_value());
  EXPECT_TRUE(edited.bytes.empty());
  EXPECT_EQ(edited.unwritable->message(),
            u("Nothing was saved: \"€\" (U+20AC) on line 1 cannot be written in Latin-1, the "
              "encoding of that line."));
  // A lone surrogate has no UTF-8 form at all.
  const auto lone = EditedTextFile("x\n").bytesFor({"x", QString(QChar(0xd800))}).unwritable;
  ASSERT_TRUE(lone.has_value());
  EXPECT_EQ(lone->lineNumber, 2);
  EXPECT_EQ(lone->encoding, textfile::TextEncoding::Utf8);
}

TEST(EntryDisplayText, ShowsStandInsAndCutsLongEntriesAtACharacter) {
  using textfile::entryDisplayText;
  using textfile::kShownEntryCharacters;
  const qsizetype limit = static_cast<qsizetype>(kShownEntryCharacters);
  EXPECT_EQ(entryDisplayText(std::string(limit, 'a')), QString(limit, 'a'));

  // Lists show the stand-ins the editors show.
  EXPECT_EQ(entryDisplayText("a\xe2\x80\xa8"
                             "b"),
            u("a\u21b5b"));

  const QString cut = entryDisplayText(std::string(1 << 20, 'x'));
  EXPECT_EQ(cut, QString(limit, 'x') + QChar(0x2026));

  // "é" is two bytes in UTF-8; a stray byte far past the cut still makes the entry Latin-1.
  std::string utf8;
  for (int i = 0; i < 1000; ++i) utf8 += "\xc3\xa9";
  EXPECT_EQ(entryDisplayText(utf8), QString(limit, QChar(0xe9)) + QChar(0x2026));
  EXPECT_EQ(entryDisplayText(utf8 + "\xff"), u("Ã©").repeated(limit / 2) + QChar(0x2026));
}

}  // namespace
