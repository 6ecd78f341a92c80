// The league's answers that stay the same until a close: the table, its
// page, the days' documents and the season, each made once and kept, and
// what they are made from (every run of a date judged and ranked).

#include <algorithm>
#include <cmath>
#include <exception>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Dates.h"
#include "game/Figures.h"
#include "league/League.h"
#include "league/Page.h"
#include "league/Season.h"
#include "league/Secrets.h"

namespace tradevane::league {

using answers::cached;
using answers::kKeptADay;
using answers::noRound;
using answers::refusal;

namespace {

// A private round's answer, for its players alone: kept by no cache.
Response privately(const League::Named& round, Response response) {
  if (round.own) {
    response.maxAge.reset();
    response.etag.clear();
  }
  return response;
}

}  // namespace

League::Ranked League::ranked(const std::string& date, const Round& round) {
  Ranked ranked;
  ranked.day = std::min(round.day, schedule_.days + 1);
  ranked.market = marketOf(date);
  ranked.runs = store_.runsOf(date);
  for (const auto& [run, request] : store_.tradesOfDate(date))
    if (std::optional<wire::Trade> trade = wire::read<wire::Trade>(request))
      ranked.trades[run].push_back(std::move(*trade));
  // Judgements equal to a tenth of a per cent are one; none is below all.
  constexpr long long kNone = std::numeric_limits<long long>::min();
  ranked.lines.reserve(ranked.runs.size());
  for (const RunLine& run : ranked.runs) {
    const std::optional<double> judged = judgement(
        wayOf(*ranked.market, run.joined, ranked.day, kStartingCash, ranked.trades[run.run])
            .judged);
    ranked.lines.push_back({judged ? std::llround(*judged * 1000) : kNone, judged,
                            Account{run.cash, run.held}.worth(*ranked.market, ranked.day), &run});
  }
  // The best judgement first; of equal judgements, the first to join (net
  // worth never breaks a tie: a heap of names would win a lottery among
  // equals).
  std::stable_sort(ranked.lines.begin(), ranked.lines.end(),
                   [](const RankedLine& a, const RankedLine& b) { return a.judged > b.judged; });
  return ranked;
}

wire::Table League::tableOf(const std::string& date, const Named& named) {
  const Round& round = *named.round;
  Ranked all = ranked(date, round);
  const std::vector<RankedLine>& lines = all.lines;
  wire::Table table;
  table.date = date;
  table.day = all.day;
  table.days = schedule_.days;
  table.final = all.day > schedule_.days;
  table.closes = dayCloses(round.schedule, named.date, all.day);
  const std::size_t shown = std::min(lines.size(), static_cast<std::size_t>(kTableLines));
  std::size_t first = 0;  // the first line of the place being shown
  for (std::size_t i = 0; i < shown; ++i) {
    const RankedLine& line = lines[i];
    if (line.judged != lines[first].judged) first = i;
    std::size_t end = i;  // past the last line of the same place
    while (end < lines.size() && lines[end].judged == line.judged) ++end;
    const auto lower = static_cast<double>(lines.size() - end);
    wire::Standing standing{
        line.run->name,
        line.worth,
        line.run->joined,
        wayOf(*all.market, line.run->joined, all.day, kStartingCash, all.trades[line.run->run])
            .byDay,
        line.judgement,
        static_cast<int>(first + 1),
        static_cast<int>(lower * 100 / static_cast<double>(lines.size()))};
    table.standings.push_back(std::move(standing));
  }
  return table;
}

Response League::season(bool page, const std::string& ifNoneMatch) {
  const Date current = rounds_.current();
  const std::optional<Round> now = rounds_.of(current);
  const std::pair<std::string, int> key{dateText(current), now ? now->day : 0};
  const auto made = [&] {
    // The last rounds finished, latest first, each one's judgements worked
    // out once for every server.
    std::vector<RoundJudgements> rounds;
    constexpr int kLookedBack = 2 * kSeasonDates;
    for (int back = 0; back <= kLookedBack && rounds.size() < kSeasonDates; ++back) {
      const Date day = dateOfDayNumber(dayNumber(current) - back);
      const std::string date = dateText(day);
      const std::optional<Round> round = rounds_.of(day);
      if (!round || round->day <= schedule_.days) continue;
      const std::string kept = keptDocument(date, "judgements", [&] {
        RoundJudgements judged{date, {}};
        for (const RankedLine& line : ranked(date, *round).lines)
          if (line.judgement) judged.judged.emplace_back(line.run->name, *line.judgement);
        return judgementsText(judged);
      });
      rounds.push_back({date, judgementsOf(kept)});
    }
    return seasonOf(rounds, kSeasonLeast, static_cast<std::size_t>(kTableLines));
  };
  if (page) {
    const Shared shown = shared(seasonPages_, key, [&] { return seasonPage(made()); });
    return answers::webPage(200, shown.body);
  }
  const Shared answered = shared(seasons_, key, [&] { return wire::write(made()); });
  return cached(answered.body, answered.etag, 60, ifNoneMatch);
}

Response League::page(const std::string& date, const std::string& host) {
  const Named shown = named(date);
  const std::optional<Round>& round = shown.round;
  if (!round) return answers::webPage(404, notFoundPage());
  if (round->day == 0)
    return answers::webPage(404,
                            notOpenPage(date, dayOpens(round->schedule, shown.date, 1), now_()));
  // A date's round is followed by the next date's; a private round by none.
  const Date next = dateOfDayNumber(dayNumber(shown.date) + 1);
  const std::optional<Round> nextRound = shown.own ? std::nullopt : rounds_.of(next);
  const bool nextOpen = nextRound && nextRound->day > 0;
  // When the next round opens, while that is still to come.
  std::optional<wire::Time> nextOpens;
  if (!nextOpen && !shown.own) {
    const wire::Time opens = dayOpens(nextRound ? nextRound->schedule : schedule_, next, 1);
    if (opens > now_()) nextOpens = opens;
  }
  // Made once a close, from the table as /api/table gives it.
  const Shared page = shared(pages_, {date, round->day * 2 + (nextOpen ? 1 : 0)}, [&] {
    std::optional<wire::Table> read = wire::read<wire::Table>(tableText(date, shown).body);
    if (!read) read = tableOf(date, shown);
    return tablePageWithoutHost(*read, nextOpen ? dateText(next) : "", nextOpens);
  });
  return answers::webPage(200, forRequest(page.body, host, now_()));
}

Response League::table(const std::string& date, const std::string& ifNoneMatch) {
  const Named shown = named(date);
  const std::optional<Round>& round = shown.round;
  if (!round) return refusal(404, noRound(date));
  const int day = round->day;
  if (day == 0)
    return refusal(404, "the round of " + date + " opens at " +
                            wire::timeText(dayOpens(round->schedule, shown.date, 1)));
  // The table changes only at a close (a trade moves no net worth at the
  // day's prices): worked out once a day, and kept by caches until the close.
  const Shared table = tableText(date, shown);
  const wire::Time closes = dayCloses(round->schedule, shown.date, day);
  const long long seconds = day > schedule_.days ? kKeptADay : (closes - now_()).count();
  return privately(shown, cached(table.body, table.etag, seconds, ifNoneMatch));
}

Response League::day(const std::string& path, const std::string& ifNoneMatch,
                     const std::function<bool(const std::string&)>& admitted) {
  // /api/days/D/N, D a date or a private round's code
  const std::string rest = path.substr(std::string_view("/api/days/").size());
  const std::size_t slash = rest.find('/');
  const std::string name = slash == std::string::npos ? "" : rest.substr(0, slash);
  const std::string number = slash == std::string::npos ? "" : rest.substr(slash + 1);
  if (!wire::isRoundName(name) || number.empty() || number.size() > 4 ||
      !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return refusal(404, "no such address: a day is at /api/days/YYYY-MM-DD/N");
  if (!admitted(name)) return refusal(404, answers::kNoSuchRound);
  const int asked = std::stoi(number);
  if (asked < 1 || asked > schedule_.days + 1)
    return refusal(404, "a round has days 1 to " + std::to_string(schedule_.days) +
                            " and its end, " + std::to_string(schedule_.days + 1));
  const Named shown = named(name);
  const std::optional<Round>& round = shown.round;
  if (!round) return refusal(404, noRound(name));
  const int open = round->day;
  const wire::Time opens = dayOpens(round->schedule, shown.date, asked);
  if (asked > open)
    return refusal(
        404, "day " + std::to_string(asked) + " of " + name + " opens at " + wire::timeText(opens));
  const wire::Time closes = dayCloses(round->schedule, shown.date, asked);
  // Never changed once open: written once, and kept by any cache to its close.
  const Shared document = shared(days_, {name, asked}, [&] {
    return keptDocument(name, "day " + std::to_string(asked), [&] {
      const std::shared_ptr<const Market> market = marketOf(name);
      const Rules& rules = market->rules();
      std::vector<IndustryRecords> byIndustry = rules.industryHistory(asked);
      const IndustryRecords industries = industryRecords(byIndustry);
      byIndustry.erase(byIndustry.begin(),
                       byIndustry.end() -
                           std::min<std::ptrdiff_t>(std::ssize(byIndustry), wire::kDaysOfRecords));
      std::vector<LetterRecords> history;
      history.reserve(byIndustry.size());
      for (const IndustryRecords& day : byIndustry) history.push_back(pooled(day));
      wire::Day day{name,
                    asked,
                    schedule_.days,
                    opens,
                    closes,
                    market->on(asked),
                    pooled(industries),
                    std::move(history)};
      if (rules.dealsByIndustry()) {
        day.byIndustry = true;
        day.industryLetters = industries;
        day.industryByDay = std::move(byIndustry);
      }
      return wire::write(day);
    });
  });
  const long long seconds =
      asked < open || asked > schedule_.days ? kKeptADay : (closes - now_()).count();
  return privately(shown, cached(document.body, document.etag, seconds, ifNoneMatch));
}

std::string League::keptDocument(const std::string& date, const std::string& name,
                                 const std::function<std::string()>& make) {
  std::string body = store_.document(date, name);
  if (body.empty()) {
    body = make();
    store_.keepDocument(date, name, body);
  }
  return body;
}

League::Shared League::tableText(const std::string& date, const Named& named) {
  const Round& round = *named.round;
  const std::function<std::string()> made = [&] { return wire::write(tableOf(date, named)); };
  // Once the last day has closed, no run changes: kept once for every server.
  const bool final = round.day > schedule_.days;
  return shared(tables_, {date, round.day},
                [&] { return final ? keptDocument(date, "table", made) : made(); });
}

League::Shared League::shared(std::map<std::pair<std::string, int>, Shared>& kept,
                              const std::pair<std::string, int>& key,
                              const std::function<std::string()>& make) {
  // One request makes it; the others asking meanwhile wait for that one (a
  // close's table, judged from every run, is made once, not once a reader).
  const Making making{&kept, key};
  std::promise<Shared> promise;
  std::shared_future<Shared> pending;
  {
    const std::scoped_lock lock(mutex_);
    if (const auto found = kept.find(key); found != kept.end()) return found->second;
    const auto [at, first] = making_.try_emplace(making);
    if (!first) {
      pending = at->second;
    } else {
      at->second = promise.get_future().share();
    }
  }
  if (pending.valid()) return pending.get();
  try {
    Shared made{make(), ""};
    // Appended: "\"" + ... draws a false -Wrestrict from GCC 12.
    made.etag = '"';
    made.etag += tokenHash(made.body).substr(0, 32);
    made.etag += '"';
    {
      const std::scoped_lock lock(mutex_);
      // A few dates' days at most are asked for, and the private rounds'.
      constexpr std::size_t kKept = 64;
      makeRoomFor(kept, key, kKept);
      kept.emplace(key, made);
      making_.erase(making);
    }
    promise.set_value(made);
    return made;
  } catch (...) {
    {
      const std::scoped_lock lock(mutex_);
      making_.erase(making);
    }
    promise.set_exception(std::current_exception());
    throw;
  }
}

}  // namespace tradevane::league
