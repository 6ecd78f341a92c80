#include "fullscreen/NewsWords.h"

#include <cstddef>

namespace tradevane::fullscreen {
namespace {

std::string recordWords(const LetterRecord& record) {
  return std::to_string(record.right) + " of " + std::to_string(record.calls);
}

}  // namespace

std::string tipWords(const Tip& tip, const LetterRecords& records) {
  // Returns before the letter is used as an index, as a company without a tip has no record to
  // look up.
  if (tip.call == Call::kNone) return "";
  const LetterRecord& record = records[static_cast<std::size_t>(tip.letter)];
  // With 7 right of 9 calls it ends in "7 of 9 right"; before the first call it says so instead of
  // "0 of 0".
  return std::string(tip.call == Call::kRise ? "   ▲" : "   ▼") + " by " + letterName(tip.letter) +
         (record.calls == 0 ? ", no record yet" : ", " + recordWords(record) + " right");
}

std::string recordsWords(const LetterRecords& records) {
  std::string words;
  for (int letter = 0; letter < kLetters; ++letter) {
    if (letter > 0) words += ", ";
    words += letterName(letter) + " " + recordWords(records[static_cast<std::size_t>(letter)]);
  }
  return words;
}

std::string recordsLine(const LetterRecords& records, const std::string& industry) {
  return (industry.empty() ? "Right so far: " : "Right so far in " + industry + ": ") +
         recordsWords(records);
}

std::string chancesWords(const Chances& chances) {
  std::string words;
  for (int letter = 0; letter < kLetters; ++letter) {
    if (letter > 0) words += ", ";
    words +=
        letterName(letter) + " " + std::to_string(chances[static_cast<std::size_t>(letter)]) + "%";
  }
  return words;
}

std::string dealsWords(const std::vector<Chances>& deals) {
  if (deals.empty()) return "";
  std::vector<std::size_t> changed;
  for (std::size_t day = 1; day < deals.size(); ++day)
    if (deals[day] != deals[day - 1]) changed.push_back(day + 1);
  std::string words = chancesWords(deals.back());
  if (changed.empty()) return words + ", the chances dealt";
  words += " at the end, changed on day";
  words += changed.size() == 1 ? " " : "s ";
  for (std::size_t i = 0; i < changed.size(); ++i)
    words += (i == 0 ? "" : i + 1 == changed.size() ? " and " : ", ") + std::to_string(changed[i]);
  return words;
}

// The letters, how many companies they tip, the chances they are dealt
// (never which is whose), and how a letter that is nearly always wrong is
// read.
std::vector<std::string> newsHelp(NewsRules rules) {
  std::string chances;
  for (std::size_t i = 0; i < kLetterChances.size(); ++i)
    chances += (i == 0                           ? ""
                : i + 1 == kLetterChances.size() ? " and "
                                                 : ", ") +
               std::to_string(kLetterChances[i]) + "%";
  std::vector<std::string> lines = {
      "News: about " + std::to_string(kTippedPercent) +
          "% of the companies are tipped a day, each by one of the",
      "letters A to D: ▲B, B tips a rise at the day's end; ▼B, a fall. Their tips",
  };
  if (rules == NewsRules::kByIndustry) {
    lines.emplace_back("are right " + chances + ", dealt for each industry apart, and again");
    lines.emplace_back("from day " + std::to_string(kFirstIndustryRedealDay) +
                       ", unannounced, each on any night at " +
                       std::to_string(kIndustryRedealPercent) + "%. Read a letter nearly");
    lines.emplace_back(
        "always wrong backwards. Buy at most a third of net worth into one company.");
    return lines;
  }
  if (rules == NewsRules::kRedealt) {
    lines.emplace_back("are right " + chances + " of the time, dealt anew each challenge and,");
    lines.emplace_back("from day " + std::to_string(kFirstRedealDay) +
                       ", unannounced on any night at " + std::to_string(kRedealPercent) +
                       "%: how much of a record still holds?");
  } else {
    lines.emplace_back("are right " + chances + " of the time, dealt anew each challenge.");
  }
  lines.emplace_back("Read a letter nearly always wrong backwards: its ▲ is a fall, its ▼ a rise.");
  return lines;
}

}  // namespace tradevane::fullscreen
