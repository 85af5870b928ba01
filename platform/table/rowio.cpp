#include "table/rowio.h"

#include <sodium.h>

#include <cstring>

#include "core/text.h"
#include "table/environment.h"
#include "table/fieldio.h"
#include "table/table.h"

namespace kvr::rowio {

namespace {

// The associated data of a sealed row: the table's name and its clear
// columns, so that a sealed value moved to another row or table is refused.
std::string associated(const TableDef& b, const StoredShape& s, const void* buf) {
  std::string ad = b.label;
  ad += '\0';
  for (auto& c : s.columns) {
    ad += fieldio::toText(b.fields[c.field], buf, c.element);
    ad += '\0';
  }
  return ad;
}

void putLength(std::string& out, std::size_t n) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
}

}  // namespace

std::string ownerKey(std::string* problem) {
  return Environment::instance().ownerKey(problem);
}

std::string seal(std::string_view plain, std::string_view ad, const std::string& key) {
  std::string out(
      crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + plain.size() + crypto_aead_xchacha20poly1305_ietf_ABYTES, '\0');
  auto* nonce = reinterpret_cast<unsigned char*>(out.data());
  randombytes_buf(nonce, crypto_aead_xchacha20poly1305_ietf_NPUBBYTES);
  unsigned long long n = 0;
  crypto_aead_xchacha20poly1305_ietf_encrypt(nonce + crypto_aead_xchacha20poly1305_ietf_NPUBBYTES, &n,
                                             reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
                                             reinterpret_cast<const unsigned char*>(ad.data()), ad.size(), nullptr,
                                             nonce, reinterpret_cast<const unsigned char*>(key.data()));
  out.resize(crypto_aead_xchacha20poly1305_ietf_NPUBBYTES + n);
  return out;
}

bool open(std::string_view sealed, std::string_view ad, const std::string& key, std::string& plain) {
  constexpr std::size_t kNonce = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
  if (key.size() != crypto_aead_xchacha20poly1305_ietf_KEYBYTES ||
      sealed.size() < kNonce + crypto_aead_xchacha20poly1305_ietf_ABYTES)
    return false;
  plain.resize(sealed.size() - kNonce);
  unsigned long long n = 0;
  const auto* nonce = reinterpret_cast<const unsigned char*>(sealed.data());
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(reinterpret_cast<unsigned char*>(plain.data()), &n, nullptr,
                                                 nonce + kNonce, sealed.size() - kNonce,
                                                 reinterpret_cast<const unsigned char*>(ad.data()), ad.size(), nonce,
                                                 reinterpret_cast<const unsigned char*>(key.data())) != 0)
    return false;
  plain.resize(n);
  return true;
}

namespace {
constexpr std::string_view kOwnerCheckValue = "VELDRA owner tables";
}  // namespace

bool opensOwnerCheck(std::string_view sealed, const std::string& key) {
  std::string plain;
  return open(sealed, kOwnerCheckTable, key, plain) && plain == kOwnerCheckValue;
}

bool checkOwnerKey(Connection& conn, std::string* problem) {
  static const StoredTable check = [] {
    StoredTable t;
    t.name = kOwnerCheckTable;
    t.placement = Placement::General;
    t.ownerFile = true;
    t.columns.push_back({"_sealed", ColumnKind::Blob});
    return t;
  }();
  std::string key = ownerKey(problem);
  if (key.empty()) return false;
  if (conn.prepareTable(check, true, problem) != errc::None) return false;
  Statement* st = conn.matching(check, {}, true, problem);
  if (!st) return false;
  std::string sealed;
  Step rc;
  {
    Finish done(st);
    rc = st->step();
    if (rc == Step::Row) sealed = st->columnBlob(2);
  }
  if (rc == Step::Row) {
    if (opensOwnerCheck(sealed, key)) return true;
    if (problem) *problem = kWrongOwnerPasswordText;
    return false;
  }
  if (rc != Step::Done) {
    if (problem) *problem = conn.lastError();
    return false;
  }
  Statement* ins = conn.insert(check, problem);
  if (!ins) return false;
  {
    Finish done(ins);
    ins->bindBlob(1, seal(kOwnerCheckValue, check.name, key));
    rc = conn.stepWrite(*ins);
  }
  conn.wrote();
  if (rc != Step::Done && problem) *problem = rc == Step::Busy ? kLockedText : conn.lastError();
  return rc == Step::Done;
}

int bind(Statement& st, int idx, const TableDef& b, const StoredShape& s, const void* buf,
         const std::vector<std::string>& memos, std::string* problem) {
  for (auto& c : s.columns) fieldio::bind(st, idx++, b.fields[c.field], buf, c.element);
  if (!s.sealed) {
    for (int m = 0; m < s.memoColumns; ++m)
      st.bindText(idx++, m < static_cast<int>(memos.size()) ? cp1252ToUtf8(memos[m]) : std::string());
    return idx;
  }
  std::string key = ownerKey(problem);
  if (key.empty()) return 0;
  // The sealed field elements as they lie in the record, then each memo
  // with its length.
  std::string plain;
  for (auto& e : s.sealedElements) {
    const FieldDef& f = b.fields[e.field];
    plain.append(static_cast<const char*>(fieldio::at(f, buf, e.element)), f.elemSize);
  }
  for (int m = 0; m < b.memoCount; ++m) {
    std::string_view v = m < static_cast<int>(memos.size()) ? std::string_view(memos[m]) : std::string_view();
    putLength(plain, v.size());
    plain.append(v);
  }
  std::string sealed = seal(plain, associated(b, s, buf), key);
  sodium_memzero(plain.data(), plain.size());
  st.bindBlob(idx++, sealed);
  return idx;
}

bool read(Statement& st, const TableDef& b, const StoredShape& s, void* buf, std::vector<std::string>* memos) {
  int col = 2;
  for (auto& c : s.columns) fieldio::read(st, col++, b.fields[c.field], buf, c.element);
  if (!s.sealed) {
    for (int m = 0; m < s.memoColumns; ++m, ++col)
      if (memos && m < static_cast<int>(memos->size())) (*memos)[m] = utf8ToCp1252(st.columnText(col));
    return true;
  }
  std::string key = ownerKey();
  std::string plain;
  if (key.empty() || !open(st.columnBlob(col), associated(b, s, buf), key, plain)) return false;
  std::size_t at = 0;
  for (auto& e : s.sealedElements) {
    const FieldDef& f = b.fields[e.field];
    if (plain.size() - at < f.elemSize) return false;
    std::memcpy(fieldio::at(f, buf, e.element), plain.data() + at, f.elemSize);
    at += f.elemSize;
  }
  for (int m = 0; m < b.memoCount; ++m) {
    if (plain.size() - at < 4) return false;
    std::size_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<std::size_t>(static_cast<unsigned char>(plain[at + i])) << (8 * i);
    at += 4;
    if (plain.size() - at < n) return false;
    if (memos && m < static_cast<int>(memos->size())) (*memos)[m].assign(plain.data() + at, n);
    at += n;
  }
  sodium_memzero(plain.data(), plain.size());
  return at == plain.size();
}

}  // namespace kvr::rowio

namespace kvr {

bool checkOwnerPassword(std::string* problem) {
  auto conn = openConnection();
  return rowio::checkOwnerKey(*conn, problem);
}

}  // namespace kvr
