#include "table/environment.h"

#include <sodium.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "core/inifile.h"

namespace kvr {

namespace {
constexpr int kGeneral = 23, kReference = 38, kWork = 16, kImport = 27, kExport = 25;
}

Environment& Environment::instance() {
  static Environment env;
  return env;
}

Environment::Environment() {
  reset();
}

void Environment::reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  program_.clear();
  data_.clear();
  reference_.clear();
  work_.clear();
  owner_.clear();
  ownerKey_.clear();
  salt_.clear();
  saltFolder_.clear();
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

std::string Environment::ownerSalt(std::string* problem) const {
  namespace fs = std::filesystem;
  std::string folder = programFolder();
  if (folder.empty()) {
    if (problem) *problem = "no program folder is set";
    return {};
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (saltFolder_ == folder && !salt_.empty()) return salt_;
  }
  const fs::path file = fs::path(folder) / kInstallationFile;
  auto read = [&](std::string* why) {
    IniFile ini;
    std::error_code ec;
    if (fs::exists(file, ec) && !ini.load(file, why)) return std::string();
    std::string hex = ini.getString("OWNER", "Salt");
    unsigned char salt[crypto_pwhash_SALTBYTES];
    std::size_t n = 0;
    if (hex.empty()) return std::string();
    if (sodium_hex2bin(salt, sizeof salt, hex.data(), hex.size(), nullptr, &n, nullptr) != 0 || n != sizeof salt) {
      if (why) *why = "the owner salt in " + file.string() + " is not 16 bytes of hex";
      return std::string("!");
    }
    return std::string(reinterpret_cast<char*>(salt), n);
  };
  std::string why;
  std::string salt = read(&why);
  if (salt.empty() && why.empty()) {
    // None yet: made once, under a lock on the program folder, so that two
    // programs starting together on an older installation agree.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::flock(dir, LOCK_EX) != 0) {
      if (dir >= 0) ::close(dir);
      if (problem) *problem = "the program folder " + folder + " cannot be locked";
      return {};
    }
    salt = read(&why);
    if (salt.empty() && why.empty()) {
      unsigned char fresh[crypto_pwhash_SALTBYTES];
      randombytes_buf(fresh, sizeof fresh);
      char hex[2 * sizeof fresh + 1];
      sodium_bin2hex(hex, sizeof hex, fresh, sizeof fresh);
      IniFile ini;
      std::error_code ec;
      bool existed = fs::exists(file, ec);
      if (existed) ini.load(file, &why);
      if (why.empty()) {
        ini.set("OWNER", "Salt", hex);
        if (existed ? ini.save(&why) : ini.saveAs(file, &why)) {
          fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace, ec);
          salt.assign(reinterpret_cast<char*>(fresh), sizeof fresh);
        }
      }
    }
    ::flock(dir, LOCK_UN);
    ::close(dir);
  }
  if (salt.size() != crypto_pwhash_SALTBYTES) {
    if (problem) *problem = why.empty() ? "the owner salt of " + file.string() + " cannot be kept" : why;
    return {};
  }
  std::lock_guard<std::mutex> lock(mutex_);
  salt_ = salt;
  saltFolder_ = folder;
  return salt;
}

std::string Environment::ownerKey(std::string* problem) const {
  std::string password = ownerPassword();
  if (password.empty()) {
    if (problem) *problem = "no owner password is set for this installation";
    return {};
  }
  std::string salt = ownerSalt(problem);
  if (salt.empty()) return {};
  std::lock_guard<std::mutex> lock(mutex_);
  std::string source = salt + password;
  if (!ownerKey_.empty() && keySource_ == source) return ownerKey_;
  if (sodium_init() < 0) throw std::runtime_error("the cryptography library cannot start");
  unsigned char key[32];
  if (crypto_pwhash(key, sizeof key, password.data(), password.size(),
                    reinterpret_cast<const unsigned char*>(salt.data()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                    crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("not enough memory to derive the owner key");
  ownerKey_.assign(reinterpret_cast<char*>(key), sizeof key);
  keySource_ = source;
  sodium_memzero(key, sizeof key);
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
    case Placement::General:
      return &general_;
    case Placement::Reference:
      return &ref_;
    case Placement::Work:
      return &wrk_;
    case Placement::Import:
      return &imp_;
    case Placement::Export:
      return &exp_;
    default:
      return nullptr;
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
    case Placement::Data:
      return "herd.db";
    case Placement::General:
      return owner ? "general-owner.db" : "general.db";
    case Placement::Reference:
      return "reference.db";
    case Placement::Work:
      return "work.db";
    default:
      return "";
  }
}

std::string Environment::databasePath(Placement p, bool owner) const {
  std::lock_guard<std::mutex> lock(mutex_);
  namespace fs = std::filesystem;
  auto in = [p, owner](const std::string& folder) {
    return folder.empty() ? std::string() : (fs::path(folder) / databaseFileName(p, owner)).string();
  };
  switch (p) {
    case Placement::Data:
      return in(data_);
    case Placement::General:
      return in(program_);
    case Placement::Reference:
      return in(reference_.empty() ? program_ : reference_);
    case Placement::Work:
      return work_.empty() ? in(program_) : work_;
    default:
      return {};
  }
}

}  // namespace kvr
