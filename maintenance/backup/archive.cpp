#include "maintenance/backup/archive.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "core/inifile.h"
#include "register.h"
#include "table/connection.h"

namespace kvr::backup {

namespace fs = std::filesystem;

namespace {

std::atomic<int> swapFault{0};

std::string upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool present(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

// Gives the complete file its name; never replaces a file of that name.
bool placeNoReplace(const fs::path& from, const fs::path& to, std::string* why) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  const int e = errno;
  if (e == EEXIST) {
    *why = to.string() + " exists already";
    return false;
  }
  if (e == EINVAL || e == ENOSYS) {
    // A file system without the exclusive rename: a link is exclusive too.
    if (::link(from.c_str(), to.c_str()) == 0) {
      ::unlink(from.c_str());
      return true;
    }
    if (errno == EEXIST) {
      *why = to.string() + " exists already";
      return false;
    }
    if (!present(to) && ::rename(from.c_str(), to.c_str()) == 0) return true;
  }
  *why = to.string() + ": " + std::strerror(e);
  return false;
}

// A folder of its own for one run's temporary files, removed with it.
class WorkFolder {
 public:
  explicit WorkFolder(const fs::path& in) {
    std::string tmpl = (in / ".kvr99-XXXXXX").string();
    if (::mkdtemp(tmpl.data())) path_ = tmpl;
  }
  ~WorkFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  bool ok() const { return !path_.empty(); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct ZipState {
  const Progress* progress;
  std::string text;
};

void zipProgress(zip_t*, double done, void* state) {
  auto* s = static_cast<ZipState*>(state);
  s->progress->tell(s->text, 30 + static_cast<int>(done * 60));
}

int zipCancel(zip_t*, void* state) {
  return static_cast<ZipState*>(state)->progress->stop() ? 1 : 0;
}

std::string zipError(zip_t* z) {
  return zip_strerror(z);
}

// The text of zip_open's error code.
std::string openError(int code) {
  zip_error_t e;
  zip_error_init_with_code(&e, code);
  std::string text = zip_error_strerror(&e);
  zip_error_fini(&e);
  return text;
}

// Cuts the zip into volumes name.001, name.002, ... in the work folder.
bool cutVolumes(const fs::path& zipFile, const fs::path& folder, const std::string& name, std::uint64_t bytes,
                std::vector<fs::path>& pieces, std::string* why) {
  std::ifstream in(zipFile, std::ios::binary);
  if (!in) {
    *why = zipFile.string() + ": " + std::strerror(errno);
    return false;
  }
  std::vector<char> buffer(1 << 16);
  for (int n = 1;; ++n) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".%03d", n);
    std::uint64_t left = bytes;
    fs::path piece = folder / (name + suffix);
    std::ofstream out(piece, std::ios::binary | std::ios::trunc);
    std::uint64_t written = 0;
    while (left > 0 && in) {
      in.read(buffer.data(), static_cast<std::streamsize>(std::min<std::uint64_t>(left, buffer.size())));
      const auto got = static_cast<std::uint64_t>(in.gcount());
      out.write(buffer.data(), static_cast<std::streamsize>(got));
      left -= got;
      written += got;
    }
    out.close();
    if (!out) {
      *why = piece.string() + ": " + std::strerror(errno);
      return false;
    }
    if (written == 0 && n > 1) {
      fs::remove(piece);
      break;
    }
    pieces.push_back(piece);
    if (in.peek() == std::char_traits<char>::eof()) break;
  }
  return true;
}

}  // namespace

std::string lastComponent(const std::string& folder) {
  std::string f = folder;
  while (f.size() > 1 && (f.back() == '/' || f.back() == '\\')) f.pop_back();
  const auto at = f.find_last_of("/\\");
  return at == std::string::npos ? f : f.substr(at + 1);
}

std::string archiveName(char method, const std::string& component, Date day, int number) {
  char tail[32];
  std::snprintf(tail, sizeof tail, "-%04d-%02d-%02d-%02d.ZIP", yearOf(day), monthOf(day), dayOf(day), number);
  return std::string(method == 'M' ? "MV-" : "SF-") + component + tail;
}

std::uint64_t volumeBytes(char size) {
  return (size == '1' ? 1u : 2u) * 1024u * 1024u;
}

BackupResult backupDataSet(const BackupJob& job, const Progress& progress) {
  BackupResult r;
  auto fail = [&](const std::string& why) {
    r.ok = false;
    r.problem = why;
    return r;
  };
  const fs::path dest(job.destination);
  const fs::path data(job.dataFolder);
  std::error_code ec;
  if (!fs::is_directory(data, ec)) return fail("The data folder " + job.dataFolder + " does not exist");
  if (!fs::is_directory(dest, ec)) return fail("The backup folder " + job.destination + " does not exist");
  if (!present(data / kHerdFile)) return fail("The data folder " + job.dataFolder + " holds no tables");
  // The next free name of the day: an archive or its volumes are never
  // overwritten.
  const std::string component = lastComponent(job.dataFolder);
  int n = std::max(1, job.number);
  for (; n <= 99; ++n) {
    const std::string name = archiveName(job.method, component, job.day, n);
    if (!present(dest / name) && !present(dest / (name + ".001"))) break;
  }
  if (n > 99) return fail("Every backup number of the day is taken in " + job.destination);
  const std::string name = archiveName(job.method, component, job.day, n);
  WorkFolder work(dest);
  if (!work.ok()) return fail("Unable to write in the backup folder " + job.destination + ": " + std::strerror(errno));
  // 1. The tables, copied at one moment.
  progress.tell("Copying the tables of " + job.dataFolder, 5);
  std::vector<DatabaseCopy> copies{{(data / kHerdFile).string(), (work.path() / kHerdFile).string()}};
  const fs::path reference = fs::path(job.referenceFolder) / kReferenceFile;
  if (present(reference)) copies.push_back({reference.string(), (work.path() / kReferenceFile).string()});
  std::string why;
  if (copyDatabases(copies, &why) != 0) return fail("Unable to copy the tables: " + why);
  if (progress.stop()) {
    r.cancelled = true;
    return fail("Cancelled");
  }
  // 2. KVR-DATA.INI with the backup's version.
  kvr::IniFile dataIni;
  const fs::path liveIni = data / kDataIniFile;
  if (present(liveIni)) {
    if (!dataIni.load(liveIni, &why)) return fail("Unable to read " + liveIni.string() + ": " + why);
  } else {
    dataIni.set("PROGRAM", "ProgPath", job.programFolder);
    dataIni.set("PROGRAM", "Herd", job.description);
  }
  dataIni.set("SYSTEM", "Version", kBackupVersion);
  if (!dataIni.saveAs(work.path() / kDataIniFile, &why)) return fail("Unable to write the settings copy: " + why);
  // 3. The zip, under a temporary name.
  const fs::path zipFile = work.path() / "archive.zip";
  int error = 0;
  zip_t* z = zip_open(zipFile.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!z) return fail("Unable to create the archive: " + openError(error));
  std::vector<std::string> members;
  for (const auto& c : copies) members.push_back(fs::path(c.target).filename().string());
  members.push_back(kDataIniFile);
  for (const auto& m : members) {
    zip_source_t* src = zip_source_file(z, (work.path() / m).c_str(), 0, -1);
    if (!src || zip_file_add(z, m.c_str(), src, ZIP_FL_ENC_UTF_8) < 0) {
      if (src) zip_source_free(src);
      why = zipError(z);
      zip_discard(z);
      return fail("Unable to add " + m + " to the archive: " + why);
    }
  }
  ZipState state{&progress, "Packing " + name};
  zip_register_progress_callback_with_state(z, 0.01, zipProgress, nullptr, &state);
  zip_register_cancel_callback_with_state(z, zipCancel, nullptr, &state);
  if (zip_close(z) != 0) {
    const bool cancelled = progress.stop();
    why = zipError(z);
    zip_discard(z);
    r.cancelled = cancelled;
    return fail(cancelled ? std::string("Cancelled") : "Unable to write the archive: " + why);
  }
  if (progress.stop()) {
    r.cancelled = true;
    return fail("Cancelled");
  }
  // 4. Its final name (or the names of its volumes), only once complete.
  progress.tell("Saving " + name, 92);
  if (job.method == 'M') {
    std::vector<fs::path> pieces;
    if (!cutVolumes(zipFile, work.path(), name, volumeBytes(job.size), pieces, &why)) return fail(why);
    std::vector<fs::path> placed;
    for (const auto& p : pieces) {
      if (!placeNoReplace(p, dest / p.filename(), &why)) {
        for (const auto& q : placed) fs::remove(q, ec);
        return fail("Unable to save the volume: " + why);
      }
      placed.push_back(dest / p.filename());
    }
    for (const auto& p : placed) r.volumes.push_back(p.string());
  } else if (!placeNoReplace(zipFile, dest / name, &why)) {
    return fail("Unable to save the archive: " + why);
  }
  // 5. The live data set is marked for the table upgrade too.
  kvr::IniFile live;
  if (present(liveIni))
    live.load(liveIni);
  else {
    live.set("PROGRAM", "ProgPath", job.programFolder);
    live.set("PROGRAM", "Herd", job.description);
  }
  live.set("SYSTEM", "Version", kBackupVersion);
  live.saveAs(liveIni, &why);
  r.ok = true;
  r.number = n;
  r.archive = (dest / name).string();
  progress.tell("Saved " + name, 100);
  return r;
}

// ---- restore ----

bool RestorePlan::replacesReference() const {
  for (const auto& f : files)
    if (f.member == kReferenceFile) return true;
  return false;
}

namespace {

bool flatName(const std::string& name) {
  return !name.empty() && name.find_first_of("/\\") == std::string::npos && name != "." && name != ".." &&
         name.find(':') == std::string::npos;
}

// The volumes of a set, from its first one: name.001, name.002, ... The set
// is refused when a number is missing before the last volume found.
bool joinVolumes(const fs::path& first, const fs::path& joined, std::string* why) {
  const std::string base = first.string().substr(0, first.string().size() - 4);
  const fs::path folder = first.parent_path();
  const std::string stem = fs::path(base).filename().string();
  int highest = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder.empty() ? fs::path(".") : folder, ec)) {
    const std::string f = e.path().filename().string();
    if (f.size() == stem.size() + 4 && upper(f.substr(0, stem.size())) == upper(stem) && f[stem.size()] == '.') {
      const std::string digits = f.substr(stem.size() + 1);
      if (std::all_of(digits.begin(), digits.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        highest = std::max(highest, std::stoi(digits));
    }
  }
  std::ofstream out(joined, std::ios::binary | std::ios::trunc);
  const std::string ext = first.string().substr(first.string().size() - 4);  // ".001" as written
  for (int n = 1; n <= highest; ++n) {
    char suffix[8];
    std::snprintf(suffix, sizeof suffix, ".%03d", n);
    std::ifstream in(base + suffix, std::ios::binary);
    if (!in) {
      *why = "The Volume " + fs::path(base + suffix).filename().string() + " of the Backup set is missing";
      return false;
    }
    out << in.rdbuf();
  }
  (void)ext;
  out.close();
  if (!out) {
    *why = joined.string() + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

bool extract(zip_t* z, zip_uint64_t index, const fs::path& to, std::string* why) {
  zip_file_t* f = zip_fopen_index(z, index, 0);
  if (!f) {
    *why = zipError(z);
    return false;
  }
  std::ofstream out(to, std::ios::binary | std::ios::trunc);
  std::vector<char> buffer(1 << 16);
  zip_int64_t got;
  while ((got = zip_fread(f, buffer.data(), buffer.size())) > 0) out.write(buffer.data(), got);
  const bool readOk = got == 0;
  if (!readOk) *why = zip_file_strerror(f);
  zip_fclose(f);
  out.close();
  if (readOk && !out) *why = to.string() + ": " + std::strerror(errno);
  return readOk && out;
}

}  // namespace

bool newerThanProgram(const StagedFile& f, std::string* why) {
  const bool herd = f.member == kHerdFile;
  if (!herd && f.member != kReferenceFile) return false;
  return kvr::db::fileNewerThanRegister(f.staged, herd ? Placement::Data : Placement::Reference, false, why);
}

RestorePlan stageRestore(const std::string& archive, const std::string& dataFolder, const std::string& referenceFolder,
                         const Progress& progress) {
  RestorePlan plan;
  auto fail = [&](const std::string& why) {
    discard(plan);
    plan.ok = false;
    plan.problem = why;
    return plan;
  };
  std::error_code ec;
  if (!fs::is_directory(dataFolder, ec)) return fail("The data folder " + dataFolder + " does not exist");
  WorkFolder work(dataFolder);
  if (!work.ok()) return fail("Unable to write in the data folder " + dataFolder + ": " + std::strerror(errno));
  fs::path source(archive);
  std::string why;
  const std::string u = upper(archive);
  if (u.size() > 4 && u.compare(u.size() - 4, 4, ".001") == 0) {
    progress.tell("Joining the Volumes", 5);
    source = work.path() / "joined.zip";
    if (!joinVolumes(archive, source, &why)) return fail(why);
  }
  int error = 0;
  zip_t* z = zip_open(source.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
  if (!z) return fail("The Backup File cannot be read: " + openError(error));
  struct Member {
    const char* name;
    std::string folder;
  };
  const Member wanted[] = {{kHerdFile, dataFolder}, {kReferenceFile, referenceFolder}, {kDataIniFile, dataFolder}};
  const zip_int64_t count = zip_get_num_entries(z, 0);
  // Every member must be flat: an archive naming a place outside the folder
  // is not ours.
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* n = zip_get_name(z, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
    if (!n || !flatName(n)) {
      // The name belongs to the archive: take it before the archive goes.
      const std::string name = n ? n : "?";
      zip_discard(z);
      return fail("The Backup File holds a member outside its folder: " + name);
    }
  }
  for (const auto& m : wanted) {
    const zip_int64_t index = zip_name_locate(z, m.name, ZIP_FL_NOCASE);
    if (index < 0) continue;
    progress.tell(std::string("Reading ") + m.name, 20 + 20 * static_cast<int>(plan.files.size()));
    const fs::path target = fs::path(m.folder) / m.name;
    StagedFile f{m.name, target.string(), target.string() + ".restore"};
    plan.files.push_back(f);
    if (!extract(z, static_cast<zip_uint64_t>(index), f.staged, &why)) {
      zip_discard(z);
      return fail(std::string("The member ") + m.name + " cannot be read: " + why);
    }
    if (progress.stop()) {
      zip_discard(z);
      return fail("Cancelled");
    }
  }
  zip_discard(z);
  bool herd = false, ini = false;
  for (const auto& f : plan.files) {
    herd = herd || f.member == kHerdFile;
    ini = ini || f.member == kDataIniFile;
  }
  if (!herd || !ini) return fail("The Backup File holds no data set (herd.db and KVR-DATA.INI)");
  progress.tell("Checking the tables", 80);
  for (const auto& f : plan.files) {
    if (f.member == kDataIniFile) {
      kvr::IniFile staged;
      if (!staged.load(f.staged, &why)) return fail("The member KVR-DATA.INI cannot be read: " + why);
      plan.version = staged.getString("SYSTEM", "Version", "");
      continue;
    }
    const std::string check = checkDatabase(f.staged);
    if (check != "ok") return fail("The member " + f.member + " is damaged: " + check);
    if (newerThanProgram(f, &why))
      return fail("The member " + f.member + " was written by a newer version of the program: " + why);
  }
  plan.ok = true;
  return plan;
}

void discard(RestorePlan& plan) {
  std::error_code ec;
  for (const auto& f : plan.files) fs::remove(f.staged, ec);
  plan.files.clear();
}

void failSwapAtMove(int n) {
  swapFault = n;
}

bool swapIn(RestorePlan& plan, std::string* problem) {
  if (!plan.ok) {
    if (problem) *problem = plan.problem;
    return false;
  }
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "pre-restore-%Y%m%d-%H%M%S", &tm);
  // A folder of its own for this restore's old files, in every folder.
  std::string aside = stamp;
  for (int k = 2;; ++k) {
    bool free = true;
    for (const auto& f : plan.files) free = free && !present(fs::path(f.target).parent_path() / aside);
    if (free) break;
    aside = std::string(stamp) + "-" + std::to_string(k);
  }
  struct Move {
    fs::path from, to;
  };
  std::vector<Move> done;
  int moves = 0;
  const int fault = swapFault.exchange(0);
  std::error_code ec;
  auto move = [&](const fs::path& from, const fs::path& to) {
    if (++moves == fault) {
      ec = std::make_error_code(std::errc::io_error);
      return false;
    }
    fs::rename(from, to, ec);
    if (ec) return false;
    done.push_back({from, to});
    return true;
  };
  bool ok = true;
  std::string why;
  for (const auto& f : plan.files) {
    const fs::path target(f.target);
    const fs::path folder = target.parent_path() / aside;
    fs::create_directories(folder, ec);
    if (ec) {
      ok = false;
      why = folder.string() + ": " + ec.message();
      break;
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) {
      const fs::path live = target.string() + suffix;
      if (!present(live)) continue;
      if (!move(live, folder / live.filename())) {
        ok = false;
        why = live.string() + ": " + ec.message();
        break;
      }
    }
    if (!ok) break;
    if (!move(f.staged, target)) {
      ok = false;
      why = target.string() + ": " + ec.message();
      break;
    }
  }
  if (ok) {
    plan.files.clear();
    return true;
  }
  // Undo in reverse: every file goes back where it was.
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    std::error_code back;
    fs::rename(it->to, it->from, back);
  }
  for (const auto& f : plan.files) {
    std::error_code empty;
    fs::remove(fs::path(f.target).parent_path() / aside, empty);  // only when empty
  }
  discard(plan);
  if (problem) *problem = why;
  return false;
}

// ---- removal of old archives ----

std::vector<OldArchive> oldArchives(const std::string& folder, Date before) {
  std::vector<OldArchive> out;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) {
    const std::string name = e.path().filename().string();
    if (!e.is_regular_file(ec) || name.size() < 4 || upper(name.substr(name.size() - 4)) != ".ZIP") continue;
    struct stat st {};
    if (::stat(e.path().c_str(), &st) != 0) continue;
    std::tm tm{};
    localtime_r(&st.st_mtime, &tm);
    OldArchive a;
    a.name = name;
    a.date = dateFromYmd(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
    a.time = timeFromHms(tm.tm_hour, tm.tm_min, tm.tm_sec);
    a.size = static_cast<std::int64_t>(st.st_size);
    if (a.date < before) out.push_back(a);
  }
  std::sort(out.begin(), out.end(), [](const OldArchive& a, const OldArchive& b) {
    return a.date != b.date ? a.date > b.date : a.time != b.time ? a.time > b.time : a.name < b.name;
  });
  return out;
}

}  // namespace kvr::backup
