#pragma once
// The found card's word on screen: when one of the listed card targets is found, its object
// (a caption: a TextLabel, with the ImageControl behind it) is shown with the card's name in the
// chosen language, in that language's script, as the card-name catalogue has it (the word that
// is spoken). It is hidden again when the card it shows is lost. A language chosen while the card
// is in view shows that language's word from the next frame on. A language whose section lacks
// the card shows the English word, with one error line naming what is missing.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "language/load.h"
#include "platform/engine.h"

namespace fc {

class CardWord : public Component {
 public:
  std::vector<GameObject> targets;  // set by the scene: objects that carry a CardTarget

  void OnCreate() override;  // listens to the targets and hides the caption until a card is found
  void OnFrame() override;   // the shown word follows a change of the chosen language

  // The card's word in the chosen language from the shipped catalogue; none when neither that
  // language's section nor the English one names the card.
  static std::optional<std::string> WordOf(const std::string& baseName);

  void Describe(Schema& s) override;
  void DumpState(StateWriter& w) const override;

 private:
  // Shared with the targets' handlers, which outlive this component when it goes first.
  struct Shown {
    GameObject caption;
    GameObject card;           // the card whose word is shown
    load::Direction language;  // the language it is shown in
  };
  static void show(Shown& shown, GameObject card);

  std::shared_ptr<Shown> shown_ = std::make_shared<Shown>();
};

}  // namespace fc
