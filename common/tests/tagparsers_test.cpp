#include <deque>

#include "common/tagreader.h"
#include "fixture.h"
#include "tables/GDATA03B.h"

namespace kvr::common::testing {
namespace {

const std::string kRecord = "LA;999;123456789012";  // 19 characters

// A reader port that plays back recorded bytes: each arrival reaches the
// buffer on one call of bytesAvailable(), as bytes come in between ticks.
class RecordedPort : public TagPort {
 public:
  explicit RecordedPort(std::deque<std::string> arrivals, bool open = true)
      : arrivals_(std::move(arrivals)), open_(open) {}
  bool isOpen() const override { return open_; }
  bool open(const std::string& device, std::string*) override {
    opened.push_back(device);
    open_ = true;
    return true;
  }
  bool configure(const LineSettings& s, std::string*) override {
    settings = s;
    return true;
  }
  void close() override { open_ = false; }
  std::int64_t bytesAvailable() override {
    if (!arrivals_.empty()) {
      buffer_ += arrivals_.front();
      arrivals_.pop_front();
    }
    return static_cast<std::int64_t>(buffer_.size());
  }
  std::string read(std::int64_t maximum) override {
    std::string r = buffer_.substr(0, static_cast<std::size_t>(maximum));
    buffer_.erase(0, r.size());
    reads.push_back(r);
    return r;
  }
  void discard() override {
    ++discards;
    buffer_.clear();
  }

  std::vector<std::string> reads;
  std::vector<std::string> opened;
  LineSettings settings;
  int discards = 0;

 private:
  std::deque<std::string> arrivals_;
  std::string buffer_;
  bool open_;
};

TEST(TagParsers, AllflexRecords) {
  struct Case {
    std::string received;
    bool ok;
    const char* number;
  } cases[] = {
      {kRecord + "\r\n", true, "999123456789012"},
      {"5678\r\n" + kRecord + "\r\n", true, "999123456789012"},  // a fragment of an earlier scan first
      {"LR;999;123456789012\r\n", true, "999123456789012"},
      {"LX;999;123456789012\r\n", false, ""},            // another record type
      {kRecord, false, ""},                              // no carriage return
      {"LA;;1234567890123\r\n", true, "1234567890123"},  // an empty first part
      {"LA;9A9;123456789012\r\n", false, ""},            // a letter in the first part
      {"LA;999;12345678901B\r\n", false, ""},            // a letter in the second part
      {"LA;999;\r\n            ", false, ""},            // no second part
      {"\x07\x1b\xff garbage \x01\x02 text\r\n", false, ""},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    TagParse p = parseAllflexRS320(c.received, ";");
    EXPECT_EQ(p.ok, c.ok) << c.received;
    EXPECT_EQ(p.number, c.number) << c.received;
    if (c.ok) {
      EXPECT_EQ(p.record.rfind("L", 0), 0u);
    }
  }
  EXPECT_EQ(parseAllflexRS320(kRecord + "\r\n", ";").record, kRecord);
  // The partitioner of the parameters, and ";" when it is blank.
  EXPECT_TRUE(parseAllflexRS320("LA/999/123456789012\r\n", "/").ok);
  EXPECT_FALSE(parseAllflexRS320(kRecord + "\r\n", "/").ok);
  EXPECT_TRUE(parseAllflexRS320(kRecord + "\r\n", " ").ok);
}

TEST(TagParsers, TruTestAcceptsDigitsAndRecords) {
  struct Case {
    std::string received;
    bool ok;
    const char* number;
  } cases[] = {
      {"982000123456789\r\n", true, "982000123456789"},  // 17 bytes
      {kRecord + "\r\n", true, "999123456789012"},
      {"12\r\n982000123456789\r\n", true, "982000123456789"},
      {"982000123456789", false, ""},  // no carriage return
      {"98200012345678X\r\n", false, ""},
      {"\r\n0123456789012", false, ""},  // nothing before the carriage return is no tag
      {"####garbage####\r\n", false, ""},
  };
  for (const auto& c : cases) {
    TagParse p = parseTruTestXRS2(c.received, ";");
    EXPECT_EQ(p.ok, c.ok) << c.received;
    EXPECT_EQ(p.number, c.number) << c.received;
  }
  EXPECT_EQ(parseTruTestXRS2("982000123456789\r\n", ";").record, "982000123456789");
}

TEST(TagParsers, ExcavateTruTestFields) {
  std::string first = "x", second = "x", sixth = "x";
  kvr::Date date = 1;
  kvr::Time time = 1;
  kvr::Dec value = kvr::Dec(7);
  EXCAVATEFIELDS_TRUTEST("A;B;2024/05/20;14:30:00;123.5;X;", &first, &second, &date, &time, &value, &sixth);
  EXPECT_EQ(first, "A");
  EXPECT_EQ(second, "B");
  EXPECT_EQ(date, kvr::dateFromYmd(2024, 5, 20));
  EXPECT_EQ(time, kvr::timeFromHms(14, 30, 0));
  EXPECT_EQ(value, kvr::Dec::fromRaw(1235, 1));
  EXPECT_EQ(sixth, "X");
  EXCAVATEFIELDS_TRUTEST("A;B", &first, &second, &date, &time, &value, &sixth);
  EXPECT_EQ(first, "");
  EXPECT_EQ(second, "");
  EXPECT_EQ(date, 0);
  EXPECT_EQ(time, 0);
  EXPECT_TRUE(value.isZero());
  EXPECT_EQ(sixth, "");
}

TEST(TagScans, AShortReadWaitsForTheRestOfTheScan) {
  RecordedPort port({"98200012", "3456789\r\n"});
  TagScan scan(TagScan::Model::TruTestXRS2, ";");
  EXPECT_EQ(scan.tick(port), std::nullopt);  // 8 bytes: nothing is read yet
  EXPECT_TRUE(port.reads.empty());
  EXPECT_EQ(scan.tick(port), std::optional<std::string>("982000123456789"));
  EXPECT_EQ(port.reads, std::vector<std::string>{"982000123456789\r\n"});
  EXPECT_EQ(port.discards, 0);
}

TEST(TagScans, GarbageIsThrownAwayAndTheNextScanIsRead) {
  RecordedPort port({"\x13\x11noise-noise-noise", "", kRecord + "\r\n"});
  TagScan scan(TagScan::Model::AllflexRS320, ";");
  EXPECT_EQ(scan.tick(port), std::nullopt);
  EXPECT_TRUE(scan.discarded());
  EXPECT_EQ(port.discards, 1);
  EXPECT_EQ(scan.tick(port), std::nullopt);  // nothing new yet
  EXPECT_FALSE(scan.discarded());
  EXPECT_EQ(scan.tick(port), std::optional<std::string>("999123456789012"));
}

TEST(TagScans, FifteenBytesWithoutACarriageReturnAreDiscarded) {
  RecordedPort port({"982000123456789", "982000123456789\r\n"});
  TagScan scan(TagScan::Model::TruTestXRS2, ";");
  EXPECT_EQ(scan.tick(port), std::nullopt);
  EXPECT_EQ(port.discards, 1);
  EXPECT_EQ(scan.tick(port), std::optional<std::string>("982000123456789"));
}

class TagReaders : public CommonTest {
 protected:
  void parameters(const char* partitioner) {
    put<kvr::db::GDATA03B>([&](kvr::db::GDATA03B::Record& r) {
      r.HTAGDATA = 8;
      r.HTAGSTOP = 1;
      r.LTAGTYPE = "T";
      r.LTAGPORT = 2;
      r.LTAGBAUD = 9600;
      r.LTAGDATA = 8;
      r.LTAGSTOP = 1;
      r.LTAGPART = partitioner;
      r.SCLTYPE = "A";
      r.SCLDATA = 8;
      r.SCLSTOP = 1;
      r.SCLREADS = 12;
    });
  }
};

TEST_F(TagReaders, FormatUsesThePartitionerOfTheParameters) {
  parameters("/");
  std::string record = "old", number = "old";
  EXPECT_EQ(FormatLFTagNo_AllflexRS320(*ctx, "LA/999/123456789012\r\n", &record, &number), 1);
  EXPECT_EQ(record, "LA/999/123456789012");
  EXPECT_EQ(number, "999123456789012");
  EXPECT_EQ(FormatLFTagNo_TruTestXRS2(*ctx, "garbage\r\n", &record, &number), 0);
  EXPECT_EQ(record, "");
  EXPECT_EQ(number, "");
  EXPECT_TRUE(halts.empty());
}

TEST_F(TagReaders, FormatWithoutParametersHalts) {
  std::string record;
  EXPECT_THROW(FormatLFTagNo_AllflexRS320(*ctx, kRecord + "\r\n", &record), ProgramHalted);
  ASSERT_EQ(halts.size(), 1u);
  EXPECT_EQ(halts[0].procedure, "FormatLFTagNo_AllflexRS320");
  EXPECT_EQ(shown()[0].text.substr(shown()[0].text.find("Message: ")),
            "Message: Unable to Read Communication Parameters Record");
}

TEST_F(TagReaders, TheWindowOpensTheMappedPortOnceAndWaitsForAScan) {
  ensureQtApp();
  parameters(";");
  setSerialDevice(2, "/dev/ttyTEST2");
  auto recorded = std::make_unique<RecordedPort>(std::deque<std::string>{"", "98200012", "3456789\r\n"}, false);
  RecordedPort* port = recorded.get();
  setLowFrequencyPort(std::move(recorded));
  std::string tag = "old";
  EXPECT_EQ(ReadLFTags_TruTestXRS2(*ctx, tag), 1);
  EXPECT_EQ(tag, "982000123456789");
  EXPECT_EQ(port->opened, std::vector<std::string>{"/dev/ttyTEST2"});
  EXPECT_EQ(port->settings.baud, 9600u);
  EXPECT_EQ(port->settings.dataBits, 8);
  EXPECT_TRUE(port->isOpen());  // open for the rest of the run
  setLowFrequencyPort(nullptr);
  setSerialDevice(2, "");
}

TEST_F(TagReaders, TheWindowWithoutADeviceForThePortSaysSo) {
  ensureQtApp();
  parameters(";");
  setLowFrequencyPort(std::make_unique<RecordedPort>(std::deque<std::string>{}, false));
  std::string tag;
  EXPECT_EQ(ReadLFTags_AllflexRS320(*ctx, tag), 0);
  ASSERT_EQ(shown().size(), 2u);
  EXPECT_EQ(shown()[0].text,
            "No serial device is set for the tag reader port (2): see [SerialPorts] PORT2 in the program's settings.");
  EXPECT_EQ(shown()[1].text, "Unable to Open the Tag Reader Port");
  setLowFrequencyPort(nullptr);
}

}  // namespace
}  // namespace kvr::common::testing
