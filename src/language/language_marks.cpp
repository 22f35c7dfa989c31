/*
 * Compares the stored key with the key in each button's bindings and toggles the mark to match,
 * caching neither, so a newly stored key shows only after another Mark.
 */
#include "language/language_marks.h"

#include <optional>
#include <string>
#include <variant>

#include "language/preference_file.h"
#include "platform/required.h"
#include "platform/ui.h"

namespace fc {
namespace {

std::optional<std::string> buttonKey(GameObject object) {
  const Button* button = object.getComponent<Button>();
  if (!button) return std::nullopt;
  // The first string argument bound to either selector wins; bindings to other components or
  // operations are passed over.
  for (const Button::Binding& binding : button->bindings()) {
    if (binding.component != "LanguageSelect") continue;
    if (binding.operation != "ChieseLaguage" && binding.operation != "EnglishLaguage") continue;
    if (const std::string* key = std::get_if<std::string>(&binding.argument)) return *key;
  }
  return std::nullopt;
}

}  // namespace

void LanguageMarks::OnFirstFrame() { Mark(); }

void LanguageMarks::Mark() {
  if (!Required(*this, panel, "panel")) return;
  const std::optional<std::string> stored = preference::Peek(preference::FilePath());
  for (GameObject button : panel.children()) {
    GameObject selected;
    for (GameObject child : button.children())
      if (child.name() == "Selected") selected = child;
    if (!selected) continue;
    const std::optional<std::string> key = buttonKey(button);
    // With no stored key, or none on the button, the mark is hidden; both tests guard the
    // dereferences.
    selected.setActive(stored && key && *key == *stored);
  }
}

void LanguageMarks::Describe(Schema& s) {
  s.field("panel", panel);
  s.operation("Mark", &LanguageMarks::Mark);
}

}  // namespace fc
