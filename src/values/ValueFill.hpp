// A row's value made into the value a re-imported definition holds: read by
// the words it was written with, converted exactly where the definition's
// kind changed in a way that keeps every value (common/TypeChange.hpp), a
// choice found again by its option's shown value.
#pragma once

#include <string_view>

#include "Corbane/Corbane.hpp"
#include "Forvane/Records.hpp"
#include "common/TypeChange.hpp"
#include "values/RowValue.hpp"

namespace quarnel {

class ValueFill {
 public:
  // What keeps a value from being set whole, told as it is met.
  class Problems {
   public:
    virtual ~Problems() = default;
    virtual void Unreadable() = 0;
    // One option of the value that the definition no longer offers.
    virtual void OptionGone(std::string_view optionText) = 0;
  };

  // Fills `value`; false when nothing of the row can be set. The options of
  // a multiple choice that are still offered are set without those that are not.
  bool Fill(API_PropertyValue& value, const RowTexts& row, const API_PropertyDefinition& definition,
            const Conversion& conversion, Problems& problems);

 private:
  bool FillItems(API_PropertyValue& value, const RowTexts& row, const API_PropertyDefinition& definition,
                 const Conversion& conversion, Problems& problems);
  // The last option whose shown value is the text.
  const API_SingleEnumerationVariant* OptionShowing(const API_PropertyDefinition& definition, std::string_view text);

  Corbane::Array<Bytes> items_;  // of a list or multiple choice; they keep their storage from row to row
  UniString optionText_;         // an option's shown value, when written out
};

}  // namespace quarnel
