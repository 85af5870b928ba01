#include "table/environment.h"

#include <sodium.h>

#include <filesystem>
#include <stdexcept>

namespace kvr {

namespace {
constexpr int kGeneral = 23, kReference = 38, kWork = 16, kImport = 27, kExport = 25;
}

Environment& Environment::instance() {
  static Environment env;
  return env;
}

Environment::Environment() { reset(); }

void Environment::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  program_.clear();
  data_.clear();
  reference_.clear();
  work_.clear();
  owner_.clear();
  ownerKey_.clear();
  general_.assign(kGeneral, {});
  ref_.assign(kReference, {});
  wrk_.assign(kWork, {});
  imp_.assign(kImport, {});
  exp_.assign(kExport, {});
  ++generation_;
}

void Environment::setProgramFolder(const std::string& f) {
  std::lock_guard<std::mutex> lock(mutex_);
  program_ = f;
  ++generation_;
}
void Environment::setDataFolder(const std::string& f) {
  std::lock_guard<std::mutex> lock(mutex_);
  data_ = f;
  ++generation_;
}
void Environment::setReferenceFolder(const std::string& f) {
  std::lock_guard<std::mutex> lock(mutex_);
  reference_ = f;
  ++generation_;
}
void Environment::setWorkDatabase(const std::string& p) {
  std::lock_guard<std::mutex> lock(mutex_);
  work_ = p;
  ++generation_;
}
void Environment::setOwnerPassword(const std::string& p) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (p == owner_) return;
  owner_ = p;
  ownerKey_.clear();
  ++generation_;
}

std::string Environment::ownerKey() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!ownerKey_.empty() || owner_.empty()) return ownerKey_;
  if (sodium_init() < 0) throw std::runtime_error("the cryptography library cannot start");
  static const unsigned char salt[crypto_pwhash_SALTBYTES] = {'V', 'E', 'L', 'D', 'R', 'A', ' ', 'o',
                                                              'w', 'n', 'e', 'r', ' ', 'k', 'e', 'y'};
  unsigned char key[32];
  if (crypto_pwhash(key, sizeof key, owner_.data(), owner_.size(), salt, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                    crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("not enough memory to derive the owner key");
  char hex[2 * sizeof key + 1];
  sodium_bin2hex(hex, sizeof hex, key, sizeof key);
  sodium_memzero(key, sizeof key);
  ownerKey_ = std::string("x'") + hex + "'";
  return ownerKey_;
}
std::string Environment::programFolder() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return program_;
}
std::string Environment::dataFolder() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return data_;
}
std::string Environment::referenceFolder() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return reference_.empty() ? program_ : reference_;
}
std::string Environment::ownerPassword() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return owner_;
}
std::uint64_t Environment::generation() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return generation_;
}

std::vector<std::string>* Environment::array(Placement p) {
  switch (p) {
    case Placement::General: return &general_;
    case Placement::Reference: return &ref_;
    case Placement::Work: return &wrk_;
    case Placement::Import: return &imp_;
    case Placement::Export: return &exp_;
    default: return nullptr;
  }
}
const std::vector<std::string>* Environment::array(Placement p) const {
  return const_cast<Environment*>(this)->array(p);
}

void Environment::setFileName(Placement a, int element, const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto* v = array(a);
  if (v && element >= 1 && element <= static_cast<int>(v->size())) (*v)[element - 1] = name;
}

std::string Environment::fileName(Placement a, int element) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto* v = array(a);
  if (v && element >= 1 && element <= static_cast<int>(v->size())) return (*v)[element - 1];
  return {};
}

const char* Environment::databaseFileName(Placement p, bool owner) {
  switch (p) {
    case Placement::Data: return "herd.db";
    case Placement::General: return owner ? "general-owner.db" : "general.db";
    case Placement::Reference: return "reference.db";
    case Placement::Work: return "work.db";
    default: return "";
  }
}

std::string Environment::databasePath(Placement p, bool owner) const {
  std::lock_guard<std::mutex> lock(mutex_);
  namespace fs = std::filesystem;
  auto in = [p, owner](const std::string& folder) {
    return folder.empty() ? std::string() : (fs::path(folder) / databaseFileName(p, owner)).string();
  };
  switch (p) {
    case Placement::Data: return in(data_);
    case Placement::General: return in(program_);
    case Placement::Reference: return in(reference_.empty() ? program_ : reference_);
    case Placement::Work: return work_.empty() ? in(program_) : work_;
    default: return {};
  }
}

}  // namespace kvr
