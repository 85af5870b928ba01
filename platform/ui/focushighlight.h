// The focus highlight and touch keyboard of every window.
//
// FocusHighlightClass makes the input control that holds the focus easy to
// see: it colours the control's background (with its own colour for a
// read-only control), can draw a coloured frame around it, show a marker
// character to its left and turn its text bold. On a machine with a touch
// screen it can start an on-screen keyboard when a text-input control gets
// the focus.
//
// A window creates one object, calls Init (or InitDefaults, the values every
// window of the program uses) once the window is built, and attach()es it:
// from then on it follows the focus in that window. The object never changes
// the window's data and never consumes an event.
//
// Colours are given as 00BBGGRR numbers. Control kinds are the system's
// control type numbers, mapped from the Qt widgets by kindOf():
//   8 entry (QLineEdit), 9 button, 2 string (QLabel), 12 check box,
//   13 group (QGroupBox, a tab bar), 14 list (item views), 15 combo (an
//   editable QComboBox), 16 spin (spin boxes, date and time edits), 17 text
//   (multi-line edits), 18 custom (anything else), 19 menu, 21 radio button,
//   22 menu bar, 34 drop list (a QComboBox that cannot be edited).
//
// The on-screen keyboard is the command named by setKeyboardCommand (a
// program and its arguments, started without a shell and without waiting).
// When none is set, the user is told so once and work goes on.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <deque>
#include <string>
#include <string_view>

namespace kvr::ui {

class FocusHighlightClass : public QObject {
  Q_OBJECT
 public:
  // Control kinds used by the class.
  enum Kind : short {
    KindString = 2,
    KindEntry = 8,
    KindButton = 9,
    KindPrompt = 10,
    KindCheck = 12,
    KindGroup = 13,
    KindList = 14,
    KindCombo = 15,
    KindSpin = 16,
    KindText = 17,
    KindCustom = 18,
    KindMenu = 19,
    KindRadio = 21,
    KindMenuBar = 22,
    KindDropList = 34,
  };

  explicit FocusHighlightClass(QObject* parent = nullptr);
  ~FocusHighlightClass() override;

  // Stores the settings and fills the excluded kinds.
  virtual void Init(quint8 colourFlag, qint32 editableColour, quint8 boldFlag, qint32 readOnlyColour, quint8 frameFlag,
                    qint32 frameFillEditable, qint32 framePenEditable, short frameMargin, qint32 frameFillReadOnly,
                    qint32 framePenReadOnly, quint8 markerFlag, qint32 markerColour, short markerOffset,
                    std::string_view markerText);
  // Called first for every event of the attached window.
  virtual void TakeEvent(QObject* watched, QEvent* event);
  virtual void Unhighlight();
  virtual void Highlight(QWidget* control);
  virtual bool CanHighlight(QWidget* control) const;
  virtual bool WantsKeyboard(QWidget* control) const;
  virtual void ColourControl(bool on);
  virtual void DrawFrame(bool on);

  // Makes the control current when it can be highlighted.
  bool SetControl(QWidget* control);
  // keep 0: the process-wide touch setting becomes value (0 or 1); in
  // every case the object's touch flag takes the process-wide setting.
  void SetTouch(quint8 value, quint8 keep);
  // Starts the on-screen keyboard (only when the touch flag is set).
  void StartKeyboard();
  void AddExcludedKind(short kind);

  // Init with the values every window of the program uses, then
  // SetTouch(0, 0).
  void InitDefaults();
  // Follows the focus in the window (and its tab sheets) from now on.
  void attach(QWidget* window);

  QWidget* currentControl() const { return current_; }
  bool touch() const { return touch_ != 0; }
  const std::deque<short>& excludedKinds() const { return excluded_; }
  QColor editableColour() const { return editable_; }
  QColor readOnlyColour() const { return readOnly_; }

  static short kindOf(const QWidget* control);
  static bool isReadOnly(const QWidget* control);
  // 00BBGGRR to a colour.
  static QColor colour(qint32 bgr);

  // The on-screen keyboard: a program and its arguments as one line
  // (quoted as a shell would, but never run through one). Empty: none.
  static void setKeyboardCommand(std::string commandLine);
  static std::string keyboardCommand();
  // The process-wide values.
  static bool touchSetting();
  static bool keyboardStarted();
  // Forgets the process-wide values (tests).
  static void resetProcessState();

 private:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void focusMoved(QWidget* old, QWidget* now);
  void clearOverlays();

  // Settings.
  bool colourFlag_ = true;
  QColor editable_;
  bool boldFlag_ = false;
  QColor readOnly_;
  bool frameFlag_ = false;
  QColor frameFillEditable_, framePenEditable_;
  int frameMargin_ = 2;
  QColor frameFillReadOnly_, framePenReadOnly_;
  bool markerFlag_ = false;
  QColor markerColour_;
  QString markerText_;
  int markerOffset_ = 8;
  quint8 touch_ = 0;
  std::deque<short> excluded_;

  // The current control and what it had before.
  QPointer<QWidget> window_;
  QPointer<QWidget> current_;
  QPointer<QWidget> colouredPart_;
  QPalette savedPalette_;
  bool savedAutoFill_ = false;
  QFont savedFont_;
  QPalette savedPopupPalette_;
  QFont savedPopupFont_;
  bool coloured_ = false;
  QRect position_;
  QPointer<QWidget> frameBox_;
  QPointer<QWidget> marker_;
};

}  // namespace kvr::ui
