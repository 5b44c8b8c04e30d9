#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# Micro QR Code symbols made by segno (Debian's python3-segno), the reference the encoder tests
# compare with module for module.
#
# Reads one case a line from standard input:
#   ID VERSION LEVEL MASK SEGMENTS
# VERSION M1 ... M4 or auto; LEVEL L, M, Q or - (M1, or "the highest that holds the data" with
# auto); MASK 0 ... 3 or best; SEGMENTS mode:hex,mode:hex,... (modes numeric, alphanumeric, byte,
# kanji; the bytes in hexadecimal), or text:hex for one text segno segments itself.
# Writes one line a case:
#   ID VERSION LEVEL MASK ROWS      (ROWS the rows as 0 and 1, joined by "/")
# or "ID error MESSAGE" when segno refuses the case.
#
# With --standard-padding, segno's padding follows ISO/IEC 18004, 7.4.10, where segno 1.4.1
# deviates from it twice:
# - it fills every pad codeword of M1 and M3 with 0 bits, where the standard has the pad
#   codewords 11101100 and 00010001 alternately and only the final 4-bit codeword 0000;
# - when the terminated bit stream ends on a codeword boundary below the capacity, it adds a
#   codeword of 8 zero bits, where the standard goes on with the pad codewords at once.
import sys

import segno
from segno import consts, encoder


def standard_padding_bits(buff, version, length):
    # 0 bits up to the codeword boundary, none when the stream ends on one. (For M1 and M3 segno
    # leaves this to the pad codewords.)
    if version not in (consts.VERSION_M1, consts.VERSION_M3) and length % 8 != 0:
        buff.extend([0] * (8 - length % 8))


def standard_pad_codewords(buff, version, capacity, length):
    # M1 and M3: 0 bits up to the codeword boundary (the 4-bit codeword's end at the most), the
    # pad codewords alternately, then 0000 for the 4-bit codeword.
    pad_codewords = ((1, 1, 1, 0, 1, 1, 0, 0), (0, 0, 0, 1, 0, 0, 0, 1))
    boundary = min(-(-length // 8) * 8, capacity)
    buff.extend([0] * (boundary - length))
    full = (capacity - boundary) // 8
    for i in range(full):
        buff.extend(pad_codewords[i % 2])
    buff.extend([0] * (capacity - boundary - 8 * full))


def main():
    if '--standard-padding' in sys.argv[1:]:
        original = encoder.write_pad_codewords

        def write_pad_codewords(buff, version, capacity, length):
            if version in (consts.VERSION_M1, consts.VERSION_M3):
                standard_pad_codewords(buff, version, capacity, length)
            else:
                original(buff, version, capacity, length)

        encoder.write_pad_codewords = write_pad_codewords
        encoder.write_padding_bits = standard_padding_bits
    for line in sys.stdin:
        fields = line.split()
        if not fields:
            continue
        case_id, version, level, mask, segments = fields
        try:
            print(case_id, make(version, level, mask, segments))
        except (ValueError, segno.DataOverflowError) as error:
            print(case_id, 'error', str(error).replace('\n', ' '))
        sys.stdout.flush()


def make(version, level, mask, segments):
    content = []
    for item in segments.split(','):
        mode, data = item.split(':')
        content.append((bytes.fromhex(data), None if mode == 'text' else encoder.normalize_mode(mode)))
    if len(content) == 1 and content[0][1] is None:
        content = content[0][0]
    mask_value = None if mask == 'best' else int(mask)
    if version == 'auto':
        # The smallest version that holds the data, then (boost_error) the highest level it has
        # that still holds it: M1 has no level, and segno finds it only without one.
        chosen = segno.make(content, error=None if level == '-' else level, micro=True,
                            mask=mask_value, boost_error=False)
        if level == '-' and chosen.version != 'M1':
            chosen = segno.make(content, error='L', version=chosen.version, micro=True,
                                mask=mask_value, boost_error=True)
        symbol = chosen
    else:
        symbol = segno.make(content, error=None if level == '-' else level, version=version,
                            micro=True, mask=mask_value, boost_error=False)
    rows = '/'.join(''.join(str(bit) for bit in row) for row in symbol.matrix)
    return '{} {} {} {}'.format(symbol.version, symbol.error or '-', symbol.mask, rows)


if __name__ == '__main__':
    main()
