/*
 * Gives an option's shown text: the display variant's own text, or its value written out by
 * ItemText.
 */
#include "common/OptionText.hpp"

#include "common/ShownValue.hpp"

namespace quarnel {

using Corbane::UniString;

const UniString& OptionDisplayText(const API_SingleEnumerationVariant& option, UniString& written) {
  const API_Variant& display = option.displayVariant;
  // A display variant of string type is returned even when its text is empty, so it is never
  // rewritten.
  if (!display.uniStringValue.IsEmpty() || display.type == API_VariantString) return display.uniStringValue;
  written = ItemText(display, display.type);
  return written;
}

UniString OptionDisplayText(const API_SingleEnumerationVariant& option) {
  UniString written;
  return OptionDisplayText(option, written);
}

}  // namespace quarnel
