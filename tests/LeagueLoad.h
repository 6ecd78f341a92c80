#ifndef TRADEVANE_TESTS_LEAGUELOAD_H_
#define TRADEVANE_TESTS_LEAGUELOAD_H_

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace tradevane::testing {

// Simulated players of today's league daily against a server of the load's
// own on loopback, for the fault test and the load benchmark. Every player
// buys one share of the same company each day, so that a day end kept twice
// or lost shows in the holding at the end.
struct LoadPlan {
  int players = 1000;
  int days = 30;                    // day ends per player (at most the daily's length)
  double perSecond = 200;           // day ends sent a second, on a fixed schedule
  int workers = 16;                 // requests in flight at most
  std::chrono::seconds limit{600};  // the whole load gives up after this
  bool killHalfway = false;         // SIGKILL the server once half the day ends are
                                    // answered, and start it again on its port
};

struct LoadReport {
  bool finished = false;        // every day end answered within the limit
  std::size_t dayEnds = 0;      // answered
  std::size_t retries = 0;      // requests sent again after no answer
  std::size_t refused = 0;      // answers other than 200
  std::size_t wrongRuns = 0;    // players whose run at the end is not the one played
  double seconds = 0;           // from the first day end to the last answer
  double perSecond = 0;         // day ends answered a second
  double p50Ms = 0, p99Ms = 0;  // from each request's time on the schedule to its answer
  std::string problem;          // why it could not run
};

// Starts the league server with `serverArgs` (its database), registers the
// players and starts their dailies (not timed), then plays the plan.
LoadReport playLoad(const LoadPlan& plan, const std::vector<std::string>& serverArgs);

}  // namespace tradevane::testing

#endif  // TRADEVANE_TESTS_LEAGUELOAD_H_
