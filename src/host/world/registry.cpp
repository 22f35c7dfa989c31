// The component registry (see registry.h): one for the process, filled by the component lists.
#include "host/world/registry.h"

#include <map>
#include <stdexcept>
#include <typeindex>

namespace fc::host {
namespace {

// Two directions of one relation: name to factory and C++ type to name. The transparent
// std::less<> lets a string_view be looked up without building a string.
struct Registry {
  std::map<std::string, ComponentFactory, std::less<>> factories;
  std::map<std::type_index, std::string> names;
};

// Built on first use, so registration works even from the initializers of other static objects.
Registry& registry() {
  static Registry r;
  return r;
}

}  // namespace
}  // namespace fc::host

namespace fc {

// Repeating the same pair is harmless, but a second name for a type or a second type for a name
// throws. Both checks come before the first insertion, so a refused call changes neither map.
void RegisterComponentType(std::string name, const std::type_info& type, ComponentFactory factory) {
  auto& r = host::registry();
  const auto named = r.names.find(std::type_index(type));
  if (named != r.names.end()) {
    if (named->second == name) return;
    throw std::logic_error("component type " + named->second + " registered again as " + name);
  }
  if (r.factories.contains(name)) throw std::logic_error("two component types registered as " + name);
  r.names.emplace(std::type_index(type), name);
  r.factories.emplace(std::move(name), std::move(factory));
}

}  // namespace fc

namespace fc::host {

std::unique_ptr<Component> MakeComponent(std::string_view typeName) {
  auto& r = registry();
  auto it = r.factories.find(typeName);
  return it == r.factories.end() ? nullptr : it->second();
}

bool IsRegisteredType(std::string_view typeName) { return registry().factories.contains(typeName); }

// Operations are known only to an instance, so a throwaway component is constructed and asked. It
// is not attached to an object and gets no moments.
bool HasOperation(std::string_view typeName, std::string_view operation) {
  std::unique_ptr<Component> probe = MakeComponent(typeName);
  if (!probe) return false;
  Schema schema;
  probe->Describe(schema);
  for (const auto& op : schema.operations())
    if (op.name == operation) return true;
  return false;
}

std::string TypeNameOf(const std::type_info& type) {
  auto& r = registry();
  auto it = r.names.find(std::type_index(type));
  return it == r.names.end() ? type.name() : it->second;
}

// The first operation of that name decides the result, and filling `error` on its failure is left
// to its own invoke.
bool InvokeOperation(Component& component, std::string_view operation, const SceneValue& argument,
                     const SceneContext& context, std::string& error) {
  Schema schema;
  component.Describe(schema);
  for (const auto& op : schema.operations())
    if (op.name == operation) return op.invoke(component, argument, context, error);
  error = component.typeName() + " has no operation " + std::string(operation);
  return false;
}

}  // namespace fc::host
