// A challenge's judgement, held to a table worked out apart from the game
// (tests/judgement_table.py, from the help's tables of moves), and the same
// for two runs that hold the same whatever the rolls.

#include "game/Judgement.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/OpeningMarket.h"

namespace tradevane {
namespace {

constexpr double kClose = 1e-15;

std::array<double, Max> pricesOfTheTable() {
  std::array<double, Max> prices{};
  for (std::size_t slot = 0; slot < Max; ++slot) prices[slot] = 100.0 + 10 * slot;
  return prices;
}

Tip tip(Call call, int letter) { return {call, letter}; }

// Two days: the first before any record, with three tips (A's rise of a
// Beverage company, B's fall of an Automotive one, D's rise of a Bank); the
// second after records that make A and B nearly sure, with every company
// tipped to fall by A, so that none is expected to grow.
TEST(JudgementTest, ADayAndARoundAreJudgedAsWorkedOutApart) {
  const Stocks stocks = openingMarket();
  const std::array<double, Max> prices = pricesOfTheTable();

  Tips firstTips{};
  firstTips[0] = tip(Call::kRise, 0);
  firstTips[5] = tip(Call::kFall, 1);
  firstTips[17] = tip(Call::kRise, 3);
  const std::array<double, kLetters> untried = letterTrust({});
  for (const double chance : untried) EXPECT_NEAR(chance, 0.6375, kClose);
  const std::array<double, Max> first = expectedGrowth(stocks, firstTips, inEveryIndustry(untried));
  const struct {
    std::size_t slot;
    double growth;
  } firstGrowth[] = {
      {0, 0.014828254020177024},  {1, 0.009433377335105561},  {5, -0.03382231025423745},
      {6, -0.001366515162708172}, {11, 0.013498821787318866}, {17, 0.016325045025592226},
      {18, 0.009174842633983113}, {22, 0.009174842633983113},
  };
  for (const auto& row : firstGrowth)
    EXPECT_NEAR(first[row.slot], row.growth, kClose) << "slot " << row.slot;
  std::array<double, Max> held{};
  held[5] = 10;
  held[11] = 5;
  const JudgedDay firstDay = judgeDay(first, held, prices, 1000, uncapped());
  EXPECT_NEAR(firstDay.value, -0.010298507747794752, kClose);
  EXPECT_NEAR(firstDay.best, 0.016325045025592226, kClose);
  EXPECT_EQ(firstDay.bestSlot, 17);

  const LetterRecords records = {{{10, 10}, {10, 9}, {10, 6}, {10, 1}}};
  const std::array<double, kLetters> trust = letterTrust(records);
  const double trusted[] = {0.9338822379644279, 0.9150401686331995, 0.6010764823061928,
                            0.10000111109617964};
  for (std::size_t letter = 0; letter < kLetters; ++letter)
    EXPECT_NEAR(trust[letter], trusted[letter], kClose) << letter;
  Tips falls{};
  falls.fill(tip(Call::kFall, 0));
  const std::array<double, Max> second = expectedGrowth(stocks, falls, inEveryIndustry(trust));
  const struct {
    std::size_t slot;
    double growth;
  } secondGrowth[] = {
      {0, -0.008396333695389462},
      {5, -0.10629663557239301},
      {11, -0.013009654287904591},
      {17, -0.01445610389065579},
  };
  for (const auto& row : secondGrowth)
    EXPECT_NEAR(second[row.slot], row.growth, kClose) << "slot " << row.slot;
  std::array<double, Max> falling{};
  falling[0] = 3;
  const JudgedDay secondDay = judgeDay(second, falling, prices, 500, uncapped());
  EXPECT_NEAR(secondDay.value, -0.0031486251357710484, kClose);
  EXPECT_EQ(secondDay.best, 0) << "cash is the best when nothing is expected to grow";
  EXPECT_EQ(secondDay.bestSlot, -1);
  EXPECT_EQ(judgeDay(second, {}, prices, 500, uncapped()).cost(), 0)
      << "cash, the best, costs nothing";

  const std::vector<JudgedDay> round = {firstDay, secondDay};
  const std::optional<double> judged = judgement(round);
  ASSERT_TRUE(judged);
  EXPECT_NEAR(*judged, -0.8237118404564999, 1e-13);
  EXPECT_FALSE(judgement(std::vector<JudgedDay>{secondDay})) << "nothing was there to take";
}

// The trust in the letters from their records day by day, as worked out
// apart (tests/judgement_table.py): under the first news, the whole record's;
// under the news dealt again, the same before any night could deal anew (a
// record of four days judges day 5), and after, the deals that may have come
// since weighed in: a record of six settled days and two that turned it
// round trusts the turned letters, where the whole record still trusts A.
TEST(JudgementTest, TheLettersAreTrustedAsTheirRecordsDayByDayMakeLikely) {
  const LetterRecords settled = {{{4, 4}, {4, 3}, {4, 2}, {4, 0}}};
  const LetterRecords turned = {{{4, 0}, {4, 4}, {4, 4}, {4, 2}}};
  std::vector<LetterRecords> history(6, settled);
  history.push_back(turned);
  history.push_back(turned);
  const std::vector<LetterRecords> four(4, settled), five(5, settled);
  const struct {
    const char* what;
    std::vector<LetterRecords> history;
    NewsRules rules;
    std::array<double, kLetters> trusted;
  } cases[] = {
      {"four days, dealt again",
       four,
       NewsRules::kRedealt,
       {0.9476050705422099, 0.9021740452274514, 0.6002208837774622, 0.10000000045287687}},
      {"five days, dealt again",
       five,
       NewsRules::kRedealt,
       {0.8865684288588471, 0.8484014095309931, 0.6075301616081722, 0.20750000000198926}},
      {"turned round, dealt again",
       history,
       NewsRules::kRedealt,
       {0.20755840006193688, 0.8673151800964444, 0.8673151719854988, 0.6078112478561196}},
      {"turned round, dealt once",
       history,
       NewsRules::kOneDeal,
       {0.9089661446766507, 0.940841179062533, 0.6001926762608161, 0.1}},
      {"no record", {}, NewsRules::kRedealt, {0.6375, 0.6375, 0.6375, 0.6375}},
  };
  // Before each industry had its own deal, a record is read over every
  // industry: the same records spread over the industries are trusted the
  // same in each.
  const auto spread = [](const std::vector<LetterRecords>& days) {
    std::vector<IndustryRecords> spread;
    for (const LetterRecords& day : days) {
      IndustryRecords& each = spread.emplace_back();
      for (std::size_t letter = 0; letter < kLetters; ++letter) {
        each[letter % kIndustries][letter] = day[letter];
      }
    }
    return spread;
  };
  for (const auto& c : cases) {
    const IndustryTrust trust = letterTrust(spread(c.history), c.rules);
    for (std::size_t industry = 0; industry < kIndustries; ++industry)
      for (std::size_t letter = 0; letter < kLetters; ++letter)
        EXPECT_NEAR(trust[industry][letter], c.trusted[letter], kClose)
            << c.what << ", industry " << industry << ", letter " << letter;
  }
  EXPECT_EQ(letterTrust(spread(history), NewsRules::kOneDeal),
            inEveryIndustry(letterTrust(newsRecords(history))))
      << "the first news's trust is its whole record's, to the bit";
  // Each industry its own deal: a record is read for its own industry alone,
  // dealt anew at kIndustryRedealPercent from kFirstIndustryRedealDay; an
  // industry never tipped stays at the chances' average.
  std::vector<IndustryRecords> apart(8);
  for (std::size_t day = 0; day < apart.size(); ++day) {
    apart[day][0] = day < 6 ? settled : turned;
    apart[day][1] = turned;
  }
  const IndustryTrust byIndustry = letterTrust(apart, NewsRules::kByIndustry);
  const double industryTrusted[kIndustries][kLetters] = {
      {0.15378708264732374, 0.8960958366128753, 0.8960958271555259, 0.6040212535842754},
      {0.15377281022363837, 0.8962055518335098, 0.8962055518335098, 0.6038160861093422},
      {0.6375, 0.6375, 0.6375, 0.6375},
      {0.6375, 0.6375, 0.6375, 0.6375},
  };
  for (std::size_t industry = 0; industry < kIndustries; ++industry)
    for (std::size_t letter = 0; letter < kLetters; ++letter)
      EXPECT_NEAR(byIndustry[industry][letter], industryTrusted[industry][letter], kClose)
          << "by industry: industry " << industry << ", letter " << letter;
  // Every day's at once is each day's alone, to the bit.
  for (const NewsRules rules : {NewsRules::kOneDeal, NewsRules::kRedealt, NewsRules::kByIndustry}) {
    const std::vector<IndustryRecords> days = spread(history);
    const std::vector<IndustryTrust> each = trustEachDay(days, rules);
    ASSERT_EQ(each.size(), days.size() + 1);
    for (std::size_t ended = 0; ended <= days.size(); ++ended)
      EXPECT_EQ(each[ended], letterTrust(std::span(days).first(ended), rules))
          << static_cast<int>(rules) << ", after " << ended << " days";
  }
}

// Holding the best known each day is 100%, whatever the rolls did: two
// markets whose prices differ (other rolls) with the same news judge the same
// holdings alike.
TEST(JudgementTest, TheSameHoldingsOnTheSameNewsAreJudgedAlikeWhateverTheRolls) {
  const Stocks stocks = openingMarket();
  Tips tips{};
  tips[7] = tip(Call::kRise, 2);
  tips[12] = tip(Call::kFall, 0);
  const std::array<double, Max> growth =
      expectedGrowth(stocks, tips, inEveryIndustry(letterTrust({})));
  std::array<double, Max> low = pricesOfTheTable(), high = low;
  for (double& price : high) price *= 3.7;  // the same shares, at other prices
  std::array<double, Max> bestHeld{};
  const JudgedDay best = judgeDay(growth, {}, low, 1, uncapped());
  ASSERT_GE(best.bestSlot, 0);
  bestHeld[static_cast<std::size_t>(best.bestSlot)] = 50;
  const std::vector<JudgedDay> onLow = {judgeDay(growth, bestHeld, low, 0, uncapped())};
  const std::vector<JudgedDay> onHigh = {judgeDay(growth, bestHeld, high, 0, uncapped())};
  EXPECT_NEAR(*judgement(onLow), 1, kClose) << "all in the best";
  EXPECT_NEAR(*judgement(onHigh), 1, kClose);
  // Half in cash takes half of the best, at any prices.
  const double half = 50 * low[static_cast<std::size_t>(best.bestSlot)];
  EXPECT_NEAR(*judgement(std::vector<JudgedDay>{judgeDay(growth, bestHeld, low, half, uncapped())}),
              0.5, kClose);
}

// Under the cap the best is the best companies in turn, each at the most it
// may weigh at the close: the whole shares within a third (none of a company
// whose share costs more), or more when it opened the day above a third;
// cash takes the rest when fewer are expected to grow. A third in
// each of the three best takes all of it, as does all in the best kept from
// the open, and a third in the best alone half of it.
TEST(JudgementTest, UnderTheCapTheBestIsTheBestCompaniesEachAtTheMostItMayWeigh) {
  std::array<double, Max> growth{};
  growth.fill(-0.01);
  growth[4] = 0.03;
  growth[9] = 0.02;
  growth[2] = 0.01;
  growth[15] = 0.005;
  std::array<double, Max> prices{};
  prices.fill(10);
  Challenge challenge{7, 30};
  challenge.news = NewsRules::kByIndustry;
  const Rules capped = Rules::of(challenge);
  Challenge redealt{7, 30};
  redealt.news = NewsRules::kRedealt;
  std::array<double, Max> none{}, bigOpen{};
  bigOpen[4] = 72;  // 720 of a net worth of 1,200 at the open
  std::array<double, Max> dear = prices;
  dear[9] = 401;  // a share more than a third of 1,200
  std::array<double, Max> dearest = prices;
  dearest[4] = 401;  // the best itself out of a third's reach
  const struct {
    const char* what;
    Weights most;
    double best;
    int bestSlot, companies;
  } cases[] = {
      {"a third each", mostWeights(capped, none, prices, 1200), (0.03 + 0.02 + 0.01) / 3, 4, 3},
      {"a share too dear for a third", mostWeights(capped, none, dear, 1200),
       (0.03 + 0.01 + 0.005) / 3, 4, 3},
      {"the best too dear", mostWeights(capped, none, dearest, 1200), (0.02 + 0.01 + 0.005) / 3, 9,
       3},
      {"the best opened at 60%", mostWeights(capped, bigOpen, prices, 480),
       0.6 * 0.03 + 0.02 / 3 + (0.4 - 1.0 / 3) * 0.01, 4, 3},
      {"uncapped", uncapped(), 0.03, 4, 1},
      {"the rules before the cap", mostWeights(Rules::of(redealt), none, dear, 1200), 0.03, 4, 1},
  };
  for (const auto& c : cases) {
    const JudgedDay day = judgeDay(growth, none, prices, 1200, c.most);
    EXPECT_NEAR(day.best, c.best, 1e-15) << c.what;
    EXPECT_EQ(day.bestSlot, c.bestSlot) << c.what;
    EXPECT_EQ(day.bestCompanies, c.companies) << c.what;
  }
  const Weights thirds = mostWeights(capped, none, prices, 1200);
  std::array<double, Max> spread{};
  spread[4] = spread[9] = spread[2] = 10;  // a third each of 300 shares' worth
  EXPECT_NEAR(*judgement(std::vector<JudgedDay>{judgeDay(growth, spread, prices, 0, thirds)}), 1,
              kClose);
  std::array<double, Max> allIn{};
  allIn[4] = 30;
  EXPECT_NEAR(*judgement(std::vector<JudgedDay>{
                  judgeDay(growth, allIn, prices, 0, mostWeights(capped, allIn, prices, 0))}),
              1, kClose)
      << "all in the best, kept from the open";
  std::array<double, Max> third{};
  third[4] = 10;
  EXPECT_NEAR(*judgement(std::vector<JudgedDay>{judgeDay(growth, third, prices, 200, thirds)}),
              0.01 / 0.02, kClose)
      << "a third in the best, the rest in cash";
  // Only two expected to grow: the rest of the best is cash's nothing.
  std::array<double, Max> two{};
  two.fill(-0.01);
  two[4] = 0.03;
  two[9] = 0.02;
  EXPECT_NEAR(judgeDay(two, none, prices, 1000, thirds).best, 0.05 / 3, 1e-15);
}

}  // namespace
}  // namespace tradevane
