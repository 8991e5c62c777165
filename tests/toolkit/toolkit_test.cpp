/*
 * Checks the toolkit's and the text helpers' pure functions through table rows and exact expected
 * values, and checks real widgets by showing them and waiting on the window system with QTest. A
 * dialog that blocks is answered from inside its own modal loop by single-shot timers armed just
 * before the call, with a late timer that rejects anything still open. The activation tests share
 * toolkit::ActivationTracker::instance() and count calls in the callbacks they give it. The
 * screen-fit tests work on fixed rectangles, except two that use the primary screen's available
 * area. The last test drives a list view over a model of a million rows made on demand.
 */
#include <QAbstractButton>
#include <QAbstractListModel>
#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QScreen>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "booklet/row_wrap.h"
#include "printing/page_area.h"
#include "printing/row_measure.h"
#include "tests/support/temp_dir.h"
#include "tests/support/widgets.h"
#include "textfile/entry_text.h"
#include "toolkit/activation_rule.h"
#include "toolkit/activation_tracker.h"
#include "toolkit/dialogs.h"
#include "toolkit/row_direction_delegate.h"
#include "toolkit/screen_fit.h"
#include "toolkit/toolkit_translations.h"
#include "toolkit/twips.h"
#include "toolkit/uniform_list_view.h"
#include "toolkit/window_setup.h"

#include <QTest>

namespace {

TEST(Twips, ConvertAtTheScreensLogicalDpi) {
  // An inch is 1440 twips, so pixels = twips × dpi / 1440: 14940 × 96 / 1440 = 996, and 255 × 96 /
  // 1440 = 17, both exact.
  EXPECT_EQ(toolkit::twipsToPixels(1440, 96), 96);
  EXPECT_EQ(toolkit::twipsToPixels(14940, 96), 996);
  EXPECT_EQ(toolkit::twipsToPixels(255, 96), 17);
  EXPECT_EQ(toolkit::twipsToPixels(1440, 120), 120);
  EXPECT_EQ(toolkit::twipsToPixels(0, 96), 0);
}

std::string wrappedHebrewLinesSecondRow() {
  std::string line;
  for (int i = 0; i < 8; ++i) line += "\u05E9\u05DC\u05D5\u05DD ";
  line += std::string(50, 'a') + " hello \u05E2\u05D5\u05DC\u05DD";
  // Wraps the line at the width of an A4 row; the test expects exactly two rows, the second
  // starting with the continuation mark.
  const std::vector<std::string> rows =
      booklet::wrapLine(line, *printing::rowMeasureOn(*printing::paperNamed("A4"), 0));
  EXPECT_EQ(rows.size(), 2u);
  // Returns a marker text instead of reading past the end, so the direction test goes on after
  // this check has failed.
  if (rows.size() < 2) return "row not found";
  EXPECT_TRUE(rows[1].starts_with(booklet::kContinuationMark));
  return rows[1];
}

TEST(RowDirection, EachListRowStandsAtTheEdgeItsFirstStrongCharacterReadsFrom) {
  // A row's ink, found on a picture of the list: where it begins and ends, in pixels.
  QListWidget list;
  // A wide list keeps the two halves far apart, so a row's side cannot be mistaken.
  list.resize(1000, 200);
  // The list is the delegate's parent and deletes it.
  list.setItemDelegate(new toolkit::RowDirectionDelegate(&list));
  const struct {
    QString text;
    bool rightToLeft;
  } rows[] = {
      {QStringLiteral("plain words"), false},
      {QStringLiteral("\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD"), true},
      {QStringLiteral("123 \u0645\u0631\u062D\u0628\u0627"), true},
      {QStringLiteral("abc \u05E9\u05DC\u05D5\u05DD"), false},
      // The second row of a wrapped Hebrew line, which begins with Latin letters, as the
      // layout gives it.
      {QString::fromStdString(wrappedHebrewLinesSecondRow()), true},
  };
  for (const auto& row : rows) list.addItem(row.text);
  list.show();
  // Takes a picture of the viewport after show, so the rows are drawn with the delegate.
  const QImage picture = list.viewport()->grab().toImage();
  const int width = list.viewport()->width();
  for (int i = 0; i < list.count(); ++i) {
    const QRect rect = list.visualItemRect(list.item(i));
    int first = width;
    int last = -1;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
      for (int x = 0; x < width; ++x) {
        // Any pixel darker than mid-grey counts as ink; first and last gather the leftmost and
        // rightmost ink over the row's full height.
        if (qGray(picture.pixel(x, y)) < 128) {
          first = std::min(first, x);
          last = std::max(last, x);
        }
      }
    }
    // first starts at width and last at -1, so a row with no ink at all fails here.
    ASSERT_GE(last, first) << rows[i].text.toStdString();
    if (rows[i].rightToLeft) {
      // A right-to-left row must begin past the middle and end within 20 pixels of the right edge;
      // a left-to-right row must do the mirror image.
      EXPECT_GT(first, width / 2) << rows[i].text.toStdString();
      EXPECT_GT(last, width - 20) << rows[i].text.toStdString();
    } else {
      EXPECT_LT(first, 20) << rows[i].text.toStdString();
      EXPECT_LT(last, width / 2) << rows[i].text.toStdString();
    }
  }
}

TEST(Dialogs, CaptionFallsBackOnTheProgramsTitle) {
  // An empty caption is replaced by the program's title; any other caption stays as it is.
  EXPECT_EQ(toolkit::captionOrTitle(""), "Foliora");
  EXPECT_EQ(toolkit::captionOrTitle("Error"), "Error");
}

TEST(Dialogs, MessageLinesEndInOneBreakWhateverTheirLineEnd) {
  // Both "\n\r" and "\r\n" count as one break, and so does a lone "\r"; a blank line made by
  // "\n\n" is kept.
  EXPECT_EQ(toolkit::shownAsLines("a\n\rb\n\r"), "a\nb\n");
  EXPECT_EQ(toolkit::shownAsLines("a\r\nb\rc\n\nd"), "a\nb\nc\n\nd");
}

TEST(Dialogs, FiltersAreSpelledAsTheToolkitWritesThem) {
  // Each "description|patterns" pair becomes "description (patterns)", with ";" between patterns
  // turned into spaces and the pairs joined by ";;".
  EXPECT_EQ(toolkit::toolkitFilter("*.txt |*.txt"), "*.txt (*.txt)");
  EXPECT_EQ(toolkit::toolkitFilter("Text|*.txt;*.text|All|*"), "Text (*.txt *.text);;All (*)");
}

TEST(EntryText, DecodesUtf8OrElseWindows1252) {
  using textfile::decodeText;
  EXPECT_EQ(decodeText("plain"), "plain");
  EXPECT_EQ(decodeText("caf\xc3\xa9"), QString::fromUtf8("café"));
  EXPECT_EQ(decodeText("caf\xe9"), QString::fromUtf8("café"));
  // A NUL byte is kept as a character, so the three bytes give three characters.
  EXPECT_EQ(decodeText(std::string_view("a\0b", 3)).size(), 3);
  // A replacement character typed as such is UTF-8; beside a byte that is not, it is not.
  EXPECT_EQ(decodeText("\xef\xbf\xbd caf\xc3\xa9"), QString::fromUtf8("\ufffd café"));
  // The whole text is decoded one way: one byte that is not UTF-8 makes every byte a Windows-1252
  // character, the replacement character's three bytes included.
  EXPECT_EQ(decodeText("\xef\xbf\xbd caf\xe9"), QString::fromUtf8("ï¿½ café"));
  EXPECT_EQ(textfile::detectEncoding("\xe2\x82\xac"), textfile::TextEncoding::Utf8);
  // A complete three-byte sequence is UTF-8; the same bytes cut short are not.
  EXPECT_EQ(textfile::detectEncoding("\xe2\x82"), textfile::TextEncoding::Windows1252);
}

// Printing decodes most lines that are not ASCII without QString; where it takes a line,
// it must read it exactly as the general decoding does, and leave every other line to it.
TEST(EntryText, PlainUtf8DecodingReadsAsTheGeneralDecodingOrDeclines) {
  // The reference the fast decoder must match: full decoding followed by control pictures.
  const auto general = [](std::string_view bytes) {
    return textfile::withControlPictures(textfile::decodeText(bytes));
  };
  // Returns whether the fast decoder took the line, and compares the two results only when it did.
  const auto checkAgrees = [&](std::string_view bytes) {
    std::u16string units;
    if (!textfile::decodePlainUtf8(bytes, units)) return false;
    EXPECT_EQ(QString::fromUtf16(units.data(), qsizetype(units.size())), general(bytes))
        << testing::PrintToString(std::string(bytes));
    return true;
  };
  struct Case {
    std::string_view bytes;
    bool taken;
  };
  const Case cases[] = {
      {"caf\xc3\xa9 \xce\xb8\xce\xac \xe5\x8d\xb0", true},  // Latin, Greek, CJK
      {"\xc2\xa0\xef\xbf\xbd\xef\xbb\xbf x", true},         // no-break space, U+FFFD, BOM
      {"\xed\x9f\xbf\xee\x80\x80", true},                    // either side of the surrogates
      {"", true},
      {"caf\xe9", false},                                    // Windows-1252
      {"a\tb", false},                                       // a tab is laid out apart
      {std::string_view("a\0b", 3), false},                  // C0 control
      {"\x7f", false},
      {"\xc2\x80 \xc2\x9f", false},                          // C1 controls
      {"\xc0\xaf", false},                                   // overlong
      {"\xe0\x9f\xbf", false},
      {"\xf0\x8f\xbf\xbf", false},
      {"\xed\xa0\x80", false},                               // a surrogate
      {"\xf4\x90\x80\x80", false},                           // past U+10FFFF
      {"\xf5\x80\x80\x80", false},
      {"\xe5\x8d", false},                                   // cut short
      {"\xbf", false},                                       // a lone continuation byte
      {"\xef\xbb\xbf\xc3\xa9", false},  // a byte order mark at the start, which Qt drops
      {"\xf0\x9f\x98\x80", false},                           // beyond the basic plane
      {"\xe5\x8d\xb0\xe5", false},                             // cut short after a whole one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(checkAgrees(c.bytes), c.taken) << testing::PrintToString(std::string(c.bytes));
  }
  // Random lines of the pieces where decoders go wrong.
  const std::string_view pieces[] = {"a", "\xc3\xa9", "\xe5\x8d\xb0", "\xf0\x9f\x98\x80", "\x80",
                                     "\xc3", "\xe5\x8d", "\xed\xa0\x80", "\xc2\x85", "\x01"};
  // A fixed seed makes the 20000 lines the same on every run.
  std::uint32_t seed = 12345;
  int taken = 0;
  for (int line = 0; line < 20000; ++line) {
    std::string bytes;
    for (int n = 0; n < 6; ++n) {
      // A linear congruential step; the uint32 arithmetic wraps modulo 2^32.
      seed = seed * 1664525 + 1013904223;
      const std::uint32_t pick = (seed >> 8) % 40;
      // pick runs from 0 to 39: below 34 it picks one of the four well-formed pieces by pick % 4,
      // and from 34 up it picks pieces[4] to pieces[9], one each. The three pieces the fast
      // decoder takes come up 26 times in 40, so a line of six has (26/40)^6 ≈ 0.075 of being all
      // of them, about 1500 lines. Some broken pieces side by side also form valid sequences, such
      // as "\xc3" then "\x80".
      bytes += pieces[pick < 34 ? pick % 4 : pick - 30];
    }
    taken += checkAgrees(bytes);
  }
  // The bounds check the mix, not a count: the fast path must both take lines and decline them.
  EXPECT_GT(taken, 1000);
  EXPECT_LT(taken, 19000);
}

TEST(EntryText, EveryWindows1252ByteReadsAsOneCharacterAndBack) {
  using textfile::TextEncoding;
  // Quotes, dashes and the euro sign; the five bytes Windows-1252 leaves undefined read as
  // in Latin-1, so that no byte is lost.
  EXPECT_EQ(textfile::decodeText("\x93q\x94 \x96 \x80 \x81\x8d\x8f\x90\x9d \xe9"),
            QString::fromUtf8("\u201cq\u201d \u2013 \u20ac \u0081\u008d\u008f\u0090\u009d é"));
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += char(byte);
  // Every one of the 256 bytes gives exactly one character, and encoding them again gives the same
  // bytes back.
  const QString decoded = textfile::decodeText(all, TextEncoding::Windows1252);
  ASSERT_EQ(decoded.size(), 256);
  EXPECT_EQ(textfile::encodeText(decoded, TextEncoding::Windows1252),
            QByteArray(all.data(), qsizetype(all.size())));

  // A character the encoding has no byte for is named, never written as a question mark.
  char32_t beyond = 0;
  EXPECT_FALSE(
      textfile::encodeText(QString::fromUtf8("a\u0080\u21b5"), TextEncoding::Windows1252, &beyond));
  // The first character without a byte is the one reported: U+0080 comes before U+21B5, which has
  // no byte either.
  EXPECT_EQ(beyond, 0x80u);  // a C1 control is no Windows-1252 character
  EXPECT_FALSE(
      textfile::encodeText(QString::fromUtf8("a\U0001F600"), TextEncoding::Windows1252, &beyond));
  EXPECT_EQ(beyond, 0x1F600u);
  // A lone low surrogate cannot be written as UTF-8, so it is reported as such.
  EXPECT_FALSE(textfile::encodeText(QString(QChar(0xdc00)), TextEncoding::Utf8, &beyond));
  EXPECT_EQ(beyond, 0xdc00u);
}

TEST(EntryText, ControlCharactersShowAsVisibleMarks) {
  using textfile::withControlPictures;
  // A C0 control becomes the picture at U+2400 plus its code, and DEL becomes U+2421; a tab is
  // kept.
  EXPECT_EQ(withControlPictures(QString::fromUtf8("a\x01\tb\x1f\x7f")),
            QString::fromUtf8("a\u2401\tb\u241f\u2421"));
  EXPECT_EQ(withControlPictures(QString(QChar(0))), QString(QChar(0x2400)));
  // C1 controls become U+FFFD, while the no-break space U+00A0 is kept.
  EXPECT_EQ(withControlPictures(QString::fromUtf8("\u0080x\u009f\u00a0")),
            QString::fromUtf8("\ufffdx\ufffd\u00a0"));
  // Lists show them too, each in the column of the character it stands for.
  EXPECT_EQ(textfile::entryDisplayText("\x01\tx\xc2\x85"),
            QString::fromUtf8("\u2401       x\ufffd"));
  // Here the text is Windows-1252, and 0x81 decodes to the C1 control U+0081, which shows as
  // U+FFFD.
  EXPECT_EQ(textfile::entryDisplayText("\x93q\x94\x81"), QString::fromUtf8("\u201cq\u201d\ufffd"));
}

TEST(EntryText, TabsReachTheNextMultipleOfEightColumns) {
  using textfile::expandTabs;
  EXPECT_EQ(expandTabs("\tx"), "        x");                  // from the first column
  // "abc" fills three columns, so the tab adds five spaces to reach column 8.
  EXPECT_EQ(expandTabs("abc\tx"), "abc     x");               // part of a stop
  EXPECT_EQ(expandTabs("12345678\tx"), "12345678        x");  // a whole stop
  // The second tab, starting on column 8, fills a whole stop of eight spaces.
  EXPECT_EQ(expandTabs("a\t\tx"), "a               x");       // one stop after another
  // A letter with its mark, and a character beyond the basic plane, each take one column.
  EXPECT_EQ(expandTabs(QString::fromUtf8("e\xcc\x81\tx")), QString::fromUtf8("e\xcc\x81       x"));
  EXPECT_EQ(expandTabs(QString::fromUtf8("\xf0\x9f\x98\x80\tx")),
            QString::fromUtf8("\xf0\x9f\x98\x80       x"));
  EXPECT_EQ(expandTabs("no tabs"), "no tabs");
}

// Sequences of focus: a window of ours (A, B), a dialog, or another application (none).
struct FocusCase {
  const char* name;
  const char* sequence;
  // The letters of the windows whose activation the rule reports, in order.
  const char* activations;
};

class ActivationRuleTable : public testing::TestWithParam<FocusCase> {};

TEST_P(ActivationRuleTable, CountsOnlyMovesBetweenOurWindows) {
  toolkit::ActivationRule rule;
  // The rule is only given addresses, so two distinct static chars stand for windows A and B.
  static const char a = 'A', b = 'B';
  std::string raised;
  // Upper case activates a window, lower case hides it, and any other letter ('d', 'n') calls
  // nothing.
  for (const char step : std::string(GetParam().sequence)) {
    // A dialog or another application takes the focus without telling the rule anything.
    if (step == 'A' || step == 'B') {
      if (rule.windowActivated(step == 'A' ? &a : &b)) raised += step;
    } else if (step == 'a' || step == 'b') {
      rule.windowHidden(step == 'a' ? &a : &b);
    }
  }
  // Example: "AnB" gives "AB", because the gap left by another application does not hide that the
  // focus moved from A to B; "AaA" gives "AA", because hiding A lets its next showing count again.
  EXPECT_EQ(raised, GetParam().activations);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ActivationRuleTable,
    testing::Values(FocusCase{"first_showing", "A", "A"},
                    FocusCase{"to_another_window_and_back", "ABA", "ABA"},
                    FocusCase{"dialog_closed", "AdA", "A"},
                    FocusCase{"back_from_another_application", "AnA", "A"},
                    FocusCase{"another_application_then_our_other_window", "AnB", "AB"},
                    FocusCase{"hidden_and_shown_again", "AaA", "AA"},
                    FocusCase{"other_window_hidden_back_to_first", "ABbA", "ABA"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ActivationTracker, RaisesActivationWhenMovingBetweenRealWindows) {
  QWidget first;
  QWidget second;
  int firstActivations = 0;
  int secondActivations = 0;
  toolkit::ActivationTracker::instance().track(&first, [&] { ++firstActivations; });
  toolkit::ActivationTracker::instance().track(&second, [&] { ++secondActivations; });
  toolkit::showModeless(&first);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
  // Showing a window counts as its first activation.
  EXPECT_EQ(firstActivations, 1);
  toolkit::showModeless(&second);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&second));
  EXPECT_EQ(secondActivations, 1);
  first.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
  EXPECT_EQ(firstActivations, 2);

  // A message box that comes and goes is not one of ours.
  QTimer::singleShot(10, [] {
    // Accepts the box from inside the modal loop of the information() call below.
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) box->accept();
  });
  QMessageBox::information(&first, "t", "x");
  first.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&first));
  // Coming back from the message box adds no activation to either window.
  EXPECT_EQ(firstActivations, 2);
  EXPECT_EQ(secondActivations, 1);
}

// Answers the first modal widget that appears, and rejects any left over.
void answerModal(std::function<void(QWidget*)> answer) {
  // answer is copied into the lambda, because the parameter is gone by the time the timer fires.
  QTimer::singleShot(10, [answer] {
    if (QWidget* modal = QApplication::activeModalWidget()) answer(modal);
  });
  QTimer::singleShot(5000, [] {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
  });
}

TEST(RealDialogs, MessageBoxShowsTextCaptionAndIcon) {
  QString caption, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  answerModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    // An ASSERT inside the lambda returns only from the lambda; the box then stays open until the
    // fallback timer rejects it.
    ASSERT_NE(box, nullptr);
    caption = box->windowTitle();
    text = box->text();
    icon = box->icon();
    box->button(QMessageBox::Ok)->click();
  });
  toolkit::QtDialogs().showMessage(nullptr, "No Text File Selected", "Error",
                                   toolkit::kExclamation);
  EXPECT_EQ(caption, "Error");
  EXPECT_EQ(text, "No Text File Selected");
  // kExclamation is shown as QMessageBox's Warning icon.
  EXPECT_EQ(icon, QMessageBox::Warning);

  answerModal([&](QWidget* modal) {
    caption = modal->windowTitle();
    qobject_cast<QDialog*>(modal)->accept();
  });
  toolkit::QtDialogs().showMessage(nullptr, "x", "", toolkit::kOkOnly);
  // An empty caption falls back on the program's title here too.
  EXPECT_EQ(caption, "Foliora");
}

// The toolkit's buttons speak the user's language; the program's own text stays as it is.
TEST(RealDialogs, ButtonsSpeakTheLocalesLanguageWhereTheSystemHasIt) {
  struct LanguageCase {
    const char* locale;
    bool translated;
    const char* cancel;
  };
  for (const LanguageCase& c : {LanguageCase{"de_DE", true, "Abbrechen"},
                                LanguageCase{"fr_FR", true, "Annuler"},
                                LanguageCase{"en_US", false, "Cancel"}}) {
    SCOPED_TRACE(c.locale);
    const auto translations = toolkit::installToolkitTranslations(QLocale(c.locale));
    // Gives null where no toolkit translation is installed for the locale; en_US gets null and
    // keeps the stock "Cancel".
    EXPECT_EQ(translations != nullptr, c.translated);
    QString cancel, text;
    answerModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      // The '&' that marks a mnemonic is removed before the text is compared.
      cancel = box->button(QMessageBox::Cancel)->text().remove(QLatin1Char('&'));
      text = box->text();
      box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_FALSE(toolkit::QtDialogs().askOkCancel(nullptr, "No Text File Selected", "", 0,
                                                   toolkit::DefaultAnswer::Cancel));
    EXPECT_EQ(cancel, c.cancel);
    EXPECT_EQ(text, "No Text File Selected");
  }
}

TEST(RealDialogs, EnterAnswersAQuestionWithItsDefault) {
  // Enter goes to the box's own default button, as a reflexive key press would.
  const auto pressEnter = [](QWidget* modal) { QTest::keyClick(modal, Qt::Key_Return); };
  answerModal(pressEnter);
  // The default is Cancel, so Enter gives false; with Ok as the default, the next call gives true.
  EXPECT_FALSE(toolkit::QtDialogs().askOkCancel(nullptr, "Replace it?", {}, toolkit::kExclamation,
                                                toolkit::DefaultAnswer::Cancel));
  answerModal(pressEnter);
  EXPECT_TRUE(toolkit::QtDialogs().askOkCancel(nullptr, "Cut?", {}, toolkit::kExclamation,
                                               toolkit::DefaultAnswer::Ok));

  QString text;
  answerModal([&](QWidget* modal) {
    text = qobject_cast<QMessageBox*>(modal)->text();
    QTest::keyClick(modal, Qt::Key_Escape);
  });
  // Escape closes the question without choosing, which is taken as Stay.
  EXPECT_EQ(toolkit::QtDialogs().askAboutUnsavedChanges(nullptr, "\"a.txt\"", "opening \"b.txt\""),
            toolkit::UnsavedChoice::Stay);
  EXPECT_EQ(text, "\"a.txt\" has unsaved changes. Save them before opening \"b.txt\"?");
}

TEST(RealDialogs, FileDialogReturnsTheChosenFileOrNothing) {
  testsupport::TempDir dir;
  const QString path = QString::fromStdString(dir.write("book.txt", "x\n"));
  QStringList filters;
  answerModal([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    filters = dialog->nameFilters();
    // The dialog leaves the name field as it is while the field has the focus, which it may
    // or may not have by now.
    if (QWidget* focus = dialog->focusWidget()) focus->clearFocus();
    dialog->selectFile(path);
    static_cast<QDialog*>(dialog)->accept();
  });
  EXPECT_EQ(toolkit::QtDialogs().chooseFileToOpen(
                nullptr, QString::fromStdString(dir.path().string()), "*.txt |*.txt"),
            path);
  // The filter given in the program's "text|pattern" form reaches the dialog in the toolkit's
  // form.
  EXPECT_EQ(filters, QStringList({"*.txt (*.txt)"}));

  answerModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  // Rejecting the dialog gives nullopt rather than an empty path.
  EXPECT_EQ(toolkit::QtDialogs().chooseFileToOpen(nullptr, "", "*.txt |*.txt"), std::nullopt);
}

TEST(RealDialogs, MessageBoxShowsFileLinesAsPlainTextAndFitsItsCaption) {
  // Text that looks like markup must show exactly as written, with "\n\r" reduced to "\n".
  const auto box = toolkit::makeMessageBox(
      nullptr, "VersionComments=<i>new</i>\n\rVersionCompanyName=<name@example.org>\n\r", {},
      toolkit::kOkOnly, QMessageBox::Ok);
  const auto* label = box->findChild<QLabel*>("qt_msgbox_label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->textFormat(), Qt::PlainText);
  EXPECT_EQ(label->text(), "VersionComments=<i>new</i>\nVersionCompanyName=<name@example.org>\n");

  const QString caption = "This Software Title=Foliora, a printer of folded booklets";
  const auto empty =
      toolkit::makeMessageBox(nullptr, "", caption, toolkit::kOkOnly, QMessageBox::Ok);
  empty->show();
  // The caption shares the title bar with the window's icon and buttons.
  constexpr int kIconAndButtons = 100;
  // The box must be at least as wide as the caption plus 100 pixels.
  EXPECT_GE(empty->width(),
            QFontMetrics(empty->font()).horizontalAdvance(caption) + kIconAndButtons);
}

struct FitCase {
  const char* name;
  QRect frame;
  QPoint fitted;
};

class ScreenFit : public testing::TestWithParam<FitCase> {};

TEST_P(ScreenFit, MovesTheFrameOntoTheAvailableArea) {
  // A 1920 × 1080 laptop at 150 % scale, less a panel of 30 pixels at the top.
  const QRect available(0, 30, 1280, 690);
  EXPECT_EQ(toolkit::fittedTopLeft(GetParam().frame, available), GetParam().fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScreenFit,
    testing::Values(FitCase{"AlreadyOnTheArea", QRect(10, 40, 400, 300), QPoint(10, 40)},
                    FitCase{"MainWindowRunningOffTheBottom",
                            QRect(QPoint(206, 125), QPoint(1207, 775)), QPoint(206, 69)},
                    FitCase{"LeftOfAndAboveTheArea", QRect(-50, 0, 400, 300), QPoint(0, 30)},
                    FitCase{"OffTheRightEdge", QRect(1200, 100, 400, 300), QPoint(880, 100)},
                    FitCase{"LargerThanTheArea", QRect(100, 100, 1500, 800), QPoint(0, 30)}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

struct SizeCase {
  const char* name;
  QSize design;
  QMargins frame;
  QSize fitted;
};

class ScreenFitSize : public testing::TestWithParam<SizeCase> {};

TEST_P(ScreenFitSize, KeepsTheDesignSizeWhereThereIsRoomAndTheRoomWhereNot) {
  // 1024 × 600 less a panel of 30 pixels at the top.
  const QRect available(0, 30, 1024, 570);
  // The frame is added to the design size before comparing: a height of 642 + 25 = 667 exceeds
  // 570, so it becomes 570 − 25 = 545, while the width 996 + 2 = 998 fits and stays.
  EXPECT_EQ(toolkit::fittedSize(GetParam().design, GetParam().frame, available),
            GetParam().fitted);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScreenFitSize,
    testing::Values(
        SizeCase{"RoomEnough", QSize(527, 500), QMargins(1, 24, 1, 1), QSize(527, 500)},
        SizeCase{"MainWindowTooTall", QSize(996, 642), QMargins(1, 24, 1, 1), QSize(996, 545)},
        SizeCase{"TooWideAndTooTall", QSize(1494, 963), QMargins(4, 30, 4, 4),
                 QSize(1016, 536)},
        SizeCase{"FitsExactlyWithItsFrame", QSize(1022, 545), QMargins(1, 24, 1, 1),
                 QSize(1022, 545)}),
    [](const testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

TEST(ScreenFit, WindowLargerThanTheScreenFitsAndScrollsItsInsideToEveryControl) {
  QWidget window;
  // Twice the screen's size in each direction at 96 dpi.
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  // At 96 dpi a pixel is 15 twips, so 30 twips per screen pixel makes the inside twice the screen
  // in each direction.
  QWidget* inside = toolkit::setUpFixedWindow(&window, "large", screen.width() * 30,
                                              screen.height() * 30);
  auto* first = new QPushButton("first", inside);
  auto* corner = new QPushButton("corner", inside);
  // Puts the corner button near the inside's bottom-right, beyond the part the window can show.
  corner->move(inside->width() - 80, inside->height() - 30);
  QWidget::setTabOrder(first, corner);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const QRect available = window.screen()->availableGeometry();
  EXPECT_TRUE(available.contains(window.frameGeometry())) << window.frameGeometry().width();
  EXPECT_EQ(inside->size(), screen * 2);

  const QRect shownCorner(corner->mapTo(&window, QPoint(0, 0)), corner->size());
  // At first the corner lies outside the window's rect.
  EXPECT_FALSE(window.rect().intersects(shownCorner));
  // Tab to the control out of view scrolls it into view.
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  first->setFocus();
  QTest::keyClick(first, Qt::Key_Tab);
  // Tab must move the focus to corner, which the setTabOrder call makes next after first.
  ASSERT_EQ(QApplication::focusWidget(), corner);
  auto* scroller = testsupport::child<QScrollArea>(&window, "insideScroller");
  ASSERT_NE(scroller, nullptr);
  const QRect scrolledCorner(corner->mapTo(scroller->viewport(), QPoint(0, 0)), corner->size());
  EXPECT_TRUE(scroller->viewport()->rect().contains(scrolledCorner));
  EXPECT_TRUE(scroller->horizontalScrollBar()->isVisible());
  EXPECT_TRUE(scroller->verticalScrollBar()->isVisible());
}

TEST(ScreenFit, WindowShownOffTheScreenIsMovedOntoIt) {
  QWidget window;
  (void)toolkit::setUpFixedWindow(&window, "placed", 9870, 5640);
  const QSize size = window.size();
  const QRect available = window.screen()->availableGeometry();
  // Only 50 pixels of the window would stay on the available area; showing the window must bring
  // it back whole.
  window.move(available.right() - 50, available.bottom() - 50);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  EXPECT_TRUE(available.contains(window.frameGeometry())) << window.frameGeometry().x();
  // Moving the window keeps its size.
  EXPECT_EQ(window.size(), size);
  // Where the window has room, its inside shows whole, without scroll bars.
  auto* scroller = testsupport::child<QScrollArea>(&window, "insideScroller");
  ASSERT_NE(scroller, nullptr);
  EXPECT_FALSE(scroller->horizontalScrollBar()->isVisible());
  EXPECT_FALSE(scroller->verticalScrollBar()->isVisible());
}

}  // namespace

namespace {

// A million rows of "row N", made when asked for.
class CountedRows : public QAbstractListModel {
 public:
  int rowCount(const QModelIndex& parent = QModelIndex()) const override {
    // A valid parent has no rows, which keeps the model a flat list.
    return parent.isValid() ? 0 : 1000000;
  }
  QVariant data(const QModelIndex& index, int role) const override {
    // Each row's text is made when asked for; no rows are stored.
    return role == Qt::DisplayRole ? QVariant(QStringLiteral("row %1").arg(index.row()))
                                   : QVariant();
  }
};

TEST(UniformListView, FindsEveryRowFromItsNumberAlone) {
  CountedRows rows;
  UniformListView view;
  view.setModel(&rows);
  view.resize(300, 200);
  view.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
  const int height = view.rowHeight();
  // shown counts only the rows that fit whole in the viewport.
  const int shown = view.viewport()->height() / height;
  // The scroll bar counts rows, not pixels: its maximum is the last top row, so the last page is
  // full.
  EXPECT_EQ(view.verticalScrollBar()->maximum(), 1000000 - shown);

  // A row brought into view sits where indexAt finds it, and a click there makes it current.
  for (const int row : {0, 12345, 999999}) {
    const QModelIndex index = rows.index(row);
    view.scrollTo(index);
    const QRect place = view.visualRect(index);
    ASSERT_TRUE(view.viewport()->rect().contains(place)) << row;
    EXPECT_EQ(view.indexAt(place.center()), index) << row;
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(view.currentIndex(), index) << row;
    EXPECT_TRUE(view.selectionModel()->isSelected(index)) << row;
  }
  // The last loop step scrolled to row 999999, which leaves the bar at its maximum.
  EXPECT_EQ(view.verticalScrollBar()->value(), 1000000 - shown);

  QTest::keyClick(&view, Qt::Key_Home);
  EXPECT_EQ(view.currentIndex().row(), 0);
  EXPECT_EQ(view.verticalScrollBar()->value(), 0);
  QTest::keyClick(&view, Qt::Key_PageDown);
  // PageDown from row 0 moves down by one viewport of rows.
  EXPECT_EQ(view.currentIndex().row(), shown);
  QTest::keyClick(&view, Qt::Key_End);
  EXPECT_EQ(view.currentIndex().row(), 999999);
  // A point below the viewport finds no row.
  EXPECT_FALSE(view.indexAt(QPoint(5, view.viewport()->height() + 5)).isValid());
}

}  // namespace
