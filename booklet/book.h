#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace booklet {

inline constexpr int kRowsPerPage = 36;
inline constexpr int kPagesPerSheet = 4;

// Which of the two pages of a sheet side a page list holds.
enum class Side { Left = 0, Right = 1 };

// Why a book file could not be laid out.
struct LoadFailure {
  std::string path;
  std::string reason;

  // Names the file and the reason in one line, for a message box or standard error.
  std::string message() const;
};

// A book laid out as folded sheets: the book line list, the line count, the page field
// and the two page lists of the current sheet side. Page k of the list occupies entries
// 36·(k−1) to 36·(k−1)+35; a book has a multiple of four pages.
class Book {
 public:
  // Lays the book out again from its file. With no file chosen, only the line count
  // changes, to 0. A file that cannot be read changes nothing.
  std::optional<LoadFailure> LoadFile();

  // Makes path the book file and lays it out. A file that cannot be read changes
  // nothing, the book file path included.
  std::optional<LoadFailure> loadBook(const std::string& path);

  // Fills both page lists with the current page and its partner page of the sheet side.
  // A page field that holds no number leaves both lists empty.
  void PagesShow();

  // Moves to the next page, wrapping past the last page to page 1.
  void NextPage();

  // Moves to the previous page, staying on page 1.
  void PreviousPage();

  // Takes the page typed into the page field, correcting a page past the end to 1.
  void ApplyTypedPage();

  const std::string& bookFilePath() const { return bookFilePath_; }
  const std::vector<std::string>& lines() const { return lines_; }
  std::optional<long long> lineCount() const { return lineCount_; }
  const std::string& pageField() const { return pageField_; }
  void setPageField(std::string text) { pageField_ = std::move(text); }
  const std::vector<std::string>& pageList(Side side) const {
    return pageLists_[static_cast<int>(side)];
  }

  // Returns the entry at a list index, rounded half to even; an empty entry below 0
  // and past the end.
  const std::string& entryAt(double index) const;

  // Returns the total page count T of the laid-out book (0 before any load).
  long long pageCount() const;

 private:
  void layOut(std::string_view bytes);
  double highestPage() const;
  bool stepPage(double step);

  std::string bookFilePath_;
  std::vector<std::string> lines_;
  std::optional<long long> lineCount_;
  std::string pageField_ = "1";
  std::array<std::vector<std::string>, 2> pageLists_;
};

}  // namespace booklet
