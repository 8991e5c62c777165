#include <gtest/gtest.h>

#include "printing/sheet_printing.h"
#include "tests/support/recording_printer.h"
#include "tests/support/widgets.h"

namespace {

TEST(PrtText, SetsFontThenPositionThenPrints) {
  auto record = std::make_shared<testsupport::PrintRecord>();
  testsupport::RecordingPrinter printer(record);
  printing::PrtText(printer, "abc", 35, 2, 1, 250, "Courier New", 8.25f, true);
  EXPECT_EQ(record->log, QStringList({"FontSize 8.25", "FontName Courier New", "FontBold true",
                                      "CurrentX 8750", "CurrentY 750", "Print abc"}));
}

struct OrderCase {
  const char* name;
  long long pages;
  printing::Sides sides;
  bool reversed;
  QList<int> order;
};

class SheetSideOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(SheetSideOrder, ListsThePagesWhoseSheetSidesArePrinted) {
  EXPECT_EQ(printing::sheetSideOrder(GetParam().pages, GetParam().sides, GetParam().reversed),
            GetParam().order);
}

INSTANTIATE_TEST_SUITE_P(
    Booklets, SheetSideOrder,
    testing::Values(OrderCase{"four_pages", 4, printing::Sides::All, false, {1, 2}},
                    OrderCase{"eight_pages", 8, printing::Sides::All, false, {1, 2, 3, 4}},
                    OrderCase{"fronts_are_odd", 12, printing::Sides::Fronts, false, {1, 3, 5}},
                    OrderCase{"backs_are_even", 12, printing::Sides::Backs, false, {2, 4, 6}},
                    OrderCase{"backs_reversed", 12, printing::Sides::Backs, true, {6, 4, 2}},
                    OrderCase{"no_book", 0, printing::Sides::All, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

#include "printing/system_printer.h"

namespace {

// The test runs with CUPS_SERVER naming a scheduler that is not there.
TEST(SystemPrinter, WithoutASchedulerSaysSoAndPrintsNothing) {
  printing::SystemPrinter printer;
  EXPECT_EQ(printer.errorString(), "No print scheduler answers at /nonexistent/cups.sock");
  EXPECT_FALSE(printer.Print("x"));
  EXPECT_FALSE(printer.EndDoc());
}

}  // namespace
