#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "kvr01.h"

using kvr::FieldType;
using kvr::TableDef;

namespace {

std::uint32_t storedSize(const kvr::FieldDef& f) {
  switch (f.type) {
    case FieldType::Byte:
      return 1u * f.elements;
    case FieldType::Short:
    case FieldType::UShort:
      return 2u * f.elements;
    case FieldType::Long:
    case FieldType::ULong:
    case FieldType::SReal:
    case FieldType::Date:
    case FieldType::Time:
      return 4u * f.elements;
    case FieldType::Real:
      return 8u * f.elements;
    default:
      return 1u * f.length * f.elements;
  }
}

}  // namespace

TEST(Dictionary, HoldsEveryTableOnceInModuleOrder) {
  const auto& d = kvr::db::dictionary();
  std::set<std::string> labels;
  int aliases = 0;
  for (std::uint32_t i = 0; i < d.count; ++i) {
    const TableDef& t = *d.tables[i];
    EXPECT_TRUE(labels.insert(t.label).second) << t.label;
    EXPECT_EQ(t.position, i);
    if (t.isAlias()) {
      ++aliases;
      EXPECT_LT(t.base->position, t.position) << t.label << " comes after its base table";
    }
  }
  // The system's 442 tables and aliases, and the login's five tables.
  EXPECT_EQ(d.count, 442u + 5u);
  EXPECT_EQ(aliases, 204);
}

TEST(Dictionary, RecordLayoutsMatchTheStatedOffsetsAndSizes) {
  const auto& d = kvr::db::dictionary();
  for (std::uint32_t i = 0; i < d.count; ++i) {
    const TableDef& t = d.tables[i]->baseTable();
    SCOPED_TRACE(t.label);
    std::uint32_t offset = 0;
    for (int f = 0; f < t.fieldCount; ++f) {
      EXPECT_EQ(t.fields[f].storedOffset, offset) << t.fields[f].name;
      offset += storedSize(t.fields[f]);
      EXPECT_LE(t.fields[f].offset + t.fields[f].elemSize * t.fields[f].elements, t.recordSize);
    }
    EXPECT_EQ(offset, t.storedSize);
    for (int k = 0; k < t.keyCount; ++k)
      for (int p = 0; p < t.keys[k].partCount; ++p) EXPECT_LT(t.keys[k].parts[p].field, t.fieldCount);
  }
}

TEST(Dictionary, RelationsNameExistingTablesKeysAndFields) {
  const auto& d = kvr::db::dictionary();
  for (std::uint32_t i = 0; i < d.count; ++i) {
    const TableDef& t = *d.tables[i];
    for (int r = 0; r < t.relationCount; ++r) {
      const auto& rel = t.relations[r];
      const TableDef* other = d.find(rel.table);
      ASSERT_NE(other, nullptr) << t.label << " -> " << rel.table;
      if (rel.kind != kvr::RelationKind::OneToMany) continue;
      EXPECT_LT(rel.key, other->baseTable().keyCount);
      for (int l = 0; l < rel.linkCount; ++l) {
        EXPECT_LT(rel.links[l].thisField, t.baseTable().fieldCount);
        EXPECT_LT(rel.links[l].otherField, other->baseTable().fieldCount);
      }
    }
  }
}

TEST(Dictionary, VersionAndOnlyTheFirstInitActs) {
  EXPECT_EQ(kvr::db::fcVersion(), "V3.1a");
  kvr::db::resetForTests();
  kvr::ErrorManager first, second;
  kvr::db::kvr01Kill();  // before the start: nothing happens
  kvr::db::kvr01Init(&first, nullptr);
  EXPECT_EQ(&kvr::db::dataErrorManager(), &first);
  kvr::db::kvr01Init(&second, nullptr);
  EXPECT_EQ(&kvr::db::dataErrorManager(), &first) << "a second call changes nothing";
  auto ctx = kvr::db::newContext("Test");
  EXPECT_EQ(&ctx->errors(), &first) << "contexts report through the adopted manager";
  EXPECT_EQ(ctx->fileCount(), 0u) << "a new context opens nothing";
  kvr::db::kvr01Kill();
  kvr::db::kvr01Kill();
  EXPECT_EQ(&kvr::db::dataErrorManager(), &first);
  kvr::db::resetForTests();
  kvr::db::kvr01Init(nullptr, nullptr);
  EXPECT_TRUE(kvr::db::kvr01Initialized());
  EXPECT_EQ(&kvr::db::dataErrorManager(), &kvr::globalErrors()) << "null keeps the library's own";
  kvr::db::resetForTests();
}
