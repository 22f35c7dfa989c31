// The drag-to-move component (see move_ment.h).
#include "touch/move_ment.h"

namespace fc {

FC_REGISTER_COMPONENT(MoveMent);

}  // namespace fc
