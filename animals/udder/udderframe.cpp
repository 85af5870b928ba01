#include "animals/udder/udderframe.h"

#include "common/tableuse.h"
#include "core/errors.h"
#include "kvr01.h"
#include "table/fieldio.h"
#include "tables/GDATA02A.h"
#include "tables/GDSCDE01.h"
#include "tables/GDSCDE02.h"
#include "tables/GDSCDE03.h"
#include "tables/GDSCDE04.h"
#include "tables/GDSCDE05.h"
#include "tables/GDSCDE06.h"
#include "tables/GDSCDE07.h"
#include "tables/GDSCDE08.h"
#include "tables/GDSCDE09.h"
#include "tables/GDSCDE10.h"
#include "tables/GDSCDE11.h"
#include "tables/GDSCDE12.h"
#include "tables/GDSCDE13.h"
#include "tables/GDSCDE14.h"
#include "tables/GDSCDE15.h"
#include "tables/GDSCDE16.h"
#include "tables/GDSCDE17.h"
#include "tables/GDSCDE18.h"
#include "ui/qtext.h"

namespace kvr::animals::udder {

namespace {

const TableDef& codeAlias(int alias) {
  static const TableDef* const aliases[] = {
      &db::GDSCDE01::def(), &db::GDSCDE02::def(), &db::GDSCDE03::def(), &db::GDSCDE04::def(), &db::GDSCDE05::def(),
      &db::GDSCDE06::def(), &db::GDSCDE07::def(), &db::GDSCDE08::def(), &db::GDSCDE09::def(), &db::GDSCDE10::def(),
      &db::GDSCDE11::def(), &db::GDSCDE12::def(), &db::GDSCDE13::def(), &db::GDSCDE14::def(), &db::GDSCDE15::def(),
      &db::GDSCDE16::def(), &db::GDSCDE17::def(), &db::GDSCDE18::def()};
  return *aliases[alias - 1];
}

}  // namespace

std::optional<FormAnimal> readFormAnimal(Context& ctx, std::uint32_t animal) {
  FormAnimal found;
  {
    common::Use<db::ADATA01A> animals(ctx);
    animals.rec().ANIMNUMB = animal;
    if (animals->tryFetch(db::ADATA01A::ANIMNUMBK) != Level::Benign) {
      messageBox("Warning", "Unable to read Dam record:\n" + animals->errorText(), Icon::Information);
      return std::nullopt;
    }
    found.animal = animals.rec();
  }
  if (!rtrimView(found.animal.BRDCODE.view()).empty()) {
    common::Use<db::HDATA01B> herdBreed(ctx);
    herdBreed.rec().HRDNUMB = found.animal.HRDNUMB;
    herdBreed.rec().BRDCODE = found.animal.BRDCODE.str();
    if (herdBreed->tryFetch(db::HDATA01B::HRDNUMBBRDCODEK) != Level::Benign) {
      messageBox("Warning", "Unable to read Herd/Breed Parameter record:\n" + herdBreed->errorText(),
                 Icon::Information);
      return std::nullopt;
    }
    found.herdBreed = herdBreed.rec();
  }
  return found;
}

QString titleFor(const QString& text, const db::ADATA01A::Record& animal) {
  QString title = text + ui::toQ(std::string(rtrimView(animal.IDENNUMB.view())));
  const std::string name(rtrimView(animal.NAME.view()));
  if (!name.empty()) title += QStringLiteral(" - ") + ui::toQ(name);
  return title;
}

std::vector<ui::JoinDecl> codeJoins(const std::vector<int>& fields, int first) {
  std::vector<ui::JoinDecl> joins;
  for (std::size_t i = 0; i < fields.size(); ++i)
    joins.push_back({&codeAlias(first + static_cast<int>(i)), db::GDATA02A::SCNUMBERK,
                     ui::byField(fields[i], db::GDATA02A::F_SCNUMBER)});
  return joins;
}

ui::FieldRef codeOf(int alias, bool description) {
  return {&codeAlias(alias), description ? db::GDATA02A::F_SCDESCRIP : db::GDATA02A::F_SYSCODE, 0};
}

void stampChange(FileManager& file, int userName, int userDate, int userTime) {
  file.setFieldText(userName, db::runSettings().currentLogin);
  fieldio::fromInteger(file.base().fields[userDate], file.buffer(), 0, today());
  fieldio::fromInteger(file.base().fields[userTime], file.buffer(), 0, clockNow());
}

}  // namespace kvr::animals::udder
