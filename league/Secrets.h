#ifndef TRADEVANE_LEAGUE_SECRETS_H_
#define TRADEVANE_LEAGUE_SECRETS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace tradevane::league {

// A new secret of `bytes` random bytes from the system's generator, as
// lower-case hexadecimal: a player's token, the market's key.
std::string newSecret(std::size_t bytes = 32);

// The SHA-256 of `text` in lower-case hexadecimal: the only form in which a
// token is kept.
std::string tokenHash(std::string_view token);

// The seed of the league's daily market of `date` (YYYY-MM-DD): the first
// four bytes of HMAC-SHA256 under the market's key, so that nobody without
// the key can work out a day's market before it is played.
std::uint32_t leagueSeed(std::string_view key, std::string_view date);

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_SECRETS_H_
