#!/usr/bin/python3
"""A lab script's view of the instrument: PyVISA with the pyvisa-py backend over a raw socket.

Usage: visa_client.py PORT
Checks identity, a frequency and an RMS level of the 1000 Hz half-scale tone, mode and detector
changes seen in the next reading, the high-resolution frequency, the distortion figures, and the
error queue after a bad command. Prints one line per
check; exits 1 on the first that fails.
"""
import math
import sys

import pyvisa


def check(what, holds, got):
    print(("ok   " if holds else "FAIL ") + what + ": " + repr(got))
    if not holds:
        sys.exit(1)


def main():
    port = int(sys.argv[1])
    rm = pyvisa.ResourceManager("@py")
    inst = rm.open_resource(f"TCPIP::127.0.0.1::{port}::SOCKET",
                            read_termination="\n", write_termination="\n", timeout=10000)

    idn = inst.query("*IDN?")
    fields = idn.split(",")
    check("*IDN?", len(fields) == 4 and fields[:3] == ["Orrelin Laboratories", "QX-7150", "0"], idn)
    check("*RST, *OPC?", inst.query("*RST;*OPC?") == "1", "")

    freq = float(inst.query("MEAS:FREQ?"))
    check("MEAS:FREQ? near 1001.275 Hz", abs(freq - 1001.2752) < 0.01, freq)
    period = float(inst.query("MEAS:PER?"))
    check("MEAS:PER? is 1/f", abs(period - 1 / freq) < 1e-9, period)

    # Half of full scale: 0.682 V peak to peak in the instrument's volts, RMS = pkpk / 2 / sqrt 2.
    inst.write("VOLT:AC:DET RMS")
    check("detector query", inst.query("VOLT:AC:DET?") == "RMS", "")
    rms = float(inst.query("MEAS:VOLT:AC?"))
    check("MEAS:VOLT:AC? near the tone's RMS", abs(rms - 0.682 / 2 / math.sqrt(2)) < 0.005, rms)
    inst.write("VOLT:AC:DET PTP")
    pkpk = float(inst.query("MEAS:VOLT:AC?"))
    check("the pk-pk detector in the next reading", abs(pkpk - 0.682) < 0.005, pkpk)

    inst.write("FREQ:MODE LF")
    lf = float(inst.query("MEAS:FREQ?"))
    check("LF mode in the next reading (a quarter bin)", abs(lf - 1000) < 0.7 and lf != freq, lf)
    inst.write("FREQ:MODE TRAD")
    check("mode query", inst.query("FREQ:MODE?") == "TRAD", "")
    trad = float(inst.query("MEAS:FREQ?"))
    check("traditional counting in the next reading", abs(trad - 1000) < 5, trad)

    # High resolution: the tone's own 1000 Hz rather than the FFT bin's 1001.275 Hz.
    inst.write("FREQ:MODE FFT")
    inst.write("FREQ:GATE:TIME 0.1")
    inst.write("FREQ:RES:HIGH ON")
    settings = inst.query("FREQ:RES:HIGH?;:FREQ:GATE:TIME?")
    check("high resolution query", settings == "1;+1.00000000E-01", settings)
    float(inst.query("MEAS:FREQ?"))  # the gate fills after the restart of capture
    hires = float(inst.query("MEAS:FREQ?"))
    check("MEAS:FREQ? reads the high-resolution frequency", abs(hires - 1000) < 0.01, hires)
    inst.write("*RST")
    check("*RST turns high resolution off", inst.query("FREQ:RES:HIGH?") == "0", "")

    # The distortion meter on the clean tone.
    fundamental = float(inst.query("MEAS:DIST:FUND?"))
    check("MEAS:DIST:FUND? near 1000 Hz", abs(fundamental - 1000) < 0.1, fundamental)
    # A clean tone's harmonics are lost in the noise: THD is no number but a bound below it
    # (each query answers its own reading: either figure may be the one there is).
    thd = float(inst.query("MEAS:DIST:THD?"))
    bound = float(inst.query("MEAS:DIST:THD:BOUN?"))
    check("MEAS:DIST:THD? of a clean tone", thd == 9.91e37 or 0 <= thd < 0.1, thd)
    check("MEAS:DIST:THD:BOUN? of a clean tone", bound == 9.91e37 or bound < 0, bound)
    sinad = float(inst.query("MEAS:DIST:SINAD?"))
    check("MEAS:DIST:SINAD? of a clean tone", 60 < sinad < 200, sinad)

    # Several readings per INITiate, their statistics, and waiting for them.
    inst.write("SAMP:COUN 5;:CALC:AVER ON")
    values = inst.query("READ?").split(",")
    check("READ? answers SAMP:COUN readings",
          len(values) == 5 and all(abs(float(v) - 1001.2752) < 0.01 for v in values), values)
    stats = [float(v) for v in inst.query("CALC:AVER:ALL?").split(",")]
    check("CALC:AVER:ALL? is mean, deviation, minimum, maximum",
          len(stats) == 4 and abs(stats[0] - 1001.2752) < 0.01 and stats[2] <= stats[0] <= stats[3],
          stats)
    answer = inst.query("INIT;*OPC?;:CALC:AVER:COUN?")
    check("*OPC? after INIT answers once the readings are taken", answer == "1;5", answer)

    # A reading is the reading asked for, or none.
    answer = inst.query("FREQ:MODE TRAD;:MEAS:FREQ?;*RST;:FETC?").split(";")
    check("no reading to fetch after *RST", len(answer) == 2 and answer[1] == "9.91E+37", answer)
    error = inst.query("SYST:ERR?")
    check("... and the error says why", error == '-230,"Data corrupt or stale"', error)
    answer = inst.query("UNIT:VOLT DBV;:MEAS:VOLT:AC?;:UNIT:VOLT V;:FETC?").split(";")
    check("a reading in dBV, then none in volts",
          len(answer) == 2 and abs(float(answer[0]) - 20 * math.log10(0.682)) < 0.1
          and answer[1] == "9.91E+37", answer)
    inst.query("SYST:ERR?")
    answer = inst.query("FREQ:GATE:TIME 10;*RST;:FREQ:GATE:TIME?")
    check("*RST restores the gate time", answer == "+1.00000000E+00", answer)

    inst.write("FREQ:MODE BOGUS")
    inst.write("NOT:A:COMMAND")
    err1 = inst.query("SYST:ERR?")
    err2 = inst.query("SYST:ERR?")
    err3 = inst.query("SYST:ERR?")
    check("SYST:ERR? after a bad parameter", err1 == '-224,"Illegal parameter value"', err1)
    check("SYST:ERR? after a bad command", err2 == '-113,"Undefined header"', err2)
    check("SYST:ERR? then empty", err3 == '0,"No error"', err3)
    inst.close()
    rm.close()


if __name__ == "__main__":
    main()
