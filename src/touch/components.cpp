// The scene-file names of the components in touch/.
#include "system/components.h"

#include "touch/move_ment.h"
#include "touch/peng_zhuang.h"
#include "touch/roate_and_scale.h"

namespace fc {

void RegisterTouchComponents() {
  RegisterComponent<MoveMent>("MoveMent");
  RegisterComponent<PengZhuang>("PengZhuang");
  RegisterComponent<RoateAndScale>("RoateAndScale");
}

}  // namespace fc
