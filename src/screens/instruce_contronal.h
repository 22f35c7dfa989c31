#pragma once
// Instruction pages turned by two buttons. The turning wraps between the first two pages only,
// however many the scene lists; pages from the third on are hidden by every turn.
#include <cstdint>
#include <vector>

#include "platform/engine.h"

namespace fc {

class InstruceContronal : public Component {
 public:
  std::vector<GameObject> instruceGame;  // set by the scene: the pages, in order
  std::int32_t i = 0;                    // the page shown last; the scene shows the first one

  void LiftMove();   // the next page: 0 -> 1 -> 0
  void RightMove();  // the previous page: 0 -> 1 -> 0 as well

  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;

 private:
  void showOnlyPage() const;  // page i shown, every other page hidden
};

}  // namespace fc
