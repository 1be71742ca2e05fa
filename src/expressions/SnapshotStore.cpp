/*
 * Defines the snapshot tables as globals and gives two calls that cover all seven of them: one
 * clears them, and the other tells whether each one is empty.
 */
#include "expressions/SnapshotStore.hpp"

namespace quarnel {

using Corbane::Array;
using Corbane::HashTable;
using Corbane::UniString;

HashTable<RowKey, Array<UniString>> savedExpressions;
HashTable<RowKey, Array<API_SingleEnumerationVariant>> savedOptionSets;
HashTable<RowKey, UniString> savedDefaultOptions;
HashTable<RowKey, API_PropertyValue> savedDefaultValues;
HashTable<RowKey, Array<UniString>> savedDefaultChoices;
HashTable<RowKey, ValueKind> savedDefaultKinds;
Array<SavedDefinition> savedDefinitions;

void EmptySnapshotStore() noexcept {
  savedExpressions.Clear();
  savedOptionSets.Clear();
  savedDefaultOptions.Clear();
  savedDefaultValues.Clear();
  savedDefaultChoices.Clear();
  savedDefaultKinds.Clear();
  savedDefinitions.Clear();
}

// False when even one table holds an entry, for example a lone savedDefinitions row.
bool SnapshotStoreIsEmpty() noexcept {
  return savedExpressions.IsEmpty() && savedOptionSets.IsEmpty() && savedDefaultOptions.IsEmpty() &&
         savedDefaultValues.IsEmpty() && savedDefaultChoices.IsEmpty() && savedDefaultKinds.IsEmpty() &&
         savedDefinitions.IsEmpty();
}

}  // namespace quarnel
