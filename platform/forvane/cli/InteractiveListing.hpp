// The project as the interactive session lists it: first a summary that fits
// a screen (each group with its size), then, on request, one part whole.
#pragma once

#include <iosfwd>
#include <string>

#include "ForvaneHost/Model.hpp"

namespace fvcli {

// "1 element", "3 elements".
std::string Count(std::size_t n, const std::string& thing);

// The classification systems with their numbers of items, each property group
// numbered from 1 with its numbers of definitions and of elements that hold
// values in it, and the elements by type.
std::string ProjectSummary(const fvhost::Project& project);

// Group `number` (from 1, as in the summary) whole: its definitions as --list
// shows them, then every value that an element holds in it. Empty for a
// number that names no group.
std::string GroupWhole(const fvhost::Project& project, std::size_t number);

}  // namespace fvcli
