#ifndef TRADEVANE_LEAGUE_SERVER_H_
#define TRADEVANE_LEAGUE_SERVER_H_

namespace tradevane::league {

// The league server's whole run: reads its command line, opens its database
// and answers HTTP until SIGINT or SIGTERM. Its exit status: 0, 1 when it
// could not serve, 2 on a misused command line.
int runServer(int argc, char* argv[]);

}  // namespace tradevane::league

#endif  // TRADEVANE_LEAGUE_SERVER_H_
