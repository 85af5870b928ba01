// The low-frequency stick readers (Allflex RS320 and Tru-Test XRS2): the
// parsers that turn what a reader sent into a tag number, the splitting of a
// Tru-Test data line, and the reading windows that wait for one scan on the
// reader's serial port.
//
// The parsers are plain functions of the received bytes (parseAllflexRS320,
// parseTruTestXRS2) so that they are tested on recorded byte streams; the
// FormatLFTagNo_... functions add the partitioner of the communication
// parameters (GDATA03B). The port is reached through TagPort, which the
// windows open on Qt SerialPort; the device of each port number is an
// installation setting (section [SerialPorts], key PORT<n>, of the program's
// settings file, or setSerialDevice()).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/datetime.h"
#include "core/decimal.h"
#include "table/table.h"

namespace kvr::common {

// What a parser makes of a received text.
struct TagParse {
  bool ok = false;
  std::string record;  // the tag record (at most 24 characters)
  std::string number;  // the tag number: its digits
};

// The parsers of the received bytes; `partitioner` separates the parts of an
// "LA"/"LR" record (";" when blank).
TagParse parseAllflexRS320(std::string_view received, std::string_view partitioner);
TagParse parseTruTestXRS2(std::string_view received, std::string_view partitioner);

// With the partitioner of the communication parameters. Result 1 when the
// text holds a tag: *record (when given) receives the tag record, *number
// (when given) the tag number; both are cleared first.
std::uint8_t FormatLFTagNo_AllflexRS320(Context& ctx, std::string_view received, std::string* record,
                                        std::string* number = nullptr);
std::uint8_t FormatLFTagNo_TruTestXRS2(Context& ctx, std::string_view received, std::string* record,
                                       std::string* number = nullptr);

// Splits "text;text;yyyy/mm/dd;hh:mm:ss;value;text;" into its six fields.
void EXCAVATEFIELDS_TRUTEST(std::string_view line, std::string* first, std::string* second, Date* date, Time* time,
                            Dec* value, std::string* sixth);

// ---- the serial port ------------------------------------------------------------

struct LineSettings {
  std::uint32_t baud = 9600;
  std::uint16_t parity = 0;  // 0 none, 1 odd, 2 even, 3 mark, 4 space
  std::uint16_t dataBits = 8;
  std::uint16_t stopBits = 1;
};

// The reader's port, as the reading window uses it.
class TagPort {
 public:
  virtual ~TagPort();
  virtual bool isOpen() const = 0;
  // Opens the device; false with *problem set when it cannot be opened.
  virtual bool open(const std::string& device, std::string* problem) = 0;
  // Sets the line parameters; false with *problem set when they are refused.
  virtual bool configure(const LineSettings& settings, std::string* problem) = 0;
  virtual void close() = 0;
  virtual std::int64_t bytesAvailable() = 0;
  virtual std::string read(std::int64_t maximum) = 0;
  // Throws away what was received so far.
  virtual void discard() = 0;
};

// The one reader port of the run (a Qt SerialPort unless a test sets another).
// It stays open from the first successful opening until closeLowFrequencyPort().
TagPort& lowFrequencyPort();
void setLowFrequencyPort(std::unique_ptr<TagPort> port);
void closeLowFrequencyPort();

// The device of a port number (1 = first port): the setting, else none.
void setSerialDevice(int port, const std::string& device);
std::optional<std::string> serialDevice(int port);

// What the window does on each tick of its clock: when at least 15 bytes
// wait, it reads up to 45 and parses them; a text that does not parse is
// thrown away with what came with it and the wait goes on.
class TagScan {
 public:
  enum class Model { AllflexRS320, TruTestXRS2 };
  TagScan(Model model, std::string partitioner) : model_(model), partitioner_(std::move(partitioner)) {}
  // The tag number once one was read.
  std::optional<std::string> tick(TagPort& port);
  // Whether the last tick threw away a text that did not parse.
  bool discarded() const { return discarded_; }

 private:
  Model model_;
  std::string partitioner_;
  bool discarded_ = false;
};

// The reading windows. Result 1 when a tag was read: `tag` receives its
// number (cut to its size by the caller); 0 when the window was cancelled
// or the port could not be opened.
std::uint8_t ReadLFTags_AllflexRS320(Context& ctx, std::string& tag, std::string* second = nullptr);
std::uint8_t ReadLFTags_TruTestXRS2(Context& ctx, std::string& tag, std::string* second = nullptr);

}  // namespace kvr::common
