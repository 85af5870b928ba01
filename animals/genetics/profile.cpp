#include "profile.h"

#include <algorithm>

#include "common/errorhandler.h"
#include "common/tableuse.h"
#include "common/utilities.h"
#include "core/errors.h"
#include "table/range.h"
#include "tables/ADGEN01B.h"
#include "tables/ADGEN01C.h"
#include "tables/ADREP01A.h"
#include "tables/GDATA04A.h"
#include "tables/GDSCDE99.h"

namespace kvr::animals::genetics {

namespace {

std::string clip(std::string_view s) {
  return common::trimText(s);
}

// A reference record that cannot be read: told and logged, the row is left
// out and the browse goes on.
void unreadable(Context& ctx, std::uint16_t number, const FileManager& fm, const std::string& message) {
  const std::int32_t code = fm.errorCode() != 0 ? fm.errorCode() : errc::RecordNotFound;
  common::GLOBALERRORHANDLER(ctx, kClassificationBrowse, number, 0, code, fm.displayName(), fm.errorText(), message);
}

}  // namespace

std::array<char, 9> scoreMarks(std::uint16_t score) {
  std::array<char, 9> marks{' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  if (score >= 1 && score <= 9) marks[score - 1] = static_cast<char>('0' + score);
  return marks;
}

bool firstLactationOn(Context& ctx, std::uint32_t animal, Date date) {
  common::Use<db::ADREP01A> calvings(ctx);
  calvings->clearBuffer();
  bool first = false;
  for (auto& c : range(*calvings, db::ADREP01A::ANIMNUMBCALFDATEK, animal)) {
    if (c.CALFDATE > date) break;
    first = c.LACTNUMB < 2;
  }
  return first;
}

ClassificationDetail readDetail(Context& ctx, const db::ADGEN01A::Record& header) {
  ClassificationDetail d;
  if (header.CLASSNUMB == 0) return d;
  d.firstLactation = firstLactationOn(ctx, header.ANIMNUMB, header.CLSDATE);
  {
    common::Use<db::ADGEN01B> scores(ctx);
    common::Use<db::GDATA04A> traits(ctx);
    scores->clearBuffer();
    for (auto& s : range(*scores, db::ADGEN01B::CLASSTRAITNUMBK, header.CLASSNUMB)) {
      const std::string number = clip(s.TRAITNUMB.view());
      traits->clearBuffer();
      traits.rec().TRAITNUMB = s.TRAITNUMB.view();
      if (traits->tryFetch(db::GDATA04A::TRAITNUMBK) != Level::Benign) {
        unreadable(ctx, 16, *traits, "Unable to Read Linear Definition record for Trait: " + number);
        continue;
      }
      const auto& t = traits.rec();
      const char kind = number.size() >= 6 ? number[5] : ' ';
      if (kind == '1') {
        LinearScore l;
        l.trait = number;
        l.description = clip(t.TRAITDESC.view());
        l.low = clip(t.TRAITLOW.view());
        l.high = clip(t.TRIATHIGH.view());
        l.sequence = t.TRAITSEQNO;
        l.score = s.CLSVALUE;
        l.ideal = d.firstLactation ? t.TRAITIDEAL1 : t.TRAITIDEAL2;
        l.marks = scoreMarks(s.CLSVALUE);
        d.linear.push_back(std::move(l));
      } else if (kind == '2') {
        d.subjective.push_back(SubjectiveScore{number, clip(t.TRAITDESC.view()), t.TRAITSEQNO, s.CLSVALUE});
      }
    }
  }
  {
    common::Use<db::ADGEN01C> deviations(ctx);
    common::Use<db::GDSCDE99> codes(ctx);
    deviations->clearBuffer();
    for (auto& v : range(*deviations, db::ADGEN01C::CLASSNUMBK, header.CLASSNUMB)) {
      codes->clearBuffer();
      codes.rec().SCNUMBER = v.DEVIATION;
      if (codes->tryFetch(db::GDSCDE99::SCNUMBERK) != Level::Benign) {
        unreadable(ctx, 18, *codes, "Unable to Read Deviation System Code record: " + std::to_string(v.DEVIATION));
        continue;
      }
      d.deviations.push_back(Deviation{clip(codes.rec().SYSCODE.view()), clip(codes.rec().SCDESCRIP.view())});
    }
  }
  auto bySequence = [](const auto& a, const auto& b) { return a.sequence < b.sequence; };
  std::stable_sort(d.linear.begin(), d.linear.end(), bySequence);
  std::stable_sort(d.subjective.begin(), d.subjective.end(), bySequence);
  std::stable_sort(d.deviations.begin(), d.deviations.end(),
                   [](const Deviation& a, const Deviation& b) { return a.code < b.code; });
  return d;
}

}  // namespace kvr::animals::genetics
