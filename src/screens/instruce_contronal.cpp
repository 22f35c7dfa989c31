/*
 * Each turn steps i and then has showOnlyPage set the flags of the listed pages from it.
 */
#include "screens/instruce_contronal.h"

#include <string>

namespace fc {

// The wrap is fixed at two pages: index 2 is never reached, whatever the list's length.
void InstruceContronal::LiftMove() {
  i = i + 1 >= 2 ? 0 : i + 1;
  showOnlyPage();
}

void InstruceContronal::RightMove() {
  // A step back from 0 would give -1, which becomes 1; from 1 it gives 0.
  i = i - 1 < 0 ? 1 : i - 1;
  showOnlyPage();
}

void InstruceContronal::showOnlyPage() const {
  for (std::size_t j = 0; j < instruceGame.size(); ++j) {
    if (!instruceGame[j])
      LogError("InstruceContronal on " + gameObject().name() + ": page " + std::to_string(j) + " is gone");
    // Flags are set on the whole list, not just on the two pages that change, so a page left shown
    // by other means is hidden too.
    instruceGame[j].setActive(static_cast<std::int32_t>(j) == i);
  }
}

void InstruceContronal::Describe(Schema& s) {
  s.field("instruceGame", instruceGame);
  s.operation("LiftMove", &InstruceContronal::LiftMove);
  s.operation("RightMove", &InstruceContronal::RightMove);
}

void InstruceContronal::DumpState(StateWriter& w) const { w.write("i", static_cast<double>(i)); }

}  // namespace fc
