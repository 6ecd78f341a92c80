/*
 * Makes market draws from 1 to 100 with HMAC-SHA256 under a hexadecimal key. The table filled by
 * the `KeyedDraws` constructor and the single `keyedDraw` both decode the key with `keyBytes` and
 * go through `drawWith`, so they agree. Afterwards `draw` only reads the table.
 */
#include "league/KeyedDraws.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <limits>
#include <stdexcept>

namespace tradevane::league {

namespace {

// The table's stride: it must equal the number of streams that the constructor lists.
constexpr int kStreams = 5;

// These words are part of the authenticated text, so changing one changes every draw of its
// stream.
const char* streamWord(Stream stream) {
  switch (stream) {
    case Stream::kRoll:
      return "roll";
    case Stream::kTipped:
      return "tipped";
    case Stream::kTipRight:
      return "right";
    case Stream::kLetter:
      return "letter";
    case Stream::kDeal:
      return "deal";
  }
  return "roll";
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Throws on a key that `keyProblem` refuses, so each pair below is two valid digits: "a7" gives 10
// << 4 | 7 = 167.
std::vector<unsigned char> keyBytes(std::string_view key) {
  if (const std::string problem = keyProblem(key); !problem.empty())
    throw std::invalid_argument(problem);
  std::vector<unsigned char> bytes(key.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i)
    bytes[i] = static_cast<unsigned char>(hexDigit(key[2 * i]) << 4 | hexDigit(key[2 * i + 1]));
  return bytes;
}

int drawWith(const std::vector<unsigned char>& key, std::string_view date, int day, int slot,
             Stream stream) {
  std::string text = "tradevane-league " + std::string(date) + " day " + std::to_string(day) +
                     " company " + std::to_string(slot + 1) + " " + streamWord(stream);
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  // 2^64 - 1 leaves 15 by 100, so the 16 topmost numbers are passed over; kept, they would favour
  // draws 1 to 16.
  constexpr std::uint64_t kFair = kMax - kMax % 100;  // below it, numbers divide evenly by 100
  for (;;) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> mac{};
    unsigned int size = 0;
    if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()),
             reinterpret_cast<const unsigned char*>(text.data()), text.size(), mac.data(),
             &size) == nullptr ||
        size != 32)
      throw std::runtime_error("HMAC-SHA256 failed");
    for (std::size_t word = 0; word < 4; ++word) {
      std::uint64_t number = 0;
      for (std::size_t i = 0; i < 8; ++i) number = number << 8 | mac[word * 8 + i];
      if (number < kFair) return static_cast<int>(number % 100) + 1;
    }
    // The same text would give the same 32 bytes again and the loop would not end.
    text += " again";
  }
}

}  // namespace

std::string keyProblem(std::string_view key) {
  if (key.empty()) return "the market key is missing";
  for (const char c : key)
    if (hexDigit(c) < 0) return "the market key is not hexadecimal";
  if (key.size() < kKeyDigits || key.size() % 2 != 0)
    return "the market key is shorter than 256 bits (" + std::to_string(kKeyDigits) +
           " hexadecimal digits)";
  return "";
}

int keyedDraw(std::string_view key, std::string_view date, int day, int slot, Stream stream) {
  return drawWith(keyBytes(key), date, day, slot, stream);
}

KeyedDraws::KeyedDraws(std::string_view key, std::string_view date, int days) : days_(days) {
  const std::vector<unsigned char> bytes = keyBytes(key);
  // One byte is enough for a draw, which is at most 100.
  draws_.resize(static_cast<std::size_t>(days) * Max * kStreams);
  std::size_t at = 0;
  for (int day = 1; day <= days; ++day)
    for (int slot = 0; slot < Max; ++slot)
      for (const Stream stream :
           {Stream::kRoll, Stream::kTipped, Stream::kTipRight, Stream::kLetter, Stream::kDeal})
        draws_[at++] = static_cast<unsigned char>(drawWith(bytes, date, day, slot, stream));
}

int KeyedDraws::draw(int day, int slot, Stream stream) const {
  if (day < 1 || day > days_ || slot < 0 || slot >= Max)
    throw std::out_of_range("a draw outside the league's days");
  // Must follow the constructor's order of filling, with the streams listed there by rising enum
  // value: day 2, slot 3 starts at (Max + 3) * 5.
  return draws_[(static_cast<std::size_t>(day - 1) * Max + static_cast<std::size_t>(slot)) *
                    kStreams +
                static_cast<std::size_t>(stream)];
}

}  // namespace tradevane::league
