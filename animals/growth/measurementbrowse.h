// The per-animal browses of the growth and ruminant records and their
// read-only views. Each shows three kinds of measurement side by side (mass,
// height and condition; rumen fill, faecal consistency and faecal
// digestibility), each list newest first with its Insert, Edit and Delete
// going to the measurement form of its kind (measurementform.h) and the
// remarks of its highlighted record. The first kind is the browse's own
// list; every request is refused in code when its right is missing, and an
// insert only for an animal in the herd.
#pragma once

#include <QString>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "animals/frame/animalview.h"
#include "animals/frame/topicbrowse.h"
#include "animals/growth/measurementform.h"
#include "ui/detaillist.h"

class QHBoxLayout;
class QPlainTextEdit;
class QPushButton;

namespace kvr::animals {

// A column of a measurement list: a field of the kind's table, or (field
// -1) the herd operator's identification or name.
struct MeasurementColumn {
  QString group, heading;
  int field = -1;
  std::string picture;
  bool operatorName = false;
};

struct MeasurementKind {
  const MeasurementMember* member = nullptr;
  std::vector<MeasurementColumn> columns;
  QString tip, remarksTip;
};

// A list of one kind of measurement of an animal, beside the first one.
class MeasurementList : public QWidget {
 public:
  // `animal` answers the animal whose rows are read.
  MeasurementList(Context& ctx, const MeasurementKind& kind, std::function<std::uint32_t()> animal,
                  QWidget* parent = nullptr);
  ~MeasurementList() override;
  ui::DetailList& list() const { return *list_; }
  const MeasurementKind& kind() const { return kind_; }
  // Reads the rows of the animal again and shows the remarks of the first.
  void reload();
  QHBoxLayout* buttonRow() const { return buttons_; }

 private:
  void showRemarks();
  Context& ctx_;
  const MeasurementKind& kind_;
  ui::DetailList* list_ = nullptr;
  std::function<std::uint32_t()> animal_;
  QPlainTextEdit* remarks_ = nullptr;
  QHBoxLayout* buttons_ = nullptr;
};

struct MeasurementBrowseDecl {
  TopicSettings settings;
  std::array<MeasurementKind, 3> kinds;
  // The popup's own items before the views: text and procedure.
  std::vector<std::pair<QString, std::string>> graphs;
};

class MeasurementBrowse : public TopicBrowse {
 public:
  MeasurementBrowse(Context& ctx, const ProcedureCall& call, const MeasurementBrowseDecl& decl,
                    QWidget* parent = nullptr);
  // The lists of the second and third kinds (1, 2).
  MeasurementList& kindList(int kind) const { return *lists_[static_cast<std::size_t>(kind - 1)]; }
  // The buttons of a kind (0 to 2) for a request (1 insert, 2 change, 3 delete).
  QPushButton* kindButton(int kind, int request) const;
  // A request on the second or third kind's form (its right asked again).
  void kindRequest(int kind, int request);

 protected:
  bool opening() override;
  void animalChanged() override;
  void menuOpening() override;
  int callForm() override;

 private:
  void reloadLists();
  const MeasurementBrowseDecl& decl_;
  std::array<MeasurementList*, 2> lists_{};
  std::array<std::array<QPushButton*, 3>, 2> buttons_{};
  std::vector<QAction*> graphItems_;
};

const MeasurementBrowseDecl& growthBrowse();
const MeasurementBrowseDecl& ruminantBrowse();

// The read-only view of three kinds: the first in the view's own list.
class MeasurementView : public AnimalView {
 public:
  MeasurementView(Context& ctx, const AnimalViewDecl& decl, const std::array<MeasurementKind, 3>& kinds,
                  std::uint32_t animal, QWidget* parent = nullptr);
  MeasurementList& kindList(int kind) const { return *lists_[static_cast<std::size_t>(kind - 1)]; }

 protected:
  bool opening() override;

 private:
  std::uint32_t animalNumber_;
  std::array<MeasurementList*, 2> lists_{};
};

}  // namespace kvr::animals
