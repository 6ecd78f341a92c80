#include "league/Season.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

namespace tradevane::league {

wire::Season seasonOf(std::span<const RoundJudgements> rounds, int least, std::size_t lines) {
  wire::Season season;
  season.least = least;
  season.dates = static_cast<int>(rounds.size());
  if (!rounds.empty()) season.through = rounds.front().date;
  struct Sum {
    double judged = 0;
    int rounds = 0;
  };
  std::map<std::string, Sum> sums;
  for (const RoundJudgements& round : rounds)
    for (const auto& [name, judged] : round.judged) {
      Sum& sum = sums[name];
      sum.judged += judged;
      ++sum.rounds;
    }
  std::vector<wire::SeasonLine> all;
  for (const auto& [name, sum] : sums)
    if (sum.rounds >= least) all.push_back({name, sum.judged / sum.rounds, sum.rounds, 1});
  const auto key = [](const wire::SeasonLine& line) { return std::llround(line.judgement * 1000); };
  // Of equal means, the one with more rounds first, then by name: a season
  // has no order of joining.
  std::sort(all.begin(), all.end(), [&key](const wire::SeasonLine& a, const wire::SeasonLine& b) {
    if (key(a) != key(b)) return key(a) > key(b);
    if (a.rounds != b.rounds) return a.rounds > b.rounds;
    return a.name < b.name;
  });
  for (std::size_t i = 0; i < all.size() && i < lines; ++i) {
    all[i].place =
        i > 0 && key(all[i]) == key(all[i - 1]) ? all[i - 1].place : static_cast<int>(i + 1);
    season.standings.push_back(all[i]);
  }
  return season;
}

std::string judgementsText(const RoundJudgements& round) {
  nlohmann::json json = nlohmann::json::object();
  for (const auto& [name, judged] : round.judged) json[name] = judged;
  return json.dump();
}

std::vector<std::pair<std::string, double>> judgementsOf(const std::string& text) {
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  std::vector<std::pair<std::string, double>> judged;
  if (!json.is_object()) return judged;
  for (const auto& [name, value] : json.items())
    if (value.is_number() && std::isfinite(value.get<double>()))
      judged.emplace_back(name, value.get<double>());
  return judged;
}

}  // namespace tradevane::league
