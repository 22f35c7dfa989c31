// The scene-file names of the components in language/, and the resets of their process-wide state.
#include "system/components.h"

#include "language/language_marks.h"
#include "language/language_select.h"
#include "language/load.h"
#include "language/load_music.h"
#include "language/pack_panel.h"
#include "platform/static_state.h"

namespace fc {

void RegisterLanguageComponents() {
  RegisterComponent<LanguageSelect>("LanguageSelect");
  RegisterComponent<LanguageMarks>("LanguageMarks");
  RegisterComponent<load>("load");
  RegisterComponent<LoadMusic>("LoadMusic");
  RegisterComponent<PackPanel>("PackPanel");
  RegisterStaticReset(&LanguageSelect::ResetProcessState);
  RegisterStaticReset(&load::ResetProcessState);
}

}  // namespace fc
