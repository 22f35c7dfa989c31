#pragma once
// The current-card record (which general card was found last) and the back key.
#include <optional>
#include <string>

#include "platform/engine.h"

namespace fc {

class Move : public Component {
 public:
  // The record lives for the whole process; an absent text is told apart from an empty one.
  // sbName: the base name to pronounce and look up. The found handler of a general card fills it
  // right after deriving the base name, so the pronunciation and catalogue read the card found last.
  static std::optional<std::string> sbName;
  static std::string sbName2;               // object name of the last found general card, "" once lost
  static std::optional<std::string> sbTag;  // tag of the last found general card; kept when lost

  // Releasing the back key quits the app on Android; elsewhere the key is ignored.
  void OnFrame() override;
  void DumpState(StateWriter& w) const override;  // the record; an absent text is left out

  static void ResetProcessState();  // the record as at process start (each new host)
};

}  // namespace fc
