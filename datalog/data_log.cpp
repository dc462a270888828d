#include "datalog/data_log.h"

// Placeholder bodies until the data log is built.
void pressStartLogKey(InstrumentState&, WindowServices&) {}
void pressEndLogKey(InstrumentState&, WindowServices&) {}
void pressRecallKey(InstrumentState&, WindowServices&) {}
void logTimerTick(InstrumentState&) {}
void writeLogLineIfDue(InstrumentState&, WindowServices&) {}
void closeLogFile(InstrumentState&) {}
