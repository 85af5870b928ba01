#include "table/sqltext.h"

#include <algorithm>
#include <cctype>

namespace kvr::sqltext {

std::string quoteId(const std::string& name) {
  std::string r = "\"";
  for (char c : name) {
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

std::string Writer::selectList() const {
  std::string s = "\"_rid\", \"_ver\"";
  for (std::size_t c = 0; c < t.columns.size(); ++c) s += ", " + column(static_cast<int>(c));
  return s;
}

std::string Writer::fetch(int key) const {
  const StoredKey& k = t.keys[key];
  std::string sql = "SELECT " + selectList() + " FROM " + table + " WHERE ";
  std::string order;
  for (std::size_t p = 0; p < k.columns.size(); ++p) {
    const std::string col = column(k.columns[p]);
    if (p) {
      sql += " AND ";
      order += ", ";
    }
    sql += col + "=?" + std::to_string(p + 1);
    order += col + (k.descending[p] ? " DESC" : "");
  }
  return sql + ownerTerm() + " ORDER BY " + order + ", \"_rid\" LIMIT 1";
}

std::string Writer::scan(const ScanSpec& spec, std::vector<ScanParam>& binds) const {
  binds.clear();
  std::vector<int> cols;
  std::vector<bool> desc;
  if (spec.key >= 0 && spec.key < static_cast<int>(t.keys.size())) {
    cols = t.keys[spec.key].columns;
    desc = t.keys[spec.key].descending;
  }
  auto colName = [&](int i) { return column(cols[i]); };
  const bool forward = spec.forward;
  int n = static_cast<int>(cols.size());
  std::vector<std::string> terms;
  for (int i = 0; i < spec.fixed; ++i) {
    terms.push_back(colName(i) + "=?");
    binds.push_back({cols[i], true});
  }
  // The order of reading.
  std::string order;
  for (int i = 0; i < n; ++i) {
    bool d = desc[i] != !forward;
    order += (order.empty() ? "" : ", ") + colName(i) + (d ? " DESC" : "");
  }
  order += std::string(order.empty() ? "" : ", ") + "\"_rid\"" + (forward ? "" : " DESC");
  bool ascending = true;  // every free component ascends, as the row identity does
  for (int i = spec.fixed; i < n; ++i)
    if (desc[i]) ascending = false;
  if (spec.fromPosition && ascending) {
    // Strictly after the position: one comparison of the free components
    // and the row identity, which the index seeks to directly, also in a
    // long run of equal values.
    std::string l = "(", r = "(";
    for (int i = spec.fixed; i < n; ++i) {
      l += colName(i) + ", ";
      r += "?, ";
      binds.push_back({cols[i], false});
    }
    binds.push_back({-1, false});
    terms.push_back(l + "\"_rid\") " + (forward ? ">" : "<") + " " + r + "?)");
  } else if (spec.fromPosition) {
    if (n > spec.fixed) {
      // A seek term on the first run of components of one direction.
      int f = spec.fixed;
      int e = f + 1;
      while (e < n && desc[e] == desc[f]) ++e;
      bool d = desc[f] != !forward;
      const char* op = d ? "<=" : ">=";
      if (e - f == 1) {
        terms.push_back(colName(f) + op + "?");
        binds.push_back({cols[f], false});
      } else {
        std::string l = "(", r = "(";
        for (int i = f; i < e; ++i) {
          l += (i > f ? ", " : "") + colName(i);
          r += i > f ? ", ?" : "?";
          binds.push_back({cols[i], false});
        }
        terms.push_back(l + ") " + op + " " + r + ")");
      }
    }
    // Strictly after the position in reading order.
    std::string any;
    for (int i = spec.fixed; i <= n; ++i) {
      std::string conj;
      for (int j = spec.fixed; j < i; ++j) {
        conj += (conj.empty() ? "" : " AND ") + colName(j) + "=?";
        binds.push_back({cols[j], false});
      }
      if (i < n) {
        bool d = desc[i] != !forward;
        conj += (conj.empty() ? "" : " AND ") + colName(i) + (d ? "<?" : ">?");
        binds.push_back({cols[i], false});
      } else {
        conj += std::string(conj.empty() ? "" : " AND ") + "\"_rid\"" + (forward ? ">?" : "<?");
        binds.push_back({-1, false});
      }
      any += (any.empty() ? "(" : " OR (") + conj + ")";
    }
    terms.push_back("(" + any + ")");
  }
  if (t.owned) terms.push_back("\"_owner\"=:owner");  // last: after every numbered value
  std::string where;
  for (auto& term : terms) where += (where.empty() ? " WHERE " : " AND ") + term;
  return "SELECT " + selectList() + " FROM " + table + where + " ORDER BY " + order + " LIMIT :limit";
}

std::string Writer::matching(const std::vector<int>& columns, bool firstOnly) const {
  std::string sql = "SELECT " + selectList() + " FROM " + table + " WHERE 1=1";
  for (std::size_t i = 0; i < columns.size(); ++i) sql += " AND " + column(columns[i]) + "=?" + std::to_string(i + 1);
  sql += ownerTerm() + " ORDER BY \"_rid\"";
  if (firstOnly) sql += " LIMIT 1";
  return sql;
}

std::string Writer::byIdentity() const {
  return "SELECT " + selectList() + " FROM " + table + " WHERE \"_rid\"=?1";
}

std::string Writer::count() const {
  return "SELECT count(*) FROM " + table + " WHERE 1=1" + ownerTerm();
}

std::string Writer::highest(int key) const {
  const StoredKey& k = t.keys[key];
  std::string sql = "SELECT max(" + column(k.columns.back()) + ") FROM " + table + " WHERE 1=1";
  for (std::size_t p = 0; p + 1 < k.columns.size(); ++p)
    sql += " AND " + column(k.columns[p]) + "=?" + std::to_string(p + 1);
  return sql + ownerTerm();
}

std::string Writer::duplicate(int key) const {
  const StoredKey& k = t.keys[key];
  std::string sql = "SELECT 1 FROM " + table + " WHERE \"_rid\"<>?1";
  for (std::size_t p = 0; p < k.columns.size(); ++p)
    sql += " AND " + column(k.columns[p]) + "=?" + std::to_string(p + 2);
  return sql + ownerTerm();
}

std::string Writer::insert() const {
  std::string cols, vals;
  for (std::size_t c = 0; c < t.columns.size(); ++c) {
    cols += (cols.empty() ? "" : ", ") + column(static_cast<int>(c));
    vals += vals.empty() ? "?" : ", ?";
  }
  if (t.owned) {
    cols += ", \"_owner\"";
    vals += ", :owner";
  }
  return "INSERT INTO " + table + " (" + cols + ") VALUES (" + vals + ")";
}

std::string Writer::update(bool checkVersion) const {
  std::string sets;
  for (std::size_t c = 0; c < t.columns.size(); ++c)
    sets += (sets.empty() ? "" : ", ") + column(static_cast<int>(c)) + "=?";
  return "UPDATE " + table + " SET " + sets + ", \"_ver\"=\"_ver\"+1 WHERE \"_rid\"=?" +
         (checkVersion ? " AND \"_ver\"=?" : "");
}

std::string Writer::remove(bool checkVersion) const {
  return "DELETE FROM " + table + " WHERE \"_rid\"=?1" + (checkVersion ? " AND \"_ver\"=?2" : "");
}

std::string Writer::indexColumns(const StoredKey& key) const {
  std::string idx = "(";
  if (t.owned) idx += "\"_owner\", ";
  for (std::size_t p = 0; p < key.columns.size(); ++p) {
    if (p) idx += ", ";
    idx += column(key.columns[p]);
    if (key.descending[p]) idx += " DESC";
  }
  return idx + ")";
}

std::string toNumbered(const std::string& sql, int* owner, int* limit, int* count) {
  // Numbered and plain parameters first, then the named ones after them.
  int next = 0, highest = 0;
  std::string out;
  bool quoted = false;
  std::vector<std::pair<std::size_t, int>> named;  // position in out, which (0 owner, 1 limit)
  for (std::size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (c == '"' || c == '\'') quoted = !quoted;  // names and literals hold no parameters
    if (quoted || (c != '?' && c != ':')) {
      out += c;
      continue;
    }
    if (c == '?') {
      std::size_t j = i + 1;
      while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) ++j;
      int n = j > i + 1 ? std::stoi(sql.substr(i + 1, j - i - 1)) : ++next;
      if (j > i + 1) next = n;
      highest = std::max(highest, n);
      out += "$" + std::to_string(n);
      i = j - 1;
    } else if (sql.compare(i, 6, ":owner") == 0) {
      named.push_back({out.size(), 0});
      i += 5;
    } else if (sql.compare(i, 6, ":limit") == 0) {
      named.push_back({out.size(), 1});
      i += 5;
    } else {
      out += c;
    }
  }
  *owner = *limit = 0;
  for (auto& [pos, which] : named) (which == 0 ? *owner : *limit) = 1;
  int n = highest;
  if (*owner) *owner = ++n;
  if (*limit) *limit = ++n;
  for (auto it = named.rbegin(); it != named.rend(); ++it)
    out.insert(it->first, "$" + std::to_string(it->second == 0 ? *owner : *limit));
  *count = n;
  return out;
}

}  // namespace kvr::sqltext
