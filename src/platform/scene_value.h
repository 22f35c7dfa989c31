#pragma once
// What a component type lets scene files set and buttons call (its Schema), the values scene
// files and buttons pass, how field types decode them, and what the dump shows of a component.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "platform/object.h"

namespace fc {

// A value written in a scene file or passed by a button: objects and resources are paths.
using SceneValue = std::variant<std::monostate, bool, double, std::string, std::vector<std::string>>;

// Resolves what a scene value names, in the scene being built.
class SceneContext {
 public:
  virtual ~SceneContext() = default;
  virtual GameObject resolveObject(const std::string& path) const = 0;
};

// How a field or argument type reads a scene value; false with `error` set when it cannot.
template <class T>
struct SceneCodec;

class Schema {
 public:
  using Setter = std::function<bool(const SceneValue&, const SceneContext&, std::string& error)>;
  using Invoker = std::function<bool(Component&, const SceneValue&, const SceneContext&, std::string& error)>;

  template <class T>
  void field(std::string name, T& target) {
    setters_.push_back({std::move(name), [&target](const SceneValue& v, const SceneContext& c, std::string& e) {
                          return SceneCodec<T>::decode(v, c, target, e);
                        }});
  }
  template <class C>
  void operation(std::string name, void (C::*method)()) {
    invokers_.push_back(
        {std::move(name), [method](Component& self, const SceneValue&, const SceneContext&, std::string&) {
           (static_cast<C&>(self).*method)();
           return true;
         }});
  }
  template <class C, class A>
  void operation(std::string name, void (C::*method)(A)) {
    using Arg = std::remove_cvref_t<A>;
    invokers_.push_back(
        {std::move(name), [method](Component& self, const SceneValue& v, const SceneContext& c, std::string& e) {
           Arg arg{};
           if (!SceneCodec<Arg>::decode(v, c, arg, e)) return false;
           (static_cast<C&>(self).*method)(arg);
           return true;
         }});
  }

  struct NamedSetter {
    std::string name;
    Setter set;
  };
  struct NamedInvoker {
    std::string name;
    Invoker invoke;
  };
  const std::vector<NamedSetter>& fields() const { return setters_; }
  const std::vector<NamedInvoker>& operations() const { return invokers_; }

 private:
  std::vector<NamedSetter> setters_;
  std::vector<NamedInvoker> invokers_;
};

// What the dump shows of a component's public state.
class StateWriter {
 public:
  virtual ~StateWriter() = default;
  virtual void write(std::string_view key, double value) = 0;
  virtual void write(std::string_view key, bool value) = 0;
  virtual void write(std::string_view key, std::string_view value) = 0;
  void write(std::string_view key, const char* value) { write(key, std::string_view(value)); }
  virtual void write(std::string_view key, Vec3 value) = 0;
};

// The built-in field kinds.
template <>
struct SceneCodec<bool> {
  static bool decode(const SceneValue& v, const SceneContext&, bool& out, std::string& e);
};
template <>
struct SceneCodec<double> {
  static bool decode(const SceneValue& v, const SceneContext&, double& out, std::string& e);
};
template <>
struct SceneCodec<float> {
  static bool decode(const SceneValue& v, const SceneContext&, float& out, std::string& e);
};
template <>
struct SceneCodec<int> {
  static bool decode(const SceneValue& v, const SceneContext&, int& out, std::string& e);
};
template <>
struct SceneCodec<std::uint32_t> {
  static bool decode(const SceneValue& v, const SceneContext&, std::uint32_t& out, std::string& e);
};
template <>
struct SceneCodec<std::string> {
  static bool decode(const SceneValue& v, const SceneContext&, std::string& out, std::string& e);
};
template <>
struct SceneCodec<GameObject> {
  static bool decode(const SceneValue& v, const SceneContext&, GameObject& out, std::string& e);
};
template <>
struct SceneCodec<std::vector<GameObject>> {
  static bool decode(const SceneValue& v, const SceneContext&, std::vector<GameObject>& out, std::string& e);
};

}  // namespace fc
