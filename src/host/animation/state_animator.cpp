// The state animator: stands in for the engine's state-machine animator as far as the system
// drives it, the values of its whole-number parameters.
// Limits: no states or transitions run; the values are kept for the models and the dump.
// Depends on: the log.
#include <algorithm>

#include "platform/animation.h"

namespace fc {

bool SceneCodec<std::vector<AnimatorParameter>>::decode(const SceneValue& v, const SceneContext&,
                                                        std::vector<AnimatorParameter>& out, std::string& e) {
  const auto* names = std::get_if<std::vector<std::string>>(&v);
  if (!names) {
    e = "expected a list of parameter names";
    return false;
  }
  std::vector<AnimatorParameter> parameters;
  for (const std::string& name : *names) {
    const bool twice = std::any_of(parameters.begin(), parameters.end(), [&](const auto& p) { return p.name == name; });
    if (name.empty() || twice) {
      e = name.empty() ? "a parameter needs a name" : "the parameter \"" + name + "\" is listed twice";
      return false;
    }
    parameters.push_back({name, 0});
  }
  out = std::move(parameters);
  return true;
}

bool StateAnimator::hasParameter(std::string_view name) const {
  return std::any_of(parameters_.begin(), parameters_.end(), [&](const auto& p) { return p.name == name; });
}

void StateAnimator::setInteger(std::string_view name, int value) {
  for (AnimatorParameter& p : parameters_)
    if (p.name == name) {
      p.value = value;
      return;
    }
  LogError("StateAnimator on " + gameObject().name() + ": no parameter \"" + std::string(name) + "\"");
}

int StateAnimator::integer(std::string_view name) const {
  for (const AnimatorParameter& p : parameters_)
    if (p.name == name) return p.value;
  return 0;
}

void StateAnimator::Describe(Schema& s) { s.field("parameters", parameters_); }

void StateAnimator::DumpState(StateWriter& w) const {
  for (const AnimatorParameter& p : parameters_) w.write(p.name, static_cast<double>(p.value));
}

}  // namespace fc
