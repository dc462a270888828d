#pragma once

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

// Writes every setting held, the ones this program does not know among them, replacing the
// file. False when the file could not be written; it is then left as it was.
bool saveAddedSettings(const AddedSettings& settings, const std::string& path);
