// Step 6: the data file read back record by record, one element's rows at a
// time, and each value set again on the element's re-imported definition of
// the same group and property name. Runs inside the undoable command
// "Import Property Values"; the file is deleted at the end whatever happened.
#include "values/ValueImport.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "common/LossSummary.hpp"
#include "common/Narrow.hpp"
#include "common/RowKey.hpp"
#include "common/TypeChange.hpp"
#include "common/TypeWords.hpp"
#include "host/HostApi.hpp"
#include "host/IfcGroup.hpp"
#include "host/Report.hpp"
#include "run/Config.hpp"
#include "run/RunStatus.hpp"
#include "values/ConfiguredProperties.hpp"
#include "values/DataFile.hpp"
#include "values/DataFileHold.hpp"
#include "values/DataFileReader.hpp"
#include "values/DefinitionMemo.hpp"
#include "values/RowValue.hpp"
#include "values/ValueFill.hpp"

namespace quarnel {

namespace {

constexpr const char* importStep = "Import Property Values";
constexpr const char* notRestored = "not restored";

// Row key -> the row's texts, for the element being restored.
using ElementRows = Corbane::HashTable<RowKey, RowTexts>;

// A value that is not restored, on its own report line: the step goes on
// with the others and is partial.
void MarkPartial() noexcept { importPropertyValuesStatus = Outcome::Partial; }

// Why values are not restored, as the summary lines say it.
namespace why {
constexpr const char* notConfigured = "the property is not in the new configuration";
constexpr const char* notAvailable = "the property is no longer available for the elements";
constexpr const char* notConfiguredOrAvailable =
    "the property is not in the new configuration or not available for the elements";
constexpr const char* unmatched = "their definitions could not be matched";
constexpr const char* collection = "the collection type changed";
constexpr const char* valueType = "the value type changed";
constexpr const char* measure = "the measure type changed";
constexpr const char* unreadable = "they cannot be read";
constexpr const char* optionGone = "their options are no longer offered";
constexpr const char* refused = "the host did not take them";
constexpr const char* cut = "they are cut short in the data file";
constexpr const char* tooLong = "they are longer than the data file takes";
}  // namespace why

// Whether a row was written from a definition of the kind it meets now: its
// three words are that definition's. Nearly every row is, and is told so
// without more.
bool WordsAre(const RowTexts& row, const API_PropertyDefinition& definition) noexcept {
  return std::string_view(row.collection) == CollectionWord(definition.collectionType) &&
         std::string_view(row.valueType) == ValueTypeWord(definition.valueType) &&
         std::string_view(row.measure) == MeasureWord(definition.measureType);
}

// Sets one element's rows on its definitions. Kept for the whole step, so that
// its tables keep their storage from element to element.
class ElementRestore final : ValueFill::Problems {
 public:
  explicit ElementRestore(LossSummary& losses) noexcept : losses_(losses) {}

  // `elementText` may be null: the guid text is then made from its bytes when
  // a report line needs it, which a successful restore never does.
  void Apply(const char* elementBytes, const UniString* elementText, ElementRows& rows) {
    element_ = Guid2APIGuid(Corbane::Guid(elementBytes));
    elementBytes_ = elementBytes;
    elementText_ = elementText;
    rows_ = &rows;
    taken_ = 0;
    unmatched_.Clear();
    Array<API_PropertyDefinition> definitions;
    if (HostError error = host::GetElementPropertyDefinitions(element_, definitions); error != FvErr_NoError) {
      Report(error, "Import Property Values: GetPropertyDefinitions of element ", Name(ElementText()),
             " failed with error code %d");
      MarkPartial();
      return;
    }
    for (Corbane::UIndex place = 0; place < definitions.GetSize(); ++place) Restore(place, definitions[place]);
    if (taken_ < rows.GetSize()) ReportRowsNotTaken();
  }

 private:
  void Restore(Corbane::UIndex place, const API_PropertyDefinition& definition) {
    API_PropertyGroup group;
    group.guid = definition.groupGuid;
    if (HostError error = host::GetPropertyGroup(group); error != FvErr_NoError) {
      Report(error, "Import Property Values: GetPropertyGroup of element ", Name(ElementText()), " for property ",
             Name(definition.name), " failed with error code %d");
      MarkPartial();
      unmatched_.Push(definition.name);
      return;
    }
    if (taken_ == rows_->GetSize()) return;  // every row has found its definition
    const RowKey* key = KeyOf(place, definition, group.name);
    if (key == nullptr) return;  // not an IFC property
    RowTexts* row = rows_->GetPtr(*key);
    if (row == nullptr || row->taken) return;
    row->taken = true;
    ++taken_;
    const Conversion conversion = WordsAre(*row, definition) ? Conversion{} : ConversionBetween(KindOf(*row), {
        definition.collectionType, definition.valueType, definition.measureType});
    if (conversion.Kept())
      SetValue(*row, conversion, group.name, definition);
    else
      NotRestored(conversion.fit, *row, group.name, definition);
  }

  UniString ElementText() const { return elementText_ != nullptr ? *elementText_ : UniString(elementBytes_); }

  // The row key of an IFC property, null for any other; made the first time
  // the definition is met.
  const RowKey* KeyOf(Corbane::UIndex place, const API_PropertyDefinition& definition, const UniString& groupName) {
    const DefinitionKey& known = keys_.Of(place, definition, [&](DefinitionKey& made) {
      made.ifc = IsIfcGroupName(groupName);
      SetRowKey(made.key, groupName, definition.name);
    });
    return known.ifc ? &known.key : nullptr;
  }

  void SetValue(const RowTexts& row, const Conversion& conversion, const UniString& groupName,
                const API_PropertyDefinition& definition) {
    ElementPropertyRecord& property = FreshRecord(definition);
    setting_ = {&row, &groupName, &definition, false};
    if (!fill_.Fill(property.value, row, definition, conversion, *this)) return;
    if (HostError error = host::SetProperty(element_, property); error != FvErr_NoError) {
      Report(error, "Import Property Values: SetProperty of element ", Name(ElementText()), " for ", Name(groupName),
             " - ", Name(definition.name), " failed with error code %d");
      Report(FvErr_NoError, "Import Property Values: value ", Shown(ShownValue(row)), " of element ",
             Name(ElementText()), " for ", Name(groupName), " - ", Name(definition.name), " not restored");
      Lost(groupName, definition.name, why::refused);
    }
  }

  // One record for the whole step, made as a fresh one for the definition:
  // its texts keep their storage from value to value.
  ElementPropertyRecord& FreshRecord(const API_PropertyDefinition& definition) {
    ElementPropertyRecord& property = property_;
    property.definition = definition;
    property.status = ElementPropertyRecord().status;
    API_Variant& single = property.value.singleVariant;
    single.type = definition.valueType;
    single.intValue = 0;
    single.doubleValue = 0.0;
    single.boolValue = false;
    single.uniStringValue = UniString();
    single.guidValue = APINullGuid;
    property.value.listVariant.Clear();
    property.value.variantStatus = API_ValueNormal;
    property.isDefault = false;
    return property;
  }

  // A value whose definition changed in a way that no value of the old kind
  // survives exactly: named with the kind it had and has.
  void NotRestored(Fit fit, const RowTexts& row, const UniString& groupName, const API_PropertyDefinition& definition) {
    const char* what = "measure type";
    const char* reason = why::measure;
    const Bytes* was = &row.measure;
    const char* now = MeasureWord(definition.measureType);
    if (fit == Fit::Collection) {
      what = "collection type", reason = why::collection, was = &row.collection;
      now = CollectionWord(definition.collectionType);
    } else if (fit == Fit::ValueType) {
      what = "value type", reason = why::valueType, was = &row.valueType, now = ValueTypeWord(definition.valueType);
    }
    Report(FvErr_NoError, "Import Property Values: ", what, " of element ", Name(ElementText()), " for ",
           Name(groupName), " - ", Name(definition.name), " changed from ",
           Name(was->empty() ? UniString("(none)") : Widen(*was)), " to ",
           Name(UniString(now)), "; value ", Shown(ShownValue(row)), " not restored");
    Lost(groupName, definition.name, reason);
  }

  void Unreadable() override {
    Report(FvErr_NoError, "Import Property Values: value ", Shown(ShownValue(*setting_.row)), " of element ",
           Name(ElementText()), " for ", Name(*setting_.groupName), " - ", Name(setting_.definition->name),
           " cannot be read; value not restored");
    Lost(*setting_.groupName, setting_.definition->name, why::unreadable);
  }

  void OptionGone(std::string_view optionText) override {
    Report(FvErr_NoError, "Import Property Values: option ", Shown(QuotedText(Widen(optionText))), " of ",
           Name(*setting_.groupName), ":", Name(setting_.definition->name),
           " is no longer offered; it is not restored on element ", Name(ElementText()));
    // One value, however many of its options are gone.
    if (!setting_.optionGone) Lost(*setting_.groupName, setting_.definition->name, why::optionGone);
    setting_.optionGone = true;
  }

  void Lost(const UniString& groupName, const UniString& propertyName, const char* reason) {
    MarkPartial();
    losses_.Count(groupName, propertyName, reason);
  }

  // Each row that no definition of the element took, in file order, with its
  // value, so that nothing the user set is lost without a word.
  void ReportRowsNotTaken() {
    struct NotTaken {
      const RowKey* key;
      const RowTexts* row;
    };
    Array<NotTaken> rows;
    rows_->ForEach([&rows](const RowKey& key, const RowTexts& row) {
      if (!row.taken) rows.Push({&key, &row});
    });
    std::sort(rows.begin(), rows.end(), [](const NotTaken& a, const NotTaken& b) { return a.row->order < b.row->order; });
    for (const NotTaken& entry : rows) ReportRowNotTaken(*entry.key, *entry.row);
  }

  void ReportRowNotTaken(const RowKey& key, const RowTexts& row) {
    Bytes group, property;
    SplitRowKey(key, group, property);
    const UniString groupName = Widen(group), propertyName = Widen(property);
    const char* reason = nullptr;
    const char* whyNot = WhyNotTaken(key, propertyName, reason);
    Report(FvErr_NoError, "Import Property Values: property ", Name(groupName), ":", Name(propertyName),
           " of element ", Name(ElementText()), whyNot, "; value ", Shown(ShownValue(row)), " not restored");
    Lost(groupName, propertyName, reason);
  }

  const char* WhyNotTaken(const RowKey& key, const UniString& propertyName, const char*& reason) {
    // The definition may be there, under a group that could not be read.
    if (std::find(unmatched_.begin(), unmatched_.end(), propertyName) != unmatched_.end()) {
      reason = why::unmatched;
      return " could not be matched to its definition";
    }
    switch (configured_.Of(key)) {
      case ConfiguredProperties::Presence::Configured:
        reason = why::notAvailable;
        return " is no longer available for this element";
      case ConfiguredProperties::Presence::NotConfigured:
        reason = why::notConfigured;
        return " is not in the new configuration";
      case ConfiguredProperties::Presence::Unknown: break;
    }
    reason = why::notConfiguredOrAvailable;
    return " is not in the new configuration or not available for this element";
  }

  LossSummary& losses_;
  API_Guid element_;
  const char* elementBytes_ = "";
  const UniString* elementText_ = nullptr;
  ElementRows* rows_ = nullptr;
  Corbane::UIndex taken_ = 0;
  Array<UniString> unmatched_;  // definitions of the element whose group could not be read
  struct DefinitionKey {
    bool ifc = false;
    RowKey key;
  };
  DefinitionMemo<DefinitionKey> keys_;
  // The value being set, for what ValueFill tells.
  struct Setting {
    const RowTexts* row = nullptr;
    const UniString* groupName = nullptr;
    const API_PropertyDefinition* definition = nullptr;
    bool optionGone = false;
  } setting_;
  ValueFill fill_;
  ElementPropertyRecord property_;  // the value being set
  ConfiguredProperties configured_;
};

// Takes one record into the current element's rows; a key already there keeps
// its first row. The table with its rows and the key keep their storage from
// record to record and from element to element, so that reading the file of
// a whole project allocates next to nothing per record.
class RecordGrouping {
 public:
  explicit RecordGrouping(LossSummary& losses) noexcept : restore_(losses) {}

  void Take(const DataFileReader& record) {
    const std::string_view element = record.Field(0);
    if (element != std::string_view(currentElement_)) {
      if (!rows_.IsEmpty()) Apply();
      currentElement_.assign(element);
    }
    SetRowKey(key_, record.Field(1), record.Field(2));
    const Corbane::UIndex order = rows_.GetSize();
    rows_.AddFilled(key_, [&record, order](RowTexts& row) {
      row.valueType.assign(record.Field(3));
      row.measure.assign(record.Field(4));
      row.collection.assign(record.Field(5));
      row.valueText.assign(record.Field(6));
      row.valueQuoted = record.FieldQuoted(6);
      row.taken = false;
      row.order = order;
    });
  }

  // The rows of the element collected last.
  void Finish() {
    if (!rows_.IsEmpty()) Apply();
  }

 private:
  void Apply() {
    restore_.Apply(currentElement_.c_str(), nullptr, rows_);
    rows_.RemoveAllKeepingStorage();
  }

  Bytes currentElement_;
  RowKey key_;
  ElementRows rows_;
  ElementRestore restore_;
};

// A record the writer did not finish, or one longer than it writes, is never
// applied: its value may be cut. It is named by its element and property
// when its first fields are whole, else by its place in the file.
void ReportFlawedRecord(const DataFileReader& record, Corbane::UIndex number, LossSummary& losses) {
  MarkPartial();
  const bool cut = record.State() == DataFileReader::Record::Cut;
  if (record.WholeFieldCount() > 2) {
    const UniString group = record.FieldText(1), property = record.FieldText(2);
    Report(FvErr_NoError, "Import Property Values: value of element ", Name(record.FieldText(0)), " for property ",
           Name(group), ":", Name(property),
           cut ? " is cut short in the data file" : " is longer than the data file takes", "; value not restored");
    losses.Count(group, property, cut ? why::cut : why::tooLong);
    return;
  }
  char digits[24];
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, number);
  Report(FvErr_NoError, "Import Property Values: record ", Shown(Widen(std::string_view(digits, end.ptr))),
         " of the data file", cut ? " is cut short" : " is longer than the data file takes", "; it is not restored");
}

// Records of one element are consecutive; a change of element guid text
// closes the previous element's rows.
void RestoreFromRecords(DataFileReader& reader, LossSummary& losses) {
  RecordGrouping grouping(losses);
  Corbane::UIndex number = 0;
  while (reader.Next()) {
    ++number;
    if (reader.State() != DataFileReader::Record::Whole)
      ReportFlawedRecord(reader, number, losses);
    else if (reader.FieldCount() >= valueRowFieldCount)  // shorter ones are never written
      grouping.Take(reader);
  }
  grouping.Finish();
}

// The file is not what the export wrote: it was cut, emptied or edited
// since. Nothing of it is read, it stays, and the step fails.
void ReportChangedFile() {
  Report(FvErr_NoError, "Import Property Values: the data file ", Name(dataFileLocation.ToDisplayText()),
         " is not as the export wrote it; nothing is read from it and it is kept; undoing this run's steps back to "
         "\"Delete Property Groups\" gives back every value");
  importPropertyValuesStatus = Outcome::Failed;
}

// Reads the records the export wrote, as far as it wrote them; false when
// reading stopped short of that.
bool RestoreFromTheHeldFile() {
  DataFileReader reader;
  reader.OpenHeld(dataFileHold.WrittenDescriptor(), dataFileHold.Content().length);
  LossSummary losses(importStep, notRestored);
  RestoreFromRecords(reader, losses);
  losses.Report();
  if (reader.ReadToTheEnd()) return true;
  Report(FvErr_NoError, "Import Property Values: the data file ", Name(dataFileLocation.ToDisplayText()),
         " could not be read to its end; it is kept, and the values after its last whole record are not restored");
  MarkPartial();
  return false;
}

}  // namespace

void applyElementRows(UniString elementGuidText, RowTable rows) {
  enum EntryField : Corbane::UIndex { ValueTypeEntry, MeasureEntry, CollectionEntry, ValueTextEntry, EntryFieldCount };
  ElementRows texts;
  rows.ForEach([&texts](const RowKey& key, const Array<UniString>& entry) {
    if (entry.GetSize() < EntryFieldCount) return;  // as if absent: such an entry restores nothing
    texts.AddFilled(key, [&entry, order = texts.GetSize()](RowTexts& row) {
      row.order = order;
      NarrowInto(row.valueType, entry[ValueTypeEntry]);
      NarrowInto(row.measure, entry[MeasureEntry]);
      NarrowInto(row.collection, entry[CollectionEntry]);
      NarrowInto(row.valueText, entry[ValueTextEntry]);
    });
  });
  LossSummary losses(importStep, notRestored);
  ElementRestore(losses).Apply(Narrow(elementGuidText).Get(), &elementGuidText, texts);
  losses.Report();
}

HostError Config::restoreValuesFromDataFile() {
  bool keepFile = true;
  if (!dataFileHold.HasWritten()) {
    Report(FvErr_NoError, "Import Property Values: IFC+SG Data file (csv) could not be opened!");
  } else if (!dataFileHold.WrittenIsIntact()) {
    ReportChangedFile();
  } else {
    keepFile = !RestoreFromTheHeldFile();
    if (importPropertyValuesStatus < Outcome::Partial) importPropertyValuesStatus = Outcome::Done;
  }
  // Only the run's own file goes: whatever else stands at its name stays.
  if (keepFile)
    dataFileHold.Release();
  else
    DiscardDataFile();
  return FvErr_NoError;
}

}  // namespace quarnel
