#ifndef TRADEVANE_FULLSCREEN_NEWSWORDS_H_
#define TRADEVANE_FULLSCREEN_NEWSWORDS_H_

#include <string>
#include <vector>

#include "game/News.h"

namespace tradevane::fullscreen {

// The board's words for the news: the newsletters' tips and records.

// The selected company's tip beside its chart's title, with its letter's
// record: "   ▲ by B, 7 of 9 right"; empty when it has none.
std::string tipWords(const Tip& tip, const LetterRecords& records);
// Every letter's record: "A 7 of 9, B 3 of 8, ...".
std::string recordsWords(const LetterRecords& records);
// The same on the board, beside the chart's title or under it:
// "Right so far: A 7 of 9, B 3 of 8, ...", or of one industry's companies:
// "Right so far in Bank: A 2 of 3, ...".
std::string recordsLine(const LetterRecords& records, const std::string& industry = "");
// A finished challenge's letters and the chances they were dealt:
// "A 90%, B 10%, C 95%, D 60%".
std::string chancesWords(const Chances& chances);
// The same from the deal of each day (day 1's first), the last standing:
// "A 90%, B 10%, C 95%, D 60%, the chances dealt", or, when the deal changed,
// "A 90%, B 10%, C 95%, D 60% at the end, changed on days 9 and 17".
std::string dealsWords(const std::vector<Chances>& deals);
// How the news works under `rules`, in the help's few lines, and how a
// letter that is nearly always wrong is read.
std::vector<std::string> newsHelp(NewsRules rules);

}  // namespace tradevane::fullscreen

#endif  // TRADEVANE_FULLSCREEN_NEWSWORDS_H_
