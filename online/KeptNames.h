#ifndef TRADEVANE_ONLINE_KEPTNAMES_H_
#define TRADEVANE_ONLINE_KEPTNAMES_H_

#include <filesystem>
#include <optional>
#include <string>

namespace tradevane::online {

// The tokens kept for the league servers a player has joined, one line each
// (URL, name, token, tab-separated), in a file only its owner can read.
struct KeptName {
  std::string name, token;
};
// The file: $XDG_CONFIG_HOME/tradevane/league, or ~/.config/tradevane/league;
// empty, with the reason, when neither is an absolute path.
std::filesystem::path tokenFile(std::string& problem);
// The line of `url`, when there is one whose token is a token.
std::optional<KeptName> keptName(const std::filesystem::path& file, const std::string& url);
// Adds (or replaces) the line of `url`; the reason when it could not (a name
// or token with a tab or a line break is never written).
std::string keepName(const std::filesystem::path& file, const std::string& url,
                     const KeptName& kept);

}  // namespace tradevane::online

#endif  // TRADEVANE_ONLINE_KEPTNAMES_H_
