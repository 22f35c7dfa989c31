/*
 * Ties the found and lost events of several card targets to one caption. OnCreate registers
 * handlers that work on the state in shown_; a found card goes to show, which takes a base name
 * from the object's name, gets its word through WordOf and sets the label. OnFrame calls show
 * again for the same card once the selected language differs from the recorded one.
 */
#include "cards/card_word.h"

#include "cards/image_target_controller.h"
#include "cards/listed_target.h"
#include "language/catalogue.h"
#include "platform/required.h"
#include "platform/tracking.h"
#include "platform/ui.h"
#include "platform/xml.h"

namespace fc {
namespace {

constexpr std::string_view kEnglish = "English";

// The text of the first entry for the card in the sections keyed `key`; none when there is none.
std::optional<std::string> EntryIn(const pugi::xml_document& doc, std::string_view key, const std::string& card) {
  catalogue::Walk walk = catalogue::WalkSections(doc, key, card);
  if (!walk.error.empty()) LogError(walk.error);
  if (walk.found.empty()) return std::nullopt;
  return XmlTextContent(walk.found.front());
}

}  // namespace

void CardWord::OnCreate() {
  shown_->caption = gameObject();
  gameObject().setActive(false);
  if (!gameObject().getComponent<TextLabel>()) LogUnset(*this, "the TextLabel on its object");
  // Handlers hold only a weak pointer, so after the component frees shown_ their lock() yields
  // null and they do nothing.
  std::weak_ptr<Shown> shown = shown_;
  for (GameObject object : targets) {
    CardTarget* target = ListedTarget(*this, object);
    if (!target) continue;
    target->onFound([shown, object] {
      if (auto s = shown.lock()) show(*s, object);
    });
    target->onLost([shown, object] {
      auto s = shown.lock();
      // With card A found and then B, losing A must leave B's word up.
      if (s && s->card == object) s->caption.setActive(false);
    });
  }
}

void CardWord::OnFrame() {
  const Shown& s = *shown_;
  // A lost card stays in s.card, so the activeSelf test keeps a language change from bringing its
  // caption back.
  if (s.card && s.caption.activeSelf() && s.language != load::LanguageSel) show(*shown_, s.card);
}

std::optional<std::string> CardWord::WordOf(const std::string& baseName) {
  pugi::xml_document doc;
  std::string error;
  const std::string file(catalogue::kFileName);
  if (!catalogue::LoadShipped(doc, error)) {
    LogError(error);
    return std::nullopt;
  }
  const std::string key(catalogue::KeyOf(load::LanguageSel).value_or(kEnglish));
  if (std::optional<std::string> word = EntryIn(doc, key, baseName)) return word;
  // When key is already English, a second search would only repeat the first.
  std::optional<std::string> english = key == kEnglish ? std::nullopt : EntryIn(doc, kEnglish, baseName);
  LogError(file + ": no " + baseName + " in the section " + key +
           (english ? "; the English word is shown" : key == kEnglish ? "; no word is shown" : " nor in English; no word is shown"));
  return english;
}

void CardWord::show(Shown& shown, GameObject card) {
  const std::optional<std::string> baseName = ImageTargetController::BaseName(card.name());
  const std::optional<std::string> word = baseName ? WordOf(*baseName) : std::nullopt;
  auto* label = shown.caption.getComponent<TextLabel>();
  if (!word || !label) {  // an older card's word would be wrong for this one
    // Clearing the card also stops OnFrame from retrying the failed lookup.
    shown.card = {};
    shown.caption.setActive(false);
    return;
  }
  label->setText(*word);
  shown.card = card;
  // Without this record OnFrame would look the word up again every frame.
  shown.language = load::LanguageSel;
  shown.caption.setActive(true);
}

void CardWord::Describe(Schema& s) { s.field("targets", targets); }

void CardWord::DumpState(StateWriter& w) const { w.write("card", std::string_view(shown_->card.name())); }

}  // namespace fc
