/*
 * Reads pages of the docs folder in the source tree and collects, for each subject, the backticked
 * names that a page's tables document. FileText reads a file as raw bytes and throws if it cannot
 * be opened; DocPage reads a page through it; DocumentedNames scans that page line by line and
 * keeps the subjects of the marker whose section it is in.
 */
#include "docs/doc_tables.h"

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace vel::test {

std::string FileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string DocPage(const std::string& page) { return FileText(std::string(VEL_SOURCE_DIR) + "/docs/" + page); }

std::map<std::string, std::set<std::string>> DocumentedNames(const std::string& page, const std::string& marker) {
  std::map<std::string, std::set<std::string>> names;
  std::vector<std::string> subjects;
  std::istringstream lines(DocPage(page));
  const std::string open = "<!-- " + marker + ":";
  for (std::string line; std::getline(lines, line);) {
    // A heading ends the section, so a table under a later heading is credited to no subject.
    if (line.rfind("#", 0) == 0) subjects.clear();
    if (line.rfind("<!--", 0) == 0) {
      // Any comment line ends the section, even one that is not this marker's, so rows after
      // another page's marker are never mixed in.
      subjects.clear();
      if (line.rfind(open, 0) != 0) continue;
      std::istringstream words(line.substr(open.size(), line.find("-->") - open.size()));
      for (std::string subject; words >> subject;) {
        subjects.push_back(subject);
        // Touching the entry makes the subject appear even when its section has no rows, so a
        // lookup of the subject still finds it.
        names[subject];
      }
      continue;
    }
    if (subjects.empty() || line.rfind("|", 0) != 0) continue;
    // The first cell runs from after the leading "|" to the next "|": "| `p`, `?p` | x" gives "
    // `p`, `?p` ", from which the loop takes p and ?p.
    const std::string cell = line.substr(1, line.find('|', 1) - 1);
    for (size_t at = cell.find('`'); at != std::string::npos; at = cell.find('`', at)) {
      const size_t end = cell.find('`', at + 1);
      // An unpaired backtick ends the scan of the cell and is not read as a name.
      if (end == std::string::npos) break;
      for (const std::string& subject : subjects) names[subject].insert(cell.substr(at + 1, end - at - 1));
      at = end + 1;
    }
  }
  return names;
}

} // namespace vel::test
