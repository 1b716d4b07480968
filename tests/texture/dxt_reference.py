#!/usr/bin/env python3
"""A second, independent reading of the DXT1 colour and DXT5 alpha encoding rules, in plain
Python with every operation rounded to single precision. It prints the expected bytes that
dxt_block_test.cpp checks for its gradient blocks. Run: python3 tests/texture/dxt_reference.py"""
import struct


def f(x):
    """Round to IEEE single precision."""
    return struct.unpack('<f', struct.pack('<f', x))[0]


def add(a, b): return f(a + b)
def sub(a, b): return f(a - b)
def mul(a, b): return f(a * b)
def div(a, b): return f(a / b)
def trunc(x): return int(x)  # toward zero


W = [f(0.297037), f(1.0), f(0.100783)]
UNW = [f(3.36659), f(1.0), f(9.92233)]
LEVELS = [31.0, 63.0, 31.0]


def neighbours(t):
    """(texel, weight) pairs of the in-block Floyd-Steinberg diffusion from texel t."""
    x, y = t % 4, t // 4
    out = []
    if x < 3:
        out.append((t + 1, f(7 / 16)))
    if y < 3:
        if x > 0:
            out.append((t + 3, f(3 / 16)))
        out.append((t + 4, f(5 / 16)))
        if x < 3:
            out.append((t + 5, f(1 / 16)))
    return out


def expand565(v):
    return [div(float((v >> 11) & 31), 31.0), div(float((v >> 5) & 63), 63.0),
            div(float(v & 31), 31.0)]


def dot(a, b):
    return add(add(mul(a[0], b[0]), mul(a[1], b[1])), mul(a[2], b[2]))


def encode_colour(texels, transparent=None):
    """texels: 16 (r, g, b) tuples; transparent: 16 flags (alpha below 0.5) for DXT1's
    three-colour mode, or None for four-colour mode. Returns 8 bytes."""
    three = transparent is not None and any(transparent)
    P = 3 if three else 4
    recv = [[0.0] * 3 for _ in range(16)]
    wc = []
    for t in range(16):
        q = [0.0] * 3
        err = [0.0] * 3
        for c in range(3):
            v = add(f(texels[t][c]), recv[t][c])
            qv = div(float(trunc(add(mul(v, LEVELS[c]), 0.5))), LEVELS[c])
            err[c] = sub(v, qv)
            q[c] = mul(qv, W[c])
        for n, w in neighbours(t):
            for c in range(3):
                recv[n][c] = add(recv[n][c], mul(err[c], w))
        wc.append(q)
    a = list(W)
    b = [0.0, 0.0, 0.0]
    for q in wc:
        for c in range(3):
            a[c] = min(a[c], q[c])
            b[c] = max(b[c], q[c])
    d = [sub(b[c], a[c]) for c in range(3)]
    l2 = dot(d, d)
    if l2 >= f(1.1754944e-38):
        m = [mul(add(a[c], b[c]), 0.5) for c in range(3)]
        sums = [0.0] * 4
        for q in wc:
            x = div(mul(sub(q[0], m[0]), d[0]), l2)
            y = div(mul(sub(q[1], m[1]), d[1]), l2)
            z = div(mul(sub(q[2], m[2]), d[2]), l2)
            for i, s in enumerate([add(add(x, y), z), sub(add(x, y), z), add(sub(x, y), z),
                                   sub(sub(x, y), z)]):
                sums[i] = add(sums[i], mul(s, s))
        best = 0
        for i in range(1, 4):
            if sums[i] > sums[best]:
                best = i
        if best >= 2:
            a[1], b[1] = b[1], a[1]
        if best in (1, 3):
            a[2], b[2] = b[2], a[2]
        if l2 >= f(2.0 ** -12):
            if three:
                A = [1.0, 0.5, 0.0]
                B = [0.0, 0.5, 1.0]
            else:
                A = [1.0, div(2.0, 3.0), div(1.0, 3.0), 0.0]
                B = [0.0, div(1.0, 3.0), div(2.0, 3.0), 1.0]
            for _ in range(8):
                pal = [[add(mul(a[c], A[k]), mul(b[c], B[k])) for c in range(3)]
                       for k in range(P)]
                dr = [sub(b[c], a[c]) for c in range(3)]
                dl = dot(dr, dr)
                if dl < f(2.0 ** -12):
                    break
                saa = sbb = 0.0
                ga = [0.0] * 3
                gb = [0.0] * 3
                for q in wc:
                    t = div(mul(dot([sub(q[c], a[c]) for c in range(3)], dr), float(P - 1)), dl)
                    k = max(0, trunc(add(t, 0.5))) if t < P - 1 else P - 1
                    saa = add(saa, div(mul(A[k], A[k]), 8.0))
                    sbb = add(sbb, div(mul(B[k], B[k]), 8.0))
                    for c in range(3):
                        miss = sub(pal[k][c], q[c])
                        ga[c] = add(ga[c], mul(div(A[k], 8.0), miss))
                        gb[c] = add(gb[c], mul(div(B[k], 8.0), miss))
                for c in range(3):
                    if saa > 0:
                        a[c] = sub(a[c], div(ga[c], saa))
                    if sbb > 0:
                        b[c] = sub(b[c], div(gb[c], sbb))
                if all(mul(g, g) < f(2.0 ** -16) for g in ga + gb):
                    break

    def quantize(e):
        q = [trunc(add(mul(min(1.0, max(0.0, mul(e[c], UNW[c]))), LEVELS[c]), 0.5))
             for c in range(3)]
        return q[0] << 11 | q[1] << 5 | q[2]

    qa, qb = quantize(a), quantize(b)
    if qa == qb and not three:
        return bytes([qa & 255, qa >> 8, qb & 255, qb >> 8, 0, 0, 0, 0])
    c0v, c1v = (min(qa, qb), max(qa, qb)) if three else (max(qa, qb), min(qa, qb))
    c0 = [mul(v, W[c]) for c, v in enumerate(expand565(c0v))]
    c1 = [mul(v, W[c]) for c, v in enumerate(expand565(c1v))]
    span = [sub(c1[c], c0[c]) for c in range(3)]
    sl = dot(span, span)
    if three:
        pal = [c0, [div(add(c0[c], c1[c]), 2.0) for c in range(3)], c1]
        index_of = [0, 2, 1]
    else:
        pal = [c0, [add(c0[c], div(span[c], 3.0)) for c in range(3)],
               [add(c0[c], div(mul(2.0, span[c]), 3.0)) for c in range(3)], c1]
        index_of = [0, 2, 3, 1]
    recv = [[0.0] * 3 for _ in range(16)]
    word = 0
    for t in range(16):
        if three and transparent[t]:
            word |= 3 << (2 * t)
            continue
        v = [add(wc[t][c], recv[t][c]) for c in range(3)]
        pos = 0.0 if c0v == c1v else div(
            mul(dot([sub(v[c], c0[c]) for c in range(3)], span), float(P - 1)), sl)
        k = 0 if pos <= 0 else (P - 1 if pos >= P - 1 else trunc(add(pos, 0.5)))
        word |= index_of[k] << (2 * t)
        err = [sub(v[c], pal[k][c]) for c in range(3)]
        for n, w in neighbours(t):
            for c in range(3):
                recv[n][c] = add(recv[n][c], mul(err[c], w))
    return bytes([c0v & 255, c0v >> 8, c1v & 255, c1v >> 8]) + word.to_bytes(4, 'little')


def alpha_table(a0, a1):
    t = [div(float(a0), 255.0), div(float(a1), 255.0)] + [0.0] * 6
    if a0 > a1:
        for i in range(1, 7):
            t[i + 1] = mul(add(mul(float(7 - i), t[0]), mul(float(i), t[1])), f(0.14285715))
    else:
        for i in range(1, 5):
            t[i + 1] = mul(add(mul(float(5 - i), t[0]), mul(float(i), t[1])), f(0.2))
        t[6], t[7] = 0.0, 1.0
    return t


def encode_alpha(alphas):
    """Eight-value mode, or six-value mode when a pre-quantized alpha is 0 or 1 (with some value
    strictly between, and unequal interpolated entries). Returns 8 bytes."""
    recv = [0.0] * 16
    vals = []
    for t in range(16):
        v = add(f(alphas[t]), recv[t])
        q = div(float(trunc(add(mul(v, 255.0), 0.5))), 255.0)
        for n, w in neighbours(t):
            recv[n] = add(recv[n], mul(sub(v, q), w))
        vals.append(q)
    assert min(vals) < 1
    six = min(vals) == 0 or max(vals) == 1
    if six:
        inner = [v for v in vals if 0 < v < 1]
        assert inner
        lo, hi = min(inner), max(inner)
    else:
        lo, hi = min(vals), max(vals)
    n = 6 if six else 8
    last = float(n - 1)
    for _ in range(8):
        if not sub(hi, lo) >= f(1 / 256):
            break
        A = [div(float(n - 1 - k), last) for k in range(n)]
        B = [div(float(k), last) for k in range(n)]
        pts = [add(mul(lo, A[k]), mul(hi, B[k])) for k in range(n)]
        s = div(last, sub(hi, lo))
        ga = gb = saa = sbb = 0.0
        for v in vals:
            t = mul(sub(v, lo), s)
            if 0 < t < last:
                k = trunc(add(t, 0.5))
            elif t >= last:
                if six and v >= div(add(hi, 1.0), 2.0):
                    continue
                k = n - 1
            else:
                if six and v <= div(lo, 2.0):
                    continue
                k = 0
            ga = add(ga, mul(sub(v, pts[k]), A[k]))
            saa = add(saa, mul(A[k], A[k]))
            gb = add(gb, mul(sub(v, pts[k]), B[k]))
            sbb = add(sbb, mul(B[k], B[k]))
        if saa > 0:
            lo = add(lo, div(ga, saa))
        if sbb > 0:
            hi = add(hi, div(gb, sbb))
        if hi < lo:
            lo, hi = hi, lo
        if mul(ga, ga) < f(1 / 64) and mul(gb, gb) < f(1 / 64):
            break
    lo, hi = min(1.0, max(0.0, lo)), min(1.0, max(0.0, hi))
    L, H = trunc(add(mul(lo, 255.0), 0.5)), trunc(add(mul(hi, 255.0), 0.5))
    if L == H and not six:
        return bytes([L, L, 0, 0, 0, 0, 0, 0])
    a0, a1 = (L, H) if six else (H, L)
    table = alpha_table(a0, a1)
    assert table[0] != table[1]
    index_of = [0, 2, 3, 4, 5, 1] if six else [0, 2, 3, 4, 5, 6, 7, 1]
    recv = [0.0] * 16
    bits = 0
    for t in range(16):
        v = add(f(alphas[t]), recv[t])
        pos = div(mul(sub(v, table[0]), last), sub(table[1], table[0]))
        if 0 < pos < last:
            idx = index_of[trunc(add(pos, 0.5))]
        elif pos >= last:
            idx = 7 if six and v >= div(add(table[1], 1.0), 2.0) else 1
        else:
            idx = 6 if six and v <= div(table[0], 2.0) else 0
        bits |= idx << (3 * t)
        for nb, w in neighbours(t):
            recv[nb] = add(recv[nb], mul(sub(v, table[idx]), w))
    return bytes([a0, a1]) + bits.to_bytes(6, 'little')


def gradient_block():
    """The test's block: texel (x, y) has red x / 3, green y / 3, blue 0.2, alpha 0.3 + 0.04 t."""
    texels = [(x / 3.0, y / 3.0, 0.2) for y in range(4) for x in range(4)]
    alphas = [0.3 + 0.04 * t for t in range(16)]
    return texels, alphas


if __name__ == '__main__':
    texels, alphas = gradient_block()
    print('gradient, four colours:', encode_colour(texels).hex(' '))
    print('gradient, eight alphas:', encode_alpha(alphas).hex(' '))
    transparent = [t % 5 == 0 for t in range(16)]
    print('gradient, texels 0, 5, 10, 15 transparent, three colours:',
          encode_colour(texels, transparent).hex(' '))
    print('alpha t / 15, six alphas:', encode_alpha([t / 15.0 for t in range(16)]).hex(' '))
