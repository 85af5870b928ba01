// dictgen: reads the data dictionary (*.dict files and modules.txt), checks
// it, and writes the C++ record structures and table descriptions.
//
//   dictgen --out DIR [--namespace NS] [--modules FILE] FILE.dict...
//   dictgen --check [--allow-missing] FILE.dict...
//
// The check compares the offsets and record size that each declaration
// states with those its field types yield, and checks that every key
// component, rule field, related table, key and linked field exists.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Where {
  std::string file;
  int line = 0;
  std::string str() const { return file + ":" + std::to_string(line); }
};

struct Field {
  Where at;
  std::string name;
  std::string type;  // BYTE, STRING, DECIMAL, ...
  int length = 0;    // STRING(n) n; DECIMAL(b,d) b
  int decimals = 0;
  int elements = 1;
  long statedOffset = -1;
  std::string description;
};

struct Key {
  Where at;
  std::string name;
  std::string kind;  // primary unique dup
  bool autoinc = false;
  std::string description;
  std::vector<std::pair<std::string, bool>> parts;  // field, descending
};

struct Rule {
  Where at;
  std::string field;
  std::string description;
  std::string kind;  // list range bound exists
  std::string list, text;
  std::string low, high;
  std::string table, key, relatedField;
};

struct Relation {
  Where at;
  bool oneMany = false;
  std::string table;
  std::string key;
  std::string update = "none", remove = "none";
  std::vector<std::pair<std::string, std::string>> links;
};

struct Memo {
  std::string name;
  long size = 0;
  std::string description;
};

struct Table {
  Where at;
  std::string label, prefix, title;
  std::string base;  // alias: base label
  std::string driver = "tps";
  std::string place = "data";
  int element = 0;
  bool create = true;
  bool owner = false;
  std::string option;
  long statedSize = -1;
  std::vector<Field> fields;
  std::vector<Key> keys;
  std::vector<Rule> rules;
  std::vector<Memo> memos;
  std::vector<Relation> relations;
  int module = 0;
  int position = 0;
  long version = 1;                                          // the structure version of the table's layout
  std::vector<std::pair<std::string, std::string>> formers;  // field or memo, its former name
  Where versionAt;
};

int errors = 0;
int warnings = 0;

void fail(const Where& w, const std::string& msg) {
  std::cerr << w.str() << ": error: " << msg << "\n";
  ++errors;
}
void warn(const Where& w, const std::string& msg) {
  std::cerr << w.str() << ": warning: " << msg << "\n";
  ++warnings;
}

// Splits a line into words; quoted texts are one word (without the quotes).
// A '#' outside quotes starts a comment.
bool splitWords(const std::string& line, std::vector<std::string>& words, std::vector<bool>& quoted,
                std::string& problem) {
  words.clear();
  quoted.clear();
  size_t i = 0;
  while (i < line.size()) {
    char c = line[i];
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    if (c == '#') break;
    if (c == '"') {
      std::string w;
      ++i;
      bool closed = false;
      while (i < line.size()) {
        if (line[i] == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
          w += line[i + 1];
          i += 2;
          continue;
        }
        if (line[i] == '"') {
          closed = true;
          ++i;
          break;
        }
        w += line[i++];
      }
      if (!closed) {
        problem = "unterminated quoted text";
        return false;
      }
      words.push_back(w);
      quoted.push_back(true);
      continue;
    }
    std::string w;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') w += line[i++];
    words.push_back(w);
    quoted.push_back(false);
  }
  return true;
}

bool parseInt(const std::string& s, long& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 10);
  return end && *end == '\0';
}

bool parseNumber(const std::string& s) {
  if (s.empty()) return false;
  char* end = nullptr;
  std::strtod(s.c_str(), &end);
  return end && *end == '\0';
}

const std::map<std::string, int> kScalarSize = {{"BYTE", 1},  {"SHORT", 2}, {"USHORT", 2}, {"LONG", 4}, {"ULONG", 4},
                                                {"SREAL", 4}, {"REAL", 8},  {"DATE", 4},   {"TIME", 4}};

// Parses "STRING(20)[4]", "DECIMAL(5,2)", "USHORT[6]".
bool parseType(const std::string& text, Field& f, std::string& problem) {
  std::string t = text;
  f.elements = 1;
  auto br = t.find('[');
  if (br != std::string::npos) {
    if (t.back() != ']') {
      problem = "bad dimension in '" + text + "'";
      return false;
    }
    std::string dims = t.substr(br + 1, t.size() - br - 2);
    t = t.substr(0, br);
    std::stringstream ss(dims);
    std::string part;
    long total = 1;
    while (std::getline(ss, part, ',')) {
      long n;
      if (!parseInt(part, n) || n < 1) {
        problem = "bad dimension in '" + text + "'";
        return false;
      }
      total *= n;
    }
    f.elements = static_cast<int>(total);
  }
  auto par = t.find('(');
  std::string base = par == std::string::npos ? t : t.substr(0, par);
  f.type = base;
  if (kScalarSize.count(base)) {
    if (par != std::string::npos) {
      problem = base + " takes no size";
      return false;
    }
    return true;
  }
  if (par == std::string::npos || t.back() != ')') {
    problem = "type '" + text + "' needs a size";
    return false;
  }
  std::string args = t.substr(par + 1, t.size() - par - 2);
  if (base == "STRING" || base == "CSTRING" || base == "PSTRING") {
    long n;
    if (!parseInt(args, n) || n < 1 || n > 65535) {
      problem = "bad size in '" + text + "'";
      return false;
    }
    f.length = static_cast<int>(n);
    return true;
  }
  if (base == "DECIMAL" || base == "PDECIMAL") {
    auto comma = args.find(',');
    long b, d = 0;
    if (comma == std::string::npos) {
      if (!parseInt(args, b)) {
        problem = "bad size in '" + text + "'";
        return false;
      }
    } else if (!parseInt(args.substr(0, comma), b) || !parseInt(args.substr(comma + 1), d)) {
      problem = "bad size in '" + text + "'";
      return false;
    }
    if (b < 1 || b > 9 || d < 0 || d > 2 * b - 1 || d > 18) {
      problem = "decimal '" + text + "' out of range (1 to 9 bytes, at most 2b-1 digits)";
      return false;
    }
    f.length = static_cast<int>(b);
    f.decimals = static_cast<int>(d);
    return true;
  }
  problem = "unknown type '" + text + "'";
  return false;
}

long storedSize(const Field& f) {
  auto it = kScalarSize.find(f.type);
  long one = it != kScalarSize.end() ? it->second : f.length;
  return one * f.elements;
}

bool isMode(const std::string& m) {
  return m == "none" || m == "clear" || m == "restrict" || m == "cascade";
}

class Parser {
 public:
  std::vector<Table> tables;

  void parseFile(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
      fail({path, 0}, "cannot read the file");
      return;
    }
    std::string line;
    Where w{path, 0};
    Table* cur = nullptr;
    std::vector<std::string> words;
    std::vector<bool> quoted;
    while (std::getline(in, line)) {
      ++w.line;
      std::string problem;
      if (!splitWords(line, words, quoted, problem)) {
        fail(w, problem);
        continue;
      }
      if (words.empty()) continue;
      const std::string& kw = words[0];
      if (kw == "table" || kw == "alias") {
        if (cur) fail(w, "'" + kw + "' inside table " + cur->label + " (missing 'end')");
        tables.emplace_back();
        cur = &tables.back();
        cur->at = w;
        if (kw == "table") {
          if (words.size() < 3 || words.size() > 4) {
            fail(w, "usage: table LABEL PREFIX [\"title\"]");
            continue;
          }
          cur->label = words[1];
          cur->prefix = words[2];
          if (words.size() == 4) cur->title = words[3];
        } else {
          if (words.size() < 4 || words.size() > 5) {
            fail(w, "usage: alias LABEL BASE PREFIX [\"title\"]");
            continue;
          }
          cur->label = words[1];
          cur->base = words[2];
          cur->prefix = words[3];
          if (words.size() == 5) cur->title = words[4];
        }
        continue;
      }
      if (!cur) {
        fail(w, "'" + kw + "' outside a table");
        continue;
      }
      if (kw == "end") {
        if (words.size() != 1) fail(w, "'end' takes nothing");
        cur = nullptr;
        continue;
      }
      const bool alias = !cur->base.empty();
      if (alias && kw != "lookup" && kw != "onemany")
        fail(w, "an alias declares only relations ('" + kw + "' belongs to its base table)");
      if (kw == "driver") {
        if (words.size() != 2 || (words[1] != "tps" && words[1] != "basic" && words[1] != "ascii"))
          fail(w, "usage: driver tps|basic|ascii");
        else
          cur->driver = words[1];
      } else if (kw == "file") {
        long n = 0;
        if (words.size() == 2 && words[1] == "data")
          cur->place = "data";
        else if (words.size() == 3 &&
                 (words[1] == "gdtps" || words[1] == "gutps" || words[1] == "wrk" || words[1] == "imp" ||
                  words[1] == "exp") &&
                 parseInt(words[2], n) && n >= 1 && n <= 99) {
          cur->place = words[1];
          cur->element = static_cast<int>(n);
        } else
          fail(w, "usage: file data | file gdtps|gutps|wrk|imp|exp N");
      } else if (kw == "nocreate") {
        cur->create = false;
      } else if (kw == "owner") {
        cur->owner = true;
      } else if (kw == "version") {
        long n;
        if (words.size() != 2 || !parseInt(words[1], n) || n < 0 || n > 2147483647L)
          fail(w, "usage: version NUMBER");
        else {
          cur->version = n;
          cur->versionAt = w;
        }
      } else if (kw == "former") {
        if (words.size() != 3)
          fail(w, "usage: former FIELD FORMERNAME");
        else
          cur->formers.emplace_back(words[1], words[2]);
      } else if (kw == "option") {
        if (words.size() != 2)
          fail(w, "usage: option \"TEXT\"");
        else
          cur->option = words[1];
      } else if (kw == "size") {
        long n;
        if (words.size() != 2 || !parseInt(words[1], n) || n < 1)
          fail(w, "usage: size BYTES");
        else
          cur->statedSize = n;
      } else if (kw == "field") {
        if (words.size() < 4 || words.size() > 5) {
          fail(w, "usage: field NAME TYPE OFFSET [\"description\"]");
          continue;
        }
        Field f;
        f.at = w;
        f.name = words[1];
        if (!parseType(words[2], f, problem)) {
          fail(w, problem);
          continue;
        }
        if (!parseInt(words[3], f.statedOffset) || f.statedOffset < 0) {
          fail(w, "bad offset '" + words[3] + "'");
          continue;
        }
        if (words.size() == 5) f.description = words[4];
        cur->fields.push_back(f);
      } else if (kw == "memo") {
        Memo m;
        if (words.size() < 3 || words.size() > 4 || !parseInt(words[2], m.size) || m.size < 1) {
          fail(w, "usage: memo NAME SIZE [\"description\"]");
          continue;
        }
        m.name = words[1];
        if (words.size() == 4) m.description = words[3];
        cur->memos.push_back(m);
      } else if (kw == "key") {
        Key k;
        k.at = w;
        size_t i = 1;
        if (words.size() < 5) {
          fail(w, "usage: key NAME primary|unique|dup [autoinc] \"description\" FIELD...");
          continue;
        }
        k.name = words[i++];
        k.kind = words[i++];
        if (k.kind != "primary" && k.kind != "unique" && k.kind != "dup") {
          fail(w, "key kind must be primary, unique or dup");
          continue;
        }
        if (i < words.size() && !quoted[i] && words[i] == "autoinc") {
          k.autoinc = true;
          ++i;
        }
        if (i >= words.size() || !quoted[i]) {
          fail(w, "key " + k.name + ": the description must be quoted");
          continue;
        }
        k.description = words[i++];
        for (; i < words.size(); ++i) {
          std::string c = words[i];
          bool desc = false;
          if (!c.empty() && (c[0] == '-' || c[0] == '+')) {
            desc = c[0] == '-';
            c = c.substr(1);
          }
          k.parts.emplace_back(c, desc);
        }
        if (k.parts.empty()) {
          fail(w, "key " + k.name + " has no components");
          continue;
        }
        cur->keys.push_back(k);
      } else if (kw == "rule") {
        Rule r;
        r.at = w;
        if (words.size() < 4 || !quoted[2]) {
          fail(w, "usage: rule FIELD \"description\" KIND ...");
          continue;
        }
        r.field = words[1];
        r.description = words[2];
        r.kind = words[3];
        if (r.kind == "list") {
          if (words.size() != 6 || !quoted[4] || !quoted[5]) {
            fail(w, "usage: rule FIELD \"desc\" list \"]A[]B[\" \"display\"");
            continue;
          }
          r.list = words[4];
          r.text = words[5];
          if (r.list.size() < 2 || r.list.front() != ']' || r.list.back() != '[')
            fail(w, "a list picture has the form \"]A[]B[\"");
        } else if (r.kind == "range") {
          if (words.size() != 7 || !parseNumber(words[4]) || !parseNumber(words[5]) || !quoted[6]) {
            fail(w, "usage: rule FIELD \"desc\" range LOW HIGH \"LOW .. HIGH\"");
            continue;
          }
          r.low = words[4];
          r.high = words[5];
          r.text = words[6];
        } else if (r.kind == "bound") {
          if (words.size() != 6 || !parseNumber(words[4]) || !quoted[5]) {
            fail(w, "usage: rule FIELD \"desc\" bound HIGH \"HIGH\"");
            continue;
          }
          r.high = words[4];
          r.text = words[5];
        } else if (r.kind == "exists") {
          if (words.size() != 7) {
            fail(w, "usage: rule FIELD \"desc\" exists TABLE KEY FIELD");
            continue;
          }
          r.table = words[4];
          r.key = words[5];
          r.relatedField = words[6];
        } else {
          fail(w, "rule kind must be list, range, bound or exists");
          continue;
        }
        cur->rules.push_back(r);
      } else if (kw == "lookup") {
        if (words.size() != 2) {
          fail(w, "usage: lookup TABLE");
          continue;
        }
        Relation r;
        r.at = w;
        r.table = words[1];
        cur->relations.push_back(r);
      } else if (kw == "onemany") {
        if (words.size() < 6) {
          fail(w, "usage: onemany TABLE CHILDKEY UPDATE DELETE THIS=OTHER...");
          continue;
        }
        Relation r;
        r.at = w;
        r.oneMany = true;
        r.table = words[1];
        r.key = words[2];
        r.update = words[3];
        r.remove = words[4];
        if (!isMode(r.update) || !isMode(r.remove)) {
          fail(w, "modes are none, clear, restrict or cascade");
          continue;
        }
        bool ok = true;
        for (size_t i = 5; i < words.size(); ++i) {
          auto eq = words[i].find('=');
          if (eq == std::string::npos || eq == 0 || eq + 1 == words[i].size()) {
            ok = false;
            break;
          }
          r.links.emplace_back(words[i].substr(0, eq), words[i].substr(eq + 1));
        }
        if (!ok) {
          fail(w, "a link is written THISFIELD=OTHERFIELD");
          continue;
        }
        cur->relations.push_back(r);
      } else {
        fail(w, "unknown word '" + kw + "'");
      }
    }
    if (cur) fail(w, "table " + cur->label + " has no 'end'");
  }
};

std::map<std::string, Table*> byLabel;

int fieldIndex(const Table& t, const std::string& name) {
  for (size_t i = 0; i < t.fields.size(); ++i)
    if (t.fields[i].name == name) return static_cast<int>(i);
  return -1;
}
int keyIndex(const Table& t, const std::string& name) {
  for (size_t i = 0; i < t.keys.size(); ++i)
    if (t.keys[i].name == name) return static_cast<int>(i);
  return -1;
}
const Table& baseOf(const Table& t) {
  if (t.base.empty()) return t;
  auto it = byLabel.find(t.base);
  return it == byLabel.end() ? t : *it->second;
}

void check(std::vector<Table>& tables, bool allowMissing) {
  byLabel.clear();
  for (auto& t : tables) {
    if (byLabel.count(t.label))
      fail(t.at, "table " + t.label + " declared twice (also at " + byLabel[t.label]->at.str() + ")");
    else
      byLabel[t.label] = &t;
  }
  auto missing = [&](const Where& w, const std::string& msg) {
    if (allowMissing)
      warn(w, msg);
    else
      fail(w, msg);
  };
  for (auto& t : tables) {
    for (auto& [name, former] : t.formers) {
      bool known = fieldIndex(t, name) >= 0;
      for (auto& m : t.memos) known = known || m.name == name;
      if (!known) fail(t.at, "table " + t.label + ": former name " + former + " of unknown field " + name);
    }
    if (!t.base.empty() && (t.version != 1 || !t.formers.empty()))
      fail(t.at, "alias " + t.label + ": the version and former names belong to its base table");
  }
  for (auto& t : tables) {
    if (!t.base.empty()) {
      auto it = byLabel.find(t.base);
      if (it == byLabel.end()) {
        missing(t.at, "alias " + t.label + ": base table " + t.base + " is not declared");
        continue;
      }
      if (!it->second->base.empty()) fail(t.at, "alias " + t.label + ": its base " + t.base + " is itself an alias");
      continue;
    }
    // Offsets and size.
    long offset = 0;
    std::set<std::string> names;
    for (auto& f : t.fields) {
      if (!names.insert(f.name).second) fail(f.at, t.label + ": field " + f.name + " declared twice");
      if (f.statedOffset != offset)
        fail(f.at, t.label + ": field " + f.name + " is stated at offset " + std::to_string(f.statedOffset) +
                       " but the fields before it end at " + std::to_string(offset));
      offset = f.statedOffset + storedSize(f);
    }
    if (t.statedSize < 0)
      fail(t.at, t.label + ": no 'size'");
    else if (t.statedSize != offset)
      fail(t.at, t.label + ": record size is stated as " + std::to_string(t.statedSize) + " but the fields make " +
                     std::to_string(offset));
    if (t.fields.empty()) fail(t.at, t.label + ": no fields");
    if (t.driver != "tps" && !t.keys.empty()) fail(t.at, t.label + ": a text file has no keys");
    if (t.driver != "tps" && !t.memos.empty()) fail(t.at, t.label + ": a text file has no memos");
    if (t.place == "data" && t.element != 0) fail(t.at, t.label + ": 'file data' takes no element");
    if (t.place != "data" && t.element == 0) fail(t.at, t.label + ": file element missing");
    // Keys.
    std::set<std::string> keyNames;
    int primaries = 0;
    for (auto& k : t.keys) {
      if (!keyNames.insert(k.name).second) fail(k.at, t.label + ": key " + k.name + " declared twice");
      if (k.kind == "primary") ++primaries;
      for (auto& [c, d] : k.parts) {
        int fi = fieldIndex(t, c);
        if (fi < 0)
          fail(k.at, t.label + ": key " + k.name + ": no field " + c);
        else if (t.fields[fi].elements != 1)
          fail(k.at, t.label + ": key " + k.name + ": component " + c + " is dimensioned");
      }
      if (k.autoinc) {
        int fi = fieldIndex(t, k.parts.back().first);
        if (fi >= 0) {
          const std::string& ty = t.fields[fi].type;
          if (ty == "STRING" || ty == "CSTRING" || ty == "PSTRING" || ty == "SREAL" || ty == "REAL")
            fail(k.at, t.label + ": auto-increment key " + k.name + " must end in a whole-number field");
        }
      }
    }
    if (primaries > 1) fail(t.at, t.label + ": more than one primary key");
    std::set<std::string> ruled;
    for (auto& r : t.rules) {
      if (fieldIndex(t, r.field) < 0) fail(r.at, t.label + ": rule on unknown field " + r.field);
      if (!ruled.insert(r.field).second) fail(r.at, t.label + ": field " + r.field + " has two rules");
    }
  }
  // Rules of kind exists, and relations: need the other tables.
  for (auto& t : tables) {
    const Table& me = baseOf(t);
    for (auto& r : t.rules) {
      if (r.kind != "exists") continue;
      auto it = byLabel.find(r.table);
      if (it == byLabel.end()) {
        missing(r.at, t.label + ": rule names undeclared table " + r.table);
        continue;
      }
      const Table& o = baseOf(*it->second);
      if (keyIndex(o, r.key) < 0) fail(r.at, t.label + ": table " + r.table + " has no key " + r.key);
      if (fieldIndex(o, r.relatedField) < 0)
        fail(r.at, t.label + ": table " + r.table + " has no field " + r.relatedField);
    }
    for (auto& r : t.relations) {
      auto it = byLabel.find(r.table);
      if (it == byLabel.end()) {
        missing(r.at, t.label + ": relation to undeclared table " + r.table);
        continue;
      }
      if (!r.oneMany) continue;
      const Table& o = baseOf(*it->second);
      if (&o == it->second && !it->second->base.empty()) continue;  // base missing: told already
      if (keyIndex(o, r.key) < 0) fail(r.at, t.label + ": table " + r.table + " has no key " + r.key);
      if (r.links.empty()) fail(r.at, t.label + ": one-to-many relation to " + r.table + " has no link");
      for (auto& [a, b] : r.links) {
        if (fieldIndex(me, a) < 0) fail(r.at, t.label + ": link field " + a + " is not a field of " + t.label);
        if (fieldIndex(o, b) < 0) fail(r.at, t.label + ": link field " + b + " is not a field of " + r.table);
      }
    }
  }
}

// Names that cannot stand as C++ members as they are.
std::string member(const std::string& name) {
  static const std::set<std::string> clashes = {
      "EOF",          "NULL",           "TRUE",     "FALSE",      "DOMAIN",   "OVERFLOW",     "UNDERFLOW",
      "SING",         "TLOSS",          "PLOSS",    "EDOM",       "ERANGE",   "EILSEQ",       "BUFSIZ",
      "FILENAME_MAX", "CHAR_BIT",       "INFINITY", "NAN",        "HUGE_VAL", "EXIT_SUCCESS", "EXIT_FAILURE",
      "RAND_MAX",     "CLOCKS_PER_SEC", "SEEK_SET", "SEEK_CUR",   "SEEK_END", "STDIN_FILENO", "PATH_MAX",
      "NAME_MAX",     "LINE_MAX",       "TMP_MAX",  "MB_LEN_MAX", "SIGINT",   "SIGTERM",      "assert",
      "errno",        "unix",           "linux",    "major",      "minor",    "Record",       "Key"};
  std::string m = name;
  for (auto& c : m)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
  if (!m.empty() && std::isdigit(static_cast<unsigned char>(m[0]))) m = "F" + m;
  if (clashes.count(m)) m += "_";
  return m;
}

std::string cppType(const Field& f) {
  if (f.type == "BYTE") return "std::uint8_t";
  if (f.type == "SHORT") return "std::int16_t";
  if (f.type == "USHORT") return "std::uint16_t";
  if (f.type == "LONG") return "std::int32_t";
  if (f.type == "ULONG") return "std::uint32_t";
  if (f.type == "SREAL") return "float";
  if (f.type == "REAL") return "double";
  if (f.type == "DATE") return "kvr::Date";
  if (f.type == "TIME") return "kvr::Time";
  if (f.type == "STRING") return "kvr::String<" + std::to_string(f.length) + ">";
  if (f.type == "CSTRING" || f.type == "PSTRING") return "kvr::CString<" + std::to_string(f.length) + ">";
  return "kvr::Decimal<" + std::to_string(f.length) + ", " + std::to_string(f.decimals) + ">";
}

std::string fieldTypeEnum(const Field& f) {
  static const std::map<std::string, std::string> m = {
      {"BYTE", "Byte"},       {"SHORT", "Short"},     {"USHORT", "UShort"},   {"LONG", "Long"},
      {"ULONG", "ULong"},     {"SREAL", "SReal"},     {"REAL", "Real"},       {"DATE", "Date"},
      {"TIME", "Time"},       {"STRING", "String"},   {"CSTRING", "CString"}, {"PSTRING", "PString"},
      {"DECIMAL", "Decimal"}, {"PDECIMAL", "Decimal"}};
  return "kvr::FieldType::" + m.at(f.type);
}

std::string quote(const std::string& s) {
  std::string o = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      o += '\\';
      o += static_cast<char>(c);
    } else if (c < 0x20 || c >= 0x7f) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      o += buf;
    } else
      o += static_cast<char>(c);
  }
  return o + "\"";
}

std::string modeEnum(const std::string& m) {
  if (m == "clear") return "kvr::RelationMode::Clear";
  if (m == "restrict") return "kvr::RelationMode::Restrict";
  if (m == "cascade") return "kvr::RelationMode::Cascade";
  return "kvr::RelationMode::None";
}

std::string placeEnum(const std::string& p) {
  if (p == "gdtps") return "kvr::Placement::General";
  if (p == "gutps") return "kvr::Placement::Reference";
  if (p == "wrk") return "kvr::Placement::Work";
  if (p == "imp") return "kvr::Placement::Import";
  if (p == "exp") return "kvr::Placement::Export";
  return "kvr::Placement::Data";
}

bool writeIfChanged(const fs::path& p, const std::string& content) {
  std::ifstream in(p, std::ios::binary);
  if (in) {
    std::stringstream ss;
    ss << in.rdbuf();
    if (ss.str() == content) return true;
  }
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out << content;
  return static_cast<bool>(out);
}

void writeHeader(const fs::path& dir, const Table& t, const std::string& ns) {
  std::ostringstream o;
  const Table& b = baseOf(t);
  o << "// Generated from the data dictionary. Do not edit.\n#pragma once\n";
  o << "#include \"table/recordtypes.h\"\n";
  if (&b != &t) o << "#include \"" << b.label << ".h\"\n";
  o << "\nnamespace " << ns << " {\n\n";
  o << "// " << t.label << (t.title.empty() ? "" : ": " + t.title) << " (prefix " << t.prefix << ")\n";
  o << "struct " << t.label << " {\n";
  o << "  static constexpr const char* label = " << quote(t.label) << ";\n";
  o << "  static constexpr const char* prefix = " << quote(t.prefix) << ";\n";
  if (&b != &t) {
    o << "  using Record = " << b.label << "::Record;\n";
  } else {
    o << "  struct Record {\n";
    for (auto& f : t.fields) {
      o << "    " << cppType(f) << " " << member(f.name);
      if (f.elements > 1) o << "[" << f.elements << "]";
      o << "{};\n";
    }
    o << "  };\n";
  }
  if (!b.keys.empty()) {
    o << "  enum Key : int {";
    for (size_t i = 0; i < b.keys.size(); ++i) o << (i ? ", " : " ") << member(b.keys[i].name);
    o << " };\n";
  }
  o << "  enum Field : int {";
  for (size_t i = 0; i < b.fields.size(); ++i) o << (i ? ", " : " ") << "F_" << member(b.fields[i].name);
  o << " };\n";
  o << "  static const kvr::TableDef& def();\n";
  o << "};\n\n}  // namespace " << ns << "\n";
  writeIfChanged(dir / (t.label + ".h"), o.str());
}

// The fingerprint of a table's stored layout: its fields with their types,
// its memos, its keys with their components, and whether it is sealed. Two
// builds whose tables have the same fingerprint store their rows alike.
std::string fingerprint(const Table& t) {
  std::ostringstream o;
  o << (t.owner ? "owner;" : ";");
  for (auto& f : t.fields)
    o << "f " << f.name << ' ' << f.type << ' ' << f.length << ' ' << f.decimals << ' ' << f.elements << ';';
  for (auto& m : t.memos) o << "m " << m.name << ';';
  for (auto& k : t.keys) {
    o << "k " << k.name << ' ' << (k.kind == "dup" ? "dup" : "unique") << (k.autoinc ? " autoinc" : "");
    for (auto& [field, desc] : k.parts) o << ' ' << (desc ? '-' : '+') << field;
    o << ';';
  }
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a, 64 bits
  for (unsigned char c : o.str()) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
  return hex;
}

void writeModule(const fs::path& dir, int module, const std::vector<const Table*>& list, const std::string& ns) {
  std::ostringstream o;
  o << "// Generated from the data dictionary. Do not edit.\n";
  o << "#include <cstddef>\n#include \"table/table.h\"\n";
  std::set<std::string> included;
  for (auto* t : list) {
    o << "#include \"" << t->label << ".h\"\n";
  }
  o << "\n#pragma GCC diagnostic ignored \"-Winvalid-offsetof\"\n";
  o << "\nnamespace " << ns << " {\n";
  for (auto* t : list) o << "extern const kvr::TableDef " << t->label << "_def;\n";
  // The base tables' descriptions that this module's aliases share.
  for (auto* t : list) {
    if (t->base.empty()) continue;
    const Table& b = baseOf(*t);
    o << "extern const kvr::TableDef " << b.label << "_def;\n";
    o << "extern const kvr::FieldDef " << b.label << "_fields[];\n";
    if (!b.keys.empty()) o << "extern const kvr::KeyDef " << b.label << "_keys[];\n";
    if (!b.rules.empty()) o << "extern const kvr::RuleDef " << b.label << "_rules[];\n";
  }
  for (auto* t : list) {
    const Table& b = baseOf(*t);
    const std::string L = t->label;
    if (&b == t) {
      o << "extern const kvr::FieldDef " << L << "_fields[] = {\n";
      for (auto& f : t->fields) {
        o << "  {" << quote(f.name) << ", " << fieldTypeEnum(f) << ", " << f.length << ", " << f.decimals << ", "
          << f.elements << ", " << f.statedOffset << ", offsetof(" << L << "::Record, " << member(f.name)
          << "), sizeof(" << cppType(f) << "), " << quote(f.description) << "},\n";
      }
      o << "};\n";
      for (size_t k = 0; k < t->keys.size(); ++k) {
        o << "const kvr::KeyPart " << L << "_k" << k << "[] = {";
        for (auto& [c, d] : t->keys[k].parts) o << "{" << fieldIndex(*t, c) << ", " << (d ? "true" : "false") << "}, ";
        o << "};\n";
      }
      if (!t->keys.empty()) {
        o << "extern const kvr::KeyDef " << L << "_keys[] = {\n";
        for (size_t k = 0; k < t->keys.size(); ++k) {
          auto& key = t->keys[k];
          std::string kind = key.kind == "primary" ? "Primary" : key.kind == "unique" ? "Unique" : "Duplicates";
          o << "  {" << quote(key.name) << ", kvr::KeyKind::" << kind << ", " << (key.autoinc ? "true" : "false")
            << ", " << quote(key.description) << ", " << L << "_k" << k << ", " << key.parts.size() << "},\n";
        }
        o << "};\n";
      }
      if (!t->rules.empty()) {
        o << "extern const kvr::RuleDef " << L << "_rules[] = {\n";
        for (auto& r : t->rules) {
          std::string kind = r.kind == "list"    ? "List"
                             : r.kind == "range" ? "Range"
                             : r.kind == "bound" ? "Bound"
                                                 : "Exists";
          int key = 0, rf = 0;
          if (r.kind == "exists") {
            const Table& o2 = baseOf(*byLabel.at(r.table));
            key = keyIndex(o2, r.key);
            rf = fieldIndex(o2, r.relatedField);
          }
          o << "  {" << fieldIndex(*t, r.field) << ", kvr::RuleKind::" << kind << ", " << quote(r.description) << ", "
            << quote(r.list) << ", " << (r.low.empty() ? "0" : r.low) << ", " << (r.high.empty() ? "0" : r.high) << ", "
            << quote(r.text) << ", " << quote(r.table) << ", " << key << ", " << rf << "},\n";
        }
        o << "};\n";
      }
      if (!t->memos.empty()) {
        o << "const kvr::MemoDef " << L << "_memos[] = {\n";
        for (auto& m : t->memos)
          o << "  {" << quote(m.name) << ", " << m.size << ", " << quote(m.description) << "},\n";
        o << "};\n";
      }
    }
    for (size_t r = 0; r < t->relations.size(); ++r) {
      auto& rel = t->relations[r];
      if (!rel.oneMany) continue;
      const Table& o2 = baseOf(*byLabel.at(rel.table));
      o << "const kvr::LinkPair " << L << "_l" << r << "[] = {";
      for (auto& [a, bb] : rel.links) o << "{" << fieldIndex(b, a) << ", " << fieldIndex(o2, bb) << "}, ";
      o << "};\n";
    }
    if (!t->relations.empty()) {
      o << "const kvr::RelationDef " << L << "_rels[] = {\n";
      for (size_t r = 0; r < t->relations.size(); ++r) {
        auto& rel = t->relations[r];
        if (!rel.oneMany) {
          o << "  {kvr::RelationKind::LookUp, " << quote(rel.table)
            << ", 0, kvr::RelationMode::None, kvr::RelationMode::None, nullptr, 0},\n";
        } else {
          const Table& o2 = baseOf(*byLabel.at(rel.table));
          o << "  {kvr::RelationKind::OneToMany, " << quote(rel.table) << ", " << keyIndex(o2, rel.key) << ", "
            << modeEnum(rel.update) << ", " << modeEnum(rel.remove) << ", " << L << "_l" << r << ", "
            << rel.links.size() << "},\n";
        }
      }
      o << "};\n";
    }
  }
  for (auto* t : list) {
    if (!t->base.empty() || t->formers.empty()) continue;
    o << "const kvr::FormerName " << t->label << "_formers[] = {\n";
    for (auto& [name, former] : t->formers) o << "  {" << quote(name) << ", " << quote(former) << "},\n";
    o << "};\n";
  }
  o << "\n";
  for (auto* t : list) {
    const Table& b = baseOf(*t);
    const std::string L = t->label;
    const std::string B = b.label;
    std::string driver = b.driver == "basic"   ? "kvr::Driver::Basic"
                         : b.driver == "ascii" ? "kvr::Driver::Ascii"
                                               : "kvr::Driver::Keyed";
    o << "extern const kvr::TableDef " << L << "_def = {" << quote(L) << ", " << quote(t->prefix) << ", "
      << quote(t->title) << ", " << (&b == t ? std::string("nullptr") : "&" + B + "_def") << ", " << driver << ", "
      << placeEnum(b.place) << ", " << b.element << ", " << (b.create ? "true" : "false") << ", "
      << (b.owner || t->owner ? "true" : "false") << ", " << quote(b.option) << ", " << b.statedSize << ", sizeof(" << B
      << "::Record), " << B << "_fields, " << b.fields.size() << ", " << (b.keys.empty() ? "nullptr" : B + "_keys")
      << ", " << b.keys.size() << ", " << (b.rules.empty() ? "nullptr" : B + "_rules") << ", " << b.rules.size() << ", "
      << (b.memos.empty() || &b != t ? "nullptr" : B + "_memos") << ", " << (&b != t ? 0 : b.memos.size()) << ", "
      << (t->relations.empty() ? "nullptr" : L + "_rels") << ", " << t->relations.size() << ", " << module << ", "
      << t->position << ", &kvr::Access<" << L << ">::make, " << b.version << ", " << quote(fingerprint(b)) << ", "
      << (b.formers.empty() || &b != t ? "nullptr" : B + "_formers") << ", " << (&b != t ? 0 : b.formers.size())
      << "};\n";
    o << "const kvr::TableDef& " << L << "::def() { return " << L << "_def; }\n";
  }
  o << "\n}  // namespace " << ns << "\n";
  char name[32];
  std::snprintf(name, sizeof name, "module_%02d.cpp", module);
  writeIfChanged(dir / name, o.str());
}

// Reads modules.txt: "module NN LABEL ...".
std::vector<std::pair<int, std::vector<std::string>>> readModules(const std::string& path) {
  std::vector<std::pair<int, std::vector<std::string>>> mods;
  std::ifstream in(path);
  if (!in) {
    fail({path, 0}, "cannot read the module list");
    return mods;
  }
  std::string line;
  Where w{path, 0};
  std::vector<std::string> words;
  std::vector<bool> quoted;
  while (std::getline(in, line)) {
    ++w.line;
    std::string problem;
    if (!splitWords(line, words, quoted, problem)) {
      fail(w, problem);
      continue;
    }
    if (words.empty()) continue;
    long n;
    if (words[0] != "module" || words.size() < 2 || !parseInt(words[1], n) || n < 1) {
      fail(w, "usage: module NN LABEL...");
      continue;
    }
    if (mods.empty() || mods.back().first != n) mods.push_back({static_cast<int>(n), {}});
    for (size_t i = 2; i < words.size(); ++i) mods.back().second.push_back(words[i]);
  }
  return mods;
}

}  // namespace

int main(int argc, char** argv) {
  bool checkOnly = false, allowMissing = false;
  std::string out, ns = "kvr::db", modulesFile;
  std::vector<std::string> files;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--check")
      checkOnly = true;
    else if (a == "--allow-missing")
      allowMissing = true;
    else if (a == "--out" && i + 1 < argc)
      out = argv[++i];
    else if (a == "--namespace" && i + 1 < argc)
      ns = argv[++i];
    else if (a == "--modules" && i + 1 < argc)
      modulesFile = argv[++i];
    else if (!a.empty() && a[0] == '-') {
      std::cerr << "dictgen: unknown option " << a << "\n";
      return 2;
    } else
      files.push_back(a);
  }
  if (files.empty() || (!checkOnly && out.empty())) {
    std::cerr << "usage: dictgen --out DIR [--namespace NS] [--modules FILE] FILE.dict...\n"
                 "       dictgen --check [--allow-missing] FILE.dict...\n";
    return 2;
  }
  Parser p;
  for (auto& f : files) {
    if (fs::path(f).filename() == "modules.txt") {
      if (modulesFile.empty()) modulesFile = f;
      continue;
    }
    p.parseFile(f);
  }
  check(p.tables, allowMissing);

  // The module order: from modules.txt, else the order of declaration.
  std::vector<std::pair<int, std::vector<Table*>>> modules;
  if (!modulesFile.empty()) {
    std::set<std::string> seen;
    for (auto& [n, labels] : readModules(modulesFile)) {
      modules.push_back({n, {}});
      for (auto& l : labels) {
        auto it = byLabel.find(l);
        if (!seen.insert(l).second) {
          fail({modulesFile, 0}, "table " + l + " stands in two modules");
          continue;
        }
        if (it == byLabel.end()) {
          (allowMissing ? warn : fail)({modulesFile, 0},
                                       "module " + std::to_string(n) + " names undeclared table " + l);
          continue;
        }
        modules.back().second.push_back(it->second);
      }
    }
    for (auto& t : p.tables)
      if (!seen.count(t.label)) (allowMissing ? warn : fail)(t.at, "table " + t.label + " is in no module");
  } else {
    int n = 1;
    for (size_t i = 0; i < p.tables.size(); i += 20, ++n) {
      modules.push_back({n, {}});
      for (size_t j = i; j < std::min(p.tables.size(), i + 20); ++j) modules.back().second.push_back(&p.tables[j]);
    }
  }
  int pos = 0;
  std::map<std::string, int> position;
  for (auto& [n, list] : modules)
    for (auto* t : list) {
      t->module = n;
      t->position = pos;
      position[t->label] = pos++;
    }
  for (auto& t : p.tables)
    if (!t.base.empty() && position.count(t.label) && position.count(t.base) && position[t.base] > position[t.label])
      fail(t.at, "alias " + t.label + " comes before its base table " + t.base + " in the module order");

  size_t aliases = std::count_if(p.tables.begin(), p.tables.end(), [](const Table& t) { return !t.base.empty(); });
  if (errors) {
    std::cerr << "dictgen: " << errors << " error(s), " << warnings << " warning(s)\n";
    return 1;
  }
  if (checkOnly) {
    std::cout << "dictgen: " << p.tables.size() << " tables (" << aliases << " aliases) checked, " << warnings
              << " warning(s)\n";
    return 0;
  }
  fs::create_directories(out);
  for (auto& t : p.tables) writeHeader(out, t, ns);
  for (auto& [n, list] : modules) {
    std::vector<const Table*> l(list.begin(), list.end());
    writeModule(out, n, l, ns);
  }
  // The whole dictionary in module order.
  std::ostringstream o;
  o << "// Generated from the data dictionary. Do not edit.\n#include \"dictionary.h\"\n\nnamespace " << ns << " {\n";
  for (auto& [n, list] : modules)
    for (auto* t : list) o << "extern const kvr::TableDef " << t->label << "_def;\n";
  o << "namespace {\nconst kvr::TableDef* const all[] = {\n";
  for (auto& [n, list] : modules)
    for (auto* t : list) o << "  &" << t->label << "_def,\n";
  o << "};\n}  // namespace\n";
  o << "const kvr::DictionaryDef& dictionary() {\n  static const kvr::DictionaryDef d{all, " << pos
    << "};\n  return d;\n}\n";
  o << "}  // namespace " << ns << "\n";
  writeIfChanged(fs::path(out) / "dictionary.cpp", o.str());
  writeIfChanged(fs::path(out) / "dictionary.h",
                 "// Generated from the data dictionary. Do not edit.\n#pragma once\n#include \"table/tabledef.h\"\n\n"
                 "namespace " +
                     ns +
                     " {\n// Every table and alias, in module order.\nconst kvr::DictionaryDef& dictionary();\n}\n");
  // The list of generated sources, for the build.
  std::ostringstream lst;
  for (auto& [n, list] : modules) {
    char name[32];
    std::snprintf(name, sizeof name, "module_%02d.cpp", n);
    lst << (fs::path(out) / name).string() << "\n";
  }
  lst << (fs::path(out) / "dictionary.cpp").string() << "\n";
  writeIfChanged(fs::path(out) / "sources.txt", lst.str());
  return 0;
}
