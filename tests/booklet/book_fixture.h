#pragma once

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "booklet/book.h"
#include "tests/support/books.h"
#include "tests/support/temp_dir.h"

namespace booklet {

// Loads books from texts written to a private folder.
class BookTest : public testing::Test {
 protected:
  Book loaded(std::string_view text) {
    Book book;
    const auto failure =
        book.loadBook(dir_.write("book" + std::to_string(++files_) + ".txt", text));
    EXPECT_FALSE(failure.has_value()) << failure->message();
    return book;
  }

  std::string write(std::string_view text) {
    return dir_.write("book" + std::to_string(++files_) + ".txt", text);
  }

  static std::string numberedLines(int n) { return testsupport::numberedLines(n); }

  // Returns the 36 entries of page k, as the sheet view reads them.
  static std::vector<std::string> page(const Book& book, long long k) {
    std::vector<std::string> entries;
    for (long long i = 36 * (k - 1); i < 36 * k; ++i) entries.push_back(text(book.entry(i)));
    return entries;
  }

  // Returns every entry of the book line list.
  static std::vector<std::string> allEntries(const Book& book) {
    std::vector<std::string> entries;
    for (long long i = 0; i < book.entryCount(); ++i) entries.push_back(text(book.entry(i)));
    return entries;
  }

  static std::string text(const Entry& entry) { return std::string(entry.text()); }

  // Returns the texts of a page list.
  static std::vector<std::string> texts(std::span<const Entry> entries) {
    std::vector<std::string> result;
    for (const Entry& entry : entries) result.push_back(text(entry));
    return result;
  }

  // Returns a page of a header and the given text lines, the rest empty.
  static std::vector<std::string> expectedPage(long long k, std::vector<std::string> text) {
    std::vector<std::string> entries{"Page  " + std::to_string(k), " "};
    entries.insert(entries.end(), text.begin(), text.end());
    entries.resize(36);
    return entries;
  }

  testsupport::TempDir dir_;
  int files_ = 0;
};

}  // namespace booklet
