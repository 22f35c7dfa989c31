/*
 * Keeps the current-card record in static members that card targets read and write directly, and
 * adds it to state dumps; a Move object holds no data of its own.
 */
#include "cards/move.h"

#include "platform/android.h"
#include "platform/input.h"

namespace fc {

std::optional<std::string> Move::sbName;
std::string Move::sbName2;
std::optional<std::string> Move::sbTag;

void Move::OnFrame() {
  if (CurrentPlatform() == RuntimePlatform::Android && KeyReleased(Key::Escape)) QuitApp();
}

void Move::DumpState(StateWriter& w) const {
  if (sbName) w.write("sbName", *sbName);
  w.write("sbName2", sbName2);
  if (sbTag) w.write("sbTag", *sbTag);
}

void Move::ResetProcessState() {
  sbName.reset();
  sbName2.clear();
  sbTag.reset();
}

}  // namespace fc
