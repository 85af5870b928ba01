#include "maintenance/startup/commandline.h"

#include <cctype>

namespace kvr::maintenance {

namespace {

std::string tailText(const std::vector<std::string>& args) {
  std::string t;
  for (const auto& a : args) t += (t.empty() ? "" : " ") + a;
  const auto first = t.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  t = t.substr(first, t.find_last_not_of(" \t") - first + 1);
  for (auto& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return t;
}

bool has(const std::string& text, const char* s) {
  return text.find(s) != std::string::npos;
}

}  // namespace

CommandLine parseCommandLine(const std::string& program, const std::vector<std::string>& args) {
  CommandLine c;
  c.text = tailText(args);
  if (program != "kvr99") {
    c.referenceInDataFolder = c.text.compare(0, 2, "/B") == 0;
    c.work = program == "kvr00" ? Work::Upgrade : program == "kvru" ? Work::DataUpgrade : Work::None;
    return c;
  }
  c.text = c.text.substr(0, 20);
  c.referenceInDataFolder = has(c.text, "/B");
  if (has(c.text, "/M")) {
    c.method = 'M';
    c.size = has(c.text, "/M1") ? '1' : '2';
  }
  if (has(c.text, "/FCXJUPBL"))
    c.work = Work::Backup;
  else if (has(c.text, "/RESTORE"))
    c.work = Work::Restore;
  return c;
}

}  // namespace kvr::maintenance
