// Which IFC properties the new configuration holds at all, so that a row no
// definition of its element took is told apart from one whose property the
// element no longer has. Listed once, when the first such row is met: a run
// in which every row finds its definition makes no call for it.
#pragma once

#include "Corbane/Corbane.hpp"
#include "common/RowKey.hpp"

namespace quarnel {

class ConfiguredProperties {
 public:
  enum class Presence { Configured, NotConfigured, Unknown };

  Presence Of(const RowKey& key);

 private:
  void List();

  bool listed_ = false;
  bool complete_ = false;
  Corbane::HashTable<RowKey, bool> keys_;
};

}  // namespace quarnel
