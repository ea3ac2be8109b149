// The options as the Options dialog edits them: read from section "options"
// when the dialog opens, and written back, every key in the dialog's order,
// when the user is done. The command line's "options" commands share the
// encoding rules kept here.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/options.h"
#include "core/session.h"

namespace quarvel {

// The kind of an OptionCache key (matched without regard to case); Text for others.
OptionKind optionKind(std::string_view key);

// The keys in the order the dialog writes them.
const std::vector<std::string>& optionWriteOrder();

// The dialog's values as the settings hold them: check boxes 0 or 1 (any other
// stored number counts as ticked), oMark 1 when missing, texts as stored, and
// tMark and tNumSep with code 255 turned back into spaces. MapperList is left empty.
OptionCache loadOptionsForm(const std::filesystem::path& ini);

// The stored text of each key for the given values, in the dialog's write order:
// check boxes "0" or "1", oMark "0", "1" or "2", tMark and tNumSep with their
// spaces as code 255.
std::vector<std::pair<std::string, std::string>> storedOptions(const OptionCache& form);

// Writes every option of the form into the settings file in one replacement (all
// or nothing), then refreshes the session's cache from the form; the cache keeps
// the plain spaces of tMark and tNumSep and its own MapperList. Throws FileError
// when the file cannot be written; the file and the cache then stay as they were.
void saveOptionsForm(Session& s, const OptionCache& form);

}  // namespace quarvel
