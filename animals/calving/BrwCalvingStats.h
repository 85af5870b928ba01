// The calving browse: the calvings of one female beside her status panel,
// newest first; the calving form inserts and changes, the delete check
// deletes.
#pragma once

#include "animals/frame/topicbrowse.h"

namespace kvr::animals::calving {

class BrwCalvingStats : public TopicBrowse {
 public:
  BrwCalvingStats(Context& ctx, const ProcedureCall& call);
};

}  // namespace kvr::animals::calving
