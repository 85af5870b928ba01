#include "table/sqlite/testing.h"

#include <sqlite3.h>
#include <unistd.h>

#include <cstring>

namespace kvr::sqlitetesting {

namespace {

sqlite3_vfs* real = nullptr;
sqlite3_vfs counting;
int countdown = 0;

void count() {
  if (--countdown == 0) _exit(kEndedAtWrite);
}

// A file of the counting layer: the real file follows it.
struct File {
  sqlite3_file base;
  sqlite3_io_methods methods;
  sqlite3_file* real() { return reinterpret_cast<sqlite3_file*>(this + 1); }
};
sqlite3_file* inner(sqlite3_file* f) {
  return reinterpret_cast<File*>(f)->real();
}

int xClose(sqlite3_file* f) {
  return inner(f)->pMethods->xClose(inner(f));
}
int xRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o) {
  return inner(f)->pMethods->xRead(inner(f), b, n, o);
}
int xWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o) {
  count();
  return inner(f)->pMethods->xWrite(inner(f), b, n, o);
}
int xTruncate(sqlite3_file* f, sqlite3_int64 size) {
  count();
  return inner(f)->pMethods->xTruncate(inner(f), size);
}
int xSync(sqlite3_file* f, int flags) {
  count();
  return inner(f)->pMethods->xSync(inner(f), flags);
}
int xFileSize(sqlite3_file* f, sqlite3_int64* s) {
  return inner(f)->pMethods->xFileSize(inner(f), s);
}
int xLock(sqlite3_file* f, int l) {
  return inner(f)->pMethods->xLock(inner(f), l);
}
int xUnlock(sqlite3_file* f, int l) {
  return inner(f)->pMethods->xUnlock(inner(f), l);
}
int xCheckReservedLock(sqlite3_file* f, int* r) {
  return inner(f)->pMethods->xCheckReservedLock(inner(f), r);
}
int xFileControl(sqlite3_file* f, int op, void* a) {
  return inner(f)->pMethods->xFileControl(inner(f), op, a);
}
int xSectorSize(sqlite3_file* f) {
  return inner(f)->pMethods->xSectorSize(inner(f));
}
int xDeviceCharacteristics(sqlite3_file* f) {
  return inner(f)->pMethods->xDeviceCharacteristics(inner(f));
}
int xShmMap(sqlite3_file* f, int r, int s, int e, void volatile** p) {
  return inner(f)->pMethods->xShmMap(inner(f), r, s, e, p);
}
int xShmLock(sqlite3_file* f, int o, int n, int fl) {
  return inner(f)->pMethods->xShmLock(inner(f), o, n, fl);
}
void xShmBarrier(sqlite3_file* f) {
  inner(f)->pMethods->xShmBarrier(inner(f));
}
int xShmUnmap(sqlite3_file* f, int d) {
  return inner(f)->pMethods->xShmUnmap(inner(f), d);
}
int xFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
  return inner(f)->pMethods->xFetch(inner(f), o, n, p);
}
int xUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) {
  return inner(f)->pMethods->xUnfetch(inner(f), o, p);
}

int xOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* out) {
  File* file = reinterpret_cast<File*>(f);
  int rc = real->xOpen(real, name, file->real(), flags, out);
  if (rc != SQLITE_OK || !file->real()->pMethods) {
    f->pMethods = nullptr;
    return rc;
  }
  sqlite3_io_methods m{};
  m.iVersion = file->real()->pMethods->iVersion;
  m.xClose = xClose;
  m.xRead = xRead;
  m.xWrite = xWrite;
  m.xTruncate = xTruncate;
  m.xSync = xSync;
  m.xFileSize = xFileSize;
  m.xLock = xLock;
  m.xUnlock = xUnlock;
  m.xCheckReservedLock = xCheckReservedLock;
  m.xFileControl = xFileControl;
  m.xSectorSize = xSectorSize;
  m.xDeviceCharacteristics = xDeviceCharacteristics;
  if (m.iVersion >= 2) {
    m.xShmMap = xShmMap;
    m.xShmLock = xShmLock;
    m.xShmBarrier = xShmBarrier;
    m.xShmUnmap = xShmUnmap;
  }
  if (m.iVersion >= 3) {
    m.xFetch = xFetch;
    m.xUnfetch = xUnfetch;
  }
  file->methods = m;
  f->pMethods = &file->methods;
  return rc;
}
int xDelete(sqlite3_vfs*, const char* name, int sync) {
  count();
  return real->xDelete(real, name, sync);
}
int xAccess(sqlite3_vfs*, const char* n, int fl, int* r) {
  return real->xAccess(real, n, fl, r);
}
int xFullPathname(sqlite3_vfs*, const char* n, int size, char* out) {
  return real->xFullPathname(real, n, size, out);
}

}  // namespace

void endProcessAtWrite(int n) {
  countdown = n;
  if (real) return;
  real = sqlite3_vfs_find(nullptr);
  counting = *real;  // dlopen, randomness, sleep, time ... as they are
  counting.zName = "kvr-counting";
  counting.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
  counting.pNext = nullptr;
  counting.xOpen = xOpen;
  counting.xDelete = xDelete;
  counting.xAccess = xAccess;
  counting.xFullPathname = xFullPathname;
  sqlite3_vfs_register(&counting, 1);
}

std::string integrity(const std::string& path) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    out = db ? sqlite3_errmsg(db) : "cannot open";
  } else {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK) {
      out = sqlite3_errmsg(db);
    } else {
      int rc;
      while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        if (!out.empty()) out += "; ";
        out += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      }
      if (rc != SQLITE_DONE) out += sqlite3_errmsg(db);
      sqlite3_finalize(st);
    }
  }
  sqlite3_close_v2(db);
  return out;
}

}  // namespace kvr::sqlitetesting
