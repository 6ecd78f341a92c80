#include "cli/Options.h"

#include <getopt.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "game/Game.h"
#include "game/NumberText.h"
#include "game/Rules.h"

namespace tradevane {
namespace {

// "+" stops at the first operand rather than moving it to the end, so the
// argument being parsed is always the one at optind; ":" makes getopt_long
// tell a missing argument (':') from an unknown option ('?'). It prints
// nothing itself while opterr is 0.
constexpr const char* kShortOptions = "+:hVf:F";
// Long options with no short form.
constexpr int kSeed = 256;
constexpr int kChallenge = 257;
constexpr int kDays = 258;
constexpr int kScores = 259;
constexpr int kDate = 260;
constexpr int kLeague = 261;
constexpr int kSeason = 262;
constexpr int kNewRound = 263;
constexpr int kRound = 264;
constexpr int kStartsIn = 265;
constexpr int kDayLength = 266;

constexpr option kLongOptions[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"save-file", required_argument, nullptr, 'f'},
    {"seed", required_argument, nullptr, kSeed},
    {"full-screen", no_argument, nullptr, 'F'},
    {"challenge", no_argument, nullptr, kChallenge},
    {"days", required_argument, nullptr, kDays},
    {"scores", no_argument, nullptr, kScores},
    {"date", required_argument, nullptr, kDate},
    {"league", optional_argument, nullptr, kLeague},
    {"season", no_argument, nullptr, kSeason},
    {"new-round", no_argument, nullptr, kNewRound},
    {"round", required_argument, nullptr, kRound},
    {"starts-in", required_argument, nullptr, kStartsIn},
    {"day-length", required_argument, nullptr, kDayLength},
    {nullptr, 0, nullptr, 0},
};

// The name of an option as it was typed: "--name" for a long one, "-x" for a
// short one.
std::string optionName(int shortOption, const char* typed) {
  const std::string_view arg = typed == nullptr ? "" : typed;
  // Cuts the value off: "--days=5" becomes "--days". Without an equals sign find gives npos and
  // the whole argument is kept.
  if (arg.starts_with("--")) return std::string(arg.substr(0, arg.find('=')));
  return std::string("-") + static_cast<char>(shortOption);
}

// Starts from a fresh CommandLine, so options taken before the mistake are not passed on.
CommandLine misuse(std::string problem) {
  CommandLine line;
  line.action = CommandLine::Action::kMisuse;
  line.problem = std::move(problem);
  return line;
}

// A league's address: http:// or https://, then printable ASCII without
// blanks.
bool isLeagueUrl(std::string_view url) {
  if (!url.starts_with("http://") && !url.starts_with("https://")) return false;
  if (url.size() > 2000) return false;
  // The two comparisons also refuse bytes outside ASCII whichever way char is signed: such a byte
  // is negative and falls under the first, or is above 127 and falls under the second.
  for (const char c : url)
    if (c <= ' ' || c > '~') return false;
  return true;
}

// Takes the value of --seed, --days or --date (`option`) into `options`;
// what is wrong with it, or empty.
std::string takeValue(int option, const char* value, Options& options) {
  if (option == kSeed) {
    const std::optional<long long> seed = readWhole(value, 0, kLargestSeed);
    if (!seed)
      return std::string("invalid seed '") + value + "': give a whole number from 0 to " +
             std::to_string(kLargestSeed);
    options.seed = static_cast<std::uint32_t>(*seed);
  } else if (option == kDays) {
    const std::optional<long long> days = readWhole(value, 1, kLongestChallenge);
    if (!days)
      return std::string("invalid number of days '") + value + "': give a whole number from 1 to " +
             std::to_string(kLongestChallenge);
    options.days = static_cast<int>(*days);
  } else if (option == kStartsIn || option == kDayLength) {
    // What a league allows is the league's to say; these are the widest.
    const bool start = option == kStartsIn;
    const std::optional<std::chrono::seconds> length =
        start ? readLength(value, std::chrono::seconds(0), std::chrono::hours(24))
              : readLength(value, std::chrono::seconds(1), std::chrono::hours(24));
    if (!length)
      return std::string(start ? "invalid start '" : "invalid day length '") + value +
             "': give seconds (90s) or minutes (2m), up to a day";
    (start ? options.startsIn : options.dayLength) = *length;
  } else {
    options.date = parseDate(value);
    if (!options.date && parseCalendarDay(value))
      return std::string("there is no daily challenge of ") + value + ": the dailies begin on " +
             dateText(kFirstDaily);
    if (!options.date)
      return std::string("invalid date '") + value + "': give a day of the calendar as YYYY-MM-DD";
  }
  return "";
}

// The address that --league names: its argument (--league=URL, --league
// URL), else TRADEVANE_LEAGUE's (`fromEnvironment`), without trailing
// slashes; none, with the problem, when there is none or it is not one.
std::optional<std::string> leagueOption(int argc, char* argv[], const char* fromEnvironment,
                                        std::string& problem) {
  std::string url;
  if (optarg != nullptr) {
    url = optarg;
  } else if (optind < argc && argv[optind][0] != '-') {
    // Taking the word means stepping optind past it; left there, it would stop the parse as an
    // operand and be reported as unexpected. A word starting with '-' is left alone, so "--league
    // --scores" falls back to the environment and still reads --scores.
    url = argv[optind++];
  } else if (fromEnvironment != nullptr) {
    url = fromEnvironment;
  } else {
    problem = "--league needs the league's address (or TRADEVANE_LEAGUE)";
    return std::nullopt;
  }
  while (url.size() > 1 && url.back() == '/') url.pop_back();
  if (!isLeagueUrl(url)) {
    problem = "invalid league address: give http://HOST:PORT or https://HOST";
    return std::nullopt;
  }
  return url;
}

// What getopt could not take (`typed`, the argument it was reading).
std::string unknownOption(const char* typed) {
  // getopt_long leaves the code of a known long option in optopt when it was given a value it does
  // not take, as in "--help=x". An unknown short option leaves its letter there, and an unknown or
  // ambiguous long one leaves 0, which gives the three messages.
  if (optopt != 0 && typed != nullptr && std::string_view(typed).starts_with("--"))
    return "option '" + optionName(optopt, typed) + "' takes no argument";
  if (optopt != 0) return "unknown option '" + optionName(optopt, typed) + "'";
  return "unknown or ambiguous option '" + optionName(0, typed) + "'";
}

// What is wrong with the options together; empty when nothing is.
std::string combinationProblem(const Options& o) {
  if (o.days && !o.challenge && !o.scores) return "--days goes with --challenge or --scores";
  if (o.date && !o.challenge && !(o.scores && o.league))
    return "--date goes with --challenge, or with --scores --league";
  if (o.date && o.seed) return "--date names a daily challenge and --seed a practice one: give one";
  // A daily challenge is out on its date, not before.
  if (const Date today = todayUtc(); o.date && today < *o.date)
    return "the daily challenge of " + dateText(*o.date) + " is not out yet: today is " +
           dateText(today) + " (UTC)";
  if (o.challenge && o.saveFileGiven)
    return "a challenge keeps its own save: --save-file goes without --challenge";
  if (o.season && !(o.scores && o.league)) return "--season goes with --scores --league";
  if (o.season && o.date) return "--season is the last rounds finished: it goes without --date";
  if ((o.newRound || o.round) && !o.league) return "--new-round and --round go with --league";
  if (o.newRound && o.round) return "--new-round makes a round and --round names one: give one";
  if (o.newRound && o.scores)
    return "--new-round plays the round it makes: it goes without --scores";
  if ((o.startsIn || o.dayLength) && !o.newRound)
    return "--starts-in and --day-length go with --new-round";
  if (o.round && (o.date || o.season))
    return "--round names a round: it goes without --date and --season";
  if (o.league && (o.challenge || o.seed || o.days || o.saveFileGiven))
    return "--league plays the league's round open now: it goes without --challenge, --seed, "
           "--days and --save-file";
  return "";
}

}  // namespace

CommandLine parseCommandLine(int argc, char* argv[], const char* leagueUrl) {
  CommandLine line;
  opterr = 0;
  optind = 0;  // a full reset, so that the parse can run more than once
  for (;;) {
    const int previous = optind == 0 ? 1 : optind;
    const int option = getopt_long(argc, argv, kShortOptions, kLongOptions, nullptr);
    if (option == -1) break;
    const char* typed = previous < argc ? argv[previous] : nullptr;
    switch (option) {
      case 'h':
        line.action = CommandLine::Action::kHelp;
        break;
      case 'V':
        if (line.action != CommandLine::Action::kHelp) line.action = CommandLine::Action::kVersion;
        break;
      case 'f':
        if (*optarg == '\0') return misuse("the save file name is empty");
        line.options.saveFile = optarg;
        line.options.saveFileGiven = true;
        break;
      case kSeed:
      case kDays:
      case kDate:
      case kStartsIn:
      case kDayLength:
        if (std::string problem = takeValue(option, optarg, line.options); !problem.empty())
          return misuse(problem);
        break;
      case 'F':
        line.options.fullScreen = true;
        break;
      case kChallenge:
        line.options.challenge = true;
        break;
      case kScores:
        line.options.scores = true;
        break;
      case kSeason:
        line.options.season = true;
        break;
      case kNewRound:
        line.options.newRound = true;
        break;
      case kRound:
        line.options.round = optarg;
        break;
      case kLeague: {
        std::string problem;
        const std::optional<std::string> url = leagueOption(argc, argv, leagueUrl, problem);
        if (!url) return misuse(problem);
        line.options.league = *url;
        break;
      }
      case ':':
        return misuse("option '" + optionName(optopt, typed) + "' needs an argument");
      default:  // '?'
        return misuse(unknownOption(typed));
    }
  }
  if (optind < argc) return misuse(std::string("unexpected argument '") + argv[optind] + "'");
  const Options& o = line.options;
  if (std::string problem = combinationProblem(o); !problem.empty()) return misuse(problem);
  if (o.scores && line.action == CommandLine::Action::kPlay) {
    if (o.challenge || o.fullScreen || o.saveFileGiven)
      return misuse("--scores goes only with --seed and --days");
    if (o.days && !o.seed) return misuse("--scores takes --days only with --seed");
    line.action = CommandLine::Action::kScores;
  }
  return line;
}

std::string usageText() {
  return std::string(
             "Usage: tradevane [OPTION]...\n"
             "A stock trading game for the text console.\n"
             "\n"
             "  -f, --save-file=FILE  keep the game in FILE (default: ") +
         kDefaultSaveFile +
         " in the\n"
         "                        working directory)\n"
         "      --seed=N          use N (0 to " +
         std::to_string(kLargestSeed) +
         ") instead of the clock to seed the\n"
         "                        market's moves, so the same keys replay the same game;\n"
         "                        with --challenge, play the practice challenge of N\n"
         "  -F, --full-screen     play on the whole terminal: a table, a chart and keys\n"
         "      --challenge       play today's daily challenge on the whole terminal:\n"
         "                        " +
         std::to_string(kChallengeDays) +
         " days on the day's market (UTC), by fair\n"
         "                        rules, with news that tips the moves, scored\n"
         "      --date=YYYY-MM-DD the daily challenge of an earlier date; with --scores\n"
         "                        --league, that date's table\n"
         "      --days=N          a challenge of N days (1 to " +
         std::to_string(kLongestChallenge) +
         ")\n"
         "      --scores          print the best ten of each challenge played (of the\n"
         "                        practice one of --seed and --days) and exit\n"
         "      --league[=URL]    play the round of the league at URL (default:\n"
         "                        TRADEVANE_LEAGUE) on the whole terminal, against\n"
         "                        everyone else, its days closing on the clock; with\n"
         "                        --scores, print its table (of --date's round)\n"
         "      --season          with --scores --league, print the league's season: each\n"
         "                        player's mean judgement over its last rounds finished\n"
         "      --new-round       with --league, make a round among friends and play it:\n"
         "                        its code, to pass on, is printed\n"
         "      --starts-in=LENGTH  with --new-round, when it opens: seconds (90s) or\n"
         "                        minutes (2m) from now (default 2m)\n"
         "      --day-length=LENGTH  with --new-round, its days' length (default 2m)\n"
         "      --round=CODE      with --league, play the round among friends of CODE;\n"
         "                        with --scores, print its table\n"
         "  -h, --help            show this help and exit\n"
         "  -V, --version         show the version and exit\n"
         "\n"
         "Exit status: 0 when the game ends, 1 when its output could not be written,\n"
         "2 when the command line is wrong, 128 and the signal's number when a\n"
         "full-screen game is ended by SIGHUP, SIGINT, SIGQUIT or SIGTERM.\n";
}

// The pieces are joined by the compiler as adjacent literals, so TRADEVANE_VERSION must be defined
// as a quoted string.
std::string versionText() { return "tradevane " TRADEVANE_VERSION "\n"; }

}  // namespace tradevane
