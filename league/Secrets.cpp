#include "league/Secrets.h"

#include <openssl/evp.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <stdexcept>
#include <vector>

#include "wire/Wire.h"

namespace tradevane::league {

namespace {

std::string hex(const unsigned char* bytes, std::size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text(size * 2, '0');
  for (std::size_t i = 0; i < size; ++i) {
    // The high half comes first: the byte 0x3f gives '3' and then 'f', so n bytes make 2n
    // characters.
    text[2 * i] = kDigits[bytes[i] >> 4];
    text[2 * i + 1] = kDigits[bytes[i] & 15];
  }
  return text;
}

}  // namespace

std::string newSecret(std::size_t bytes) {
  std::vector<unsigned char> random(bytes);
  // RAND_bytes returns 1 on success alone; on anything else we throw, because the buffer may still
  // hold its zeros.
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
    throw std::runtime_error("the system's random generator failed");
  return hex(random.data(), random.size());
}

std::string newRoundCode() {
  static_assert(wire::kRoundCodeLetters.size() == 32);
  std::array<unsigned char, wire::kRoundCodeLength> random{};
  if (RAND_bytes(random.data(), static_cast<int>(random.size())) != 1)
    throw std::runtime_error("the system's random generator failed");
  std::string code;
  for (const unsigned char byte : random) code += wire::kRoundCodeLetters[byte % 32];
  return code;
}

std::string tokenHash(std::string_view token) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(token.data()), token.size(), digest.data());
  return hex(digest.data(), digest.size());
}

}  // namespace tradevane::league
