#include "console/Console.h"

#include <istream>
#include <ostream>

#include "console/Dialogue.h"
#include "console/MarketScreens.h"
#include "console/SaveScreens.h"
#include "console/TradeScreens.h"
#include "game/Days.h"

namespace tradevane {
namespace {

constexpr const char* kMenu =
    " (1)Display Stock List\n (2)Purchase Stock\n (3)Sell Stock \n (4)End the day of Trade\n"
    " (5)View portfolio\n (6)Save&Exit\n\n";

// New Game or Continue Game; other keys are passed over without a word.
void startUp(Game& game, Dialogue& dialogue) {
  dialogue.out << "-------TRADEVANE-GAME-------\n(1)New Game\n(2)Continue Game\n";
  char choice = ' ';
  while (choice != '1' && choice != '2') choice = dialogue.readKey();
  if (choice == '2') {
    dialogue.out << loadMessage(continueGame(game));
  } else {
    startNewGame(game);
  }
}

// Runs the menu until Save&Exit has saved the game.
void menuLoop(Game& game, Dialogue& dialogue) {
  std::ostream& out = dialogue.out;
  bool saved = false;
  while (!saved) {
    {
      Writer menu(out);
      menu << "\nDAY " << game.day << endLine;
      menu << kMenu << "Select from the options:";
    }
    switch (dialogue.readKey()) {
      case '1':
        showStockList(game.stocks, dialogue);
        break;
      case '2':
        buyScreen(game, dialogue);
        break;
      case '3':
        sellScreen(game, dialogue);
        break;
      case '4':
        endDay(game);
        out << "\nMove to the next day\n";
        break;
      case '5':
        showPortfolio(game.stocks, game.player, out);
        break;
      case '6':
        saved = saveAndSay(game, out);
        break;
      default:
        break;
    }
  }
}

}  // namespace

int play(Game& game, std::istream& in, std::ostream& out) {
  Dialogue dialogue(in, out);
  try {
    startUp(game, dialogue);
    menuLoop(game, dialogue);
  } catch (const EndOfInput&) {
    out << "\nEnd of input: the game was not saved.\n";
  } catch (const OutputFailed&) {
    // Nobody can read what the game says: it ends, and the caller reports why.
  }
  out.flush();
  return 0;
}

}  // namespace tradevane
