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

void Move::ResetForTests() {
  sbName.reset();
  sbName2.clear();
  sbTag.reset();
}

FC_REGISTER_COMPONENT(Move);

}  // namespace fc
