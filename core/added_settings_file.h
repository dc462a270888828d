#pragma once

#include <functional>
#include <string>

#include "core/added_settings.h"

// The file of the added functions' settings, tavik-counter.conf beside qx7150settings.ini
// (whose twenty lines never hold them): UTF-8 text, one "name=value" a line, lines beginning
// with "#" are comments. Lines that are not of that form, or too long, are passed over.

// The file's place: the folder of the settings file at `settingsPath`.
std::string addedSettingsPath(const std::string& settingsPath);

// Reads the settings of the file; a missing or unreadable file gives none (every added
// function off). Reads at most a bounded prefix of the file, never the whole of a huge one.
AddedSettings loadAddedSettings(const std::string& path);

// Runs after the new file is written and on the disk, before it takes the old one's place; false
// stops the save there, as a crash or a power cut would (tests put their faults here).
using BeforeReplace = std::function<bool()>;

// Writes every setting held, the ones this program does not know among them, replacing the
// file atomically: the new text goes to a file beside it, is synchronised to the disk and then
// renamed over it, so the file is always either the old one or the new one. False when the
// file could not be written; it is then left as it was.
bool saveAddedSettings(const AddedSettings& settings, const std::string& path,
                       const BeforeReplace& beforeReplace = {});

// Makes every later change of `settings` save them to `path` at once.
void keepAddedSettingsIn(AddedSettings& settings, const std::string& path);
