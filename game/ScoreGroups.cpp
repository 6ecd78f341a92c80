// A score table's challenges, each with its best, the one played most
// recently first: one pass that groups the rows by challenge with a radix
// sort, whatever the table's size.

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <tuple>
#include <utility>
#include <vector>

#include "game/Prefault.h"
#include "game/Scores.h"

namespace tradevane {
namespace {

// A finish's time as the game writes it, "2026-12-14 11:55" (from the year
// 2000 to 9000), as minutes since 2000 counted in the field's own units, so
// that two such times compare as their text does; 0 for any other text.
std::uint32_t minuteOf(std::string_view when) {
  if (when.size() != 16 || when[4] != '-' || when[7] != '-' || when[10] != ' ' || when[13] != ':')
    return 0;
  std::uint64_t minute = 0;
  for (const auto& [at, size, radix] :
       {std::tuple{0, 4, 0}, std::tuple{5, 2, 13}, std::tuple{8, 2, 32}, std::tuple{11, 2, 24},
        std::tuple{14, 2, 60}}) {
    int value = 0;
    for (int i = at; i < at + size; ++i) {
      const char c = when[static_cast<std::size_t>(i)];
      if (c < '0' || c > '9') return 0;
      value = value * 10 + (c - '0');
    }
    if (radix == 0) {
      if (value < 2000 || value > 9000) return 0;
      minute = static_cast<std::uint64_t>(value - 2000);
    } else {
      if (value >= radix) return 0;
      minute = minute * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(value);
    }
  }
  return static_cast<std::uint32_t>(minute + 1);  // 0 is for none
}

// A row's challenge as one number: its seed, its days, whether it is a daily
// (whose market is a family apart from a practice of the same seed) and the
// version of its news's rules (1 to 3, in two bits).
std::uint64_t challengeKey(const ScoreRow& r) {
  return std::uint64_t{static_cast<unsigned char>(r.news)} << 49 | std::uint64_t{r.daily} << 48 |
         std::uint64_t{r.seed} << 16 | r.days;
}

// The row numbers, each challenge's together in the order of their lines, the
// challenges by seed and then length: a stable radix sort on the key's bytes
// (seven of them), which passes over a byte that every row shares, as in a
// table of one challenge.
std::vector<std::uint32_t> rowsByChallenge(const ScoreTable& table) {
  constexpr int kBytes = 7;
  const auto byteOf = [&table](std::uint32_t row, int byte) -> std::uint8_t {
    return static_cast<std::uint8_t>(challengeKey(table.rows[row]) >> (8 * byte));
  };
  const auto rows = static_cast<std::uint32_t>(table.rows.size());
  std::array<std::array<std::uint32_t, 256>, kBytes> counts{};
  for (std::uint32_t row = 0; row < rows; ++row)
    for (int byte = 0; byte < kBytes; ++byte) ++counts[byte][byteOf(row, byte)];
  std::vector<std::uint32_t> order(rows), spare;
  prefault(order.data(), order.size() * sizeof(std::uint32_t));
  std::iota(order.begin(), order.end(), 0U);
  for (int byte = 0; byte < kBytes; ++byte) {
    std::array<std::uint32_t, 256>& count = counts[byte];
    if (std::find(count.begin(), count.end(), rows) != count.end()) continue;
    if (spare.empty()) spare.resize(rows);
    std::uint32_t at = 0;
    for (std::uint32_t& slot : count) at += std::exchange(slot, at);
    for (const std::uint32_t row : order) spare[count[byteOf(row, byte)]++] = row;
    order.swap(spare);
  }
  return order;
}

}  // namespace

// Kept whole at some seventy lines: it is the hot path of --scores and of
// the chooser on large tables (bench/scores_bench, bench/fullscreen_bench), and
// its steps share the order and the runs in place.
void forEachChallengeBest(const ScoreTable& table,
                          const std::function<void(const ChallengeBest&)>& visit) {
  // Every row, each challenge's together, in the order of their lines.
  const auto keyOf = [&table](std::uint32_t row) { return challengeKey(table.rows[row]); };
  std::vector<std::uint32_t> order = rowsByChallenge(table);
  // Each challenge's run of rows in `order`, with, when there is more than
  // one challenge to order, its latest finish (where its text is). A run ends
  // where its key does, which keeps a run to twelve bytes.
  struct Run {
    std::uint32_t begin, latestAt, stamp;
  };
  const auto endOf = [&](const Run& run) {
    std::uint32_t end = run.begin + 1;
    while (end < order.size() && keyOf(order[end]) == keyOf(order[run.begin])) ++end;
    return end;
  };
  std::size_t challenges = order.empty() ? 0 : 1;
  for (std::size_t i = 1; i < order.size(); ++i)
    challenges += keyOf(order[i - 1]) != keyOf(order[i]) ? 1 : 0;
  std::vector<Run> runs;
  runs.reserve(challenges);
  prefault(runs.data(), runs.capacity() * sizeof(Run));
  for (std::uint32_t i = 0; i < order.size(); ++i) {
    if (runs.empty() || keyOf(order[runs.back().begin]) != keyOf(order[i]))
      runs.push_back({i, 0, 0});
  }
  // A finish's date and time is its field's text, up to the tab after it.
  const auto latestOf = [&table](const Run& run) {
    const std::string_view rest = std::string_view(table.text).substr(run.latestAt);
    return rest.substr(0, rest.find('\t'));
  };
  if (runs.size() > 1) {
    for (Run& run : runs) {
      std::string_view latest;
      for (std::uint32_t i = run.begin, end = endOf(run); i < end; ++i) {
        const std::string_view when = table.words(order[i]).when;
        if (i == run.begin || when > latest) {
          latest = when;
          run.latestAt = static_cast<std::uint32_t>(when.data() - table.text.data());
        }
      }
      run.stamp = minuteOf(latest);
    }
  }
  // The challenge played most recently first; among equals, the one whose
  // first line comes first (a run's first row, its rows being in line order).
  std::sort(runs.begin(), runs.end(), [&](const Run& x, const Run& y) {
    if (x.stamp != 0 && y.stamp != 0) {
      if (x.stamp != y.stamp) return x.stamp > y.stamp;
    } else if (const std::string_view p = latestOf(x), q = latestOf(y); p != q) {
      return p > q;
    }
    return order[x.begin] < order[y.begin];
  });
  const auto better = [&table](std::uint32_t a, std::uint32_t b) {
    return ranksBefore(table, a, b);
  };
  for (const Run& run : runs) {
    const ScoreRow& r = table.rows[order[run.begin]];
    const std::uint32_t end = endOf(run);
    const std::uint32_t shown = std::min<std::uint32_t>(end - run.begin, kBestShown);
    const auto first = order.begin() + run.begin;
    std::partial_sort(first, first + shown, order.begin() + end, better);
    visit({r.seed, r.days, r.daily, r.news,
           std::span<const std::uint32_t>(order).subspan(run.begin, shown)});
  }
}

}  // namespace tradevane
