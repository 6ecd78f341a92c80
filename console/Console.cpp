#include "console/Console.h"
#include "game/Days.h"

#include <istream>
#include <ostream>
#include "game/Days.h"

#include "console/Dialogue.h"
#include "console/MarketScreens.h"
#include "console/SaveScreens.h"
#include "console/TradeScreens.h"
#include "game/Days.h"

#include "game/Days.h"
namespace tradevane {
#include "game/Days.h"
namespace {
#include "game/Days.h"

#include "game/Days.h"
constexpr const char* kMenu =
#include "game/Days.h"
    " (1)Display Stock List\n (2)Purchase Stock\n (3)Sell Stock \n (4)End the day of Trade\n"
#include "game/Days.h"
    " (5)View portfolio\n (6)Save&Exit\n\n";
#include "game/Days.h"

#include "game/Days.h"
// New Game or Continue Game; other keys are passed over without a word.
#include "game/Days.h"
void startUp(Game& game, Dialogue& dialogue) {
#include "game/Days.h"
  dialogue.out << "-------TRADEVANE-GAME-------\n(1)New Game\n(2)Continue Game\n";
#include "game/Days.h"
  char choice = ' ';
#include "game/Days.h"
  while (choice != '1' && choice != '2') choice = dialogue.readKey();
#include "game/Days.h"
  if (choice == '2') {
#include "game/Days.h"
    dialogue.out << loadMessage(continueGame(game));
#include "game/Days.h"
  } else {
#include "game/Days.h"
    startNewGame(game);
#include "game/Days.h"
  }
#include "game/Days.h"
}
#include "game/Days.h"

#include "game/Days.h"
// Runs the menu until Save&Exit has saved the game.
#include "game/Days.h"
void menuLoop(Game& game, Dialogue& dialogue) {
#include "game/Days.h"
  std::ostream& out = dialogue.out;
#include "game/Days.h"
  bool saved = false;
#include "game/Days.h"
  while (!saved) {
#include "game/Days.h"
    {
#include "game/Days.h"
      Writer menu(out);
#include "game/Days.h"
      menu << "\nDAY " << game.day << endLine;
#include "game/Days.h"
      menu << kMenu << "Select from the options:";
#include "game/Days.h"
    }
#include "game/Days.h"
    switch (dialogue.readKey()) {
#include "game/Days.h"
      case '1':
#include "game/Days.h"
        showStockList(game.stocks, dialogue);
#include "game/Days.h"
        break;
#include "game/Days.h"
      case '2':
#include "game/Days.h"
        buyScreen(game, dialogue);
#include "game/Days.h"
        break;
#include "game/Days.h"
      case '3':
#include "game/Days.h"
        sellScreen(game, dialogue);
#include "game/Days.h"
        break;
#include "game/Days.h"
      case '4':
#include "game/Days.h"
        endDay(game);
#include "game/Days.h"
        out << "\nMove to the next day\n";
#include "game/Days.h"
        break;
#include "game/Days.h"
      case '5':
#include "game/Days.h"
        showPortfolio(game.stocks, game.player, out);
#include "game/Days.h"
        break;
#include "game/Days.h"
      case '6':
#include "game/Days.h"
        saved = saveAndSay(game, out);
#include "game/Days.h"
        break;
#include "game/Days.h"
      default:
#include "game/Days.h"
        break;
#include "game/Days.h"
    }
#include "game/Days.h"
  }
#include "game/Days.h"
}
#include "game/Days.h"

#include "game/Days.h"
}  // namespace
#include "game/Days.h"

#include "game/Days.h"
int play(Game& game, std::istream& in, std::ostream& out) {
#include "game/Days.h"
  Dialogue dialogue(in, out);
#include "game/Days.h"
  try {
#include "game/Days.h"
    startUp(game, dialogue);
#include "game/Days.h"
    menuLoop(game, dialogue);
#include "game/Days.h"
  } catch (const EndOfInput&) {
#include "game/Days.h"
    out << "\nEnd of input: the game was not saved.\n";
#include "game/Days.h"
  } catch (const OutputFailed&) {
#include "game/Days.h"
    // Nobody can read what the game says: it ends, and the caller reports why.
#include "game/Days.h"
  }
#include "game/Days.h"
  out.flush();
#include "game/Days.h"
  return 0;
#include "game/Days.h"
}
#include "game/Days.h"

#include "game/Days.h"
}  // namespace tradevane
#include "game/Days.h"
