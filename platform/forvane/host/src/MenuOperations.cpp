// Operations of menus, the environment, the Session Report, undoable commands and files.
#include <algorithm>
#include <cstdarg>
#include <filesystem>

#include "HostInternal.hpp"
#include "OperationSupport.hpp"
#include "Operations.hpp"
#include "Vexmire/Vexmire.hpp"

namespace fvhost {
namespace internal {

// The visible text is everything before the first " ^", or the whole string when there is none.
// The icon is the first caret-led word made only of digits. For example, "Save ^q3 ^45" gives the
// text "Save" and the icon "45", because "q3" is skipped.
MenuItem ParseMenuItemText(const std::string& text, std::int32_t index) {
  MenuItem item;
  item.index = index;
  std::size_t marker = text.find(" ^");
  item.text = text.substr(0, marker);
  // The search follows every '^', including one not preceded by a space, and a word runs from the
  // caret to the next space or the end of the string.
  for (std::size_t at = text.find('^'); at != std::string::npos; at = text.find('^', at + 1)) {
    std::size_t end = text.find(' ', at);
    std::string word = text.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
    if (!word.empty() && std::all_of(word.begin(), word.end(), [](unsigned char c) { return c >= '0' && c <= '9'; })) {
      item.icon = word;
      break;
    }
  }
  return item;
}

}  // namespace internal

namespace ops {
namespace {

// Every string of a string list, from index 1 until the first missing one.
std::vector<std::string> ReadStringList(const std::string& libraryFile, std::int16_t listId) {
  // Without the module the list comes back empty, and RegisterMenu then refuses the menu.
  std::vector<std::string> strings;
  Vexmire::ModuleHandle module = VexmireOpenModuleFile(libraryFile.c_str());
  if (module == Vexmire::NoModule) return strings;
  // Indices stop below 0x7FFF, so the 16-bit index never wraps; the usual end is the first index
  // the module cannot give.
  for (std::int16_t index = 1; index < 0x7FFF; ++index) {
    Corbane::UniString text;
    if (!VexmireGetIndString_ParamAdapter(__FILE__, __LINE__, &text, listId, index, module, 0)) break;
    strings.push_back(convert::ToUtf8(text));
  }
  // The module is released only after every string has been copied out as UTF-8.
  VexmireRemoveModuleImageCache(module);
  ResModuleClosed(module);
  return strings;
}

// This is a linear search over the loaded add-ons; -1 means no add-on holds the token, and no menu
// matches -1.
int AddOnOfToken(const internal::HostState& host, API_Token token) {
  const auto& addOns = host.addOns;
  for (std::size_t i = 0; i < addOns.size(); ++i)
    if (addOns[i].token == token) return static_cast<int>(i);
  return -1;
}

}  // namespace

// The menu belongs to the add-on being run (currentAddOn), not to a token, so the gate is told the
// call needs none. The first string is the title and each further string is an item numbered from
// 1. Registering the same resource again for the same add-on overwrites the earlier entry instead
// of adding a second one.
HostError RegisterMenu(std::int16_t menuResourceId, std::int16_t, std::int32_t, std::int32_t) {
  internal::HostState* host = internal::CurrentState();
  if (host == nullptr) return FvErr_General;
  return ThroughGate<FvSlot_RegisterMenu>(*host, NoSubjects, 0,
      [&]() -> HostError {
        int addOn = host->currentAddOn;
        if (addOn < 0 || addOn >= static_cast<int>(host->addOns.size())) return FvErr_BadParameter;
        // The menu list is kept by the host, so it is built under host memory ownership.
        return AsHost([&]() -> HostError {
          std::vector<std::string> strings = ReadStringList(host->addOns[addOn].file, menuResourceId);
          if (strings.empty()) return FvErr_BadParameter;
          Menu menu;
          menu.addOn = addOn;
          menu.resourceId = menuResourceId;
          menu.title = strings[0];
          for (std::size_t i = 1; i < strings.size(); ++i)
            menu.items.push_back(internal::ParseMenuItemText(strings[i], static_cast<std::int32_t>(i)));
          auto& menus = host->menus;
          auto same = std::find_if(menus.begin(), menus.end(), [&](const Menu& m) {
            return m.addOn == addOn && m.resourceId == menuResourceId;
          });
          if (same != menus.end())
            *same = std::move(menu);
          else
            menus.push_back(std::move(menu));
          return FvErr_NoError;
        });
      },
      false);
}

// The menu must already be registered by the add-on that owns `token`; otherwise, or for a null
// handler, the call answers FvErr_BadParameter.
HostError InstallMenuHandler(API_Token token, std::int16_t menuResourceId, MenuHandlerProc handler) {
  internal::HostState* host = internal::CurrentState();
  if (host == nullptr) return FvErr_General;
  return ThroughGate<FvSlot_InstallMenuHandler>(*host, NoSubjects, token, [&]() -> HostError {
    if (handler == nullptr) return FvErr_BadParameter;
    int addOn = AddOnOfToken(*host, token);
    for (auto& menu : host->menus)
      if (menu.addOn == addOn && menu.resourceId == menuResourceId) {
        menu.handler = handler;
        return FvErr_NoError;
      }
    return FvErr_BadParameter;
  });
}

// Only FvQuery_MayLoad is answered 1; every other question gets 0. When the gate refuses, the
// error code itself is returned in place of an answer.
std::int32_t QueryAddOnEnvironment(API_Token token, std::int32_t question) {
  internal::HostState* host = internal::CurrentState();
  if (host == nullptr) return 0;
  std::int32_t answer = 0;
  HostError result = ThroughGate<FvSlot_QueryAddOnEnvironment>(*host, NoSubjects, token,
      [&]() -> HostError {
        answer = question == FvQuery_MayLoad ? 1 : 0;
        return FvErr_NoError;
      },
      false);
  return result == FvErr_NoError ? answer : result;
}

// withDialog (non-zero) asks for the line to be shown at once, in a dialog of
// its own. It is a 32-bit integer, not a bool, because the values follow it:
// va_start after a parameter that the call promotes is undefined behaviour.
HostError WriteReport(API_Token token, const Corbane::UniString* format, std::int32_t withDialog, ...) {
  internal::HostState* host = internal::CurrentState();
  if (host == nullptr) return FvErr_General;
  std::vector<std::string> subjects;
  HostError result = FvErr_NoError;
  // Not through ThroughGate, for the values that follow: the same catches here.
  try {
    // The UTF-8 format serves both as the call's subject and as the printf format used below.
    if (format) subjects.push_back(convert::ToUtf8(*format));
    result = host->BeginCall(FvOperation<FvSlot_WriteReport>::name, subjects, token);
    // A null format still passes through the gate with no subjects, so the call event records the
    // refusal.
    if (result == FvErr_NoError && format == nullptr) result = FvErr_BadParameter;
    if (result == FvErr_NoError) {
      Corbane::UniString line;
      va_list arguments;
      // va_end is paired with va_start on both the normal and the throwing path.
      va_start(arguments, withDialog);
      try {
        // subjects.front() exists here because a non-null format was pushed above.
        line = Corbane::UniString::VPrintf(subjects.front().c_str(), arguments);
      } catch (...) {
        va_end(arguments);
        throw;
      }
      va_end(arguments);
      host->AddReportLine(convert::ToUtf8(line), withDialog != 0);
    }
  } catch (const std::bad_alloc&) {
    result = FvErr_OutOfMemory;
  } catch (...) {
    result = FvErr_General;
  }
  // The call event is ended for every outcome, including refusals and caught exceptions.
  try {
    host->EndCall(FvOperation<FvSlot_WriteReport>::name, subjects, result);
  } catch (...) {
    // Without memory for the call event the call still answers what it did.
  }
  return result;
}

HostError CallUndoableCommand(API_Token token, const Corbane::UniString* name, UndoableCommandProc proc,
                              void* userData) {
  internal::HostState* host = internal::CurrentState();
  if (host == nullptr) return FvErr_General;
  // The subject is built only when the gate asks for it; a null name gives an empty subject
  // instead of a crash.
  auto subjects = [&] { return std::vector<std::string>{name ? convert::ToUtf8(*name) : std::string()}; };
  return ThroughGate<FvSlot_CallUndoableCommand>(*host, subjects, token, [&]() -> HostError {
    if (name == nullptr) return FvErr_BadParameter;
    return host->RunCommand(convert::ToUtf8(*name), proc, userData);
  });
}

HostError GetSpecialFolder(API_Token token, std::int32_t folder, Nostrel::Location* location) {
  internal::HostState* host = internal::CurrentState();
  if (host == nullptr) return FvErr_General;
  return ThroughGate<FvSlot_GetSpecialFolder>(*host, NoSubjects, token, [&]() -> HostError {
    // Only the data folder is supported; any other folder kind is a bad parameter.
    if (location == nullptr || folder != FvFolder_Data) return FvErr_BadParameter;
    std::string path = host->DataFolder();
    std::error_code error;
    // The error_code overload keeps is_directory from throwing; a path that cannot be examined
    // counts as no folder.
    if (!std::filesystem::is_directory(path, error)) return FvErr_General;
    *location = Nostrel::Location::FromPathBytes(path.c_str());
    return FvErr_NoError;
  });
}

}  // namespace ops
}  // namespace fvhost
