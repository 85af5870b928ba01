#include <map>
#include <mutex>

#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/tagreader.h"
#include "common/utilities.h"
#include "core/inifile.h"
#include "core/picture.h"
#include "kvr01.h"
#include "table/range.h"
#include "tables/GDATA03B.h"

namespace kvr::common {

namespace {

// The received text without trailing blanks (at most 44 characters), with the
// fragments of earlier scans before the record dropped: as long as the text
// is 18 characters or more and its first carriage return comes before
// position 17, everything up to the character after that carriage return
// goes. `d` is left at the position of the last carriage return found.
std::string skipFragments(std::string_view received, std::size_t& d) {
  std::string t(rtrimView(received).substr(0, 44));
  d = 0;
  while (d < 17 && t.size() >= 18) {
    d = instring("\r", t);
    if (d >= 17) break;
    t = sub(t, d + 2, t.size());
  }
  return t;
}

// An "LA"/"LR" record from position e (its "L") to d - 1, made of the record
// type, a first and a second part of digits between partitioners.
TagParse parseRecord(const std::string& t, std::size_t d, std::string_view partitioner) {
  TagParse r;
  std::size_t e = instring("L", t);
  if (!(e > 0 && e < d)) return r;
  std::string record = sub(t, e, d - 1).substr(0, 24);
  if (record.rfind("LA", 0) != 0 && record.rfind("LR", 0) != 0) return r;
  std::string s = rtrim(partitioner);
  if (s.empty()) s = ";";
  std::size_t i1 = instring(s, t, e);
  std::size_t i2 = i1 ? instring(s, t, i1 + 1) : 0;
  if (!(e < i1 && i1 < i2 && i2 < d)) return r;
  std::string first = sub(t, i1 + 1, i2 - 1).substr(0, 16);
  std::string second = sub(t, i2 + 1, d - 1).substr(0, 16);
  if (rtrim(second).empty()) return r;
  if (CHECKNUMERICSTR(first) != 1 || CHECKNUMERICSTR(second) != 1) return r;
  r.ok = true;
  r.record = record;
  r.number = rtrim(first) + rtrim(second);
  return r;
}

std::string readPartitioner(Context& ctx, const char* procedure) {
  Use<db::GDATA03B> params(ctx);
  if (!inOrder(*params, -1).first())
    fatalTableError(ctx, procedure, 1, *params, "Unable to Read Communication Parameters Record");
  return params.rec().LTAGPART.str();
}

std::uint8_t deliver(const TagParse& p, std::string* record, std::string* number) {
  if (record) record->clear();
  if (number) number->clear();
  if (!p.ok) return 0;
  if (record) *record = p.record;
  if (number) *number = p.number;
  return 1;
}

std::mutex deviceMutex;
std::map<int, std::string> devices;

}  // namespace

TagParse parseAllflexRS320(std::string_view received, std::string_view partitioner) {
  std::size_t d = 0;
  std::string t = skipFragments(received, d);
  return parseRecord(t, d, partitioner);
}

TagParse parseTruTestXRS2(std::string_view received, std::string_view partitioner) {
  std::size_t stale = 0;
  std::string t = skipFragments(received, stale);
  std::size_t d = instring("\r", t);
  std::size_t e = instring("L", t);
  TagParse r;
  if (e == 0 && d > 0) {
    // A plain string of digits before the carriage return; an empty one is no tag.
    std::string record = sub(t, 1, d - 1).substr(0, 24);
    if (!trimText(record).empty() && CHECKNUMERICSTR(record) == 1) {
      r.ok = true;
      r.record = trimText(record);
      r.number = r.record;
    }
    return r;
  }
  if (e > 0 && e < d) return parseRecord(t, d, partitioner);
  return r;
}

std::uint8_t FormatLFTagNo_AllflexRS320(Context& ctx, std::string_view received, std::string* record,
                                        std::string* number) {
  std::string part = readPartitioner(ctx, "FormatLFTagNo_AllflexRS320");
  return deliver(parseAllflexRS320(received, part), record, number);
}

std::uint8_t FormatLFTagNo_TruTestXRS2(Context& ctx, std::string_view received, std::string* record,
                                       std::string* number) {
  std::string part = readPartitioner(ctx, "FormatLFTagNo_TruTestXRS2");
  return deliver(parseTruTestXRS2(received, part), record, number);
}

void EXCAVATEFIELDS_TRUTEST(std::string_view line, std::string* first, std::string* second, Date* date, Time* time,
                            Dec* value, std::string* sixth) {
  if (first) first->clear();
  if (second) second->clear();
  if (date) *date = 0;
  if (time) *time = 0;
  if (value) *value = Dec();
  if (sixth) sixth->clear();
  std::string t = trimText(line).substr(0, 1024);
  std::size_t s[7] = {0, 0, 0, 0, 0, 0, 0};
  for (int i = 1; i <= 6; ++i) {
    s[i] = instring(";", t, i == 1 ? 1 : s[i - 1] + 1);
    if (s[i] == 0) break;
  }
  if (first && s[2] > 1) *first = sub(t, 1, s[1] - 1);
  if (second && s[1] < s[2]) *second = sub(t, s[1] + 1, s[2] - 1);
  std::string dateText = s[2] < s[3] ? sub(t, s[2] + 1, s[3] - 1).substr(0, 12) : std::string();
  std::string timeText = s[3] < s[4] ? sub(t, s[3] + 1, s[4] - 1).substr(0, 12) : std::string();
  std::string valueText = s[4] < s[5] ? sub(t, s[4] + 1, s[5] - 1).substr(0, 12) : std::string();
  if (sixth && s[5] < s[6]) *sixth = sub(t, s[5] + 1, s[6] - 1);
  if (date && !trimText(dateText).empty()) {
    auto p = Picture("@d10").parseDate(trimText(dateText));
    *date = p.ok() ? *p : 0;
  }
  if (time && !trimText(timeText).empty()) {
    auto p = Picture("@t4").parseTime(trimText(timeText));
    *time = p.ok() ? *p : 0;
  }
  if (value && !trimText(valueText).empty()) *value = Dec::parse(valueText).value_or(Dec());
}

// ---- the scan and the device setting -----------------------------------------------

std::optional<std::string> TagScan::tick(TagPort& port) {
  discarded_ = false;
  if (port.bytesAvailable() < 15) return std::nullopt;
  std::string text = port.read(45);
  TagParse p =
      model_ == Model::AllflexRS320 ? parseAllflexRS320(text, partitioner_) : parseTruTestXRS2(text, partitioner_);
  if (p.ok) return p.number;
  port.discard();
  discarded_ = true;
  return std::nullopt;
}

TagPort::~TagPort() = default;

void setSerialDevice(int port, const std::string& device) {
  std::lock_guard<std::mutex> lock(deviceMutex);
  if (device.empty())
    devices.erase(port);
  else
    devices[port] = device;
}

std::optional<std::string> serialDevice(int port) {
  {
    std::lock_guard<std::mutex> lock(deviceMutex);
    auto it = devices.find(port);
    if (it != devices.end()) return it->second;
  }
  if (IniFile* ini = db::dataIniManager()) {
    std::string d = trimText(ini->getString("SerialPorts", "PORT" + std::to_string(port)));
    if (!d.empty()) return d;
  }
  return std::nullopt;
}

}  // namespace kvr::common
