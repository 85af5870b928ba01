// A station that saves new animals in the installation named by its
// arguments (program folder, data folder, owner password, count) and prints
// the number each one got.
#include <cstdio>
#include <string>

#include "animals/master/formsave.h"
#include "kvr01.h"
#include "table/environment.h"
#include "tables/ADATA01A.h"

int main(int argc, char** argv) {
  if (argc < 6) return 2;
  auto& env = kvr::Environment::instance();
  env.setProgramFolder(argv[1]);
  env.setDataFolder(argv[2]);
  env.setOwnerPassword(argv[3]);
  const int count = std::stoi(argv[4]);
  const std::string station = argv[5];
  auto ctx = kvr::db::newContext("UpdMasterRecords");
  auto& a = ctx->access<kvr::db::ADATA01A>();
  a.open();
  for (int i = 0; i < count; ++i) {
    a.clearBuffer();
    a.rec.HRDNUMB = 1;
    a.rec.STRUCTIDNO = "F";
    a.rec.IDENNUMB = station + std::to_string(i);
    a.rec.RFQSTATUS = a.rec.RHQSTATUS = a.rec.LFQSTATUS = a.rec.LHQSTATUS = "N";
    kvr::animals::master::AnimalSave s;
    if (!kvr::animals::master::saveAnimal(*ctx, s)) return 1;
    std::printf("%u\n", a.rec.ANIMNUMB);
    std::fflush(stdout);
  }
  a.close();
  return 0;
}
