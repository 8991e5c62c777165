/*
 * Drives a Book's page field through NextPage, PreviousPage and ApplyTypedPage, then checks the
 * text written back and the pages shown on each side of the sheet. A move reads the field as a
 * number, steps it or checks it against the page count, and writes it back in plain form. Text
 * that is not a number is left alone, and before any load nothing moves.
 */
#include <string>

#include "tests/booklet/book_fixture.h"

namespace booklet {
namespace {

using Navigation = BookTest;

enum class Command { Next, Previous, Typed };

// Maps each Command to its Book call, so one table can drive all three moves.
void run(Book& book, Command command) {
  switch (command) {
    case Command::Next:
      book.NextPage();
      break;
    case Command::Previous:
      book.PreviousPage();
      break;
    case Command::Typed:
      book.ApplyTypedPage();
      break;
  }
}

struct MoveCase {
  const char* name;
  int textLines;  // 10 give four pages, 101 give eight
  const char* field;
  Command command;
  const char* expected;
};

class PageMoves : public BookTest, public testing::WithParamInterface<MoveCase> {};

TEST_P(PageMoves, WriteThePageBack) {
  Book book = loaded(numberedLines(GetParam().textLines));
  book.setPageField(GetParam().field);
  run(book, GetParam().command);
  EXPECT_EQ(book.pageField(), GetParam().expected);
}

// An empty field counts as 0, so next gives 1 and previous gives -1. Next wraps from the last page
// to 1, previous stays on 1, and any page past the end gives 1; otherwise there is no floor, so
// next from -1 gives 0. A typed page that passes is kept exactly as typed, spaces included. In the
// last row, 3.9999999999999991 + 1 is written with fifteen significant digits as "5", which is
// past the 4 pages, so the field wraps to 1.
INSTANTIATE_TEST_SUITE_P(
    Moves, PageMoves,
    testing::Values(MoveCase{"next_wraps_from_the_last_page", 10, "4", Command::Next, "1"},
                    MoveCase{"next_moves_up", 10, "2", Command::Next, "3"},
                    MoveCase{"previous_stays_on_page_one", 10, "1", Command::Previous, "1"},
                    MoveCase{"previous_moves_down", 10, "3", Command::Previous, "2"},
                    MoveCase{"next_from_an_empty_field", 10, "", Command::Next, "1"},
                    MoveCase{"previous_from_an_empty_field", 10, "", Command::Previous, "-1"},
                    MoveCase{"next_keeps_a_fraction", 10, "2.5", Command::Next, "3.5"},
                    MoveCase{"next_from_minus_one_gives_zero", 10, "-1", Command::Next, "0"},
                    MoveCase{"previous_past_the_end_gives_one", 10, "7", Command::Previous, "1"},
                    MoveCase{"typed_past_the_end_gives_one", 101, "9", Command::Typed, "1"},
                    MoveCase{"typed_last_page_stays", 101, "8", Command::Typed, "8"},
                    MoveCase{"typed_zero_passes", 101, "0", Command::Typed, "0"},
                    MoveCase{"typed_fraction_passes", 101, "2.5", Command::Typed, "2.5"},
                    MoveCase{"typed_spaces_kept", 101, " 5 ", Command::Typed, " 5 "},
                    MoveCase{"typed_text_changes_nothing", 101, "five", Command::Typed, "five"},
                    MoveCase{"next_on_text_changes_nothing", 101, "five", Command::Next, "five"},
                    MoveCase{"previous_on_text_changes_nothing", 101, "x", Command::Previous, "x"},
                    MoveCase{"next_past_any_book", 101, "99999999999999999999", Command::Next, "1"},
                    MoveCase{"next_on_a_large_negative_page_writes_digits", 10,
                             "-10000000000000000", Command::Next, "-10000000000000000"},
                    MoveCase{"previous_to_a_tiny_fraction_writes_digits", 10, "1.00000001",
                             Command::Previous, "0.00000000999999993922529"},
                    MoveCase{"next_that_the_written_form_rounds_past_the_end_wraps", 10,
                             "3.9999999999999991", Command::Next, "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Page 5 shows on the right side, with page 4 on its left.
TEST_F(Navigation, TypedFiveOnAnEightPageBookShowsPagesFourAndFive) {
  Book book = loaded(numberedLines(101));
  book.setPageField("5");
  book.ApplyTypedPage();
  EXPECT_EQ(texts(book.pageList(Side::Left)), page(book, 4));
  EXPECT_EQ(texts(book.pageList(Side::Right)), page(book, 5));
}

// The first Next after a load shows page 2 on the left, and moving back shows page 1 on the right.
TEST_F(Navigation, MovesRefreshTheSheetSide) {
  Book book = loaded(numberedLines(101));
  book.NextPage();
  EXPECT_EQ(texts(book.pageList(Side::Left)), page(book, 2));
  book.PreviousPage();
  EXPECT_EQ(texts(book.pageList(Side::Right)), page(book, 1));
}

TEST_F(Navigation, TypedTextRefreshesNothing) {
  Book book = loaded(numberedLines(101));
  book.PagesShow();
  const auto left = texts(book.pageList(Side::Left));
  book.setPageField("x");
  book.ApplyTypedPage();
  EXPECT_EQ(texts(book.pageList(Side::Left)), left);
}

TEST_F(Navigation, NothingMovesBeforeAnyLoad) {
  for (Command command : {Command::Next, Command::Previous, Command::Typed}) {
    Book book;
    book.setPageField("3");
    run(book, command);
    EXPECT_EQ(book.pageField(), "3");
    EXPECT_TRUE(book.pageList(Side::Left).empty());
  }
}

// LoadFile() without a path leaves zero pages, so every page is past the end and both moves write
// "1" without filling a side.
TEST_F(Navigation, AfterALoadWithNoFileMovesComeToPageOneWithoutAView) {
  Book book;
  ASSERT_FALSE(book.LoadFile());
  book.setPageField("3");
  book.NextPage();
  EXPECT_EQ(book.pageField(), "1");
  book.setPageField("2");
  book.PreviousPage();
  EXPECT_EQ(book.pageField(), "1");
  EXPECT_TRUE(book.pageList(Side::Left).empty());
}

}  // namespace
}  // namespace booklet
