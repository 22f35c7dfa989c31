#pragma once
// The registry of component types that scene files may name, and calls of their operations.
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>

#include "platform/engine.h"

namespace fc::host {

void RegisterHostComponents();                                        // the host's own list
std::unique_ptr<Component> MakeComponent(std::string_view typeName);  // null for an unknown type
std::string TypeNameOf(const std::type_info& type);                   // registered name, else the C++ name
bool IsRegisteredType(std::string_view typeName);
bool HasOperation(std::string_view typeName, std::string_view operation);  // false for an unknown type

// Calls `operation` on `component` with `argument`; false with `error` set when it cannot.
bool InvokeOperation(Component& component, std::string_view operation, const SceneValue& argument,
                     const SceneContext& context, std::string& error);

}  // namespace fc::host
