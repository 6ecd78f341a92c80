// The challenge's rules beside free play's, and the prices a challenge's seed
// alone decides.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iomanip>
#include <numeric>
#include <regex>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "game/ChallengeMarket.h"
#include "game/ChallengePlay.h"
#include "game/Dates.h"
#include "game/DayTrades.h"
#include "game/Days.h"
#include "game/Figures.h"
#include "game/Hindsight.h"
#include "game/Journal.h"
#include "game/Judgement.h"
#include "game/LeagueDays.h"
#include "game/News.h"
#include "game/NumberText.h"
#include "game/SaveFile.h"
#include "game/Trades.h"
#include "tests/Session.h"

namespace tradevane::testing {
namespace {

using ChallengeTest = SessionTest;

std::array<double, 23> pricesOf(const Game& game) {
  std::array<double, 23> prices{};
  for (int slot = 0; slot < 23; ++slot) prices[slot] = game.stocks[slot]->getvalue();
  return prices;
}

TEST_F(ChallengeTest, TheSameTradesUnderBothRuleSets) {
  const struct {
    const char* what;
    bool challenge;
    int slot;
    double cash, amount;
    bool buying;
    bool accepted;
    Refusal refusal;
    bool pricesMove;
  } cases[] = {
      {"refused for cash: everything re-rolls", false, 5, 100, 10, true, false, Refusal::kCash,
       true},
      {"refused for cash: nothing moves", true, 5, 100, 10, true, false, Refusal::kCash, false},
      {"more than available: accepted", false, 17, 1e9, 1301, true, true, Refusal::kNone, true},
      {"more than available: refused", true, 17, 1e9, 1301, true, false, Refusal::kAvailable,
       false},
      {"a fraction of a share: accepted", false, 0, 1e5, 2.5, true, true, Refusal::kNone, true},
      {"a fraction of a share: refused", true, 0, 1e5, 2.5, true, false, Refusal::kWholeShares,
       false},
      {"a sale: no price moves", false, 3, 0, 4, false, true, Refusal::kNone, false},
      {"a sale: no price moves either", true, 3, 0, 4, false, true, Refusal::kNone, false},
      {"selling more than held", true, 3, 0, 11, false, false, Refusal::kShares, false},
  };
  for (const auto& c : cases) {
    std::ostringstream sink;
    Game played = anotherGame(sink, c.challenge ? Rules::of(Challenge{42, 5}) : Rules::freePlay());
    played.player.setCash(c.cash);
    played.stocks[3]->setOwned(10);
    std::srand(kSeed);
    const std::array<double, 23> before = pricesOf(played);
    const TradeOutcome outcome =
        c.buying ? buyShares(played, c.slot, c.amount) : sellShares(played, c.slot, c.amount);
    EXPECT_EQ(outcome.accepted(), c.accepted) << c.what;
    EXPECT_EQ(outcome.refusal, c.refusal) << c.what;
    EXPECT_EQ(pricesOf(played) != before, c.pricesMove) << c.what;
    EXPECT_EQ(outcome.holding, played.stocks[c.slot]->getOwned()) << c.what;
    EXPECT_EQ(outcome.holding != (c.slot == 3 ? 10 : 0), c.accepted) << c.what;
    if (c.challenge && !c.accepted) {
      EXPECT_EQ(played.player.getCash(), c.cash) << c.what << ": a refusal changes nothing";
      EXPECT_EQ(played.stocks[c.slot]->getChange(), 0) << c.what;
      EXPECT_EQ(sink.str(), "") << c.what << ": refused before the account sees it";
    }
  }
}

// Under the rules that cap a holding, a purchase may leave at most a third of
// net worth in its company, counting what is held of it already; the cap is
// met exactly, a share more is refused and changes nothing, a holding grown
// past it may be sold but not bought, and the rules before cap nothing. The
// most the prompt fills in is the cap's.
TEST_F(ChallengeTest, UnderTheCapAPurchaseLeavesAtMostAThirdOfNetWorthInACompany) {
  Challenge capped{42, 5};
  capped.news = NewsRules::kByIndustry;
  const struct {
    const char* what;
    NewsRules news;
    double cash, held;  // in shares' worth, and shares of company 4 held already
    bool buying;
    double amount;
    Refusal refusal;
  } cases[] = {
      {"a third exactly", NewsRules::kByIndustry, 300, 0, true, 100, Refusal::kNone},
      {"a share past a third", NewsRules::kByIndustry, 300, 0, true, 101, Refusal::kOverCap},
      {"a third with what is held", NewsRules::kByIndustry, 260, 40, true, 60, Refusal::kNone},
      {"past a third with what is held", NewsRules::kByIndustry, 260, 40, true, 61,
       Refusal::kOverCap},
      {"held past a third: a share more", NewsRules::kByIndustry, 10, 1000, true, 1,
       Refusal::kOverCap},
      {"held past a third: a sale", NewsRules::kByIndustry, 10, 1000, false, 1, Refusal::kNone},
      {"the rules before cap nothing", NewsRules::kRedealt, 300, 0, true, 101, Refusal::kNone},
  };
  constexpr double kPrice = 40.25;
  for (const auto& c : cases) {
    std::ostringstream sink;
    Challenge challenge = capped;
    challenge.news = c.news;
    Game played = anotherGame(sink, Rules::of(challenge));
    played.stocks[3]->setValue(kPrice);
    played.player.setCash(c.cash * kPrice);
    played.stocks[3]->setOwned(c.held);
    const TradeOutcome outcome =
        c.buying ? buyShares(played, 3, c.amount) : sellShares(played, 3, c.amount);
    EXPECT_EQ(outcome.refusal, c.refusal) << c.what;
    if (c.refusal != Refusal::kNone) {
      EXPECT_EQ(played.player.getCash(), c.cash * kPrice)
          << c.what << ": a refusal changes nothing";
      EXPECT_EQ(played.stocks[3]->getOwned(), c.held) << c.what;
      EXPECT_TRUE(played.journal.entries().empty()) << c.what;
      EXPECT_EQ(sink.str(), "") << c.what << ": refused before the account sees it";
    }
  }
  // The most to buy is the cap's, and nothing once a share more passes it.
  const Rules rules = Rules::of(capped);
  const double price = 999, worth = 3 * 999 * 25 + 998;  // a third: 25 shares and 332.67
  const Most most = rules.mostToBuy(1e6, price, 1e6, 0, worth);
  EXPECT_EQ(most.limit, Most::Limit::kNone);
  EXPECT_EQ(most.shares, 25);
  EXPECT_EQ(rules.mostToBuy(1e6, price, 1e6, 20, worth).shares, 5) << "what is held counts";
  EXPECT_EQ(rules.mostToBuy(1e6, price, 1e6, 25, worth).limit, Most::Limit::kCapped);
  EXPECT_EQ(rules.mostToBuy(1e6, price, 1e6, 0, std::nan("")).limit, Most::Limit::kCapped)
      << "a net worth that is not a number caps everything";
  EXPECT_EQ(rules.mostToBuy(3 * price, price, 1e6, 0, worth).shares, 3) << "the cash still counts";
  Challenge redealt{42, 5};
  redealt.news = NewsRules::kRedealt;
  EXPECT_EQ(Rules::of(redealt).mostToBuy(1e6, price, 1e6, 0, worth).shares, 1001) << "uncapped";
  // The largest share a company may have at a close: the whole shares within
  // a third, none of a share dearer than that, or what it had at the open
  // when that was more.
  EXPECT_EQ(rules.mostWeight(0.1, 10, 1200), 1.0 / 3);
  EXPECT_EQ(rules.mostWeight(0.1, 1324, 100000), 25 * 1324 / 100000.0);
  EXPECT_EQ(rules.mostWeight(0, 40000, 100000), 0) << "not one share within a third";
  EXPECT_EQ(rules.mostWeight(0.6, 10, 1200), 0.6);
  EXPECT_EQ(rules.mostWeight(0.5, 623330, 100000), 0.5);
  EXPECT_EQ(Rules::of(redealt).mostWeight(0.1, 40000, 100000), 1);
  EXPECT_EQ(Rules::freePlay().mostWeight(0.1, 10, 1200), 1);
}

TEST_F(ChallengeTest, ATradeOfEveryShareWeighsOnlyInFreePlay) {
  for (const bool challenge : {false, true}) {
    std::ostringstream sink;
    Game played = anotherGame(sink, challenge ? Rules::of(Challenge{42, 5}) : Rules::freePlay());
    played.player.setCash(1e12);
    ASSERT_TRUE(buyShares(played, 2, 12131).accepted());  // every share of Mr.Green Tea inc.
    EXPECT_EQ(played.stocks[2]->getChange(), challenge ? 0 : 12131);
    EXPECT_EQ(played.stocks[2]->Stock::stockChange(), challenge ? 1 : 100) << "the base move";
  }
}

TEST_F(ChallengeTest, TheDayAdvanceMovesAllTwentyThreeInAChallenge) {
  {
    SCOPED_TRACE("free play: the opening update and the day, from the second stock");
    std::ostringstream sink;
    Game played = anotherGame(sink);
    std::srand(kSeed);
    startNewGame(played);
    endDay(played);
    ExpectedMarket expected(kSeed);
    expected.fromSecondStock();
    expected.fromSecondStock();
    expectMarket(played, expected);
    EXPECT_EQ(played.stocks[0]->getvalue(), 999);
  }
  {
    SCOPED_TRACE("a challenge: the opening prices, then all 23 by the day's rolls");
    std::ostringstream sink;
    Game played = anotherGame(sink, Rules::of(Challenge{42, 5}));
    startNewGame(played);
    expectMarket(played, ExpectedMarket(kSeed));  // unmoved
    endDay(played);
    for (int slot = 0; slot < 23; ++slot) {
      const double move = tableMove(industryOfSlot(slot), challengeRoll({42, 5}, 1, slot)) + 1;
      EXPECT_EQ(played.stocks[slot]->getDay_changePer(), move) << slot;
      EXPECT_EQ(played.stocks[slot]->getvalue(), (1 + move / 100) * kOpeningPrices[slot]) << slot;
    }
    EXPECT_EQ(played.day, 2);
  }
}

// A challenge's market is pinned: these prices were worked out apart from the
// game (a few lines of Python of the same generator, move tables and
// repricing), so any change to the market, on any compiler or C library,
// fails here. The C library's generator, seeded and drawn from between the
// days, changes nothing.
TEST(ChallengeMarketTest, IsTheSameMarketEverywhere) {
  const struct {
    int day, slot;
    double price;
  } pinned[] = {
      {1, 0, 1018.98},
      {1, 11, 166.50000000000003},
      {1, 22, 2480.4},
      {2, 0, 1008.7902},
      {2, 11, 166.50000000000003},
      {2, 22, 2455.596},
      {30, 0, 1116.9845478056045},
      {30, 11, 222.06985308676417},
      {30, 22, 3016.193637616573},
  };
  std::ostringstream sink;
  Game played(sink, Rules::of(Challenge{42, 30}));
  startNewGame(played);
  for (int day = 1; day <= 30; ++day) {
    std::srand(static_cast<unsigned>(day) * 7919U);
    for (int i = 0; i < day; ++i) static_cast<void>(std::rand());
    ASSERT_TRUE(endDay(played));
    for (const auto& p : pinned) {
      if (p.day == day) {
        EXPECT_EQ(played.stocks[p.slot]->getvalue(), p.price) << day << " " << p.slot;
      }
    }
  }
}

// A practice played under the news's first rules, as a save from before
// others says.
Challenge underOneDeal(Challenge challenge) {
  challenge.news = NewsRules::kOneDeal;
  return challenge;
}

// A day's tips as the pins below write them, letter by letter: each tipped
// company's number after the mark `mark` gives it ("A:+11,-15 B:+5").
std::string newsWords(const Tips& tips, const std::function<char(int, const Tip&)>& mark) {
  std::string news;
  for (int letter = 0; letter < kLetters; ++letter) {
    std::string calls;
    for (int slot = 0; slot < 23; ++slot) {
      const Tip& tip = tips[static_cast<std::size_t>(slot)];
      if (tip.call == Call::kNone || tip.letter != letter) continue;
      calls += calls.empty() ? "" : ",";
      calls += mark(slot, tip);
      calls += std::to_string(slot + 1);
    }
    if (calls.empty()) continue;
    news += news.empty() ? "" : " ";
    news += std::string(1, kLetterNames[static_cast<std::size_t>(letter)]) + ":" + calls;
  }
  return news;
}

// The news is pinned beside the prices: which companies each letter tips on
// days 1, 2 and 30 of practice 42 under the news's first rules, and which way
// ("+" a rise, "-" a fall), and the chances the letters were dealt, worked
// out apart from the game (the same few lines of Python, with the letter and
// deal streams and the deal's shuffle).
TEST(ChallengeMarketTest, TheNewsIsTheSameEverywhere) {
  const Rules rules = Rules::of(underOneDeal(Challenge{42, 30}));
  EXPECT_EQ(rules.chances(30)[0], (Chances{10, 90, 95, 60}));
  const struct {
    int day;
    const char* news;
  } pinned[] = {
      {1, "A:-11,-15,-17 B:+5,+18,+20,+21 C:+1,+2,+4,-9,+12,-23 D:+3,+6,-7,+8,+14,+19"},
      {2, "A:+1,-18 B:+2,+3,+5,+9,+17,+19,+21 C:-4,+7,+13,+14,+15,+22 D:-10"},
      {30, "A:-8 B:+1,+5,+6,+7,-9,-20 C:+10,-11,+22 D:-2,-3,-16,-17,+19,+21,+23"},
  };
  std::ostringstream sink;
  Game played(sink, rules);
  startNewGame(played);
  for (const auto& p : pinned) {
    while (played.day < p.day) ASSERT_TRUE(endDay(played));
    const Tips tips = rules.tips(played.stocks, p.day);
    EXPECT_EQ(
        newsWords(tips, [](int, const Tip& tip) { return tip.call == Call::kRise ? '+' : '-'; }),
        p.news)
        << "day " << p.day;
  }
}

// Which companies each letter tips on a day, and whether each tip comes
// true ("r" right, "w" wrong) by the move the day's end makes.
struct PinnedNews {
  int day;
  const char* news;
};
void expectNewsCameTrue(const Rules& rules, std::span<const PinnedNews> pinned) {
  std::ostringstream sink;
  Game played(sink, rules);
  startNewGame(played);
  for (const PinnedNews& p : pinned) {
    while (played.day < p.day) ASSERT_TRUE(endDay(played));
    const Tips tips = rules.tips(played.stocks, p.day);
    const std::array<double, 23> before = pricesOf(played);
    ASSERT_TRUE(endDay(played));
    const auto came = [&](int slot, const Tip& tip) {
      const bool rose = played.stocks[slot]->getvalue() > before[static_cast<std::size_t>(slot)];
      return rose == (tip.call == Call::kRise) ? 'r' : 'w';
    };
    EXPECT_EQ(newsWords(tips, came), p.news) << "day " << p.day;
  }
}

// The same practice under the news dealt again: the deal of each day, and
// which companies each letter tips on days 1, 2 and 30 and whether each tip
// comes true ("r" right, "w" wrong), worked out apart from the game by the
// same lines of Python with the night's deal draw of the last slot (at most
// kRedealPercent from day kFirstRedealDay deals anew, from that day's draws).
// Days 1 and 2 are the first rules' news; day 30's letters are right at the
// deal of day 29.
TEST(ChallengeMarketTest, TheNewsDealtAgainIsTheSameEverywhere) {
  Challenge challenge{42, 30};
  challenge.news = NewsRules::kRedealt;
  const Rules rules = Rules::of(challenge);
  const std::vector<Chances> deals = industryDeals(rules.deals(30), 0);
  ASSERT_EQ(deals.size(), 30U);
  const std::pair<int, Chances> dealtOn[] = {{1, {10, 90, 95, 60}},  {9, {60, 10, 90, 95}},
                                             {18, {60, 95, 90, 10}}, {21, {60, 10, 95, 90}},
                                             {25, {60, 90, 10, 95}}, {29, {10, 60, 95, 90}}};
  for (int day = 1, at = 0; day <= 30; ++day) {
    if (at + 1 < static_cast<int>(std::size(dealtOn)) && dealtOn[at + 1].first == day) ++at;
    EXPECT_EQ(deals[static_cast<std::size_t>(day - 1)], dealtOn[at].second) << "day " << day;
    EXPECT_EQ(rules.chances(day)[0], dealtOn[at].second) << "day " << day;
  }
  const PinnedNews pinned[] = {
      {1, "A:w11,w15,w17 B:r5,r18,r20,r21 C:r1,r2,r4,r9,r12,w23 D:r3,w6,r7,r8,r14,r19"},
      {2, "A:w1,w18 B:r2,r3,r5,r9,r17,r19,r21 C:r4,r7,r13,r14,r15,r22 D:r10"},
      {30, "A:w8 B:r1,r5,r6,w7,r9,w20 C:r10,r11,r22 D:w2,r3,r16,r17,r19,r21,r23"},
  };
  expectNewsCameTrue(rules, pinned);
  // The records count each day's tips at the deal that stood that day.
  EXPECT_EQ(rules.records(31), newsRecords(rules.history(31)));
  EXPECT_EQ(rules.history(31).size(), 30U);
}

// The same practice with a deal for each industry: each industry's deal of
// each day, and which companies each letter tips on days 1, 2 and 30 and
// whether each tip comes true, worked out apart from the game
// (tests/industry_news.py). A tip is right at the chance of its company's
// industry: on day 1 A's tip of company 11 (Automotive, A at 10%) is wrong
// and of 15 (RealEstate, A at 95%) right.
TEST(ChallengeMarketTest, TheNewsByIndustryIsTheSameEverywhere) {
  Challenge challenge{42, 30};
  challenge.news = NewsRules::kByIndustry;
  const Rules rules = Rules::of(challenge);
  const std::vector<Deal> deals = rules.deals(30);
  ASSERT_EQ(deals.size(), 30U);
  const std::vector<std::pair<int, Chances>> dealtOn[kIndustries] = {
      {{1, {95, 60, 90, 10}},
       {3, {60, 95, 90, 10}},
       {4, {95, 10, 90, 60}},
       {5, {60, 10, 90, 95}},
       {18, {90, 95, 10, 60}}},
      {{1, {10, 60, 95, 90}},
       {10, {90, 95, 60, 10}},
       {27, {95, 10, 60, 90}},
       {29, {10, 60, 95, 90}}},
      {{1, {95, 90, 10, 60}},
       {4, {60, 95, 90, 10}},
       {11, {10, 60, 95, 90}},
       {29, {90, 60, 95, 10}}},
      {{1, {60, 90, 10, 95}}, {7, {95, 60, 10, 90}}},
  };
  for (int industry = 0; industry < kIndustries; ++industry) {
    const auto& changes = dealtOn[industry];
    for (int day = 1, at = 0; day <= 30; ++day) {
      if (at + 1 < static_cast<int>(changes.size()) &&
          changes[static_cast<std::size_t>(at + 1)].first == day)
        ++at;
      EXPECT_EQ(deals[static_cast<std::size_t>(day - 1)][static_cast<std::size_t>(industry)],
                changes[static_cast<std::size_t>(at)].second)
          << "industry " << industry << ", day " << day;
    }
  }
  const PinnedNews pinned[] = {
      {1, "A:w11,r15,r17 B:w5,r18,r20,r21 C:r1,r2,r4,r9,w12,w23 D:w3,r6,r7,r8,r14,r19"},
      {2, "A:r1,r18 B:r2,r3,w5,r9,r17,r19,r21 C:r4,r7,w13,w14,w15,w22 D:r10"},
      {30, "A:w8 B:r1,r5,r6,w7,r9,w20 C:r10,r11,r22 D:w2,w3,w16,w17,r19,r21,r23"},
  };
  expectNewsCameTrue(rules, pinned);
  // Each day's records by industry add up to the records over all of them.
  const std::vector<IndustryRecords> byIndustry = rules.industryHistory(31);
  ASSERT_EQ(byIndustry.size(), 30U);
  for (std::size_t day = 0; day < byIndustry.size(); ++day)
    EXPECT_EQ(pooled(byIndustry[day]), rules.history(31)[day]) << "day " << day + 1;
}

// Every roll from 1 to 100 is about as likely, and each roll is the
// challenge's, the day's and the company's: another of any is another roll.
TEST(ChallengeMarketTest, RollsAreEvenAndKeyedByChallengeDayAndCompany) {
  std::array<int, 101> counts{};
  int differentLength = 0, differentDay = 0, differentSlot = 0;
  constexpr int kDays = 2000;
  for (int day = 1; day <= kDays; ++day) {
    for (int slot = 0; slot < 23; ++slot) {
      const int roll = challengeRoll({7, 30}, day, slot);
      ASSERT_GE(roll, 1);
      ASSERT_LE(roll, 100);
      ++counts[static_cast<std::size_t>(roll)];
      differentLength += roll != challengeRoll({7, 31}, day, slot);
      differentDay += roll != challengeRoll({7, 30}, day + 1, slot);
      differentSlot += roll != challengeRoll({7, 30}, day, (slot + 1) % 23);
    }
  }
  const double expected = kDays * 23 / 100.0;  // 460 a roll
  for (int roll = 1; roll <= 100; ++roll)
    EXPECT_NEAR(counts[static_cast<std::size_t>(roll)], expected, 0.25 * expected) << roll;
  // Two independent rolls agree once in a hundred.
  for (const int different : {differentLength, differentDay, differentSlot})
    EXPECT_GT(different, kDays * 23 * 95 / 100);
}

// The news tips about 70% of the companies a day, each tip by one of the four
// letters, and each letter is right at the chance it was dealt, judged by
// the moves the day's end then makes; the records the rules keep are those
// moves' count. Reading the news moves nothing: each industry's average move
// over many days stays its table's, base move included.
TEST(ChallengeMarketTest, EachLetterIsRightAtItsDealtChanceAndTheNewsShiftsNoAverage) {
  std::ostringstream sink;
  for (const NewsRules news : {NewsRules::kOneDeal, NewsRules::kRedealt, NewsRules::kByIndustry}) {
    SCOPED_TRACE(static_cast<int>(news));
    Challenge challenge{9, kLongestChallenge};
    challenge.news = news;
    Game played(sink, Rules::of(challenge));
    startNewGame(played);
    const std::vector<Deal> deals = played.rules.deals(kLongestChallenge);
    const bool apart = news == NewsRules::kByIndustry;
    for (const Deal& deal : deals) {
      for (const Chances& chances : deal) {
        Chances sorted = chances;
        std::sort(sorted.rbegin(), sorted.rend());
        ASSERT_EQ(sorted, kLetterChances) << "each chance dealt to one letter";
      }
      if (!apart) {
        ASSERT_TRUE(dealtAlike(deal)) << "one deal for every industry";
      }
    }
    // The nights each industry's deal changed: none under the first rules;
    // under the second, on a night from day kFirstRedealDay at
    // kRedealPercent, and under the third from kFirstIndustryRedealDay at
    // kIndustryRedealPercent, less the deals that came out as they were (one
    // in 24). The third's industries change on nights of their own.
    const int first = apart ? kFirstIndustryRedealDay : kFirstRedealDay;
    const int percent = apart ? kIndustryRedealPercent : kRedealPercent;
    const double nights = kLongestChallenge - first + 1;
    int alone = 0;  // nights the first industry's deal changed and the second's did not
    for (int industry = 0; industry < kIndustries; ++industry) {
      const std::vector<Chances> own = industryDeals(deals, industry);
      int changed = 0, early = 0;
      for (std::size_t day = 1; day < own.size(); ++day) {
        changed += own[day] != own[day - 1] ? 1 : 0;
        early += static_cast<int>(day) + 1 < first && own[day] != own[day - 1] ? 1 : 0;
        if (industry == 0)
          alone += own[day] != own[day - 1] && deals[day][1] == deals[day - 1][1] ? 1 : 0;
      }
      EXPECT_EQ(early, 0) << "industry " << industry;
      if (news == NewsRules::kOneDeal) {
        EXPECT_EQ(changed, 0);
      } else {
        EXPECT_NEAR(changed, nights * percent / 100 * 23 / 24, nights * 0.02)
            << "industry " << industry;
      }
    }
    if (apart) {
      EXPECT_GT(alone, nights * percent / 100 / 2);
    } else {
      EXPECT_EQ(alone, 0);
    }
    // Each tip against the move, by the letter and by the chance it stood at.
    int tipped = 0, rises = 0, falls = 0;
    LetterRecords seen{};
    std::array<LetterRecord, kLetters> atChance{};  // by kLetterChances' order
    while (!played.rules.over(played.day)) {
      if (played.day % 500 == 1) {
        ASSERT_EQ(played.rules.records(played.day), seen) << "day " << played.day;
      }
      const Tips tips = played.rules.tips(played.stocks, played.day);
      const Deal& deal = deals[static_cast<std::size_t>(played.day - 1)];
      const std::array<double, 23> before = pricesOf(played);
      ASSERT_TRUE(endDay(played));
      for (int slot = 0; slot < 23; ++slot) {
        const Tip& tip = tips[static_cast<std::size_t>(slot)];
        if (tip.call == Call::kNone) continue;
        ASSERT_GE(tip.letter, 0);
        ASSERT_LT(tip.letter, kLetters);
        const bool rose = played.stocks[slot]->getvalue() > before[static_cast<std::size_t>(slot)];
        const bool tippedRise = tip.call == Call::kRise;
        ++tipped;
        LetterRecord& record = seen[static_cast<std::size_t>(tip.letter)];
        ++record.calls;
        record.right += rose == tippedRise;
        const int chance = deal[static_cast<std::size_t>(industryOfSlot(slot))]
                               [static_cast<std::size_t>(tip.letter)];
        const auto at = static_cast<std::size_t>(
            std::find(kLetterChances.begin(), kLetterChances.end(), chance) -
            kLetterChances.begin());
        ++atChance[at].calls;
        atChance[at].right += rose == tippedRise;
        (tippedRise ? rises : falls) += 1;
      }
    }
    EXPECT_EQ(played.rules.records(played.day), seen);
    const double companyDays = kLongestChallenge * 23.0;
    EXPECT_NEAR(tipped / companyDays, kTippedPercent / 100.0, 0.01);
    for (int letter = 0; letter < kLetters; ++letter)
      EXPECT_NEAR(seen[static_cast<std::size_t>(letter)].calls, tipped / 4.0, tipped * 0.02)
          << "letters tip alike often";
    for (std::size_t chance = 0; chance < kLetters; ++chance)
      EXPECT_NEAR(static_cast<double>(atChance[chance].right) / atChance[chance].calls,
                  kLetterChances[chance] / 100.0, 0.02)
          << "a tip at " << kLetterChances[chance] << "%";
    EXPECT_GT(falls, tipped / 3) << "both ways are tipped";
    EXPECT_GT(rises, tipped / 3);
  }
  EXPECT_TRUE(Game(sink).rules.tips(openingMarket(), 1) == Tips{}) << "free play has no news";
  EXPECT_TRUE(Game(sink).rules.records(5) == LetterRecords{});

  // 100,000 days of each company: the average move within noise of its
  // industry's table average plus the base move of 1.
  constexpr int kDays = 100000;
  std::array<double, 4> sum{}, expected{};
  for (int industry = 0; industry < 4; ++industry) {
    for (int roll = 1; roll <= 100; ++roll)
      expected[industry] += tableMove(static_cast<Industry>(industry), roll) / 100;
    expected[industry] += 1;
  }
  const Stocks stocks = openingMarket();
  std::array<int, 4> count{};
  for (int day = 1; day <= kDays; ++day) {
    for (int slot = 0; slot < 23; ++slot) {
      const Industry industry = industryOfSlot(slot);
      sum[industry] += stocks[slot]->moveIfRolled(challengeRoll({5, 30}, day, slot));
      ++count[industry];
    }
  }
  // The widest table (Automotive) swings about 13 a day: over 500,000 moves
  // the average's noise is about 0.02.
  for (int industry = 0; industry < 4; ++industry)
    EXPECT_NEAR(sum[industry] / count[industry], expected[industry], 0.08) << industry;
}

// What a reader weighs a tip with, the chance of a rise and the average rise
// and fall of each industry, is in the manual page as the tables make it.
TEST(ChallengeMarketTest, TheManualPageGivesEachIndustrysAverageRiseAndFall) {
  std::ifstream file(TRADEVANE_SOURCE_DIR "/doc/tradevane.6");
  std::string page, line;
  while (std::getline(file, line)) page.append(page.empty() ? "" : " ").append(line);
  const Stocks stocks = openingMarket();
  std::vector<int> rises;
  std::vector<std::string> up, down;
  for (const int slot : {0, 5, 11, 17}) {  // one company of each industry
    int count = 0;
    double rise = 0, fall = 0;
    for (int roll = 1; roll <= 100; ++roll) {
      const double move = stocks[slot]->moveIfRolled(roll);
      count += move > 0 ? 1 : 0;
      (move > 0 ? rise : fall) += move;
    }
    rises.push_back(count);
    char text[32];
    std::snprintf(text, sizeof text, "%+.2f", rise / count);
    up.emplace_back(text);
    std::snprintf(text, sizeof text, "\\-%.2f", -fall / (100 - count));
    down.emplace_back(text);
  }
  EXPECT_EQ(rises, (std::vector<int>(4, 52)));
  std::string sentence = "a price rises on 52 days in 100 in every industry; a rise averages ";
  sentence.append(up[0]).append(" percent for Beverage, ").append(up[1]);
  sentence.append(" for Automotive, ").append(up[2]).append(" for RealEstate and ").append(up[3]);
  sentence.append(" for Bank, and a fall (or no change) ").append(down[0]).append(", ");
  sentence.append(down[1]).append(", ").append(down[2]).append(" and ").append(down[3]).append(".");
  EXPECT_NE(page.find(sentence), std::string::npos) << sentence;
}

// The deal favours no letter: over many challenges each letter is dealt each
// chance about a quarter of the time, and the deal differs between seeds.
TEST(ChallengeMarketTest, TheChancesAreDealtToTheLettersEvenly) {
  constexpr int kSeeds = 8000;
  std::array<std::array<int, kLetters>, kLetters> dealt{};  // [letter][chance]
  std::set<Chances> deals;
  for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
    const Chances chances = Rules::of(Challenge{seed, 30}).chances(1)[0];
    deals.insert(chances);
    for (int letter = 0; letter < kLetters; ++letter) {
      const auto at = std::find(kLetterChances.begin(), kLetterChances.end(),
                                chances[static_cast<std::size_t>(letter)]);
      ASSERT_NE(at, kLetterChances.end());
      ++dealt[static_cast<std::size_t>(letter)]
             [static_cast<std::size_t>(at - kLetterChances.begin())];
    }
  }
  EXPECT_EQ(deals.size(), 24U) << "every order of the four chances is dealt";
  for (const auto& letter : dealt)
    for (const int count : letter) EXPECT_NEAR(count, kSeeds / 4, kSeeds / 4 * 0.1);
}

// Draws fixed by stream, to stand at the news's boundaries: the deal's and
// the letter's draws are 1, so letter A is dealt `chances`' kLetterChances[1]
// (the deal's swaps with the first slot each time).
class FixedDraws : public MarketDraws {
 public:
  FixedDraws(int roll, int tipped, int right, int letter = 1)
      : roll_(roll), tipped_(tipped), right_(right), letter_(letter) {}
  int draw(int, int, Stream stream) const override {
    switch (stream) {
      case Stream::kRoll:
        return roll_;
      case Stream::kTipped:
        return tipped_;
      case Stream::kTipRight:
        return right_;
      case Stream::kLetter:
        return letter_;
      case Stream::kDeal:
        return 1;
    }
    return 1;
  }

 private:
  int roll_, tipped_, right_, letter_;
};

// A company is tipped on a draw up to kTippedPercent, by the letter its
// letter draw names, and the tip is right on a draw up to that letter's
// dealt chance: the edges of all three, on a roll that raises every company
// (1, the tables' first range) and one that lowers every one (15, the second).
TEST(ChallengeMarketTest, TheNewsTipsAndIsRightUpToItsPercentsExactly) {
  const Stocks stocks = openingMarket();
  // Each deal's draw of 1 swaps the last unswapped chance with the first:
  // {95, 90, 60, 10} becomes {90, 60, 10, 95}.
  const Chances dealt = dealtChances(FixedDraws(1, 1, 1), NewsRules::kOneDeal, 1)[0];
  ASSERT_EQ(dealt,
            (Chances{kLetterChances[1], kLetterChances[2], kLetterChances[3], kLetterChances[0]}));
  const int a = dealt[0], d = dealt[3];
  const struct {
    int roll, tipped, right, letter;
    Tip tip;
  } cases[] = {
      {1, kTippedPercent, a, 1, {Call::kRise, 0}},
      {1, kTippedPercent, a + 1, 1, {Call::kFall, 0}},
      {15, kTippedPercent, a, 1, {Call::kFall, 0}},
      {15, kTippedPercent, a + 1, 1, {Call::kRise, 0}},
      {1, kTippedPercent, d, 100, {Call::kRise, 3}},
      {1, kTippedPercent, d + 1, 100, {Call::kFall, 3}},
      {1, 1, 1, 2, {Call::kRise, 1}},
      {1, 1, 1, 5, {Call::kRise, 0}},
      {1, kTippedPercent + 1, a, 1, {}},
      {15, 100, 1, 1, {}},
  };
  for (const auto& c : cases) {
    const Tips tips =
        marketTips(FixedDraws(c.roll, c.tipped, c.right, c.letter), NewsRules::kOneDeal, 1, stocks);
    for (int slot = 0; slot < 23; ++slot)
      EXPECT_EQ(tips[static_cast<std::size_t>(slot)], c.tip)
          << "roll " << c.roll << ", tipped " << c.tipped << ", right " << c.right
          << ", letter draw " << c.letter << ", slot " << slot;
  }
  // Records count the tips of the days before, right by the same draws.
  const auto records = [](const FixedDraws& draws, int day) {
    return newsRecords(newsHistory(draws, NewsRules::kOneDeal, day));
  };
  EXPECT_EQ(records(FixedDraws(1, 1, a, 1), 3), (LetterRecords{{{46, 46}, {}, {}, {}}}));
  EXPECT_EQ(records(FixedDraws(1, 1, a + 1, 1), 2), (LetterRecords{{{23, 0}, {}, {}, {}}}));
  EXPECT_EQ(records(FixedDraws(1, 1, 1, 1), 1), LetterRecords{}) << "no day ended yet";
}

// A daily's seed is drawn from its date, so the date's number typed as a
// seed plays a practice, not the daily: each date its own market.
TEST(ChallengeMarketTest, EachDatesDailyHasASeedOfItsOwn) {
  std::set<std::uint32_t> seeds;
  for (long day = dayNumber(Date{2026, 1, 1}); day < dayNumber(Date{2029, 1, 1}); ++day) {
    const Date date = dateOfDayNumber(day);
    const std::uint32_t seed = dailySeed(date);
    EXPECT_NE(seed, static_cast<std::uint32_t>(date.year * 10000 + date.month * 100 + date.day));
    seeds.insert(seed);
  }
  EXPECT_EQ(seeds.size(), 3u * 365 + 1) << "no two dates share a market";
  EXPECT_EQ(dailySeed(Date{2026, 12, 14}), dailySeed(Date{2026, 12, 14}));
}

// A daily is never a practice: the practice of the very number a date's
// daily is drawn from is another market, and the two saves neither share a
// name nor load as each other.
TEST_F(ChallengeTest, ADailyIsNeverThePracticeOfItsSeed) {
  const Date date{2026, 12, 1};
  const Challenge daily{dailySeed(date), 30, date}, practice{dailySeed(date), 30};
  std::ostringstream sink;
  Game dailyGame = anotherGame(sink, Rules::of(daily));
  Game practiceGame = anotherGame(sink, Rules::of(practice));
  startNewGame(dailyGame);
  startNewGame(practiceGame);
  int same = 0, rolls = 0;
  for (int day = 1; day <= 30; ++day) {
    for (int slot = 0; slot < 23; ++slot, ++rolls)
      same += challengeRoll(daily, day, slot) == challengeRoll(practice, day, slot);
    ASSERT_TRUE(endDay(dailyGame));
    ASSERT_TRUE(endDay(practiceGame));
  }
  EXPECT_LT(same, rolls / 20) << "independent rolls agree once in a hundred";
  EXPECT_NE(pricesOf(dailyGame), pricesOf(practiceGame));

  const std::filesystem::path folder = dir.path() / "data";
  const ChallengeOffer dailyOffer = offerDaily(date, 30, date, folder, false);
  const ChallengeOffer practiceOffer = offerPractice(practice, folder, false);
  EXPECT_EQ(std::filesystem::path(dailyOffer.saveFile).filename(), "daily-2026-12-01-30.txt");
  EXPECT_EQ(std::filesystem::path(practiceOffer.saveFile).filename(),
            "challenge-" + std::to_string(practice.seed) + "-30.txt");
  EXPECT_TRUE(dailyOffer.challenge == daily);

  // The daily's save says it is the daily of its date, and loads only as that.
  dailyGame.saveFile = dailyOffer.saveFile;
  std::filesystem::create_directories(folder);
  ASSERT_TRUE(writeSaveFile(dailyGame, true).saved);
  EXPECT_NE(readFile(dailyOffer.saveFile)
                .find("rules challenge " + std::to_string(daily.seed) + " 30 daily 2026-12-01"),
            std::string::npos);
  Game asDaily = anotherGame(sink, Rules::of(daily));
  asDaily.saveFile = dailyOffer.saveFile;
  EXPECT_EQ(readSaveFile(asDaily).status, LoadOutcome::Status::kLoaded);
  Game asPractice = anotherGame(sink, Rules::of(practice));
  asPractice.saveFile = dailyOffer.saveFile;
  EXPECT_EQ(readSaveFile(asPractice).status, LoadOutcome::Status::kOtherRules);
}

// The news is dealt again in the dailies from kRedealtDailiesFrom, and by
// industry from kByIndustryDailiesFrom, as in every new practice, and in a
// league's rounds by the same dates (a round among friends, named by a code,
// plays the latest).
TEST(ChallengeMarketTest, EachChallengeKeepsTheNewsOfItsDate) {
  const struct {
    Date date;
    NewsRules news;
  } dates[] = {{{2027, 1, 3}, NewsRules::kOneDeal},
               {kRedealtDailiesFrom, NewsRules::kRedealt},
               {{2027, 1, 10}, NewsRules::kRedealt},
               {kByIndustryDailiesFrom, NewsRules::kByIndustry},
               {{2031, 6, 1}, NewsRules::kByIndustry}};
  for (const auto& d : dates) {
    EXPECT_EQ((Challenge{dailySeed(d.date), 30, d.date}.news), d.news) << dateText(d.date);
    EXPECT_EQ(roundNewsRules(dateText(d.date)), d.news) << dateText(d.date);
  }
  EXPECT_EQ(kByIndustryDailiesFrom, (Date{2027, 1, 11})) << "the date README gives";
  EXPECT_EQ((Challenge{42, 30}.news), NewsRules::kByIndustry);
  EXPECT_EQ(roundNewsRules("abcdefghijkmnpqr"), NewsRules::kByIndustry);
}

// A save begun before the news was dealt again says no news in its rules
// line, and its try is continued under the first news: the offer of its
// practice takes them, and the game loads. Once it is finished, the next
// try plays the news dealt again. A save under the news dealt again says so.
TEST_F(ChallengeTest, ASaveKeepsTheNewsItWasBegunUnder) {
  const std::filesystem::path folder = dir.path() / "data";
  std::filesystem::create_directories(folder);
  const Challenge latest{42, 30};
  Challenge before = latest;
  before.news = NewsRules::kOneDeal;
  std::ostringstream sink;
  Game old = anotherGame(sink, Rules::of(before));
  old.saveFile = offerPractice(latest, folder, false).saveFile;
  startNewGame(old);
  ASSERT_TRUE(buyShares(old, 2, 100).accepted());
  for (int day = 1; day < 8; ++day) ASSERT_TRUE(endDay(old));
  ASSERT_TRUE(writeSaveFile(old, true).saved);
  const std::string text = readFile(old.saveFile);
  ASSERT_NE(text.find("rules challenge 42 30\n"), std::string::npos) << text;

  const ChallengeOffer offer = offerPractice(latest, folder, false);
  EXPECT_EQ(offer.challenge.news, NewsRules::kOneDeal);
  Game continued = anotherGame(sink, Rules::of(offer.challenge));
  continued.saveFile = offer.saveFile;
  ASSERT_EQ(readSaveFile(continued).status, LoadOutcome::Status::kLoaded);
  EXPECT_EQ(continued.day, 8);
  EXPECT_EQ(pricesOf(continued), pricesOf(old)) << "the first news's market, as it was left";
  Game underLatest = anotherGame(sink, Rules::of(latest));
  underLatest.saveFile = offer.saveFile;
  EXPECT_EQ(readSaveFile(underLatest).status, LoadOutcome::Status::kOtherRules);

  while (endDay(old)) {
  }
  ASSERT_TRUE(writeSaveFile(old, true).saved);
  EXPECT_EQ(offerPractice(latest, folder, false).challenge.news, kLatestNews)
      << "a finished try's next plays the latest news";

  // A save says its news's version, and is read back under it; a practice
  // begun under the news dealt again is continued under it.
  Challenge redealt = latest;
  redealt.news = NewsRules::kRedealt;
  const struct {
    Challenge challenge;
    const char* file;
    const char* line;
  } saves[] = {
      {latest, "fresh.txt", "rules challenge 42 30 news 3\n"},
      {redealt, "redealt.txt", "rules challenge 42 30 news 2\n"},
      {Challenge{dailySeed(kRedealtDailiesFrom), 30, kRedealtDailiesFrom}, "daily.txt",
       " daily 2027-01-04 news 2\n"},
      {Challenge{dailySeed(kByIndustryDailiesFrom), 30, kByIndustryDailiesFrom}, "daily3.txt",
       " daily 2027-01-11 news 3\n"},
  };
  for (const auto& save : saves) {
    Game fresh = anotherGame(sink, Rules::of(save.challenge));
    fresh.saveFile = (folder / save.file).string();
    startNewGame(fresh);
    ASSERT_TRUE(buyShares(fresh, 2, 10).accepted()) << save.file;
    ASSERT_TRUE(endDay(fresh)) << save.file;
    ASSERT_TRUE(writeSaveFile(fresh, true).saved) << save.file;
    EXPECT_NE(readFile(fresh.saveFile).find(save.line), std::string::npos)
        << readFile(fresh.saveFile);
    Game readBack = anotherGame(sink, Rules::of(save.challenge));
    readBack.saveFile = fresh.saveFile;
    EXPECT_EQ(readSaveFile(readBack).status, LoadOutcome::Status::kLoaded) << save.file;
    EXPECT_EQ(pricesOf(readBack), pricesOf(fresh)) << save.file;
  }
  const std::filesystem::path practiceSave = offerPractice(latest, folder, false).saveFile;
  std::filesystem::copy_file(folder / "redealt.txt", practiceSave,
                             std::filesystem::copy_options::overwrite_existing);
  EXPECT_EQ(offerPractice(latest, folder, false).challenge.news, NewsRules::kRedealt)
      << "a try begun under the news dealt again goes on under it";
}

// A recorded try of the practice of a daily's seed finishes no try of the
// daily: the daily half played is continued where it was left.
TEST_F(ChallengeTest, APracticeOnADailysSeedFinishesNoTryOfTheDaily) {
  const std::filesystem::path folder = dir.path() / "data";
  const Date date{2026, 12, 1};
  std::ostringstream sink;
  const ChallengeOffer practice = offerPractice(Challenge{dailySeed(date), 2}, folder, false);
  Game practiced = anotherGame(sink, Rules::of(practice.challenge));
  beginChallenge(practiced, practice, lookAtChallenge(practice, practiced.fileCalls));
  while (endDay(practiced)) {
  }
  const ChallengeEnd end = finishChallenge(practiced, practice, practiced.fileCalls);
  ASSERT_TRUE(end.recorded.saved);
  ASSERT_EQ(end.recorded.score.attempt, 1);

  const ChallengeOffer daily = offerDaily(date, 2, date, folder, false);
  Game half = anotherGame(sink, Rules::of(daily.challenge));
  beginChallenge(half, daily, lookAtChallenge(daily, half.fileCalls));
  ASSERT_EQ(half.journal.attempt(), 1);
  ASSERT_TRUE(endDay(half));
  ASSERT_TRUE(writeSaveFile(half, true).saved);

  const ChallengeLook look = lookAtChallenge(daily, half.fileCalls);
  EXPECT_FALSE(look.finished) << "the practice's score is not the daily's";
  Game continued = anotherGame(sink, Rules::of(daily.challenge));
  EXPECT_EQ(beginChallenge(continued, daily, look).how, ChallengeBegun::How::kContinued);
  EXPECT_EQ(continued.day, 2);
}

// Seen from its end, a challenge names the best passive plan (each played
// here through the game's own trades) and counts the tips the player
// followed and how many came true.
TEST_F(ChallengeTest, TheEndComparesWithTheBestPassivePlanAndCountsTheNewsFollowed) {
  const Rules rules = Rules::of(Challenge{14, 5});  // seed 14 tips neither day on company 1
  std::ostringstream sink;
  // A passive plan: the cash spread evenly over `slots` on day 1, then held.
  const auto passive = [&](const Rules& rules, const std::vector<int>& slots) {
    Game held = anotherGame(sink, rules);
    startNewGame(held);
    for (const int slot : slots) {
      const double price = held.stocks[slot]->getvalue();
      const double shares = std::min(std::floor(kStartingCash / slots.size() / price),
                                     held.stocks[slot]->getTotalstock());
      EXPECT_TRUE(buyShares(held, slot, shares).accepted()) << slot;
    }
    while (endDay(held)) {
    }
    return netWorth(held);
  };
  std::vector<int> all(23);
  std::iota(all.begin(), all.end(), 0);
  const std::pair<std::vector<int>, std::string> plans[] = {
      {all, "equal weight"},
      {{0, 1, 2, 3, 4}, "Beverage held"},
      {{5, 6, 7, 8, 9, 10}, "Automotive held"},
      {{11, 12, 13, 14, 15, 16}, "RealEstate held"},
      {{17, 18, 19, 20, 21, 22}, "Bank held"},
  };
  // The best plan on a market, and what it made.
  const auto bestOf = [&](const Rules& rules) {
    std::pair<double, std::string> best{kStartingCash, "cash kept"};
    for (const auto& [slots, name] : plans) {
      if (const double worth = passive(rules, slots); worth > best.first) best = {worth, name};
    }
    return best;
  };
  const auto [best, plan] = bestOf(rules);
  ASSERT_NE(plan, "equal weight") << "an industry wins here";

  // The player buys on day 1 the first three companies the news tips to
  // rise that the cash pays a share of, and one company it does not tip; then sells on day 2 what
  // it tips to fall, if held.
  Game played = anotherGame(sink, rules);
  startNewGame(played);
  int followed = 0, right = 0;
  for (int day = 1; day <= 2; ++day) {
    const Tips tips = rules.tips(played.stocks, day);
    std::vector<int> traded;
    for (int slot = 0; slot < 23; ++slot) {
      const Call tip = tips[static_cast<std::size_t>(slot)].call;
      const bool followed = tip == Call::kRise && traded.size() < 3 &&
                            played.stocks[slot]->getvalue() <= played.player.getCash();
      if (day == 1 && (followed || slot == 0)) {
        ASSERT_TRUE(buyShares(played, slot, 1).accepted()) << slot;
        if (followed) traded.push_back(slot);
      } else if (day == 2 && tip == Call::kFall && played.stocks[slot]->getOwned() >= 1) {
        ASSERT_TRUE(sellShares(played, slot, 1).accepted());
        traded.push_back(slot);
      }
    }
    ASSERT_EQ(tips[0].call, Call::kNone) << "company 1 is bought untipped";
    std::array<double, 23> before = pricesOf(played);
    ASSERT_TRUE(endDay(played));
    for (const int slot : traded) {
      ++followed;
      const bool rose = played.stocks[slot]->getvalue() > before[static_cast<std::size_t>(slot)];
      right += rose == (tips[static_cast<std::size_t>(slot)].call == Call::kRise);
    }
  }
  while (endDay(played)) {
  }
  ASSERT_GE(followed, 2);
  const Hindsight seen = hindsightOf(played);
  EXPECT_EQ(seen.bestPassive, best);
  EXPECT_EQ(seen.bestPlan, plan);
  EXPECT_EQ(seen.tipsFollowed, followed);
  EXPECT_EQ(seen.tipsRight, right);

  // Where all 23 held beat every industry (practice 153 over 2 days, the one
  // such market among practices 1 to 299 of 2 and 5 days), that is the plan.
  const Rules spread = Rules::of(Challenge{153, 2});
  Game idle = anotherGame(sink, spread);
  startNewGame(idle);
  while (endDay(idle)) {
  }
  const Hindsight idleSeen = hindsightOf(idle);
  const auto [spreadBest, spreadPlan] = bestOf(spread);
  EXPECT_EQ(spreadPlan, "equal weight");
  EXPECT_EQ(idleSeen.bestPlan, spreadPlan);
  EXPECT_EQ(idleSeen.bestPassive, spreadBest);
}

// A purchase on the fall tip of a letter that the records make more likely
// wrong than right follows that tip read backwards, and counts as followed.
TEST_F(ChallengeTest, ATipOfALetterMostlyWrongIsFollowedReadBackwards) {
  std::ostringstream sink;
  const Rules rules = Rules::of(Challenge{31, 10});
  Game played = anotherGame(sink, rules);
  startNewGame(played);
  int bought = -1;
  bool rose = false;
  for (int day = 1; !rules.over(day) && bought < 0; ++day) {
    const std::array<double, kLetters> trust = letterTrust(rules.records(day));
    const Tips tips = rules.tips(played.stocks, day);
    for (int slot = 0; slot < Max && bought < 0; ++slot) {
      const Tip& tip = tips[static_cast<std::size_t>(slot)];
      if (tip.call == Call::kFall && trust[static_cast<std::size_t>(tip.letter)] < 0.5 &&
          played.stocks[slot]->getvalue() <= played.player.getCash()) {
        ASSERT_TRUE(buyShares(played, slot, 1).accepted());
        bought = slot;
      }
    }
    const double before = bought >= 0 ? played.stocks[bought]->getvalue() : 0;
    ASSERT_TRUE(endDay(played));
    if (bought >= 0) rose = played.stocks[bought]->getvalue() > before;
  }
  ASSERT_GE(bought, 0) << "no letter was mostly wrong by its record on any day";
  while (endDay(played)) {
  }
  const Hindsight seen = hindsightOf(played);
  EXPECT_EQ(seen.tipsFollowed, 1);
  EXPECT_EQ(seen.tipsReversed, 1);
  EXPECT_EQ(seen.tipsRight, rose ? 1 : 0);
}

// A round's judgement follows the holdings each day closed on, as the
// journal gives them: all in the best moves known each day (the best alone,
// or under the cap the best in turn, each to a third of net worth) takes
// nearly all of the best (a share's price short of it), all in cash nothing,
// and all in the worst move known less than nothing; under either news.
TEST_F(ChallengeTest, ARoundsJudgementFollowsTheHoldingsOfEachClose) {
  std::ostringstream sink;
  for (const NewsRules news : {NewsRules::kRedealt, NewsRules::kByIndustry}) {
    SCOPED_TRACE(static_cast<int>(news));
    Challenge challenge{77, 5};
    challenge.news = news;
    const Rules rules = Rules::of(challenge);
    const std::vector<IndustryTrust> trust = rules.trustEachDay(5);
    const auto play = [&](bool best) {
      Game played = anotherGame(sink, rules);
      startNewGame(played);
      for (int day = 1; !rules.over(day); ++day) {
        const std::array<double, Max> growth =
            expectedGrowth(played.stocks, rules.tips(played.stocks, day),
                           trust[static_cast<std::size_t>(day - 1)]);
        for (int held = 0; held < Max; ++held) {
          if (played.stocks[held]->getOwned() >= 1) {
            EXPECT_TRUE(sellShares(played, held, played.stocks[held]->getOwned()).accepted());
          }
        }
        std::array<int, Max> order{};
        std::iota(order.begin(), order.end(), 0);
        std::sort(order.begin(), order.end(), [&growth, best](int a, int b) {
          return best ? growth[a] > growth[b] : growth[a] < growth[b];
        });
        for (const int slot : order) {
          if (best && !(growth[slot] > 0)) break;
          const Most most =
              rules.mostToBuy(played.player.getCash(), played.stocks[slot]->getvalue(),
                              sharesAvailable(*played.stocks[slot]),
                              played.stocks[slot]->getOwned(), netWorth(played));
          if (most.limit == Most::Limit::kNone) {
            EXPECT_TRUE(buyShares(played, slot, most.shares).accepted());
          }
          if (!best) break;  // the worst alone
        }
        if (!endDay(played)) break;
      }
      return hindsightOf(played);
    };
    const Hindsight best = play(true);
    ASSERT_EQ(best.days.size(), 5u);
    ASSERT_TRUE(best.judgement);
    EXPECT_GT(*best.judgement, 0.95);
    EXPECT_LE(*best.judgement, 1 + 1e-12);
    for (const JudgedDay& day : best.days) EXPECT_GE(day.cost(), -1e-12);
    const Hindsight worst = play(false);
    ASSERT_TRUE(worst.judgement);
    EXPECT_LT(*worst.judgement, 0);
    Game idle = anotherGame(sink, rules);
    startNewGame(idle);
    while (endDay(idle)) {
    }
    const Hindsight cash = hindsightOf(idle);
    ASSERT_TRUE(cash.judgement);
    EXPECT_EQ(*cash.judgement, 0);
  }
}

// The gain on a holding is its value at today's price less what it cost.
TEST_F(ChallengeTest, AHoldingsGainIsItsValueLessItsCost) {
  std::ostringstream sink;
  Game played = anotherGame(sink, Rules::of(Challenge{42, 5}));
  startNewGame(played);
  ASSERT_TRUE(buyShares(played, 0, 10).accepted());  // 9,990 at 999
  played.stocks[0]->setValue(1200);
  EXPECT_EQ(holdingGain(played, 0), 12000 - 9990);
  ASSERT_TRUE(buyShares(played, 2, 100).accepted());  // 1,000 at 10
  played.stocks[2]->setValue(4);
  EXPECT_EQ(holdingsGain(played), 12000 - 9990 + 400 - 1000);
  EXPECT_EQ(holdingGain(played, 5), 0) << "nothing held, no gain";
}

// Plays a challenge of seed 7: New, then on each day the trades listed for it
// (slot, amount; a negative amount sells), then the day's end; the prices of
// each day, and into `news` (when given) each day's news after its trades.
std::vector<std::array<double, 23>> playChallenge(Game& game,
                                                  const std::vector<std::vector<int>>& trades,
                                                  int fromDay = 1,
                                                  std::vector<Tips>* news = nullptr) {
  std::vector<std::array<double, 23>> days;
  for (int day = fromDay; day <= static_cast<int>(trades.size()); ++day) {
    days.push_back(pricesOf(game));
    const std::vector<int>& today = trades[static_cast<std::size_t>(day - 1)];
    for (std::size_t i = 0; i + 1 < today.size(); i += 2) {
      if (today[i + 1] > 0) {
        buyShares(game, today[i], today[i + 1]);
      } else {
        sellShares(game, today[i], -today[i + 1]);
      }
    }
    if (news != nullptr) news->push_back(game.rules.tips(game.stocks, game.day));
    std::srand(12345);  // whatever else draws from the generator meanwhile
    endDay(game);
  }
  days.push_back(pricesOf(game));
  return days;
}

TEST_F(ChallengeTest, PricesAreTheSeedsAndTheDaysAloneWhateverIsTraded) {
  const std::vector<std::vector<int>> quiet = {{}, {}, {}, {}};
  const std::vector<std::vector<int>> busy = {{0, 10, 2, 5000}, {0, -10, 5, 3}, {}, {8, 1}};
  std::ostringstream sink;
  const Rules seven = Rules::of(Challenge{7, 4});
  Game first = anotherGame(sink, seven), second = anotherGame(sink, seven),
       other = anotherGame(sink, Rules::of(Challenge{8, 4}));
  for (Game* game : {&first, &second, &other}) startNewGame(*game);
  std::vector<Tips> quietNews, busyNews, otherNews;
  const auto a = playChallenge(first, quiet, 1, &quietNews);
  const auto b = playChallenge(second, busy, 1, &busyNews);
  const auto c = playChallenge(other, quiet, 1, &otherNews);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(quietNews == busyNews) << "the news too, whatever is traded";
  EXPECT_NE(a, c) << "another seed, another market";
  EXPECT_FALSE(quietNews == otherNews) << "and other news";
  EXPECT_NE(first.player.getCash(), second.player.getCash());
}

TEST_F(ChallengeTest, ASavedAndContinuedChallengeMeetsThePricesOfOnePlayedThrough) {
  const std::vector<std::vector<int>> trades = {{0, 10}, {4, 20}, {0, -5}, {9, 1}};
  std::ostringstream sink;
  const Rules rules = Rules::of(Challenge{99, 4});
  Game through = anotherGame(sink, rules);
  startNewGame(through);
  const auto whole = playChallenge(through, trades);

  Game firstHalf = anotherGame(sink, rules);
  startNewGame(firstHalf);
  playChallenge(firstHalf, {trades[0], trades[1]});
  ASSERT_EQ(firstHalf.day, 3);
  ASSERT_TRUE(writeSaveFile(firstHalf, true).saved);
  Game continued = anotherGame(sink, rules);
  std::srand(1);  // a continued challenge draws nothing before its next day
  ASSERT_EQ(continueGame(continued).status, LoadOutcome::Status::kLoaded);
  EXPECT_EQ(pricesOf(continued), whole[2]) << "continuing moves nothing";
  const auto rest = playChallenge(continued, trades, 3);
  EXPECT_EQ(rest.back(), whole.back());
  EXPECT_EQ(netWorth(continued), netWorth(through));
  EXPECT_EQ(continued.day, 5);
  EXPECT_TRUE(continued.rules.over(continued.day));
  EXPECT_FALSE(endDay(continued)) << "a finished challenge has no more days";
  EXPECT_EQ(continued.day, 5);
}

// A challenge's save is believed only when its trades make it: every edit of
// its figures, its day or its journal is refused, and loads nothing.
TEST_F(ChallengeTest, AChallengeSaveIsProvenByItsTrades) {
  const Rules rules = Rules::of(Challenge{99, 3});
  std::ostringstream sink;
  Game played = anotherGame(sink, rules);
  startNewGame(played);
  ASSERT_TRUE(buyShares(played, 2, 100).accepted());
  ASSERT_TRUE(endDay(played));
  ASSERT_TRUE(sellShares(played, 2, 40).accepted());
  ASSERT_TRUE(buyShares(played, 17, 3).accepted());
  ASSERT_TRUE(writeSaveFile(played, true).saved);
  const std::string good = readFile(played.saveFile);
  // `text` with the line that starts with `from` (after the records when
  // `inJournal`) replaced by `to`.
  const auto edited = [&good](const std::string& from, const std::string& to) {
    std::string text = good;
    const std::size_t at = text.find(from);
    if (at == std::string::npos) return std::string();
    text.replace(at, from.size(), to);
    return text;
  };
  const std::string cash = formatNumber(played.player.getCash());
  const double gain = played.journal.entries()[1].gain;  // of the sale
  // " GAIN\n", appended: " " + a string draws a false -Wrestrict from GCC 12.
  const auto field = [](double value) {
    std::string text(1, ' ');
    text += formatNumber(value);
    text += '\n';
    return text;
  };
  ASSERT_NE(gain, 0);
  // The save with company 2's lines as they are, and with its line `at`
  // (industry, name, price, shares in all, share, held, the day's move) as `to`.
  const Stock& two = *played.stocks[2];
  const std::vector<std::string> twoLines = {two.getIndustry(),
                                             two.getName(),
                                             formatNumber(two.getvalue()),
                                             formatNumber(two.getTotalstock()),
                                             formatNumber(two.getShare()),
                                             formatNumber(two.getOwned()),
                                             formatNumber(two.getDay_changePer())};
  const auto company = [&twoLines](std::size_t at, const std::string& to) {
    std::string text;
    for (std::size_t i = 0; i < twoLines.size(); ++i) text += (i == at ? to : twoLines[i]) + '\n';
    return text;
  };
  const auto companyEdited = [&](std::size_t at, const std::string& to) {
    return edited(company(twoLines.size(), ""), company(at, to));
  };
  ASSERT_NE(two.getIndustry(), played.stocks[20]->getIndustry());
  const struct {
    const char* what;
    std::string text;
    LoadOutcome::Status status;
  } cases[] = {
      {"the save as it was", good, LoadOutcome::Status::kLoaded},
      {"more cash", edited(cash + "\n2\n", "1000000000000\n2\n"), LoadOutcome::Status::kUnproven},
      {"a day past the last", edited(cash + "\n2\n", cash + "\n5\n"),
       LoadOutcome::Status::kUnproven},
      {"a day before the first", edited(cash + "\n2\n", cash + "\n-1000\n"),
       LoadOutcome::Status::kUnproven},
      {"a day ahead, its prices unmoved", edited(cash + "\n2\n", cash + "\n3\n"),
       LoadOutcome::Status::kUnproven},
      {"a holding grown", edited("\n60\n", "\n600\n"), LoadOutcome::Status::kUnproven},
      {"a trade made larger", edited("2 sell 3 40 ", "2 sell 3 4 "),
       LoadOutcome::Status::kUnproven},
      {"a trade dropped", edited("trades 3\n", "trades 2\n"), LoadOutcome::Status::kUnproven},
      {"a sale's gain made larger", edited(field(gain), field(gain + 1000)),
       LoadOutcome::Status::kUnproven},
      {"a company moved to another industry", companyEdited(0, played.stocks[20]->getIndustry()),
       LoadOutcome::Status::kUnproven},
      {"a company renamed", companyEdited(1, two.getName() + "s"), LoadOutcome::Status::kUnproven},
      {"a price raised", companyEdited(2, formatNumber(two.getvalue() + 1)),
       LoadOutcome::Status::kUnproven},
      {"more shares in all", companyEdited(3, formatNumber(two.getTotalstock() + 1)),
       LoadOutcome::Status::kUnproven},
      {"a company's share changed", companyEdited(4, formatNumber(two.getShare() + 1)),
       LoadOutcome::Status::kUnproven},
      {"the day's move changed", companyEdited(6, formatNumber(two.getDay_changePer() + 1)),
       LoadOutcome::Status::kUnproven},
      {"free play's rules", edited("rules challenge 99 3 news 3", "rules free"),
       LoadOutcome::Status::kOtherRules},
  };
  for (const auto& c : cases) {
    ASSERT_FALSE(c.text.empty()) << c.what << ": the edit found nothing to change";
    std::ofstream(played.saveFile, std::ios::trunc) << c.text;
    Game loaded = anotherGame(sink, rules);
    const LoadOutcome outcome = readSaveFile(loaded);
    EXPECT_EQ(outcome.status, c.status) << c.what;
    if (c.status == LoadOutcome::Status::kLoaded) {
      EXPECT_EQ(loaded.player.getCash(), played.player.getCash()) << c.what;
      EXPECT_EQ(loaded.stocks[2]->getOwned(), 60) << c.what;
    } else {
      EXPECT_EQ(loaded.day, 1) << c.what << ": nothing loaded";
      EXPECT_EQ(loaded.player.getCash(), kStartingCash) << c.what;
      EXPECT_EQ(loaded.stocks[2]->getOwned(), 0) << c.what;
    }
  }
}

// The streak a finished challenge shows counts up to the day it is played
// on, today (UTC), whether the challenge is the daily or a practice.
TEST_F(ChallengeTest, AFinishedChallengeShowsTheStreakUpToToday) {
  const std::filesystem::path folder = dir.path() / "data";
  const Date today = todayUtc();
  const auto playThrough = [this](const ChallengeOffer& offer) {
    std::ostringstream sink;
    Game played = anotherGame(sink, Rules::of(offer.challenge));
    beginChallenge(played, offer, lookAtChallenge(offer, played.fileCalls));
    while (endDay(played)) {
    }
    return finishChallenge(played, offer, played.fileCalls);
  };
  const ChallengeEnd daily = playThrough(offerDaily(today, kChallengeDays, today, folder, false));
  ASSERT_TRUE(daily.recorded.saved);
  EXPECT_EQ(daily.streak, 1);
  // It was finished now, local time, to the minute.
  std::tm local{};
  const std::string& when = daily.recorded.score.when;
  ASSERT_TRUE(std::regex_match(when, std::regex(R"(\d{4}-\d{2}-\d{2} \d{2}:\d{2})"))) << when;
  std::istringstream(when) >> std::get_time(&local, "%Y-%m-%d %H:%M");
  local.tm_isdst = -1;
  const double ago = std::difftime(std::time(nullptr), std::mktime(&local));
  EXPECT_GE(ago, 0) << when;
  EXPECT_LT(ago, 120) << when;
  const ChallengeEnd practice = playThrough(offerPractice(Challenge{5, 2}, folder, false));
  ASSERT_TRUE(practice.recorded.saved);
  EXPECT_EQ(practice.streak, 1) << "today's daily, finished";
  // Yesterday's daily, played today at any length, fills no day in.
  const Date yesterday = dateOfDayNumber(dayNumber(today) - 1);
  for (const int days : {1, kChallengeDays}) {
    const ChallengeEnd late = playThrough(offerDaily(yesterday, days, today, folder, false));
    ASSERT_TRUE(late.recorded.saved);
    EXPECT_EQ(late.recorded.score.finishedOn, dateText(today));
    EXPECT_EQ(late.streak, 1) << days << " days";
  }
}

// A replay ends its challenge's days up to the last, then changes nothing.
TEST(ReplayedChallengeTest, EndsNoDayPastTheLast) {
  ReplayedChallenge replay(Rules::of(Challenge{7, 2}));
  EXPECT_TRUE(replay.endDay());
  EXPECT_TRUE(replay.endDay());
  const double price = replay.game().stocks[0]->getvalue();
  EXPECT_EQ(replay.game().day, 3);
  EXPECT_FALSE(replay.endDay());
  EXPECT_EQ(replay.game().day, 3);
  EXPECT_EQ(replay.game().stocks[0]->getvalue(), price);
  EXPECT_EQ(replay.game().history.days(), 3u);
}

// A challenge's journal keeps every trade, past free play's last 10,000, so
// that a long challenge is proven whole.
TEST_F(ChallengeTest, AChallengesJournalKeepsEveryTrade) {
  const Rules rules = Rules::of(Challenge{5, 2});
  std::ostringstream sink;
  Game played = anotherGame(sink, rules);
  startNewGame(played);
  const std::size_t trades = Journal::kMostEntries + 5;
  for (std::size_t i = 0; i < trades; ++i) {
    const TradeOutcome outcome =
        i % 2 == 0 ? buyShares(played, 2, 1) : sellShares(played, 2, 1);  // at 10.00
    ASSERT_TRUE(outcome.accepted()) << i;
  }
  ASSERT_TRUE(endDay(played));
  ASSERT_TRUE(writeSaveFile(played, true).saved);
  EXPECT_EQ(played.journal.entries().size(), trades);
  Game loaded = anotherGame(sink, rules);
  ASSERT_EQ(readSaveFile(loaded).status, LoadOutcome::Status::kLoaded);
  EXPECT_EQ(loaded.journal.entries().size(), trades);
  EXPECT_EQ(loaded.stocks[2]->getOwned(), 1);
}

}  // namespace
}  // namespace tradevane::testing
