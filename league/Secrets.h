#ifndef TRADEVANE_LEAGUE_SECRETS_H_
#define TRADEVANE_LEAGUE_SECRETS_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tradevane::league {

// A new secret of `bytes` random bytes from the system's generator, as
// lower-case hexadecimal: a player's token, the market's key.
std::string newSecret(std::size_t bytes = 32);

// A new private round's code (wire's isRoundCode): 16 random letters and
// digits of 32, each of 5 random bits.
std::string newRoundCode();

// The SHA-256 of `text` in lower-case hexadecimal: the only form in which a
// token is kept.
std::string tokenHash(std::string_view token);

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_SECRETS_H_
