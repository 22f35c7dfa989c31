#pragma once
// Marks the chooser's button of the stored language: each language button's child "Selected" is
// shown on the one whose key is stored, hidden on the others. A button's key is the argument
// its binding passes to a LanguageSelect selector.
#include "platform/engine.h"

namespace fc {

class LanguageMarks : public Component {
 public:
  GameObject panel;  // the chooser panel, whose children are the language buttons

  void OnFirstFrame() override;  // after LanguageSelect has made the file on a fresh install
  void Mark();                   // reads the stored key again and marks its button

  void Describe(Schema& s) override;
};

}  // namespace fc
