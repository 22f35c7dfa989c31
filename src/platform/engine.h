#pragma once
// The engine as the system sees it, one concern a header:
//
//   object.h       GameObject handles: identity, hierarchy, transform; create, find, destroy
//   task.h         stepwise tasks (C++20 coroutines) and the waits they co_await
//   scene_value.h  scene values, the Schema of fields and operations, dump state
//   component.h    the Component base, Ref, registration of component types
//   scene.h        resources (templates, instances) and scenes
//   time_log.h     the virtual clock's frame time; the developer log
#include "platform/component.h"
#include "platform/object.h"
#include "platform/scene.h"
#include "platform/scene_value.h"
#include "platform/task.h"
#include "platform/time_log.h"
