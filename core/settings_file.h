#pragma once

#include <string>

#include "core/instrument_state.h"

// The settings file: the twenty settings as text records, one per line, each ended by CR LF.
// The file's place is given by the caller (the per-user configuration folder).

// Writes the twenty records, replacing the file. Failures are silent: nothing is reported, and
// a save that fails leaves the file as it was.
void saveSettings(const InstrumentState& state, const std::string& path);

// Reads what it can of the twenty records into the record; every field whose record is
// missing, unreadable or does not fit keeps its value. Reads at most a bounded prefix of the
// file, never the whole of a huge one. Returns false when no settings file exists at `path`
// (the instrument's first start), true when one exists, readable or not.
bool loadSettings(InstrumentState& state, const std::string& path);
