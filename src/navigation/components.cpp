// The scene-file names of the components in navigation/.
#include "system/components.h"

#include "navigation/menu_load.h"

namespace fc {

void RegisterNavigationComponents() { RegisterComponent<MenuLoad>("MenuLoad"); }

}  // namespace fc
