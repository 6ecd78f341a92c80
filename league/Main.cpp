// tradevane-league: the league's HTTP server.

#include "league/Server.h"

int main(int argc, char* argv[]) { return tradevane::league::runServer(argc, argv); }
