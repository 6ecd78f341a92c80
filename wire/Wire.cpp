#include "wire/Wire.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/Dates.h"

namespace tradevane::wire {

namespace {

using Json = nlohmann::json;

// A refusal of a field, as nlohmann's own errors are thrown.
[[noreturn]] void wrong(const char* field, const char* why) {
  // The exception has to derive from nlohmann's own, since that is what read catches. wrong("day",
  // "is missing") gives the text "day" in quotes followed by the reason. The typed null says that
  // no JSON value is attached.
  throw Json::other_error::create(501, std::string("\"") + field + "\" " + why,
                                  static_cast<const Json*>(nullptr));
}

// The field of an object, or a refusal naming it.
const Json& fieldOf(const Json& json, const char* field) {
  // Looking up a key in something that is no object would simply find nothing, so this check keeps
  // the two errors apart.
  if (!json.is_object()) wrong(field, "is in no object");
  const auto found = json.find(field);
  if (found == json.end()) wrong(field, "is missing");
  // The reference points into the caller's document and is valid no longer than that.
  return *found;
}

// Reads a whole number from least to most, both included. The number 3.0 counts as a fraction and
// is refused, as is "3" in quotes. The limit most must not be negative, because it is cast to
// unsigned below.
std::int64_t wholeIn(const Json& json, const char* field, std::int64_t least, std::int64_t most) {
  const Json& value = fieldOf(json, field);
  if (!value.is_number_integer()) wrong(field, "is not a whole number");
  // Unsigned values are compared before the conversion to signed, which would otherwise turn
  // 18446744073709551615 into -1 and could make a huge number look small.
  if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(most))
    wrong(field, "is out of range");
  const auto number = value.get<std::int64_t>();
  if (number < least || number > most) wrong(field, "is out of range");
  return number;
}

int dayIn(const Json& json, const char* field) {
  // One more than the longest round, because day days + 1 stands for the round's end. The round's
  // own length is not known here, so checkDays applies the tighter limit afterwards.
  return static_cast<int>(wholeIn(json, field, 1, kLongestChallenge + 1));
}

// Whole numbers are accepted too, as JSON makes no promise to write 100.0 with its fraction. The
// limit least is itself allowed.
double finite(const Json& json, const char* field, double least) {
  const Json& value = fieldOf(json, field);
  if (!value.is_number()) wrong(field, "is not a number");
  const double number = value.get<double>();
  // NaN compares false with everything, so the range test alone would let it through.
  if (!std::isfinite(number) || number < least) wrong(field, "is out of range");
  return number;
}

// The limit counts bytes of UTF-8, not characters: a name of four Chinese characters takes 12.
// Empty text passes, so callers that need a form check it themselves.
std::string textOf(const Json& json, const char* field, std::size_t longest) {
  const Json& value = fieldOf(json, field);
  if (!value.is_string()) wrong(field, "is not text");
  auto text = value.get<std::string>();
  if (text.size() > longest) wrong(field, "is too long");
  return text;
}

std::string roundNameOf(const Json& json, const char* field) {
  std::string text = textOf(json, field, kRoundCodeLength);
  if (!isRoundName(text)) wrong(field, "is not a date (YYYY-MM-DD) nor a round's code");
  return text;
}

Time timeOf(const Json& json, const char* field) {
  // Twenty bytes is the exact length of a time, so longer text fails in textOf and shorter text in
  // parseTime.
  const std::optional<Time> time = parseTime(textOf(json, field, 20));
  if (!time) wrong(field, "is not a time (YYYY-MM-DDTHH:MM:SSZ)");
  return *time;
}

// These words must stay the ones that the reader of Company accepts.
const char* callText(Call call) {
  return call == Call::kRise ? "rise" : call == Call::kFall ? "fall" : "none";
}

// A letter's name, A to D, as its number.
int letterIn(const Json& json, const char* field) {
  // Names are compared with letterName, which the writers use as well, so the two sides can't
  // drift apart. A lower-case "d" matches none of them and is refused.
  const std::string name = textOf(json, field, 1);
  for (int letter = 0; letter < kLetters; ++letter)
    if (name == letterName(letter)) return letter;
  wrong(field, "is not a letter A to D");
  return 0;
}

// Numbers by company, 23 of them, in `list` (named `field` in a refusal).
std::array<double, Max> numbersByCompany(const Json& list, const char* field) {
  if (!list.is_array() || list.size() != Max) wrong(field, "is not a list of 23 numbers");
  std::array<double, Max> numbers{};
  for (std::size_t slot = 0; slot < Max; ++slot) {
    if (!list[slot].is_number()) wrong(field, "is not a list of 23 numbers");
    numbers[slot] = list[slot].get<double>();
    if (!std::isfinite(numbers[slot]) || numbers[slot] < 0) wrong(field, "is out of range");
  }
  return numbers;
}

std::array<double, Max> byCompany(const Json& json, const char* field) {
  return numbersByCompany(fieldOf(json, field), field);
}

// A judgement: a share of the best of at most 1, below zero when the
// holdings were expected to fall.
double judgementIn(const Json& json) {
  const Json& judged = fieldOf(json, "judgement");
  if (!judged.is_number() || !std::isfinite(judged.get<double>()) || judged.get<double>() > 1)
    wrong("judgement", "is not a share of at most 1");
  return judged.get<double>();
}

void checkDays(const char* field, int day, int days) {
  // With 30 days, day 31 passes as the round's end and day 32 is refused.
  if (day > days + 1) wrong(field, "is past the round's end");
}

}  // namespace

// Splits the time into midnight and the clock since then, so 01:40:07 on a date becomes that day's
// number plus 1, 40 and 7. Rounding down, not toward zero, keeps the clock from going negative
// before 1970.
std::string timeText(Time time) {
  const auto days = std::chrono::floor<std::chrono::days>(time);
  const std::chrono::hh_mm_ss clock(time - days);
  const Date date = dateOfDayNumber(days.time_since_epoch().count());
  char text[32];
  std::snprintf(text, sizeof text, "%sT%02d:%02d:%02dZ", dateText(date).c_str(),
                static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                static_cast<int>(clock.seconds().count()));
  return text;
}

std::optional<Time> parseTime(std::string_view text) {
  // The length comes first because the fixed positions after it are read without further checks.
  // The dashes within the date are left to parseDate.
  if (text.size() != 20 || text[10] != 'T' || text[13] != ':' || text[16] != ':' || text[19] != 'Z')
    return std::nullopt;
  const std::optional<Date> date = parseDate(text.substr(0, 10));
  if (!date) return std::nullopt;
  int parts[3] = {};
  for (int i = 0; i < 3; ++i) {
    // The pairs start at 11, 14 and 17. In "02:24:00" the second pass reads '2' and '4' and gets 2
    // * 10 + 4 = 24 minutes.
    const char high = text[11 + 3 * i], low = text[12 + 3 * i];
    if (high < '0' || high > '9' || low < '0' || low > '9') return std::nullopt;
    parts[i] = (high - '0') * 10 + (low - '0');
  }
  // Hour 24 and a leap second of 60 are refused, so each moment has a single spelling and timeText
  // gives back the same text.
  if (parts[0] > 23 || parts[1] > 59 || parts[2] > 59) return std::nullopt;
  // Time counts from 1970, so dayNumber must count its days from there too, as the inverse of the
  // dateOfDayNumber used in timeText.
  const Time time = Time(std::chrono::days(dayNumber(*date))) + std::chrono::hours(parts[0]) +
                    std::chrono::minutes(parts[1]) + std::chrono::seconds(parts[2]);
  if (time > kLatestTime) return std::nullopt;
  return time;
}

// Upper case is refused, so two different texts never stand for the same hexadecimal value.
bool isToken(std::string_view text) {
  if (text.size() != 64) return false;
  for (const char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

bool isRoundCode(std::string_view text) {
  return text.size() == kRoundCodeLength && std::all_of(text.begin(), text.end(), [](char c) {
           return kRoundCodeLetters.find(c) != std::string_view::npos;
         });
}

bool isRoundName(std::string_view text) { return isRoundCode(text) || parseDate(text); }

void to_json(Json& json, const Trade& trade) {
  json = {{"date", trade.date},
          {"day", trade.day},
          {"company", trade.company},
          {"action", trade.buying ? "buy" : "sell"},
          {"shares", trade.shares}};
}

void from_json(const Json& json, Trade& trade) {
  if (!json.is_object()) wrong("trade", "is not an object");
  for (const auto& [name, value] : json.items())
    if (name != "date" && name != "day" && name != "company" && name != "action" &&
        name != "shares")
      throw Json::other_error::create(501, "unknown field \"" + name + "\"",
                                      static_cast<const Json*>(nullptr));
  trade.date = roundNameOf(json, "date");
  trade.day = dayIn(json, "day");
  trade.company = static_cast<int>(wholeIn(json, "company", 1, Max));
  const std::string action = textOf(json, "action", 4);
  if (action != "buy" && action != "sell") wrong("action", "is neither \"buy\" nor \"sell\"");
  trade.buying = action == "buy";
  trade.shares = wholeIn(json, "shares", 1, kMostWholeShares);
}

void to_json(Json& json, const Company& company) {
  json = {{"company", company.company},   {"name", company.name},
          {"industry", company.industry}, {"price", company.price},
          {"move", company.move},         {"tip", callText(company.tip.call)}};
  // The key is present just when there is a tip, which is what the reader expects; without one,
  // the reader ignores any letter and sets it to 0.
  if (company.tip.call != Call::kNone) json["letter"] = letterName(company.tip.letter);
}

void from_json(const Json& json, Company& company) {
  company.company = static_cast<int>(wholeIn(json, "company", 1, Max));
  company.name = textOf(json, "name", 200);
  company.industry = textOf(json, "industry", 200);
  company.price = finite(json, "price", 0);
  // A move is in percent, and a price can lose no more than all of its value.
  company.move = finite(json, "move", -100);
  const std::string tip = textOf(json, "tip", 4);
  // This has to come before the mapping, whose last branch would quietly turn a word such as "up"
  // into no tip.
  if (tip != "rise" && tip != "fall" && tip != "none") wrong("tip", "is not rise, fall or none");
  company.tip.call = tip == "rise" ? Call::kRise : tip == "fall" ? Call::kFall : Call::kNone;
  company.tip.letter = company.tip.call == Call::kNone ? 0 : letterIn(json, "letter");
}

void to_json(Json& json, const Day& day) {
  json = {{"date", day.date},
          {"day", day.day},
          {"days", day.days},
          {"opens", timeText(day.opens)},
          {"closes", timeText(day.closes)},
          {"companies", day.companies},
          {"letters", Json::array()}};
  for (int letter = 0; letter < kLetters; ++letter) {
    const LetterRecord& record = day.letters[static_cast<std::size_t>(letter)];
    json["letters"].push_back(
        {{"letter", letterName(letter)}, {"calls", record.calls}, {"right", record.right}});
  }
  const auto recordsJson = [](const LetterRecords& records) {
    Json letters = Json::array();
    for (const LetterRecord& record : records)
      letters.push_back({{"calls", record.calls}, {"right", record.right}});
    return letters;
  };
  const auto industriesJson = [&recordsJson](const IndustryRecords& records) {
    Json industries = Json::array();
    for (const LetterRecords& industry : records) industries.push_back(recordsJson(industry));
    return industries;
  };
  if (day.byIndustry) {
    Json& industries = json["industries"] = {{"letters", industriesJson(day.industryLetters)}};
    if (!day.industryByDay.empty()) {
      Json& byDay = industries["byDay"] = Json::array();
      for (const IndustryRecords& records : day.industryByDay)
        byDay.push_back(industriesJson(records));
    }
  }
  if (day.byDay.empty()) return;
  Json& byDay = json["byDay"] = Json::array();
  for (const LetterRecords& records : day.byDay) byDay.push_back(recordsJson(records));
}

namespace {

// Four records, A first, each no more than `most` tips: {"calls", "right"}.
LetterRecords recordsIn(const Json& json, const char* field, std::int64_t most) {
  if (!json.is_array() || json.size() != kLetters) wrong(field, "is not a list of 4");
  LetterRecords records{};
  for (std::size_t letter = 0; letter < kLetters; ++letter) {
    const Json& entry = json[letter];
    if (!entry.is_object()) wrong(field, "is not a list of records");
    records[letter].calls = static_cast<int>(wholeIn(entry, "calls", 0, most));
    records[letter].right = static_cast<int>(wholeIn(entry, "right", 0, records[letter].calls));
  }
  return records;
}

// Four industries' records, which together make `whole`.
IndustryRecords industriesIn(const Json& json, const char* field, const LetterRecords& whole,
                             std::int64_t most) {
  if (!json.is_array() || json.size() != kIndustries) wrong(field, "is not a list of 4 industries");
  IndustryRecords records{};
  for (std::size_t industry = 0; industry < kIndustries; ++industry)
    records[industry] = recordsIn(json[industry], field, most);
  if (pooled(records) != whole) wrong(field, "does not add up to the letters' records");
  return records;
}

// The records by industry, where the day has them: they make its records
// over every industry, day by day as well as in all.
void readIndustries(const Json& json, Day& day) {
  day.byIndustry = false;
  day.industryLetters = {};
  day.industryByDay.clear();
  const auto industries = json.find("industries");
  if (industries == json.end()) return;
  if (!industries->is_object()) wrong("industries", "is not an object");
  const std::int64_t most = std::int64_t{day.day - 1} * Max;
  day.industryLetters =
      industriesIn(fieldOf(*industries, "letters"), "industries", day.letters, most);
  const auto byDay = industries->find("byDay");
  if (byDay != industries->end()) {
    if (!byDay->is_array() || byDay->size() != day.byDay.size())
      wrong("industries", "byDay is not a list of the days of byDay");
    for (std::size_t i = 0; i < day.byDay.size(); ++i)
      day.industryByDay.push_back(industriesIn((*byDay)[i], "industries", day.byDay[i], Max));
  } else if (!day.byDay.empty()) {
    wrong("industries", "has no byDay beside byDay");
  }
  day.byIndustry = true;
}

}  // namespace

void from_json(const Json& json, Day& day) {
  day.date = roundNameOf(json, "date");
  day.day = dayIn(json, "day");
  day.days = static_cast<int>(wholeIn(json, "days", 1, kLongestChallenge));
  checkDays("day", day.day, day.days);
  day.opens = timeOf(json, "opens");
  day.closes = timeOf(json, "closes");
  const Json& list = fieldOf(json, "companies");
  if (!list.is_array() || list.size() != Max) wrong("companies", "is not a list of 23");
  day.companies = list.get<std::vector<Company>>();
  for (std::size_t slot = 0; slot < Max; ++slot)
    if (day.companies[slot].company != static_cast<int>(slot) + 1)
      wrong("companies", "are not in order");
  // No more tips than the days before this one held.
  const Json& letters = fieldOf(json, "letters");
  if (!letters.is_array() || letters.size() != kLetters) wrong("letters", "is not a list of 4");
  const std::int64_t most = std::int64_t{day.day - 1} * Max;
  for (int letter = 0; letter < kLetters; ++letter) {
    const Json& entry = letters[static_cast<std::size_t>(letter)];
    if (!entry.is_object() || letterIn(entry, "letter") != letter)
      wrong("letters", "are not A to D in order");
    LetterRecord& record = day.letters[static_cast<std::size_t>(letter)];
    record.calls = static_cast<int>(wholeIn(entry, "calls", 0, most));
    record.right = static_cast<int>(wholeIn(entry, "right", 0, record.calls));
  }
  // The last days' records one by one: as many as there are, each day's
  // tips no more than the companies, and no more in all than the whole
  // records hold.
  day.byDay.clear();
  const auto byDay = json.find("byDay");
  if (byDay == json.end()) return readIndustries(json, day);
  const auto shown = static_cast<std::size_t>(std::min(day.day - 1, kDaysOfRecords));
  if (!byDay->is_array() || byDay->size() != shown)
    wrong("byDay", "is not a list of the last days");
  LetterRecords sum{};
  for (const Json& records : *byDay) {
    if (!records.is_array() || records.size() != kLetters) wrong("byDay", "is not a list of 4");
    LetterRecords& today = day.byDay.emplace_back();
    int tips = 0;
    for (std::size_t letter = 0; letter < kLetters; ++letter) {
      const Json& entry = records[letter];
      if (!entry.is_object()) wrong("byDay", "is not a list of records");
      today[letter].calls = static_cast<int>(wholeIn(entry, "calls", 0, Max));
      today[letter].right = static_cast<int>(wholeIn(entry, "right", 0, today[letter].calls));
      tips += today[letter].calls;
    }
    addRecords(sum, today);
    if (tips > Max) wrong("byDay", "tips more companies than there are");
  }
  for (std::size_t letter = 0; letter < kLetters; ++letter)
    if (sum[letter].calls > day.letters[letter].calls ||
        sum[letter].right > day.letters[letter].right ||
        sum[letter].calls - sum[letter].right >
            day.letters[letter].calls - day.letters[letter].right ||
        (shown == static_cast<std::size_t>(day.day - 1) && sum[letter] != day.letters[letter]))
      wrong("byDay", "does not add up to the letters' records");
  readIndustries(json, day);
}

void to_json(Json& json, const Run& run) {
  json = {{"date", run.date},
          {"joined", run.joined},
          {"day", run.day},
          {"days", run.days},
          {"finished", run.finished},
          {"now", timeText(run.now)},
          {"closes", timeText(run.closes)},
          {"cash", run.cash},
          {"netWorth", run.netWorth},
          {"held", run.held},
          {"available", run.available}};
  if (!run.name.empty()) json["name"] = run.name;
  if (run.trades >= 0) json["trades"] = run.trades;
}

void from_json(const Json& json, Run& run) {
  run.date = roundNameOf(json, "date");
  run.joined = dayIn(json, "joined");
  run.day = dayIn(json, "day");
  run.days = static_cast<int>(wholeIn(json, "days", 1, kLongestChallenge));
  checkDays("day", run.day, run.days);
  const Json& finished = fieldOf(json, "finished");
  if (!finished.is_boolean()) wrong("finished", "is not true or false");
  run.finished = finished.get<bool>();
  run.now = timeOf(json, "now");
  run.closes = timeOf(json, "closes");
  run.cash = finite(json, "cash", 0);
  run.netWorth = finite(json, "netWorth", 0);
  run.held = byCompany(json, "held");
  run.available = byCompany(json, "available");
  // Answers kept before these were said are read without them.
  run.name = json.contains("name") ? textOf(json, "name", 200) : "";
  run.trades = json.contains("trades") ? wholeIn(json, "trades", 0, kMostPastTrades) : -1;
}

void to_json(Json& json, const Past& past) {
  json = {{"date", past.date}, {"joined", past.joined}, {"day", past.day},
          {"days", past.days}, {"prices", past.prices}, {"trades", past.trades}};
}

void from_json(const Json& json, Past& past) {
  past.date = roundNameOf(json, "date");
  past.joined = dayIn(json, "joined");
  past.day = dayIn(json, "day");
  past.days = static_cast<int>(wholeIn(json, "days", 1, kLongestChallenge));
  checkDays("day", past.day, past.days);
  if (past.joined > past.day || past.joined > past.days) wrong("joined", "is out of range");
  const Json& prices = fieldOf(json, "prices");
  const int days = past.day - past.joined + 1;
  const auto daysShown = static_cast<std::size_t>(days);
  if (!prices.is_array() || prices.size() != daysShown)
    wrong("prices", "is not a list of each day's prices from the day joined");
  past.prices.clear();
  for (const Json& day : prices) past.prices.push_back(numbersByCompany(day, "prices"));
  const Json& trades = fieldOf(json, "trades");
  if (!trades.is_array() || trades.size() > static_cast<std::size_t>(kMostPastTrades))
    wrong("trades", "is not a list of at most a round's trades");
  past.trades.clear();
  const int lastTrading = std::min(past.day, past.days);
  for (const Json& trade : trades) {
    Trade read = trade.get<Trade>();
    if (read.date != past.date || read.day < past.joined || read.day > lastTrading)
      wrong("trades", "holds a trade of another round or day");
    past.trades.push_back(std::move(read));
  }
}

void to_json(Json& json, const Standing& standing) {
  json = {{"name", standing.name}, {"netWorth", standing.netWorth}, {"joined", standing.joined}};
  if (!standing.byDay.empty()) json["byDay"] = standing.byDay;
  if (standing.judgement) json["judgement"] = *standing.judgement;
  if (standing.place > 0) {
    json["place"] = standing.place;
    json["betterThan"] = standing.betterThan;
  }
}

void from_json(const Json& json, Standing& standing) {
  standing.name = textOf(json, "name", 200);
  standing.netWorth = finite(json, "netWorth", 0);
  standing.joined = dayIn(json, "joined");
  standing.byDay.clear();
  if (json.contains("byDay")) {
    const Json& days = json["byDay"];
    if (!days.is_array() || days.size() > static_cast<std::size_t>(kLongestChallenge) + 1)
      wrong("byDay", "is not a list of net worths");
    for (const Json& worth : days) {
      if (!worth.is_number() || !std::isfinite(worth.get<double>()) || worth.get<double>() < 0)
        wrong("byDay", "is not a list of net worths");
      standing.byDay.push_back(worth.get<double>());
    }
  }
  standing.judgement.reset();
  if (json.contains("judgement")) standing.judgement = judgementIn(json);
  standing.place =
      json.contains("place") ? static_cast<int>(wholeIn(json, "place", 1, 1 << 30)) : 0;
  standing.betterThan =
      standing.place > 0 ? static_cast<int>(wholeIn(json, "betterThan", 0, 100)) : 0;
}

void to_json(Json& json, const Table& table) {
  json = {{"date", table.date},
          {"day", table.day},
          {"days", table.days},
          {"final", table.final},
          {"closes", timeText(table.closes)},
          {"standings", table.standings},
          {"rankedBy", table.byJudgement ? "judgement" : "net worth"}};
}

void from_json(const Json& json, Table& table) {
  table.date = roundNameOf(json, "date");
  table.day = dayIn(json, "day");
  table.days = static_cast<int>(wholeIn(json, "days", 1, kLongestChallenge));
  checkDays("day", table.day, table.days);
  const Json& final = fieldOf(json, "final");
  if (!final.is_boolean()) wrong("final", "is not true or false");
  table.final = final.get<bool>();
  table.closes = timeOf(json, "closes");
  const Json& list = fieldOf(json, "standings");
  if (!list.is_array() || list.size() > kMostStandings) wrong("standings", "is not a short list");
  table.standings = list.get<std::vector<Standing>>();
  // A table kept before judgements were says nothing of its order.
  const std::string ranked = json.contains("rankedBy") ? textOf(json, "rankedBy", 16) : "net worth";
  if (ranked != "judgement" && ranked != "net worth")
    wrong("rankedBy", "is neither \"judgement\" nor \"net worth\"");
  table.byJudgement = ranked == "judgement";
}

void to_json(Json& json, const SeasonLine& line) {
  json = {{"name", line.name},
          {"judgement", line.judgement},
          {"rounds", line.rounds},
          {"place", line.place}};
}

void from_json(const Json& json, SeasonLine& line) {
  line.name = textOf(json, "name", 200);
  line.judgement = judgementIn(json);
  line.rounds = static_cast<int>(wholeIn(json, "rounds", 1, kLongestChallenge));
  line.place = static_cast<int>(wholeIn(json, "place", 1, 1 << 30));
}

void to_json(Json& json, const Season& season) {
  json = {{"through", season.through},
          {"dates", season.dates},
          {"least", season.least},
          {"standings", season.standings}};
}

void from_json(const Json& json, Season& season) {
  season.through = textOf(json, "through", 10);
  if (!season.through.empty() && !parseDate(season.through))
    wrong("through", "is not a date (YYYY-MM-DD)");
  season.dates = static_cast<int>(wholeIn(json, "dates", 0, kLongestChallenge));
  season.least = static_cast<int>(wholeIn(json, "least", 1, kLongestChallenge));
  const Json& list = fieldOf(json, "standings");
  if (!list.is_array() || list.size() > kMostStandings) wrong("standings", "is not a short list");
  season.standings = list.get<std::vector<SeasonLine>>();
}

void to_json(Json& json, const ErrorAnswer& answer) { json = {{"error", answer.error}}; }

void from_json(const Json& json, ErrorAnswer& answer) {
  answer.error = textOf(json, "error", 1000);
}

void to_json(Json& json, const RoundNotOpen& refusal) {
  json = {{"error", refusal.error}, {"date", refusal.date}, {"opens", timeText(refusal.opens)}};
}

void from_json(const Json& json, RoundNotOpen& refusal) {
  refusal.error = textOf(json, "error", 1000);
  refusal.date = roundNameOf(json, "date");
  refusal.opens = timeOf(json, "opens");
}

void to_json(Json& json, const Registration& registration) {
  json = {{"name", registration.name}, {"token", registration.token}};
}

void from_json(const Json& json, Registration& registration) {
  registration.name = textOf(json, "name", 200);
  // The limit stops longer text at once; isToken then refuses shorter text and any character other
  // than 0 to 9 and a to f.
  registration.token = textOf(json, "token", 64);
  if (!isToken(registration.token)) wrong("token", "is not 64 hexadecimal digits");
}

void to_json(Json& json, const MadeRound& made) {
  json = {{"code", made.code},
          {"opens", timeText(made.opens)},
          {"dayLength", made.dayLength},
          {"days", made.days}};
}

void from_json(const Json& json, MadeRound& made) {
  made.code = textOf(json, "code", kRoundCodeLength);
  if (!isRoundCode(made.code)) wrong("code", "is not a round's code");
  made.opens = timeOf(json, "opens");
  made.dayLength = static_cast<int>(wholeIn(json, "dayLength", 1, 86400));
  made.days = static_cast<int>(wholeIn(json, "days", 1, kLongestChallenge));
}

}  // namespace tradevane::wire
