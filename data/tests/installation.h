#pragma once
// A temporary installation for tests on the real tables: program and data
// folders in a fresh temporary folder, the owner password set, the messages
// recorded instead of shown, and small helpers that add, find and count
// records of any table by its label and field names.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "kvr01.h"
#include "table/environment.h"
#include "table/table.h"
#include "testing/installation.h"

namespace kvr::datatest {

// Field name and value (as text) pairs.
using Values = std::vector<std::pair<std::string, std::string>>;

inline constexpr const char* kOwnerPassword = "KV12-RA34-DE56-LR78";

class Installation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (auto why = kvr::testing::backendMissing(); !why.empty()) GTEST_SKIP() << why;
    fresh();
  }
  void TearDown() override {
    ctx.reset();
    reader_.reset();
    kvr::globalErrors().setPresenter(nullptr);
    kvr::Environment::instance().reset();
    drop();
  }

  // A new, empty installation in place of the one before.
  void fresh() {
    ctx.reset();
    reader_.reset();
    opened_.clear();
    drop();
    root = kvr::testing::freshInstallation("kvr-data", kOwnerPassword);
    kvr::db::resetForTests();
    recorder = std::make_shared<kvr::RecordingPresenter>();
    kvr::globalErrors().setPresenter(recorder);
    ctx = kvr::db::newContext("Test");
  }
  void drop() {
    std::error_code ec;
    if (!root.empty()) std::filesystem::remove_all(root, ec);
  }

  // ---- fields ----

  static int field(const FileManager& fm, const std::string& name) {
    int f = fm.def().fieldIndex(name.c_str());
    EXPECT_GE(f, 0) << fm.def().label << " has no field " << name;
    return f;
  }
  static std::string get(const FileManager& fm, const std::string& name) {
    int f = field(fm, name);
    return f < 0 ? std::string() : fm.fieldText(f);
  }
  static void put(FileManager& fm, const std::string& name, const std::string& value) {
    int f = field(fm, name);
    std::string problem;
    if (f >= 0) {
      EXPECT_TRUE(fm.setFieldText(f, value, 0, &problem)) << fm.def().label << ":" << name << " " << problem;
    }
  }

  // The table of this test's context, opened.
  FileManager& table(const char* label) {
    FileManager& fm = ctx->file(label);
    if (!fm.isOpen()) {
      EXPECT_EQ(fm.open(), Level::Benign) << label << ": " << fm.errorText();
    }
    return fm;
  }
  // The table opened with every table related to it (as a procedure that
  // changes or deletes its records does).
  RelationManager& related(const char* label) {
    RelationManager& rm = ctx->relate(table(label).def());
    if (opened_.insert(label).second) {
      EXPECT_EQ(rm.open(), Level::Benign) << label;
    }
    return rm;
  }

  // ---- adding ----

  // Fills the buffer for a new record: each list rule its first entry, each
  // range rule its low bound, then the given values. With `parents`, a record
  // that a must-exist rule asks for is added first when it is missing.
  void fill(FileManager& fm, const Values& values, bool parents = true, bool uniqueTexts = false, int depth = 0) {
    const TableDef& b = fm.base();
    fm.primeRecord();
    for (int r = 0; r < b.ruleCount; ++r) {
      const RuleDef& rule = b.rules[r];
      if (rule.kind == RuleKind::List) {
        std::string first(rule.list + 1);
        first = first.substr(0, first.find('['));
        fm.setFieldText(rule.field, first);
      } else if (rule.kind == RuleKind::Range) {
        fm.setFieldText(rule.field, std::to_string(static_cast<long long>(rule.low)));
      }
    }
    if (uniqueTexts) {
      // A record added only because another needs it: blank texts of its
      // unique keys get a value of their own, so that two such records differ.
      for (int k = 0; k < b.keyCount; ++k) {
        if (!b.keys[k].unique()) continue;
        for (int p = 0; p < b.keys[k].partCount; ++p) {
          const FieldDef& f = b.fields[b.keys[k].parts[p].field];
          if (f.type == FieldType::String && fm.fieldText(b.keys[k].parts[p].field).empty())
            fm.setFieldText(b.keys[k].parts[p].field, ("Z" + std::to_string(++made_)).substr(0, f.length));
        }
      }
    }
    for (auto& [name, value] : values) put(fm, name, value);
    if (!parents) return;
    for (int r = 0; r < b.ruleCount; ++r) {
      const RuleDef& rule = b.rules[r];
      if (rule.kind != RuleKind::Exists || depth > 6) continue;
      std::string value = fm.fieldText(rule.field);
      FileManager& p = table(rule.table);
      FileManager::Saved keep = fm.save();
      p.primeRecord();
      p.setFieldText(rule.relatedField, value);
      if (p.tryFetch(rule.key) != Level::Benign) {
        std::string name = p.base().fields[rule.relatedField].name;
        fill(p, {{name, value}}, true, true, depth + 1);
        EXPECT_EQ(p.insert(), Level::Benign)
            << "adding " << rule.table << " " << name << "=" << value << " for " << b.label << ": " << p.errorText();
      }
      fm.restore(keep);
    }
  }
  // Adds a record; the answer of insert(). With `unique`, the blank texts of
  // its unique keys get values of their own.
  int add(const char* label, const Values& values, bool unique = false) {
    FileManager& fm = table(label);
    fill(fm, values, true, unique);
    return fm.insert();
  }
  // An animal of herd `herd` with a unique identity number.
  void animal(std::uint32_t numb, int herd = 1) {
    ASSERT_EQ(add("ADATA01A", {{"ANIMNUMB", std::to_string(numb)},
                               {"HRDNUMB", std::to_string(herd)},
                               {"IDENNUMB", "ZA" + std::to_string(numb)}}),
              Level::Benign);
  }
  // ---- finding and counting ----

  static bool matches(const FileManager& fm, const Values& where) {
    for (auto& [name, value] : where)
      if (get(fm, name) != value) return false;
    return true;
  }
  // Makes the first record (in file order) that holds the given values the
  // current record of `label` in this test's context.
  bool locate(const char* label, const Values& where) {
    FileManager& fm = table(label);
    fm.set(-1);
    while (fm.next() == Level::Benign)
      if (matches(fm, where)) return true;
    return false;
  }
  // The number of stored records that hold the given values, as another
  // procedure reads them (what this context has committed).
  std::int64_t rows(const char* label, const Values& where = {}) {
    if (!reader_) reader_ = kvr::db::newContext("Reader");
    FileManager& fm = reader_->file(label);
    if (!fm.isOpen() && fm.open() != Level::Benign) return -1;
    std::int64_t n = 0;
    fm.set(-1);
    while (fm.next() == Level::Benign)
      if (matches(fm, where)) ++n;
    return n;
  }

  // Deletes the first record holding `where` through the relation manager of
  // `label`; the answer of deleteRecord().
  int remove(const char* label, const Values& where) {
    RelationManager& rm = related(label);
    EXPECT_TRUE(locate(label, where)) << label;
    return rm.deleteRecord();
  }
  // Changes the first record holding `where` to `changes` through the
  // relation manager of `label`; the answer of update().
  int change(const char* label, const Values& where, const Values& changes) {
    RelationManager& rm = related(label);
    EXPECT_TRUE(locate(label, where)) << label;
    for (auto& [name, value] : changes) put(rm.file(), name, value);
    return rm.update();
  }

  // The last message shown: number and text.
  int lastNumber() const { return recorder->last().number; }
  std::string lastText() const { return recorder->last().text; }

  static std::string refusedDelete(const std::string& file) {
    return "This record is referenced from the file " + file +
           ". This record cannot be deleted while these references exist.";
  }
  static std::string refusedChange(const std::string& file) {
    return "This record is referenced from the file " + file +
           ". Linking field(s) have been restricted from change and have been reset to original values.";
  }

  std::filesystem::path root;
  std::shared_ptr<kvr::RecordingPresenter> recorder;
  std::unique_ptr<kvr::Context> ctx;
  std::unique_ptr<kvr::Context> reader_;  // reads what was committed
  std::set<std::string> opened_;          // tables opened with their relations
  int made_ = 0;
};

}  // namespace kvr::datatest
