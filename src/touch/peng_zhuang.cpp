// The drag-to-move component (see peng_zhuang.h).
#include "touch/peng_zhuang.h"

namespace fc {

FC_REGISTER_COMPONENT(PengZhuang);

}  // namespace fc
