#include "online/KeptNames.h"

#include <system_error>

#include "game/AtomicFile.h"
#include "game/FileText.h"
#include "game/Places.h"
#include "wire/Wire.h"

namespace tradevane::online {

std::filesystem::path tokenFile(std::string& problem) {
  const Folder folder = configFolder();
  if (folder.path.empty()) {
    problem = folder.problem;
    return {};
  }
  return folder.path / "league";
}

std::optional<KeptName> keptName(const std::filesystem::path& file, const std::string& url) {
  const FileText kept = readFileText(file.string());
  if (kept.status != FileText::Status::kRead) return std::nullopt;
  std::string_view text = kept.text;
  while (const std::optional<std::string_view> line = nextLine(text)) {
    const std::size_t first = line->find('\t');
    const std::size_t second =
        line->find('\t', first == std::string_view::npos ? first : first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) continue;
    if (line->substr(0, first) != url) continue;
    KeptName kept{std::string(line->substr(first + 1, second - first - 1)),
                  std::string(line->substr(second + 1))};
    if (!wire::isToken(kept.token)) return std::nullopt;
    return kept;
  }
  return std::nullopt;
}

std::string keepName(const std::filesystem::path& file, const std::string& url,
                     const KeptName& kept) {
  const auto oneField = [](const std::string& text) {
    return text.find_first_of("\t\r\n") == std::string::npos;
  };
  if (!oneField(url) || !oneField(kept.name) || !wire::isToken(kept.token))
    return "the name or the token cannot be kept: it is not one line of text";
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) return error.message();
  // The other servers' lines as they were, and this one's anew.
  std::string text;
  const FileText old = readFileText(file.string());
  std::string_view lines = old.text;
  while (const std::optional<std::string_view> line = nextLine(lines))
    if (!line->starts_with(url + "\t") && !line->empty()) (text += *line) += '\n';
  text += url + "\t" + kept.name + "\t" + kept.token + "\n";
  // Readable by its owner alone, from its first byte.
  const std::optional<std::string> failed =
      replaceFile(file.string(), text, realFileCalls(), FileMode::kOwnerOnly);
  return failed ? *failed : "";
}

}  // namespace tradevane::online
