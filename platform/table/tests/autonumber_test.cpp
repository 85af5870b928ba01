// A record numbered by its table: a clash on another unique key is told as a
// duplicate at once; a number that could not be taken (the table held by
// another station) is offered again and taken once the table is free.
#include <gtest/gtest.h>

#include <functional>

#include "TLIST.h"
#include "testenv.h"

using namespace kvr;
using namespace kvr::fixture;
using kvr::testing::TableTest;

namespace {

constexpr int kDate = 80000;

// Records the messages; on the auto-numbering message it runs `onRetry`
// with the number of times that message was shown, and answers its result.
struct Answering : Presenter {
  std::vector<ShownMessage> shown;
  std::function<int(int)> onRetry = [](int) { return 2; };
  int retries = 0;
  int present(const ShownMessage& m) override {
    shown.push_back(m);
    return m.number == 38 ? onRetry(++retries) : 1;
  }
};

}  // namespace

TEST_F(TableTest, ANumberedRecordThatTakesAnotherKeyIsADuplicateAtOnce) {
  enum class How { Insert, PrimeAutoInc };
  for (How how : {How::Insert, How::PrimeAutoInc}) {
    SCOPED_TRACE(how == How::Insert ? "insert" : "primeAutoInc");
    auto shown = std::make_shared<Answering>();
    globalErrors().setPresenter(shown);
    auto ctx = context();
    auto& l = ctx->access<TLIST>();
    ASSERT_EQ(l.open(), Level::Benign);
    if (l.records() == 0) {
      l.primeRecord();
      l.rec.HRDNUMB = 1;
      l.rec.LISTDATE = kDate;
      ASSERT_EQ(l.insert(), Level::Benign);
      ASSERT_EQ(l.rec.LISTNUMB, 1u);
    }
    // A second list for the same herd and day.
    l.primeRecord();
    l.rec.HRDNUMB = 1;
    l.rec.LISTDATE = kDate;
    int rc = how == How::Insert ? l.insert() : l.primeAutoInc();
    EXPECT_EQ(rc, Level::Notify);
    EXPECT_EQ(l.errorCode(), errc::DuplicateKey);
    ASSERT_EQ(shown->shown.size(), 1u) << "one message, no offer to try again";
    EXPECT_EQ(shown->shown[0].number, 15);
    EXPECT_EQ(shown->shown[0].text, "Adding this record creates a duplicate entry for the key: TLS:HrdDateK");
    EXPECT_EQ(l.rec.LISTNUMB, 0u) << "the number is given back";
    EXPECT_EQ(l.records(), 1);
    // Another day is numbered as usual.
    l.rec.LISTDATE = kDate + 1;
    ASSERT_EQ(l.insert(), Level::Benign);
    EXPECT_EQ(l.rec.LISTNUMB, 2u);
    l.rec.LISTNUMB = 2;
    ASSERT_EQ(l.fetch(TLIST::LISTNUMBK), Level::Benign);
    ASSERT_EQ(l.deleteRecord(), Level::Benign);
  }
}

TEST_F(TableTest, ANumberThatCouldNotBeTakenIsOfferedAgain) {
  struct Case {
    const char* what;
    bool yes;     // the operator tries again
    bool letsGo;  // the other station lets go before the next try
    int offers;   // how often the try is offered
    int added;    // records at the end
  };
  const Case cases[] = {
      {"tried again once the table is free", true, true, 1, 2},
      {"not tried again", false, false, 1, 1},
      // An answer that is always Yes (a presenter without an operator) while
      // the table stays held ends after a few offers instead of never.
      {"always tried again while the table stays held", true, false, kvr::kNumberingOffers, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    {
      auto ctx = context();
      auto& l = ctx->access<TLIST>();
      ASSERT_EQ(l.open(), Level::Benign);
      while ((l.set(-1), l.next()) == Level::Benign) ASSERT_EQ(l.deleteRecord(), Level::Benign);
      l.primeRecord();
      l.rec.HRDNUMB = 1;
      l.rec.LISTDATE = kDate;
      ASSERT_EQ(l.insert(), Level::Benign);
    }
    // Another station holds the table in a transaction.
    auto other = context();
    ASSERT_EQ(other->access<TLIST>().open(), Level::Benign);
    ASSERT_EQ(other->beginTransaction(), errc::None);
    auto shown = std::make_shared<Answering>();
    shown->onRetry = [&](int) {
      if (!c.yes) return 2;
      if (c.letsGo) other->rollback();
      return 1;
    };
    globalErrors().setPresenter(shown);

    auto ctx = context();
    auto& l = ctx->access<TLIST>();
    ASSERT_EQ(l.open(), Level::Benign);
    l.primeRecord();
    l.rec.HRDNUMB = 2;
    l.rec.LISTDATE = kDate;
    int rc = l.insert();
    EXPECT_EQ(shown->retries, c.offers);
    ASSERT_FALSE(shown->shown.empty());
    EXPECT_EQ(shown->shown[0].number, 38);
    EXPECT_NE(shown->shown[0].text.find("Key: TLS:ListNumbK"), std::string::npos) << shown->shown[0].text;
    EXPECT_NE(shown->shown[0].text.find("The table is in use by another station"), std::string::npos)
        << shown->shown[0].text;
    EXPECT_EQ(shown->shown.size(), static_cast<std::size_t>(c.offers));
    if (c.letsGo) {
      EXPECT_EQ(rc, Level::Benign);
      EXPECT_EQ(l.rec.LISTNUMB, 2u);
    } else {
      EXPECT_EQ(rc, Level::Notify);
      EXPECT_EQ(l.errorCode(), errc::Locked);
      EXPECT_EQ(l.rec.LISTNUMB, 0u);
      other->rollback();
    }
    EXPECT_EQ(l.records(), c.added);
  }
}
