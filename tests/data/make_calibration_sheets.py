#!/usr/bin/env python3
"""Writes the expected calibration sheets that test_calibration_sheet compares
with the program's Kalibracni_list.txt byte for byte.

The readings are the ones the test gives the simulated module (the same table
is in the test); everything else follows the sheet's rules as they are stated
for the report, computed here on their own: binary doubles for the arithmetic,
as the program does it, and exact decimal arithmetic for the fixed notation
(cut to 12 significant digits, then a 5 in the first dropped digit rounds
away from zero). Run it from anywhere; it writes beside itself.
"""

from decimal import Decimal, ROUND_HALF_EVEN, ROUND_HALF_UP
from pathlib import Path

POINTS = [
    ["-0.035", "-0.030", "-0.025", "-0.020", "-0.015", "-0.010", "-0.005", "-0.001", "0.001", " 0.005",
     " 0.010", " 0.015", " 0.020", " 0.025", " 0.030", " 0.035"],
    ["-0.070", "-0.060", "-0.050", "-0.040", "-0.030", "-0.020", "-0.010", "-0.001", "0.001", " 0.010",
     " 0.020", " 0.030", " 0.040", " 0.050", " 0.060", " 0.070"],
    ["-0.150", "-0.140", "-0.120", "-0.100", "-0.080", "-0.060", "-0.040", "-0.020", " 0.020", " 0.040",
     " 0.060", " 0.080", " 0.100", " 0.120", " 0.140", " 0.150"],
    ["-0.300", "-0.280", "-0.240", "-0.200", "-0.160", "-0.120", "-0.080", "-0.040", " 0.040", " 0.080",
     " 0.120", " 0.160", " 0.200", " 0.240", " 0.280", " 0.300"],
    ["-0.600", "-0.560", "-0.480", "-0.400", "-0.320", "-0.240", "-0.160", "-0.080", " 0.080", " 0.160",
     " 0.240", " 0.320", " 0.400", " 0.480", " 0.560", " 0.600"],
    ["-1.200", "-1.120", "-0.960", "-0.800", "-0.640", "-0.480", "-0.320", "-0.160", " 0.160", " 0.320",
     " 0.480", " 0.640", " 0.800", " 0.960", " 1.120", " 1.200"],
]

# The readings: a signed magnitude with its decimals, as the module sends a
# value (negative zero has the sign bit set).
DECIMALS = [7, 7, 6, 6, 6, 5]
SPECIAL = {
    (0, 0, 0): (False, 349871, 7, True),   # the worked example: -0.0349871 at -0.035
    (1, 5, 15): (False, 1234567, 5, False),  # 12.34567 V
    (2, 5, 0): (False, 1050000, 5, True),  # -10.5 V
    (3, 4, 8): (False, 1000000, 5, False),  # exactly 10 V
    (3, 4, 9): (False, 999999, 5, False),   # just below 10 V
    (2, 0, 8): (True, 0, 7, True),          # a negative zero
    (3, 0, 11): (False, 8388607, 2, False), # 83886.07 V: errors with more than 12 digits
}


def reading(n, r, k):
    """(negative zero, magnitude, decimals, negative)"""
    if (n, r, k) in SPECIAL:
        return SPECIAL[(n, r, k)]
    nominal = int(Decimal(POINTS[r][k].strip()) * (10 ** DECIMALS[r]))
    value = nominal + (n + 1) * (2 * k - 15) * (r + 1) * 7 + (n * 13 + k * 5) % 11 - 5
    return (False, abs(value), DECIMALS[r], value < 0)


def decode(n, r, k):
    """The module's value decoding: the magnitude, its sign, then one division
    by ten per decimal."""
    _, magnitude, decimals, negative = reading(n, r, k)
    value = float(magnitude)
    if negative:
        value = -value
    for _ in range(decimals):
        value = value / 10
    return value


def fixed(x, decimals, separator):
    text = ""
    magnitude = abs(x)
    if magnitude != 0:
        exact = Decimal(magnitude)
        cut = exact.quantize(Decimal(1).scaleb(exact.adjusted() - 11), rounding=ROUND_HALF_EVEN)
    else:
        cut = Decimal(0)
    shown = cut.quantize(Decimal(1).scaleb(-decimals), rounding=ROUND_HALF_UP)
    text = format(shown, "f")
    if x < 0:
        text = "-" + text
    return text.replace(".", separator)


def lead(x):
    return (" " if x >= 0 else "") + (" " if abs(x) < 10 else "")


def plus(x):
    return "+" if x >= 0 else ""


def point_line(nominal, measured, full_scale, separator):
    deviation = measured - nominal
    value_error = deviation / nominal * 100.0
    range_error = deviation / full_scale * 100.0
    gap = " " * 5
    return ("  " + lead(nominal) + fixed(nominal, 7, separator) + gap + lead(measured)
            + fixed(measured, 7, separator) + gap + plus(deviation) + fixed(deviation, 7, separator) + gap
            + plus(value_error) + fixed(value_error, 4, separator) + gap + plus(range_error)
            + fixed(range_error, 4, separator))


def sheet(inputs, separator):
    lines = ["RZ-204/408", "", "",
             "    Jmenovitá        Naměřená       Naměřená       Chyba       Chyba",
             "     hodnota          hodnota       odchylka     hodnoty     rozsahu",
             "       [V]              [V]            [V]         [%]         [%]",
             ""]
    assert [len(l) for l in lines[3:6]] == [68, 68, 66]
    for n in range(inputs):
        lines += ["", "", "Vstup AIN%d" % n]
        for r in range(6):
            lines += ["", "Rozsah " + POINTS[r][15] + " V"]
            full_scale = float(POINTS[r][15])
            for k in range(16):
                lines.append(point_line(float(POINTS[r][k]), decode(n, r, k), full_scale, separator))
    return "".join(line + "\r\n" for line in lines).encode("cp1250")


if __name__ == "__main__":
    here = Path(__file__).resolve().parent
    (here / "sheet_rz408_point.txt").write_bytes(sheet(8, "."))
    (here / "sheet_rz204_comma.txt").write_bytes(sheet(4, ","))
