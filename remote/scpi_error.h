#pragma once

#include <string_view>

// The error numbers a remote client reads from SYSTem:ERRor?, with the standard texts of bench
// instruments. Negative numbers are the standard ones; 0 is "No error".
namespace scpi_error {
inline constexpr int kNone = 0;
inline constexpr int kCommand = -100;              // a byte that is not printable ASCII
inline constexpr int kSyntax = -102;               // a message that does not parse
inline constexpr int kDataType = -104;             // a string where a number belongs
inline constexpr int kParameterNotAllowed = -108;  // more parameters than the command takes
inline constexpr int kMissingParameter = -109;
inline constexpr int kMnemonicTooLong = -112;  // a header mnemonic over 12 characters
inline constexpr int kUndefinedHeader = -113;
inline constexpr int kInvalidSuffix = -131;         // a unit of another quantity than the number's
inline constexpr int kSuffixNotAllowed = -138;      // a unit on a number that takes none
inline constexpr int kCharacterDataTooLong = -144;  // a keyword parameter over 12 characters
inline constexpr int kParameter = -220;             // a parameter of the wrong kind
inline constexpr int kSettingsConflict = -221;      // asked of a function that is off
inline constexpr int kDataOutOfRange = -222;
inline constexpr int kIllegalParameterValue = -224;
inline constexpr int kDataStale = -230;        // no fresh reading to answer with
inline constexpr int kHardware = -240;         // the input stopped while a query waited
inline constexpr int kHardwareMissing = -241;  // no input device to measure with
inline constexpr int kQueueOverflow = -350;
inline constexpr int kInputBufferOverrun = -363;  // a line longer than the server takes
}  // namespace scpi_error

// The standard text of an error number; "Unknown error" for a number not listed above.
std::string_view scpiErrorText(int code);
