#include "mastitisfields.h"

#include "animals/veterinary/vetlookups.h"
#include "tables/ADMED01C.h"

namespace kvr::animals::vet {

namespace {
using M = db::ADMED01C;
const std::vector<std::pair<QString, std::string>> kStatuses = {{" Healthy", "H"}, {" Mastitis", "M"}, {" Dead", "D"}};
const std::vector<std::pair<QString, std::string>> kCmct = {{" N", "N"}, {" 1", "1"}, {" 2", "2"}, {" 3", "3"}};
// Per quarter: status, SCC, conductivity, lactose, CMCT, organisms, evaluations (1) and (2).
const int kQuarterFields[4][8] = {
    {M::F_RFQSTATUS, M::F_RFQSCC, M::F_RFQCOND, M::F_RFQLACT, M::F_RFQCMCT, M::F_RFQMBT, M::F_RFQCOP, M::F_RFQCEP},
    {M::F_RHQSTATUS, M::F_RHQSCC, M::F_RHQCOND, M::F_RHQLACT, M::F_RHQCMCT, M::F_RHQMBT, M::F_RHQCOP, M::F_RHQCEP},
    {M::F_LFQSTATUS, M::F_LFQSCC, M::F_LFQCOND, M::F_LFQLACT, M::F_LFQCMCT, M::F_LFQMBT, M::F_LFQCOP, M::F_LFQCEP},
    {M::F_LHQSTATUS, M::F_LHQSCC, M::F_LHQCOND, M::F_LHQLACT, M::F_LHQCMCT, M::F_LHQMBT, M::F_LHQCOP, M::F_LHQCEP}};
}  // namespace

db::ADMED01C::Record& MastitisFields::rec() const {
  return window_.context().access<M>().rec;
}

MastitisFields::MastitisFields(ui::FieldWindow& w, std::function<void(const QString&)> section,
                               std::function<void()> end, std::function<void()> udderExtra)
    : window_(w) {
  auto& file = w.context().access<M>();
  auto bind = [&file](int field) { return ui::Binding::field(file, field); };
  section(QStringLiteral("Udder"));
  if (udderExtra) udderExtra();
  operator_ = &w.addLookup(QStringLiteral("Herd Operator Iden .:"), ui::Binding::var(operatorIden_),
                           operatorLookup(bind(M::F_HOPRNUMB)), "@s6");
  operator_->control()->setObjectName("mOperator");
  operator_->setAlwaysAccept(true);
  operator_->onAccept(
      [this] { return operatorHolds(window_.context(), rec().HOPRNUMB, {"007"}, kNoTreatmentResponsibility); });
  const char* prompts[] = {"Right Front Quarter Status .:", "Right Hind Quarter Status .:",
                           "Left Front Quarter Status .:", "Left Hind Quarter Status .:"};
  for (int q = 0; q < 4; ++q) {
    auto& s = w.addOption(QString::fromLatin1(prompts[q]), bind(kQuarterFields[q][0]), kStatuses);
    s.control()->setObjectName(QStringLiteral("status%1").arg(q));
    s.onAccept([this, q] {
      statusChanged(q);
      return true;
    });
    status_[static_cast<std::size_t>(q)] = &s;
  }
  w.addEntry(QStringLiteral("Udder Somatic Cell Count {K} .:"), bind(M::F_UDDSCC), "@n6");
  w.addEntry(QStringLiteral("Udder Conductivity .:"), bind(M::F_UDDCOND), "@n6");
  w.addEntry(QStringLiteral("Udder Lactose Percentage .:"), bind(M::F_UDDLACT), "@n3");
  end();
  for (int q = 0; q < 4; ++q) {
    section(QString::fromLatin1(kQuarterNames[static_cast<std::size_t>(q)].data(), 3));
    auto& v = values_[static_cast<std::size_t>(q)];
    v[0] = &w.addEntry(QStringLiteral("Somatic Cell Count {K} .:"), bind(kQuarterFields[q][1]), "@n6");
    v[1] = &w.addEntry(QStringLiteral("Conductivity .:"), bind(kQuarterFields[q][2]), "@n6");
    v[2] = &w.addEntry(QStringLiteral("Lactose Percentage .:"), bind(kQuarterFields[q][3]), "@n3");
    v[3] = &w.addOption(QStringLiteral("CMCT Result .:"), bind(kQuarterFields[q][4]), kCmct);
    const QString prompts3[] = {QStringLiteral("Microscopic Organisms .:"),
                                QStringLiteral("Clinical Evaluation (1) .:"),
                                QStringLiteral("Clinical Evaluation (2) .:")};
    for (int c = 0; c < 3; ++c) {
      auto& f = w.addLookup(prompts3[c], ui::Binding::var(codes_[static_cast<std::size_t>(q * 3 + c)]),
                            systemCodeLookup(bind(kQuarterFields[q][5 + c]), c == 0 ? "MSOC" : "MCEC"), "@s3");
      f.setAlwaysAccept(true);
      codeFields_[static_cast<std::size_t>(q * 3 + c)] = &f;
    }
    end();
  }
}

void MastitisFields::lock(int q, bool locked, bool statusToo) {
  auto& v = values_[static_cast<std::size_t>(q)];
  for (int i = 0; i < 3; ++i) v[static_cast<std::size_t>(i)]->setReadOnly(locked);
  v[3]->setEnabled(!locked);
  if (statusToo) status_[static_cast<std::size_t>(q)]->setEnabled(false);
}

void MastitisFields::statusChanged(int q) {
  auto& file = window_.context().access<M>();
  const bool dead = file.fieldText(kQuarterFields[q][0]) == "D";
  if (dead) {
    for (int i = 1; i <= 3; ++i) file.setFieldText(kQuarterFields[q][i], "0");
    file.setFieldText(kQuarterFields[q][4], "N");
  }
  lock(q, dead, false);
  window_.displayAll(true);
}

Quarters MastitisFields::statuses() const {
  auto& file = window_.context().access<M>();
  Quarters s{};
  for (int q = 0; q < 4; ++q) {
    const std::string t = file.fieldText(kQuarterFields[q][0]);
    s[static_cast<std::size_t>(q)] = t.empty() ? ' ' : t[0];
  }
  return s;
}

void MastitisFields::clear() {
  operatorIden_.clear();
  for (auto& c : codes_) c.clear();
  for (int q = 0; q < 4; ++q) {
    lock(q, false, false);
    status_[static_cast<std::size_t>(q)]->setEnabled(true);
  }
}

void MastitisFields::showStored() {
  operator_->showStored();
  for (auto* f : codeFields_) f->showStored();
}

}  // namespace kvr::animals::vet
