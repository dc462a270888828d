#include "remote/scpi_error.h"

std::string_view scpiErrorText(int code) {
  switch (code) {
    case scpi_error::kNone:
      return "No error";
    case scpi_error::kCommand:
      return "Command error";
    case scpi_error::kSyntax:
      return "Syntax error";
    case scpi_error::kDataType:
      return "Data type error";
    case scpi_error::kParameterNotAllowed:
      return "Parameter not allowed";
    case scpi_error::kMissingParameter:
      return "Missing parameter";
    case scpi_error::kMnemonicTooLong:
      return "Program mnemonic too long";
    case scpi_error::kUndefinedHeader:
      return "Undefined header";
    case scpi_error::kInvalidSuffix:
      return "Invalid suffix";
    case scpi_error::kSuffixNotAllowed:
      return "Suffix not allowed";
    case scpi_error::kCharacterDataTooLong:
      return "Character data too long";
    case scpi_error::kParameter:
      return "Parameter error";
    case scpi_error::kSettingsConflict:
      return "Settings conflict";
    case scpi_error::kDataOutOfRange:
      return "Data out of range";
    case scpi_error::kIllegalParameterValue:
      return "Illegal parameter value";
    case scpi_error::kDataStale:
      return "Data corrupt or stale";
    case scpi_error::kHardware:
      return "Hardware error";
    case scpi_error::kHardwareMissing:
      return "Hardware missing";
    case scpi_error::kQueueOverflow:
      return "Queue overflow";
    case scpi_error::kInputBufferOverrun:
      return "Input buffer overrun";
    default:
      return "Unknown error";
  }
}
