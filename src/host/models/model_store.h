#pragma once
// The models of the resource store (PATH.glb), each read once and kept for the run. Reached as
// Host::current().service<ModelStore>(). A model that cannot be read is logged once, naming the
// file and the fault, and stays absent.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/models/model.h"

namespace fc::host {

class Host;

class ModelStore {
 public:
  explicit ModelStore(Host& host) : host_(host) {}
  const Model* find(std::string_view resourcePath);  // null when there is none or it is unreadable

 private:
  Host& host_;
  std::map<std::string, std::unique_ptr<Model>, std::less<>> models_;
};

}  // namespace fc::host
