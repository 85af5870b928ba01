// The reading windows of the low-frequency stick readers, on Qt SerialPort.
#include "common/tagreader.h"

#include <QApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSerialPort>
#include <QTime>
#include <QTimer>
#include <QVBoxLayout>
#include <mutex>

#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "table/range.h"
#include "tables/GDATA03B.h"

namespace kvr::common {

namespace {

class SerialTagPort : public TagPort {
 public:
  bool isOpen() const override { return port_ && port_->isOpen(); }
  bool open(const std::string& device, std::string* problem) override {
    port_ = std::make_unique<QSerialPort>();
    port_->setPortName(QString::fromStdString(device));
    port_->setReadBufferSize(8192);
    if (port_->open(QIODevice::ReadWrite)) return true;
    if (problem) *problem = port_->errorString().toStdString();
    port_.reset();
    return false;
  }
  bool configure(const LineSettings& s, std::string* problem) override {
    if (!isOpen()) return false;
    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                   QSerialPort::SpaceParity};
    bool ok = s.parity <= 4 && s.dataBits >= 5 && s.dataBits <= 8 && s.stopBits >= 1 && s.stopBits <= 3;
    ok = ok && port_->setBaudRate(static_cast<qint32>(s.baud)) && port_->setParity(parities[s.parity]) &&
         port_->setDataBits(static_cast<QSerialPort::DataBits>(s.dataBits)) &&
         port_->setStopBits(s.stopBits == 1   ? QSerialPort::OneStop
                            : s.stopBits == 2 ? QSerialPort::TwoStop
                                              : QSerialPort::OneAndHalfStop);
    if (!ok && problem)
      *problem = port_->error() != QSerialPort::NoError ? port_->errorString().toStdString()
                                                        : std::string("the line parameters are not valid");
    return ok;
  }
  void close() override {
    if (port_) port_->close();
    port_.reset();
  }
  std::int64_t bytesAvailable() override { return isOpen() ? port_->bytesAvailable() : 0; }
  std::string read(std::int64_t maximum) override {
    if (!isOpen()) return {};
    QByteArray b = port_->read(maximum);
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
  }
  void discard() override {
    if (!isOpen()) return;
    port_->clear(QSerialPort::Input);
    port_->readAll();
  }

 private:
  std::unique_ptr<QSerialPort> port_;
};

std::mutex portMutex;
std::unique_ptr<TagPort> thePort;

const char* titleOf(TagScan::Model m) {
  return m == TagScan::Model::AllflexRS320
             ? "Read & Format the Low Frequency Tag Numbers - Allflex RS320 Stick Reader..."
             : "Read & Format the Low Frequency Tag Numbers - Tru-Test XRS2 Stick Reader...";
}

class ReadLowFrequencyTags : public QDialog {
 public:
  ReadLowFrequencyTags(TagScan::Model model, const db::GDATA03B::Record& params)
      : scan_(model, params.LTAGPART.str()), params_(params) {
    setWindowTitle(titleOf(model));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    auto* text = new QLabel(
        "While the Clock is Running, the Program is waiting for the External Tag Reader to Scan the RFID Tag", this);
    text->setWordWrap(true);
    layout->addWidget(text);
    readButton_ = new QPushButton("Read Tag Number", this);
    clock_ = new QLabel(this);
    clock_->setMinimumWidth(80);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(readButton_);
    row1->addWidget(clock_);
    layout->addLayout(row1);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel("Tag Number .:", this));
    tagEdit_ = new QLineEdit(this);
    tagEdit_->setMaxLength(24);
    row2->addWidget(tagEdit_);
    layout->addLayout(row2);
    openButton_ = new QPushButton("Open Low Frequency Tag Reader Port", this);
    auto* cancel = new QPushButton("Cancel", this);
    auto* row3 = new QHBoxLayout;
    row3->addWidget(openButton_);
    row3->addStretch();
    row3->addWidget(cancel);
    layout->addLayout(row3);
    timer_.setInterval(100);
    connect(&timer_, &QTimer::timeout, this, [this] { onTick(); });
    connect(readButton_, &QPushButton::clicked, this, [this] { startWaiting(); });
    connect(openButton_, &QPushButton::clicked, this, [this] { openPort(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    // The window presses its own opening button as it opens.
    QTimer::singleShot(0, this, [this] { openPort(); });
  }

  std::optional<std::string> tag;

 private:
  void openPort() {
    clock_->setEnabled(false);
    timer_.stop();
    TagPort& port = lowFrequencyPort();
    if (!port.isOpen()) {
      const int number = params_.LTAGPORT;
      std::optional<std::string> device = serialDevice(number);
      std::string problem;
      if (!device) {
        warn("No serial device is set for the tag reader port (" + std::to_string(number) +
             "): see [SerialPorts] PORT" + std::to_string(number) + " in the program's settings.");
      } else if (!port.open(*device, &problem)) {
        warn("Unable to open " + *device + ": " + problem);
      } else {
        LineSettings s{params_.LTAGBAUD, params_.LTAGPARITY, params_.LTAGDATA, params_.LTAGSTOP};
        if (!port.configure(s, &problem)) {
          // A port whose line parameters were refused is closed again, so that
          // the next opening sets them afresh.
          port.close();
          warn("Unable to Initialize the Communications Port (" + std::to_string(number) + ")\nError:- " + problem);
          reject();
          return;
        }
      }
    }
    if (port.isOpen()) {
      startWaiting();
    } else {
      warn("Unable to Open the Tag Reader Port");
      reject();
    }
  }

  void startWaiting() {
    lowFrequencyPort().discard();
    clock_->setText({});
    clock_->setEnabled(true);
    clock_->setStyleSheet("background-color: cyan;");
    timer_.start();
  }

  void onTick() {
    clock_->setText(QTime::currentTime().toString("hh:mm:ss"));
    std::optional<std::string> number = scan_.tick(lowFrequencyPort());
    if (!number) {
      if (scan_.discarded()) tagEdit_->clear();
      return;
    }
    timer_.stop();
    tagEdit_->setText(QString::fromStdString(cp1252ToUtf8(*number)));
    clock_->setEnabled(false);
    tag = *number;
    accept();
  }

  TagScan scan_;
  db::GDATA03B::Record params_;
  QTimer timer_;
  QPushButton* readButton_ = nullptr;
  QPushButton* openButton_ = nullptr;
  QLabel* clock_ = nullptr;
  QLineEdit* tagEdit_ = nullptr;
};

std::uint8_t readTags(Context& ctx, TagScan::Model model, const char* procedure, std::string& tag,
                      std::string* second) {
  tag.clear();
  if (second) second->clear();
  db::GDATA03B::Record params;
  {
    Use<db::GDATA03B> table(ctx);
    if (!inOrder(*table, -1).first()) {
      std::int32_t code = table->errorCode() != 0 ? table->errorCode() : -999;
      if (GLOBALERRORHANDLER(ctx, procedure, 1, 0, code, table->displayName(), table->errorText(),
                             "Unable to Read Communication Parameter record") != 0)
        return 0;
    }
    params = table.rec();
  }
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return 0;
  ReadLowFrequencyTags window(model, params);
  window.exec();
  if (!window.tag) return 0;
  tag = *window.tag;
  return 1;
}

}  // namespace

TagPort& lowFrequencyPort() {
  std::lock_guard<std::mutex> lock(portMutex);
  if (!thePort) thePort = std::make_unique<SerialTagPort>();
  return *thePort;
}

void setLowFrequencyPort(std::unique_ptr<TagPort> port) {
  std::lock_guard<std::mutex> lock(portMutex);
  if (thePort) thePort->close();
  thePort = std::move(port);
}

void closeLowFrequencyPort() {
  std::lock_guard<std::mutex> lock(portMutex);
  if (thePort) thePort->close();
}

std::uint8_t ReadLFTags_AllflexRS320(Context& ctx, std::string& tag, std::string* second) {
  return readTags(ctx, TagScan::Model::AllflexRS320, "ReadLFTags_AllflexRS320", tag, second);
}

std::uint8_t ReadLFTags_TruTestXRS2(Context& ctx, std::string& tag, std::string* second) {
  return readTags(ctx, TagScan::Model::TruTestXRS2, "ReadLFTags_TruTestXRS2", tag, second);
}

}  // namespace kvr::common
