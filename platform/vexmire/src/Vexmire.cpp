/*
 * Opens a module's resource image and answers lookups in it. A module is reached either from an
 * address inside it, through the file that dladdr reports, or from a path. The ELF section named
 * kSectionName is read whole into a Corbane block, checked by ImageView::Open and given to
 * AddModule, which returns the handle. Lookups by id, by name and of indexed strings, and the
 * listing, all go through FindImage. For an unknown handle they answer null, false or an empty
 * list.
 */
#include "Vexmire/Vexmire.hpp"

#include <dlfcn.h>

#include <new>

#include "ByteSource.hpp"
#include "Corbane/Memory.hpp"
#include "ElfSection.hpp"
#include "ImageFormat.hpp"
#include "ModuleTable.hpp"
#include "StringList.hpp"

using vexmire_image::ImageEntry;

namespace {

// The section's bytes in a Corbane block, or null when they cannot all be
// read or there is no memory for them.
std::uint8_t* ReadSection(const vexmire_image::ByteSource& file, const vexmire_image::SectionPlace& place) {
  // A zero-size section still gets a one-byte block, so a null result means a failed allocation or
  // read, never an empty section.
  auto* image = static_cast<std::uint8_t*>(Corbane::TryAllocate(place.size == 0 ? 1 : place.size));
  if (image == nullptr) return nullptr;
  if (file.ReadAt(place.offset, image, place.size)) return image;
  Corbane::Free(image);
  return nullptr;
}

bool FindEntry(Vexmire::ModuleHandle module, Vexmire::UInt32 type, Vexmire::Int32 id, ImageEntry& entry) {
  const vexmire_runtime::Module* open = vexmire_runtime::FindImage(module);
  return open != nullptr && open->view.Find(type, id, entry);
}

const void* Answer(const ImageEntry& entry, Vexmire::UInt32* size) {
  // size may be null when the caller wants only the data.
  if (size != nullptr) *size = entry.size;
  return entry.data;
}

}  // namespace

Vexmire::ModuleHandle VexmireInitModuleImageCache(const void* addressInModule) {
  Dl_info info{};
  // A null address, an address dladdr cannot place, or a module with no file name all give
  // NoModule.
  if (addressInModule == nullptr || ::dladdr(addressInModule, &info) == 0 || info.dli_fname == nullptr)
    return Vexmire::NoModule;
  return VexmireOpenModuleFile(info.dli_fname);
}

Vexmire::ModuleHandle VexmireOpenModuleFile(const char* path) {
  const vexmire_image::FileByteSource file(path);
  vexmire_image::SectionPlace place;
  if (!file.IsOpen() || vexmire_image::FindElfSection(file, vexmire_image::kSectionName, place) !=
                            vexmire_image::ElfStatus::Found)
    return Vexmire::NoModule;
  // Sizes above 0xFFFFFFFF are refused before any allocation, so the narrowing cast below loses no
  // bits.
  if (place.size > 0xFFFFFFFFu) return Vexmire::NoModule;  // image offsets are 32-bit

  std::uint8_t* image = ReadSection(file, place);
  vexmire_image::ImageView view;
  if (image == nullptr) return Vexmire::NoModule;
  // On any failure after the read, the block is freed here; on success it is handed to AddModule.
  if (vexmire_image::ImageView::Open(image, place.size, view) != vexmire_image::ImageStatus::Valid) {
    Corbane::Free(image);
    return Vexmire::NoModule;
  }
  try {
    return vexmire_runtime::AddModule(image, static_cast<std::uint32_t>(place.size), view);
  } catch (const std::bad_alloc&) {  // no room in the table of modules: the module is not opened
    Corbane::Free(image);
    return Vexmire::NoModule;
  }
}

bool VexmireGetIndString_ParamAdapter(const char* /*sourceFile*/, Vexmire::Int32 /*sourceLine*/, Corbane::UniString* target,
                                      Vexmire::Int16 listId, Vexmire::Int16 index, Vexmire::ModuleHandle module,
                                      Vexmire::Int32 strType) {
  // Only strType 0 is served, and index counts from 1: zero or a negative index is refused before
  // any lookup.
  if (target == nullptr || strType != 0 || index < 1) return false;
  ImageEntry list;
  if (!FindEntry(module, Vexmire::ResType("STRS"), listId, list)) return false;
  vexmire_image::StringRef found;
  // The 16-bit index is widened after the check above, so it is always 1 to 32767.
  if (!vexmire_image::FindIndexedString(list.data, list.size, static_cast<std::uint32_t>(index), found)) return false;
  *target = Corbane::UniString(found.text, found.length, Corbane::CC_UTF8);
  return true;
}

const void* VexmireGetResource(Vexmire::ModuleHandle module, Vexmire::UInt32 type, Vexmire::Int32 id,
                               Vexmire::UInt32* size) {
  ImageEntry entry;
  return FindEntry(module, type, id, entry) ? Answer(entry, size) : nullptr;
}

const void* VexmireGetNamedResource(Vexmire::ModuleHandle module, Vexmire::UInt32 type, const char* name,
                                    Vexmire::UInt32* size) {
  const vexmire_runtime::Module* open = vexmire_runtime::FindImage(module);
  ImageEntry entry;
  return open != nullptr && open->view.FindNamed(type, name, entry) ? Answer(entry, size) : nullptr;
}

Corbane::Array<Vexmire::ResourceInfo> VexmireListResources(Vexmire::ModuleHandle module) {
  Corbane::Array<Vexmire::ResourceInfo> resources;
  const vexmire_runtime::Module* open = vexmire_runtime::FindImage(module);
  if (open == nullptr) return resources;
  resources.Reserve(open->view.Count());
  for (std::uint32_t i = 0; i < open->view.Count(); ++i) {
    const ImageEntry entry = open->view.EntryAt(i);
    resources.Push(Vexmire::ResourceInfo{entry.type, entry.id,
                                         Corbane::UniString(entry.name, entry.nameLength, Corbane::CC_UTF8), entry.size});
  }
  return resources;
}

void VexmireRemoveModuleImageCache(Vexmire::ModuleHandle module) { vexmire_runtime::RemoveImage(module); }

void ResModuleClosed(Vexmire::ModuleHandle module) { vexmire_runtime::CloseModule(module); }

Vexmire::Int32 VexmireOpenModuleCount() { return vexmire_runtime::OpenModuleCount(); }
