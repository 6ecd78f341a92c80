#ifndef TRADEVANE_TESTS_COMMALOCALE_H_
#define TRADEVANE_TESTS_COMMALOCALE_H_

// A locale whose decimal mark is a comma, for proving that no number the game
// reads or writes depends on the locale.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace tradevane::testing {

inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Makes kCommaLocale available to this process and its children: where the
// machine has none, CTest's comma_locale fixture has built it with localedef
// (from Debian's `locales` package) into TRADEVANE_LOCALE_DIR, which LOCPATH
// then names; run by hand without it, the test builds it there itself. False,
// with a test failure saying why, when it cannot be had.
inline bool haveCommaLocale() {
  static const bool have = [] {
    const auto available = [] {
      const bool set = std::setlocale(LC_ALL, kCommaLocale) != nullptr;
      std::setlocale(LC_ALL, "C");
      return set;
    };
    if (available()) return true;
    const std::filesystem::path folder = TRADEVANE_LOCALE_DIR;
    ::setenv("LOCPATH", folder.c_str(), 1);
    if (available()) return true;
    std::filesystem::create_directories(folder);
    const std::string command =
        "localedef -i de_DE -f UTF-8 '" + (folder / kCommaLocale).string() + "' >/dev/null 2>&1";
    // localedef warns with a non-zero status; what counts is setlocale.
    const int status = std::system(command.c_str());
    static_cast<void>(status);
    return available();
  }();
  EXPECT_TRUE(have) << kCommaLocale << " could not be built: install Debian's locales package";
  return have;
}

// Sets the whole locale to `name` for its scope, then back to "C".
class InLocale {
 public:
  explicit InLocale(const char* name) { set_ = std::setlocale(LC_ALL, name) != nullptr; }
  ~InLocale() { std::setlocale(LC_ALL, "C"); }
  InLocale(const InLocale&) = delete;
  InLocale& operator=(const InLocale&) = delete;

  bool set() const { return set_; }

 private:
  bool set_ = false;
};

}  // namespace tradevane::testing

#endif  // TRADEVANE_TESTS_COMMALOCALE_H_
