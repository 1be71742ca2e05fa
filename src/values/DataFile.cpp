/*
 * Holds the data file's location and the CSV helpers shared by its writer and reader. These quote
 * one field, join a definition's five fields, and build and split the nested record that carries a
 * list's items inside the value field.
 */
#include "values/DataFile.hpp"

#include <algorithm>

#include "common/ByteSet.hpp"

namespace quarnel {

Nostrel::Location dataFileLocation;

Corbane::CStr PathText(const Nostrel::Location& location) { return location.ToPathBytes(); }

void AppendCsvField(Bytes& record, std::string_view field, bool quote) {
  static constexpr ByteSet quoted(",\"\r\n");
  // A field with none of the four bytes goes in as it is; say "hi" becomes "say ""hi""".
  if (!quote && std::none_of(field.begin(), field.end(), [](char byte) { return quoted.Holds(byte); })) {
    record.append(field);
    return;
  }
  record.push_back('"');
  for (char c : field) {
    if (c == '"') record.push_back('"');
    record.push_back(c);
  }
  record.push_back('"');
}

void SetDefinitionFields(Bytes& out, std::string_view groupName, std::string_view propertyName,
                         std::string_view valueTypeWord, std::string_view measureWord, std::string_view collectionWord) {
  out.clear();
  AppendCsvField(out, groupName);
  for (const std::string_view field : {propertyName, valueTypeWord, measureWord, collectionWord}) {
    out.push_back(',');
    AppendCsvField(out, field);
  }
}

void AppendNestedItem(Bytes& record, std::string_view item) {
  // The record's first item follows nothing; every later one a comma. An
  // empty first item is written "" and so never looks like no item.
  if (!record.empty()) record.push_back(',');
  AppendCsvField(record, item, item.empty());
}

bool SplitNestedRecord(std::string_view record, Array<Bytes>& items, Corbane::UIndex& count) {
  count = 0;
  // An empty record holds no items: count 0.
  if (record.empty()) return true;
  for (std::size_t at = 0;;) {
    // Entries are only ever added, so storage from an earlier record is reused, each item cleared
    // before it is filled.
    if (count == items.GetSize()) items.PushNew();
    Bytes& item = items[count++];
    item.clear();
    if (at < record.size() && record[at] == '"') {
      for (++at;; ++at) {
        if (at >= record.size()) return false;
        if (record[at] == '"') {
          // Inside quotes, a doubled quote stands for one quote.
          if (at + 1 < record.size() && record[at + 1] == '"') {
            ++at;
          } else {
            ++at;
            break;
          }
        }
        item.push_back(record[at]);
      }
    }
    // An unquoted item runs to the next comma. A trailing comma gives one more empty item, so "a,"
    // splits into a and an empty item.
    const std::size_t comma = std::min(record.find(',', at), record.size());
    item.append(record.substr(at, comma - at));  // text after a closing quote is kept, as in the file
    if (comma == record.size()) return true;
    at = comma + 1;
  }
}

}  // namespace quarnel
