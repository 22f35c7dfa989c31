// The scene-file names of the components in language/.
#include "system/components.h"

#include "language/language_select.h"
#include "language/load.h"
#include "language/load_music.h"

namespace fc {

void RegisterLanguageComponents() {
  RegisterComponent<LanguageSelect>("LanguageSelect");
  RegisterComponent<load>("load");
  RegisterComponent<LoadMusic>("LoadMusic");
}

}  // namespace fc
