#pragma once
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace vel::test {

// The names a reference page in docs/ documents, by subject. A section opens
// with a marker line "<!-- <marker>: subject subject ... -->"; the first cell
// of each table row after it, up to the next marker or heading, names its entries in
// backticks ("| `p`, `?p` | ..."). Every subject of the marker gets them.
std::map<std::string, std::set<std::string>> DocumentedNames(const std::string& page, const std::string& marker);

// The whole text of a file.
std::string FileText(const std::filesystem::path& file);

// The text of a page in docs/.
std::string DocPage(const std::string& page);

} // namespace vel::test
