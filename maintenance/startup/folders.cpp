#include "maintenance/startup/folders.h"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "core/inifile.h"
#include "core/product.h"
#include "table/environment.h"
#include "table/table.h"

namespace kvr::app {

namespace {

std::mutex probeMutex;
std::function<bool(const fs::path&)> networkProbe;

fs::path fromEnv(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? fs::path(v) : fs::path();
}

bool statfsNetwork(const fs::path& folder) {
  // Walk up to the first folder that exists.
  fs::path p = folder;
  std::error_code ec;
  while (!p.empty() && !fs::exists(p, ec)) {
    if (p == p.parent_path()) break;
    p = p.parent_path();
  }
  struct statfs st {};
  if (p.empty() || statfs(p.c_str(), &st) != 0) return false;
  switch (static_cast<unsigned long>(st.f_type)) {
    case 0x6969UL:      // NFS
    case 0x517BUL:      // SMB
    case 0xFF534D42UL:  // CIFS
    case 0xFE534D42UL:  // SMB2
    case 0x564CUL:      // NCP
    case 0x5346414FUL:  // AFS
    case 0x73757245UL:  // CODA
    case 0x6B414653UL:  // kAFS
    case 0x47504653UL:  // GPFS
    case 0x013111A8UL:  // IBRIX
    case 0x0BD00BD0UL:  // Lustre
      return true;
    default:
      return false;
  }
}

// Makes a new file that only its owner may read or write, from its first
// byte on: the text goes to a temporary file of its own with those
// permissions, which is then linked under the file's name, so the file never
// exists with other permissions or half written. When the file exists
// already (another program made it at the same moment) it is kept as it is,
// and *existed is set.
bool createOwnerOnlyFile(const fs::path& file, const std::string& text, bool* existed, std::string* why) {
  *existed = false;
  std::string tmp = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  // mkstemp creates the file with mode 0600 (less by the umask).
  const int fd = ::mkstemp(tmp.data());
  if (fd < 0) {
    *why = std::strerror(errno);
    return false;
  }
  bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  for (std::size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<std::size_t>(n);
  }
  ok = ok && ::fsync(fd) == 0;
  if (!ok) *why = std::strerror(errno);
  if (::close(fd) != 0 && ok) {
    ok = false;
    *why = std::strerror(errno);
  }
  if (ok && ::link(tmp.c_str(), file.c_str()) != 0) {
    ok = false;
    *existed = errno == EEXIST;
    *why = std::strerror(errno);
  }
  ::unlink(tmp.c_str());
  return ok;
}

std::string randomPassword() {
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  return hex;
}

}  // namespace

fs::path workstationFolder() {
  fs::path env = fromEnv("KVR_WORKSTATION_FOLDER");
  if (!env.empty()) return env;
  QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  if (base.isEmpty()) base = QDir::homePath() + "/.config";
  return fs::path(base.toStdString()) / "veldra";
}

fs::path programFolder(const fs::path& current, const fs::path& programs) {
  fs::path env = fromEnv("KVR_PROGRAM_FOLDER");
  if (!env.empty()) return fs::absolute(env).lexically_normal();
  std::error_code ec;
  if (!programs.empty() && fs::exists(programs / kInstallationIni, ec)) return programs;
  return (current / kLocalInstallation).lexically_normal();
}

fs::path companionFolder() {
  fs::path env = fromEnv("KVR_COMPANION_FOLDER");
  if (!env.empty()) return env;
  return fs::path(QCoreApplication::applicationDirPath().toStdString());
}

fs::path maintenanceProgramFolder() {
  fs::path env = fromEnv("KVR_PROGRAM_FOLDER");
  if (!env.empty()) return fs::absolute(env).lexically_normal();
  std::error_code ec;
  for (const fs::path& p : {companionFolder(), fs::current_path(ec)})
    if (!p.empty() && fs::exists(p / kInstallationIni, ec)) return p;
  return {};
}

fs::path companionProgram(const std::string& name) {
  return companionFolder() / name;
}

void programFileStamp(Date& date, Time& time) {
  date = 0;
  time = 0;
  QFileInfo fi(QCoreApplication::applicationFilePath());
  if (!fi.exists()) return;
  QDateTime m = fi.lastModified();
  date = kvr::dateFromYmd(m.date().year(), m.date().month(), m.date().day());
  time = kvr::timeFromHms(m.time().hour(), m.time().minute(), m.time().second());
}

bool isNetworkFolder(const fs::path& folder) {
  std::function<bool(const fs::path&)> probe;
  {
    std::lock_guard<std::mutex> lock(probeMutex);
    probe = networkProbe;
  }
  return probe ? probe(folder) : statfsNetwork(folder);
}

void setNetworkProbe(std::function<bool(const fs::path&)> probe) {
  std::lock_guard<std::mutex> lock(probeMutex);
  networkProbe = std::move(probe);
}

fs::path programIniPath(const fs::path& programFolder, const fs::path& workstation) {
  return (isNetworkFolder(programFolder) ? workstation : programFolder) / kProgramIni;
}

std::string joinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::string dataIniPath(const std::string& dataFolder) {
  return joinPath(dataFolder, kDataIni);
}

bool loadInstallation(const fs::path& programFolder, bool create, InstallationSettings& out, std::string* error) {
  fs::path file = programFolder / kInstallationIni;
  std::error_code ec;
  kvr::IniFile ini;
  bool created = false;
  if (!fs::exists(file, ec)) {
    if (!create) {
      if (error) *error = "The installation settings " + file.string() + " do not exist.";
      return false;
    }
    if (sodium_init() < 0) {
      if (error) *error = "The random number source cannot be started.";
      return false;
    }
    ini.loadText(std::string("; The settings of this installation of ") + kvr::kProductName +
                 ".\r\n"
                 "; OwnerPassword: the password under which the encrypted tables are stored.\r\n"
                 "; ReferenceCounter: below 4 the reference tables lie in the program folder and\r\n"
                 ";   are shared by all data sets; 4 or more: they lie in each data folder.\r\n"
                 "; PresenceLease: seconds after which a program that stopped without logging out\r\n"
                 ";   drops out of Who is on Network.\r\n");
    ini.set("INSTALLATION", "OwnerPassword", randomPassword());
    ini.setInt("INSTALLATION", "ReferenceCounter", 3);
    ini.setInt("INSTALLATION", "PresenceLease", 30);
    std::string why;
    bool existed = false;
    if (createOwnerOnlyFile(file, ini.text(), &existed, &why)) {
      created = true;
    } else if (!existed) {
      if (error) *error = "The installation settings " + file.string() + " cannot be written: " + why;
      return false;
    }
  }
  if (!created) {
    std::string why;
    if (!ini.load(file, &why)) {
      if (error) *error = "The installation settings " + file.string() + " cannot be read: " + why;
      return false;
    }
  }
  out.ownerPassword = ini.getString("INSTALLATION", "OwnerPassword");
  out.referenceCounter = static_cast<int>(ini.getInt("INSTALLATION", "ReferenceCounter", 3));
  out.presenceLease = static_cast<int>(ini.getInt("INSTALLATION", "PresenceLease", 30));
  if (out.ownerPassword.empty()) {
    if (error) *error = "The installation settings " + file.string() + " hold no OwnerPassword.";
    return false;
  }
  if (out.referenceCounter < 0 || out.referenceCounter > 255) out.referenceCounter = 3;
  if (out.presenceLease < 2) out.presenceLease = 2;
  return true;
}

bool openInstallation(const fs::path& programFolder, bool create, InstallationSettings& out, std::string* error) {
  if (!loadInstallation(programFolder, create, out, error)) return false;
  auto& env = Environment::instance();
  env.setProgramFolder(programFolder.string());
  env.setOwnerPassword(out.ownerPassword);
  return kvr::checkOwnerPassword(error);
}

}  // namespace kvr::app
