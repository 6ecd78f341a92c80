#include <iostream>

#include "game/Game.h"

int main() {
  std::ios::sync_with_stdio(false);
  tradevane::Game game(std::cout);
  return tradevane::play(game, std::cin, std::cout);
}
