#pragma once

#include "remote/scpi_command.h"

// The generator's commands: SOURce:FUNCtion, SOURce:FREQuency, SOURce:VOLTage with its UNIT,
// OUTPut[:STATe] and OUTPut:CHANnel, each with its query. Where the instrument has no
// generator each answers -241.

void setSourceFunction(ScpiCall& call);
void querySourceFunction(ScpiCall& call);
void setSourceTwoTone(ScpiCall& call);
void querySourceTwoTone(ScpiCall& call);
void setSourceFrequency(ScpiCall& call);
void querySourceFrequency(ScpiCall& call);
void setSourceLevel(ScpiCall& call);
void querySourceLevel(ScpiCall& call);
void setSourceUnit(ScpiCall& call);
void querySourceUnit(ScpiCall& call);
void setOutputState(ScpiCall& call);
void queryOutputState(ScpiCall& call);
void setOutputChannel(ScpiCall& call);
void queryOutputChannel(ScpiCall& call);

// *RST's part: the output off, the generator's factory settings, the level in dBFS.
void resetGenerator(ScpiCall& call);
