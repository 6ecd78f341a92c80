#ifndef TRADEVANE_TESTS_LEAGUELOAD_H_
#define TRADEVANE_TESTS_LEAGUELOAD_H_

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "tests/Attack.h"

namespace tradevane::testing {

// Simulated players of a league's open round against a server of the load's
// own on loopback, for the fault test and the load benchmark. Every trade is
// a purchase of one share of the same company under a key of its own, so
// that a trade made twice or lost shows in the holding at the end.
struct LoadPlan {
  int players = 1000;
  int tradesEach = 5;               // per player
  double perSecond = 200;           // trades sent a second, without closes
  int workers = 16;                 // requests in flight at most
  std::chrono::seconds limit{600};  // the whole load gives up after this
  bool killHalfway = false;         // SIGKILL the server once half the requests are
                                    // answered, and start it again on its port
  // The clock's shape: the server's days last `dayLength`, and at each of
  // `closes` closes every player, within `spread` of it, reads its run and
  // fetches the new day (as the game does at a close), and makes its trades
  // during the day. None: the trades go out at
  // `perSecond` on whatever day is open.
  int closes = 0;
  std::chrono::seconds dayLength{10};
  std::chrono::milliseconds spread{2000};
  // Connections of a slow crowd (SlowCrowd) open all the while, from other
  // addresses: idle, and sending a head a byte a second.
  int idle = 0;
  int trickling = 0;
  // Hostile peers sending all the while (Attack).
  AttackPlan attack;
  // The processors the server runs on (every thread of it), such as {2, 3};
  // none: wherever it is let run. The load itself stays where it is.
  std::vector<int> serverCpus;
  // The port the server listens on (the second server's is the next); 0:
  // one the system finds free.
  int port = 0;
  // A second server on the same database (PostgreSQL), on processors of its
  // own, such as {4, 5}: the workers take turns between the two.
  bool secondServer = false;
  std::vector<int> secondServerCpus;
};

struct LoadReport {
  bool finished = false;        // every request answered within the limit
  std::size_t trades = 0;       // answered
  std::size_t fetches = 0;      // of a day's document, answered
  std::size_t retries = 0;      // requests sent again after no answer
  std::size_t refused = 0;      // answers other than 200 (but a close's 409, asked again)
  std::size_t wrongRuns = 0;    // players whose holding at the end is not what they bought
  double seconds = 0;           // from the first request to the last answer
  double p50Ms = 0, p99Ms = 0;  // trades: from each one's time on the schedule to its answer
  double fetchP50Ms = 0, fetchP99Ms = 0;  // the same for the fetches at a close
  std::string problem;                    // why it could not run
  std::size_t crowdOpen = 0;              // the crowd's connections open at the end
  std::size_t crowdCut = 0;               // ... closed by the server on the way
  long serverPeakMiB = 0;                 // the most memory the server held
  double serverCpuSeconds = 0;            // the processor time it used from the first request
  // The attack's requests: sent, and answered 2xx, 4xx (429 among them) and
  // 5xx, or not at all.
  std::size_t attackSent = 0, attack2xx = 0, attack4xx = 0, attack5xx = 0, attackUnanswered = 0;
};

// Starts the league server with `serverArgs` (its database), registers the
// players and joins them to the open round and opens the crowd (not timed),
// then plays the plan. The players all come from 127.0.0.1, so the server
// lets that address hold 100 connections.
LoadReport playLoad(const LoadPlan& plan, std::vector<std::string> serverArgs);

}  // namespace tradevane::testing

#endif  // TRADEVANE_TESTS_LEAGUELOAD_H_
