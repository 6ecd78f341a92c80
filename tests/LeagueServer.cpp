#include "tests/LeagueServer.h"

#include <csignal>
#include <string_view>

namespace tradevane::testing {

LeagueServer::LeagueServer(std::vector<std::string> args, int port) {
  args.insert(args.begin(), "--listen=127.0.0.1:" + std::to_string(port));
  Launch launch({}, std::move(args));
  launch.program = kLeagueServer;
  process_ = std::make_unique<Process>(launch);
  constexpr std::string_view kSaid = "listening on http://127.0.0.1:";
  if (!process_->started() || !process_->readUntil("\n")) return;
  const std::string& said = process_->output();
  const std::size_t at = said.find(kSaid);
  if (at != std::string::npos) port_ = std::atoi(said.c_str() + at + kSaid.size());
}

LeagueServer::~LeagueServer() {
  if (process_ && process_->started()) stop(SIGTERM);
}

Outcome LeagueServer::stop(int signal) {
  if (!process_) return {};
  ::kill(process_->pid(), signal);
  Process::Finish how;
  how.limit = std::chrono::seconds(20);
  Outcome outcome = process_->finish(how);
  process_.reset();
  return outcome;
}

}  // namespace tradevane::testing
