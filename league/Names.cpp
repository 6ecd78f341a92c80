#include "league/Names.h"

#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/uspoof.h>

#include <memory>
#include <optional>

#include "game/Utf8.h"

namespace tradevane::league {

namespace {

// The text of `bytes`, or none when they are not well-formed UTF-8
// (overlong forms and surrogates included).
std::optional<icu::UnicodeString> decoded(std::string_view bytes) {
  if (!utf8::wellFormed(bytes)) return std::nullopt;
  return icu::UnicodeString::fromUTF8(
      icu::StringPiece(bytes.data(), static_cast<int32_t>(bytes.size())));
}

std::string utf8Of(const icu::UnicodeString& text) {
  std::string out;
  text.toUTF8String(out);
  return out;
}

icu::UnicodeString nfc(const icu::UnicodeString& text) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
  if (U_FAILURE(status)) return text;
  icu::UnicodeString normal = normalizer->normalize(text, status);
  return U_SUCCESS(status) ? normal : text;
}

// Characters that show nothing, or change how the text around them shows.
bool hidden(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_UNASSIGNED:
    case U_PRIVATE_USE_CHAR:
    case U_SURROGATE:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    default:
      return u_hasBinaryProperty(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT) != 0 ||
             u_hasBinaryProperty(c, UCHAR_NONCHARACTER_CODE_POINT) != 0;
  }
}

// White space, and the characters drawn as a blank: the braille blank and
// the Hangul fillers (which are also default-ignorable).
bool blank(UChar32 c) {
  return u_isUWhiteSpace(c) != 0 || u_charType(c) == U_SPACE_SEPARATOR || c == 0x2800 ||
         c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0;
}

bool mark(UChar32 c) {
  const int8_t type = u_charType(c);
  return type == U_NON_SPACING_MARK || type == U_ENCLOSING_MARK || type == U_COMBINING_SPACING_MARK;
}

// The confusables' skeletons, from one checker that every thread reads.
const USpoofChecker* checker() {
  static const std::unique_ptr<USpoofChecker, void (*)(USpoofChecker*)> made(
      [] {
        UErrorCode status = U_ZERO_ERROR;
        USpoofChecker* opened = uspoof_open(&status);
        return U_SUCCESS(status) ? opened : nullptr;
      }(),
      [](USpoofChecker* opened) { uspoof_close(opened); });
  return made.get();
}

// The confusables' skeleton of `text`; the text itself when there is none.
icu::UnicodeString skeletonOf(const icu::UnicodeString& text) {
  if (checker() == nullptr) return text;
  UErrorCode status = U_ZERO_ERROR;
  icu::UnicodeString skeleton;
  uspoof_getSkeletonUnicodeString(checker(), 0, text, skeleton, &status);
  return U_SUCCESS(status) ? skeleton : text;
}

// `text` in NFKC, its case folded when `fold` is set; none on a failure.
std::optional<icu::UnicodeString> compatible(const icu::UnicodeString& text, bool fold) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* normalizer = fold ? icu::Normalizer2::getNFKCCasefoldInstance(status)
                                            : icu::Normalizer2::getNFKCInstance(status);
  if (U_FAILURE(status)) return std::nullopt;
  icu::UnicodeString normal = normalizer->normalize(text, status);
  if (U_FAILURE(status)) return std::nullopt;
  return normal;
}

// Letters drawn like others that the confusables leave apart: the small
// capitals (ᴀ for A), the palochka (ӏ for l).
UChar32 lookalike(UChar32 c) {
  static constexpr struct {
    UChar32 from, to;
  } kAlike[] = {
      {0x1D00, 'A'}, {0x0299, 'B'}, {0x1D04, 'C'}, {0x1D05, 'D'}, {0x1D07, 'E'}, {0xA730, 'F'},
      {0x0262, 'G'}, {0x029C, 'H'}, {0x026A, 'I'}, {0x1D0A, 'J'}, {0x1D0B, 'K'}, {0x029F, 'L'},
      {0x1D0D, 'M'}, {0x0274, 'N'}, {0x1D0F, 'O'}, {0x1D18, 'P'}, {0x01EB, 'Q'}, {0x0280, 'R'},
      {0xA731, 'S'}, {0x1D1B, 'T'}, {0x1D1C, 'U'}, {0x1D20, 'V'}, {0x1D21, 'W'}, {0x028F, 'Y'},
      {0x1D22, 'Z'}, {0x04CF, 'l'}, {0x04C0, 'l'},
  };
  for (const auto& alike : kAlike)
    if (alike.from == c) return alike.to;
  return c;
}

}  // namespace

NameRead readName(std::string_view asked) {
  const std::optional<icu::UnicodeString> text = decoded(asked);
  if (!text) return {"", "the name is not UTF-8"};
  const icu::UnicodeString name = nfc(*text);
  const int32_t characters = name.countChar32();
  if (characters == 0) return {"", "the name is empty"};
  if (static_cast<std::size_t>(characters) > kLongestName)
    return {"", "the name is longer than " + std::to_string(kLongestName) + " characters"};
  bool allBlank = true;
  for (int32_t at = 0; at < name.length(); at = name.moveIndex32(at, 1)) {
    const UChar32 c = name.char32At(at);
    if (hidden(c)) return {"", "the name has a control, formatting or invisible character"};
    allBlank = allBlank && blank(c);
  }
  if (allBlank) return {"", "the name is blank"};
  if (blank(name.char32At(0)) || blank(name.char32At(name.length() - 1)))
    return {"", "the name begins or ends with a blank"};
  if (mark(name.char32At(0))) return {"", "the name begins with a combining mark"};
  return {utf8Of(name), ""};
}

std::string nameKey(std::string_view name) {
  const std::optional<icu::UnicodeString> text = decoded(name);
  if (!text) return std::string(name);
  // Compatibility forms (full-width letters, ligatures) as their letters.
  const std::optional<icu::UnicodeString> plain = compatible(*text, false);
  if (!plain) return std::string(name);
  icu::UnicodeString alike;
  for (int32_t at = 0; at < plain->length(); at = plain->moveIndex32(at, 1))
    alike.append(lookalike(plain->char32At(at)));
  // Each character as the one it is confused with, before its case is
  // folded (a capital I is drawn as an l, which folded it is not) and after
  // (a small letter may be drawn as another that its capital is not).
  const std::optional<icu::UnicodeString> folded = compatible(skeletonOf(alike), true);
  if (!folded) return std::string(name);
  const std::optional<icu::UnicodeString> key = compatible(skeletonOf(*folded), true);
  if (!key) return std::string(name);
  icu::UnicodeString joined = *key;
  joined.findAndReplace("w", "vv");
  joined.findAndReplace("d", "cl");
  return utf8Of(nfc(joined));
}

}  // namespace tradevane::league
