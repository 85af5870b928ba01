// The classification browse: a cow's linear classifications and, for the
// highlighted one, its linear trait scores drawn against the breed's ideal,
// its subjective trait scores and its deviations. Only female animals are
// classified; official classifications cannot be changed here.
#pragma once

#include "animals/frame/topicbrowse.h"
#include "animals/genetics/profile.h"

class QTableWidget;

namespace kvr::animals::genetics {

inline constexpr std::string_view kOnlyFemales = "Only Female animals can be Classified";
inline constexpr std::string_view kOfficialNotEditable = "Official Linear Classification Information cannot be Edited";

TopicSettings classificationBrowseSettings();

class BrwLinearClassifications : public TopicBrowse {
 public:
  BrwLinearClassifications(Context& ctx, const ProcedureCall& call, QWidget* parent = nullptr);

  const ClassificationDetail& detail() const { return detail_; }
  QTableWidget* linearList() const { return linear_; }
  QTableWidget* subjectiveList() const { return subjective_; }
  QTableWidget* deviationList() const { return deviations_; }

 protected:
  bool opening() override;
  void rowChanged(int) override { showHighlighted(); }
  void animalChanged() override { showHighlighted(); }
  int callForm() override;

 private:
  void showHighlighted();

  ClassificationDetail detail_;
  QTableWidget* linear_ = nullptr;
  QTableWidget* subjective_ = nullptr;
  QTableWidget* deviations_ = nullptr;
};

}  // namespace kvr::animals::genetics
