#ifndef TRADEVANE_LEAGUE_SQL_H_
#define TRADEVANE_LEAGUE_SQL_H_

#include <string>
#include <string_view>

// The league's SQL, written once for SQLite and PostgreSQL: each statement
// reads the same in both, its parameters $1, $2, ... in the order they first
// appear. A write that would break a unique key changes nothing (ON CONFLICT
// DO NOTHING): a store tells a clash from the rows changed.
namespace tradevane::league::sql {

// When each registration of the last while was made, and from which
// address (as the limits count it): the limit every server of the league
// shares. Made with the schema, and added to a database of an older version.
inline constexpr const char* kRegistrationsTable =
    "CREATE TABLE IF NOT EXISTS registrations (address TEXT NOT NULL, at BIGINT NOT NULL);\n"
    "CREATE INDEX IF NOT EXISTS registrations_by_address ON registrations (address, at);\n"
    "CREATE INDEX IF NOT EXISTS registrations_by_time ON registrations (at);\n";

// What never changes once made, kept once for every server: each opened
// day's public document ("day N") and a finished round's table ("table").
// Made with the schema, and added to a database of an older version.
inline constexpr const char* kDocumentsTable =
    "CREATE TABLE IF NOT EXISTS documents (date TEXT NOT NULL, name TEXT NOT NULL,\n"
    "  body TEXT NOT NULL, PRIMARY KEY (date, name));\n";

// The rounds among friends: each one's code (which names its runs, its
// round and its documents where a date names a public round's), who made
// it and when (in seconds of the clock), and the date and schedule it plays
// on (its first day's opening in minutes after that date's midnight, its
// days' length in seconds). Made with the schema, and added to a database
// of an older version.
inline constexpr const char* kPrivateRoundsTable =
    "CREATE TABLE IF NOT EXISTS private_rounds (code TEXT PRIMARY KEY,\n"
    "  owner BIGINT NOT NULL REFERENCES players(id), made BIGINT NOT NULL,\n"
    "  date TEXT NOT NULL, opens INTEGER NOT NULL, day_length INTEGER NOT NULL);\n"
    "CREATE INDEX IF NOT EXISTS private_rounds_by_owner ON private_rounds (owner, made);\n";

// A run's holdings are their form's byte and 9 bytes a company held, at most
// 23 (Store.h's heldBytes): anything else, such as the text a server before
// version 6 would write, is refused by the database. `form` is that byte as
// the database writes a constant of its type.
inline std::string heldCheck(std::string_view form) {
  return "CHECK (length(held) % 9 = 1 AND length(held) <= 208 AND substr(held, 1, 1) = " +
         std::string(form) + ")";
}

// The tables, made on the first start; `key` is the type of a table's own
// key, numbered by the database (the one place the two differ).
inline std::string schema(std::string_view key, std::string_view bytes, std::string_view form) {
  const std::string id(key);
  return "CREATE TABLE meta (name TEXT PRIMARY KEY, value TEXT NOT NULL);\n"
         "CREATE TABLE players (id " +
         id +
         ", name TEXT NOT NULL,\n"
         "  name_key TEXT NOT NULL UNIQUE, token_hash TEXT NOT NULL UNIQUE);\n"
         "CREATE TABLE runs (id " +
         id +
         ", player BIGINT NOT NULL REFERENCES players(id),\n"
         "  date TEXT NOT NULL, joined INTEGER NOT NULL, cash DOUBLE PRECISION NOT NULL,\n"
         "  held " +
         std::string(bytes) + " NOT NULL " + heldCheck(form) +
         ", version BIGINT NOT NULL, UNIQUE (player, date));\n"
         "CREATE INDEX runs_by_date ON runs (date);\n"
         "CREATE TABLE trades (run BIGINT NOT NULL REFERENCES runs(id), key TEXT NOT NULL,\n"
         "  day INTEGER NOT NULL, request TEXT NOT NULL, answer TEXT NOT NULL,\n"
         "  PRIMARY KEY (run, key));\n"
         "CREATE INDEX trades_by_day ON trades (run, day);\n"
         "CREATE TABLE rounds (date TEXT PRIMARY KEY, day INTEGER NOT NULL,\n"
         "  opens INTEGER NOT NULL DEFAULT -1, day_length INTEGER NOT NULL DEFAULT -1);\n" +
         std::string(kRegistrationsTable) + kDocumentsTable + kPrivateRoundsTable;
}
inline constexpr const char* kSqliteKey = "INTEGER PRIMARY KEY";
inline constexpr const char* kPostgresKey = "BIGSERIAL PRIMARY KEY";
inline constexpr const char* kSqliteBytes = "BLOB";
inline constexpr const char* kPostgresBytes = "BYTEA";

inline constexpr const char* kSchemaVersion = "SELECT value FROM meta WHERE name = 'schema'";
inline constexpr const char* kSetSchemaVersion =
    "INSERT INTO meta (name, value) VALUES ('schema', $1)";
// A write that changes nothing, made at start: a database that cannot be
// written is refused then, not found out by every player's trade.
inline constexpr const char* kProbeWrite = "UPDATE meta SET value = value WHERE name = 'schema'";
inline constexpr const char* kUpdateSchemaVersion =
    "UPDATE meta SET value = $1 WHERE name = 'schema'";
// From version 2: every player's name key made again, cleared first so that
// no two clash on the way.
inline constexpr const char* kPlayers = "SELECT id, name FROM players ORDER BY id";
inline constexpr const char* kClearNameKeys = "UPDATE players SET name_key = '#' || id";
inline constexpr const char* kSetNameKey = "UPDATE players SET name_key = $1 WHERE id = $2";

inline constexpr const char* kMarketKey = "SELECT value FROM meta WHERE name = 'market key'";
inline constexpr const char* kSetMarketKey =
    "INSERT INTO meta (name, value) VALUES ('market key', $1)";

inline constexpr const char* kAddPlayer =
    "INSERT INTO players (name, name_key, token_hash) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING";
inline constexpr const char* kPlayerByToken = "SELECT id, name FROM players WHERE token_hash = $1";

inline constexpr const char* kStartRun =
    "INSERT INTO runs (player, date, joined, cash, held, version)"
    " VALUES ($1, $2, $3, $4, $5, 0) ON CONFLICT DO NOTHING";
inline constexpr const char* kRun =
    "SELECT id, joined, cash, held, version FROM runs WHERE player = $1 AND date = $2";

// A run, the trade kept for it under a key (NULLs when none is) and how many
// it has made on a day.
inline constexpr const char* kTradingRun =
    "SELECT runs.id, joined, cash, held, version, request, answer,"
    " (SELECT count(*) FROM trades WHERE run = runs.id AND day = $4)"
    " FROM runs LEFT JOIN trades ON trades.run = runs.id AND trades.key = $3"
    " WHERE player = $1 AND date = $2";
// A trade and the run after it, in one transaction: the trade first, so that
// a key used before changes nothing; the run only at the version read, so
// that of two trades at once the second is refused.
inline constexpr const char* kKeepTrade =
    "INSERT INTO trades (run, key, day, request, answer) VALUES ($1, $2, $3, $4, $5)"
    " ON CONFLICT DO NOTHING";
inline constexpr const char* kUpdateRun =
    "UPDATE runs SET cash = $1, held = $2, version = version + 1 WHERE id = $3 AND version = $4";

// The last day the round of a date has opened: read before it is raised,
// and in a trade's own transaction, where a trade of a day is kept only
// while no server has opened the next (SQLite's write transactions are one
// at a time; PostgreSQL's trades are kept by a function of their own).
inline constexpr const char* kRoundDay = "SELECT day FROM rounds WHERE date = $1";
inline constexpr const char* kRound = "SELECT day, opens, day_length FROM rounds WHERE date = $1";
// The latest date whose round has opened (dates as text sort as dates; a
// private round's code is no date).
inline constexpr const char* kLatestRound =
    "SELECT coalesce(max(date), '') FROM rounds WHERE day >= 1 AND date LIKE '____-__-__'";

// A registration from an address, allowed when fewer than its most were made
// from there since a moment: the old ones forgotten, then counted, then this
// one kept.
inline constexpr const char* kForgetRegistrations = "DELETE FROM registrations WHERE at < $1";
inline constexpr const char* kRegistrationsSince =
    "SELECT count(*) FROM registrations WHERE address = $1 AND at >= $2";
inline constexpr const char* kKeepRegistration =
    "INSERT INTO registrations (address, at) VALUES ($1, $2)";

inline constexpr const char* kTradesOf = "SELECT request, answer FROM trades WHERE run = $1";
inline constexpr const char* kTradesOfDate =
    "SELECT trades.run, trades.request FROM trades JOIN runs ON runs.id = trades.run"
    " WHERE runs.date = $1";

// The standings' rows: every run of a date, in the order they were started.
inline constexpr const char* kRunsOf =
    "SELECT name, joined, cash, held, runs.id FROM runs JOIN players ON players.id = runs.player"
    " WHERE date = $1 ORDER BY runs.id";

// The last day opened of a date, never lowered, and the schedule it opened
// with (its first day's time in minutes after midnight, its days' length in
// seconds), never changed once kept (-1: none kept, from before schedules
// were). The day is raised only by a server that worked it out on the
// schedule kept: a server started with another finds the kept one returned.
inline constexpr const char* kRaiseDay =
    "INSERT INTO rounds (date, day, opens, day_length) VALUES ($1, $2, $3, $4)"
    " ON CONFLICT (date) DO UPDATE SET"
    " day = CASE WHEN excluded.day > rounds.day AND (rounds.opens < 0 OR"
    " (rounds.opens = excluded.opens AND rounds.day_length = excluded.day_length))"
    " THEN excluded.day ELSE rounds.day END,"
    " opens = CASE WHEN rounds.opens < 0 THEN excluded.opens ELSE rounds.opens END,"
    " day_length = CASE WHEN rounds.opens < 0 THEN excluded.day_length ELSE rounds.day_length END"
    " RETURNING day, opens, day_length";
inline constexpr const char* kDocument = "SELECT body FROM documents WHERE date = $1 AND name = $2";
inline constexpr const char* kKeepDocument =
    "INSERT INTO documents (date, name, body) VALUES ($1, $2, $3) ON CONFLICT DO NOTHING";

// A private round made, counted against its owner's allowance.
inline constexpr const char* kRoundsMadeSince =
    "SELECT count(*) FROM private_rounds WHERE owner = $1 AND made >= $2";
inline constexpr const char* kMakeRound =
    "INSERT INTO private_rounds (code, owner, made, date, opens, day_length)"
    " VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT DO NOTHING";
inline constexpr const char* kPrivateRound =
    "SELECT owner, made, date, opens, day_length FROM private_rounds WHERE code = $1";
// How many runs a round has: a private round's members.
inline constexpr const char* kRunsIn = "SELECT count(*) FROM runs WHERE date = $1";

// From version 5: each run's holdings kept as text, which is kept aside
// while their bytes are written, then dropped; `form` is the form's byte as
// the database writes a constant of its type (alone, the bytes of nothing
// held).
inline std::string heldAsBytes(std::string_view bytes, std::string_view form) {
  return "ALTER TABLE runs RENAME COLUMN held TO held_text;\n"
         "ALTER TABLE runs ADD COLUMN held " +
         std::string(bytes) + " NOT NULL DEFAULT " + std::string(form) + " " + heldCheck(form) +
         ";\n";
}
inline constexpr const char* kHeldTexts = "SELECT id, held_text FROM runs";
inline constexpr const char* kSetHeld = "UPDATE runs SET held = $1 WHERE id = $2";
inline constexpr const char* kDropHeldTexts = "ALTER TABLE runs DROP COLUMN held_text;\n";

// From version 4: rounds kept no schedule.
inline constexpr const char* kRoundSchedules =
    "ALTER TABLE rounds ADD COLUMN opens INTEGER NOT NULL DEFAULT -1;\n"
    "ALTER TABLE rounds ADD COLUMN day_length INTEGER NOT NULL DEFAULT -1;\n";

}  // namespace tradevane::league::sql

#endif  // TRADEVANE_LEAGUE_SQL_H_
