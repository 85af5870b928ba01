// The animal status panel: the identity entry with its Up and Down buttons
// and the read-only fields of an AnimalStatus, the status words and quarters
// in their colours. The topic browse frame embeds it above its lists; it
// shows what it is given and reads nothing itself.
//
// Every field has the object name of its value ("IDENNUMB", "NAME",
// "IHSTATUS", "FERTSTATUS", "PREGSTATUS", "LACTSTATUS", "HPSTATUS", "LFQ",
// "RFQ", "LHQ", "RHQ", "EXPCALFDATE", "TOTMILK", "UDDVALUE", ...), its
// prompt the same name with "Prompt" after it ("EXPCALFDATEPrompt").
#pragma once

#include <QColor>
#include <QWidget>

#include <map>
#include <string>
#include <string_view>

#include "animals/frame/animalstatus.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;

namespace kvr::animals {

QColor backgroundOf(Shade shade);  // invalid for Default
QColor textColourOf(Shade shade);  // invalid for Default

class AnimalStatusPanel : public QWidget {
  Q_OBJECT
 public:
  explicit AnimalStatusPanel(QWidget* parent = nullptr);

  // Shows the status; clear() blanks every field but the identity entry.
  void show(const AnimalStatus& status);
  void clear();
  // Shows only the four quarters again (after an update of the quarters).
  void showQuarters(const std::array<Word, 4>& quarters);

  QLineEdit* identityEntry() const { return identity_; }
  QToolButton* upButton() const { return up_; }
  QToolButton* downButton() const { return down_; }
  // A field by its object name (nullptr when there is none).
  QLineEdit* field(std::string_view name) const;
  QLabel* prompt(std::string_view name) const;
  QString text(std::string_view name) const;
  // The colours a field shows now (the background, the text).
  QColor background(std::string_view name) const;
  QColor foreground(std::string_view name) const;

 private:
  QLineEdit* add(const char* name, const QString& prompt, int row, int column, int width, const QString& tip = {});
  void setWord(const char* name, const Word& word);
  void setText(const char* name, const std::string& text);
  std::map<std::string, QLineEdit*, std::less<>> fields_;
  std::map<std::string, QLabel*, std::less<>> prompts_;
  QLineEdit* identity_ = nullptr;
  QToolButton* up_ = nullptr;
  QToolButton* down_ = nullptr;
  QPlainTextEdit* remarks_ = nullptr;
};

}  // namespace kvr::animals
