#ifndef TRADEVANE_FULLSCREEN_MODE_H_
#define TRADEVANE_FULLSCREEN_MODE_H_

namespace tradevane::fullscreen {

// What the board's keys do, and say, in each kind of game it plays: chosen
// when the game is made (free play, a challenge, a league's round) and read
// wherever the kinds differ, so that none of them is asked about by name.
struct BoardMode {
  bool endsDays;             // n ends the day here (else the days close on a clock)
  bool keepsGames;           // q saves the game here (else it only leaves)
  bool sendsTrades;          // a trade is made here only once a server has made it
  bool judgesDays;           // each day that ended is judged here, the market played again
  int sortOrders;            // how many of the sort orders o cycles through
  const char* quitKey;       // q on the key bar
  const char* tooSmallKeys;  // what keys still do on a terminal too small
  const char* endDayHelp;
  const char* sortHelp;
  const char* quitHelp;
  const char* pricesHelp;  // when prices move, in the help's last lines
  // x: what it asks, what it says once done, and its line in the help.
  const char* leaveQuestion;
  const char* leftStatus;
  const char* leaveHelp;
};

inline constexpr BoardMode kFreePlay{
    true,
    true,
    false,
    false,
    4,  // no news to sort by
    "q save & quit",
    "or press q to save and quit, x to quit.",
    "  n                end the day: stocks 2 to 23 move",
    "  o                sort by number, price, move, holding value",
    "  q                save and quit",
    "Every purchase, even a refused one, moves the market.",
    "Quit without saving? y/n",
    "Left without saving",
    "  x                quit without saving (asks y/n)",
};

inline constexpr BoardMode kChallengeMode{
    true,
    true,
    false,
    true,
    5,
    "q save & quit",
    "or press q to save and quit, x to quit.",
    "  n                end the day: all 23 companies move",
    "  o                sort by number, price, move, holding value, tip",
    "  q                save and quit",
    "Prices move only when a day ends; whole shares only.",
    // Each day's end is kept as it comes: only today's trades are lost.
    "Quit and drop today's trades? y/n",
    "Left; today's trades were dropped, each day's end is kept",
    "  x                quit, dropping today's trades (asks y/n)",
};

inline constexpr BoardMode kLeagueMode{
    false,
    false,
    true,
    false,  // the market is the server's
    5,
    "q quit",
    "or press q to quit.",
    "  n                days close on the clock, for everyone at once",
    "  o                sort by number, price, move, holding value, tip",
    "  q                quit (every trade made is the league's)",
    "Prices move at each close; a trade in its last second may arrive too late.",
    // Nothing is kept here to lose: q is the only quit.
    nullptr,
    nullptr,
    nullptr,
};

// Every word the board can show in `mode` is there: the leaving ones
// wherever x asks first, which is wherever the game is kept (elsewhere x
// leaves as q does).
constexpr bool hasEveryWord(const BoardMode& mode) {
  const bool always = mode.quitKey && mode.tooSmallKeys && mode.endDayHelp && mode.sortHelp &&
                      mode.quitHelp && mode.pricesHelp;
  return always && (!mode.keepsGames || (mode.leaveQuestion && mode.leftStatus && mode.leaveHelp));
}
static_assert(hasEveryWord(kFreePlay) && hasEveryWord(kChallengeMode) && hasEveryWord(kLeagueMode));

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_MODE_H_
