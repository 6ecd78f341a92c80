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

// Why kCommaLocale cannot be had, or "" once this process and its children
// have it. Every machine takes it from the same place, the copy that CTest's
// comma_locale fixture builds with localedef (from Debian's `locales` package)
// into TRADEVANE_LOCALE_DIR, which LOCPATH then names, never from the system's
// own locales: a machine with de_DE generated system-wide then runs the tests
// as a fresh one does. Run by hand without the fixture, the test runs the
// fixture's script itself.
inline const std::string& whyNoCommaLocale() {
  static const std::string why = []() -> std::string {
    const std::filesystem::path folder = TRADEVANE_LOCALE_DIR;
    ::setenv("LOCPATH", folder.c_str(), 1);
    const auto available = [] {
      const bool set = std::setlocale(LC_ALL, kCommaLocale) != nullptr;
      std::setlocale(LC_ALL, "C");
      return set;
    };
    // (Built before setlocale is first asked: the C library remembers a
    // locale it did not find.)
    if (!std::filesystem::exists(folder / kCommaLocale / "LC_NUMERIC")) {
      const std::string command = "sh '" TRADEVANE_SOURCE_DIR "/tests/comma-locale.sh' '" +
                                  folder.string() + "' >/dev/null 2>&1";
      // What counts is setlocale, whatever the script said.
      const int status = std::system(command.c_str());
      static_cast<void>(status);
    }
    if (available()) return "";
    return std::string(kCommaLocale) +
           " could not be built with localedef (./setup tests installs Debian's locales package)";
  }();
  return why;
}

// Skips the test where kCommaLocale cannot be had, saying why.
#define TRADEVANE_SKIP_WITHOUT_COMMA_LOCALE()                   \
  do {                                                          \
    if (!::tradevane::testing::whyNoCommaLocale().empty())      \
      GTEST_SKIP() << ::tradevane::testing::whyNoCommaLocale(); \
  } while (false)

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
