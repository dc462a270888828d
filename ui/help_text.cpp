#include "ui/help_text.h"

namespace {

constexpr std::array<std::string_view, kHelpLineCount> kHelpLines = {
    "     Help with Orrelin Laboratories QX-7150 Frequency Counter / ACVM",
    "                                    rev. 1.04  build 21-Aug-04",
    " ",
    "   COUNTER MODE - Traditional mode uses pulse counting methods on the raw",
    "   audio data, using the trig threshold value (editable in the display text",
    "   box on the left). ",
    "     FFT mode does a spectrum analysis, picks the peak frequency and then",
    "   calculates which frequency bin of the FFT data it is in. Accuracy is enhanced",
    "   by averaging multiple readings with the AVE freq button or by using LF mode",
    "   (low frequency, good for 10-5000 Hz) which drops the sample rate from 44100",
    "   to 11025 samples/sec to narrow the frequency bin width. For most applications",
    "   the FFT mode is best.",
    " ",
    "   AVE, LOCK - averages the frequency readout values over the number of times",
    "   shown in the right hand editable text window called AVE COUNT. 30 is the default",
    "   but 2-1000 may be used. If the frequency readings deviate much the AVE function",
    "   will not autolock in. In that case use the LOCK button to force it not to reset.",
    "   The AVE function is sophisticated such that if an external frequency source is",
    "   moved more than 1% (by the operator intentionally changing it) then the AVE function",
    "   resets itself and starts over. This is indicated by the Orange lock light in the",
    "   middle of the display.",
    " ",
    "   HZ-MS - Changes from a frequency readout to a period readout. ms/us conversion is",
    "   automatic depending on frequency.",
    " ",
    "   0/0.00 - sets whether the frequency readout is integer only or fractional.",
    " ",
    "   L/R - selects whether the Left or Right channel of the soundcard is sampled.",
    " ",
    "   ",
    "   ACVM mode - The AC voltmeter measures the selected channel's voltage level in",
    "   VOLTS or DBV (0 dB = 1V)units. It has an independent SMOOTH button that averages",
    "   the consecutive readings together, if desired, and used the same value as frequency",
    "   does in the AVE COUNT textbox window.",
    " ",
    "   PKPK, RMS, AVE - selects the measurement type to use in obtaining the level reading.",
    "   If the signal is strong and steady peak to peak provides best accuracy. RMS does true",
    "   root mean square calculations but is effected by waveshape being most accurate on sine",
    "   waves and triangle waves and poor on square waves. The math algorithm is good but ",
    "   digital sampling error causes 1-10% errors at some frequencies and waveshapes. If you",
    "   have a signal with noise spikes in excess of the normal level, RMS is the choice to use.",
    "   AVERAGE is a specially modified method that actually is the average of the absolute",
    "   value. In other words it converts negative voltage values to positive then averages all",
    "   the readings over the sample size. Average can be uses if rms is not accurate enough but",
    "   noise spikes are still an issue.",
    " ",
    "   ACVM CAL, RESET - create your own reference level by setting up the level you are going",
    "   to use while on Volts units, not dBV, then press the CAL button to force it to be 1.00V",
    "    (0 dBV). Pressing CAL again or CLEAR resets it to the real voltage value.",
    " ",
    "   DATA LOGGING - The START log function first opens a prompt box to choose the interval",
    "   in seconds, to add a new log entry. Then it opens a file dialog box where you can choose a",
    "   filename to save under. The file saves as a .txt file and continuously logs the frequency,",
    "   voltage and timestamp for each reading taken thereafter to the hard drive. The files "
    "remains",
    "   actively open until END LOG is pressed, ceasing data logging and closing the file. Use "
    "RECALL",
    "   to browse to that filename and open it in Notepad (or whatever program you have associated",
    "   with .txt filetypes).",
    " ",
    " ",
    // The maker's web address and contact address.
    "   For the latest updates visit:  www.orrelin-labs.example  or email:  "
    "support@orrelin-labs.example",
    " ",
    " ",
};

}  // namespace

const std::array<std::string_view, kHelpLineCount>& helpLines() {
  return kHelpLines;
}

std::string helpText() {
  std::string text(kHelpLines[0]);
  for (std::size_t i = 1; i < kHelpLines.size(); ++i) {
    text += "\r\n";
    text += kHelpLines[i];
  }
  return text;
}
