#include "game/NumberText.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <system_error>

namespace tradevane {
namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// How text starts: the white space and sign before the digits.
struct Lead {
  std::size_t at = 0;  // the first character after the white space and sign
  bool negative = false;
};

Lead skipLead(std::string_view text) {
  Lead lead;
  while (lead.at < text.size() && isBlank(text[lead.at])) ++lead.at;
  if (lead.at < text.size() && (text[lead.at] == '+' || text[lead.at] == '-')) {
    lead.negative = text[lead.at] == '-';
    ++lead.at;
  }
  return lead;
}

// Whether a decimal number that from_chars found out of range is too large
// (rather than too small): its first significant digit's place, counted from
// the point and moved by the exponent, is above the units.
bool tooLarge(std::string_view digits) {
  long long place = 0;  // the place of the first significant digit, 1 for units
  bool significant = false, pastPoint = false;
  std::size_t at = 0;
  for (; at < digits.size(); ++at) {
    const char c = digits[at];
    if (c == '.') {
      pastPoint = true;
    } else if (!isDigit(c)) {
      break;
    } else if (!significant) {
      if (c != '0') {
        significant = true;
        if (!pastPoint) place = 1;
      } else if (pastPoint) {
        --place;
      }
    } else if (!pastPoint) {
      ++place;
    }
  }
  long long exponent = 0;
  if (at < digits.size() && (digits[at] == 'e' || digits[at] == 'E')) {
    const std::optional<long long> read = readInteger(digits.substr(at + 1));
    // An exponent beyond a long long is far past either end of the range.
    exponent = read ? *read : (digits.substr(at + 1).find('-') == 0 ? -1 : 1) * (1LL << 40);
  }
  return place + exponent > 0;
}

template <class Format>
std::string printed(double value, Format format, int precision) {
  std::array<char, 400> text;  // the largest double has 309 digits before the point
  const auto end = std::to_chars(text.data(), text.data() + text.size(), value, format, precision);
  return std::string(text.data(), end.ptr);
}

}  // namespace

std::optional<ReadNumber> readNumber(std::string_view text) {
  const Lead lead = skipLead(text);
  std::string_view rest = text.substr(lead.at);
  std::chars_format format = std::chars_format::general;
  std::size_t prefix = 0;
  if (rest.size() > 2 && rest[0] == '0' && (rest[1] == 'x' || rest[1] == 'X') &&
      (isHexDigit(rest[2]) || (rest[2] == '.' && rest.size() > 3 && isHexDigit(rest[3])))) {
    format = std::chars_format::hex;
    prefix = 2;
  }
  // from_chars takes a minus sign but no plus, so the sign is applied here.
  const std::string_view digits = rest.substr(prefix);
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) return std::nullopt;
  double value = 0;
  const auto [stop, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), value, format);
  if (stop == digits.data()) return std::nullopt;
  if (error == std::errc::result_out_of_range) {
    if (format == std::chars_format::hex || tooLarge(digits)) return std::nullopt;
    value = 0;
  } else if (error != std::errc()) {
    return std::nullopt;
  }
  const std::size_t used = lead.at + prefix + static_cast<std::size_t>(stop - digits.data());
  return ReadNumber{lead.negative ? -value : value, used};
}

std::optional<std::vector<double>> readNumbers(std::string_view text) {
  std::vector<double> numbers;
  while (!text.empty()) {
    const std::optional<ReadNumber> number = readNumber(text);
    if (!number) return std::nullopt;
    numbers.push_back(number->value);
    text.remove_prefix(number->used);
    if (!text.empty() && text[0] != ' ') return std::nullopt;
    if (!text.empty()) text.remove_prefix(1);
  }
  return numbers;
}

std::optional<long long> readInteger(std::string_view text) {
  const Lead lead = skipLead(text);
  const std::string_view digits = text.substr(lead.at);
  if (digits.empty() || !isDigit(digits[0])) return std::nullopt;
  // The magnitude as an unsigned number, so that the least long long reads.
  unsigned long long magnitude = 0;
  const std::errc error =
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude).ec;
  constexpr unsigned long long kLargest = 9223372036854775807ULL;
  if (error != std::errc() || magnitude > kLargest + (lead.negative ? 1 : 0)) return std::nullopt;
  if (!lead.negative) return static_cast<long long>(magnitude);
  return magnitude == kLargest + 1 ? -static_cast<long long>(kLargest) - 1
                                   : -static_cast<long long>(magnitude);
}

std::optional<std::chrono::seconds> readLength(std::string_view text, std::chrono::seconds least,
                                               std::chrono::seconds most) {
  if (text.size() < 2 || (text.back() != 's' && text.back() != 'm')) return std::nullopt;
  const std::optional<long long> number =
      readWhole(text.substr(0, text.size() - 1), 0, most.count());
  if (!number) return std::nullopt;
  const std::chrono::seconds length(text.back() == 'm' ? *number * 60 : *number);
  if (length < least || length > most) return std::nullopt;
  return length;
}

std::optional<long long> readWhole(std::string_view text, long long least, long long most) {
  if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit)) return std::nullopt;
  const std::optional<long long> value = readInteger(text);
  if (!value || *value < least || *value > most) return std::nullopt;
  return value;
}

std::string generalText(double value, int precision) {
  return printed(value, std::chars_format::general, precision);
}

std::string fixedText(double value, int decimals) {
  return printed(value, std::chars_format::fixed, decimals);
}

std::string groupedText(double value, int decimals) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const std::string text = fixedText(value, decimals);
  const std::string_view plain = text;
  const std::size_t sign = plain[0] == '-' ? 1 : 0;
  const std::size_t point = std::min(plain.find('.'), plain.size());
  // The digits before the point in groups of three, each group but the first
  // after a comma.
  const std::size_t digits = point - sign;
  std::string out(plain.size() + (digits - 1) / 3, ',');
  std::size_t to = out.size() - (plain.size() - point);
  plain.copy(out.data() + to, plain.size() - point, point);
  for (std::size_t from = point, group = 0; from > sign; ++group) {
    if (group > 0 && group % 3 == 0) --to;  // the comma stays
    out[--to] = plain[--from];
  }
  if (sign == 1) out[0] = '-';
  return out;
}

std::string exponentText(double value, int decimals) {
  return printed(value, std::chars_format::scientific, decimals);
}

std::string formatNumber(double value) {
  std::string text;
  for (int precision = 6; precision <= 17; ++precision) {
    text = generalText(value, precision);
    const std::optional<ReadNumber> back = readNumber(text);
    if (std::isnan(value) ||
        (back && std::bit_cast<std::uint64_t>(back->value) == std::bit_cast<std::uint64_t>(value)))
      break;
  }
  return text;
}

}  // namespace tradevane
