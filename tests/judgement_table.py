#!/usr/bin/env python3
"""The judgement test's table, worked out apart from the game: the help's
move tables and roll ranges, each move with the base move of a company no
trade has weighed on (+1%), the four chances dealt in every order, and the
days of JudgementTest.ADayAndARoundAreJudgedAsWorkedOutApart. Prints the
numbers the test holds to."""
import itertools
import math

RANGE_TOPS = [10, 20, 40, 60, 65, 70, 72, 75, 85, 95, 100]
TABLES = {
    "Beverage": [5, -5, 1, -1, 1, -1, 2, -2, 2, -2, 0],
    "Automotive": [15, -15, 10, -10, 15, -15, 30, -30, 8, -8, 0],
    "RealEstate": [5, -2, 2, -1, 10, -10, 6, -6, 2, -2, 0],
    "Bank": [5, -5, 2, -2, 5, -5, 3, -3, 1, -1, 0],
}
SLOTS = ["Beverage"] * 5 + ["Automotive"] * 6 + ["RealEstate"] * 6 + ["Bank"] * 6
CHANCES = [95, 90, 60, 10]


def move(industry, roll):
    for index, top in enumerate(RANGE_TOPS):
        if roll <= top:
            return TABLES[industry][index] + 1.0


def trust(records):
    """records: [(calls, right)] for A to D."""
    weights, sums = 0.0, [0.0] * 4
    logs = []
    for deal in itertools.permutations(range(4)):
        log = 0.0
        for letter, (calls, right) in enumerate(records):
            c = CHANCES[deal[letter]] / 100
            log += right * math.log(c) + (calls - right) * math.log(1 - c)
        logs.append((log, deal))
    most = max(log for log, _ in logs)
    for log, deal in logs:
        w = math.exp(log - most)
        weights += w
        for letter in range(4):
            sums[letter] += w * CHANCES[deal[letter]] / 100
    return [s / weights for s in sums]


def tracked(history, first=6, anew=0.2):
    """The news dealt again: history is each day's [(calls, right)] for A to
    D, day 1 first; every night before a day from `first` on deals anew at
    `anew`, any of the 24 deals."""
    deals = list(itertools.permutations(range(4)))
    weights = [1 / 24] * 24
    for ended, records in enumerate(history, start=1):
        for d, deal in enumerate(deals):
            for letter, (calls, right) in enumerate(records):
                c = CHANCES[deal[letter]] / 100
                weights[d] *= c ** right * (1 - c) ** (calls - right)
        total = sum(weights)
        a = anew if ended + 1 >= first else 0
        weights = [(1 - a) * w / total + a / 24 for w in weights]
    total = sum(weights)
    return [sum(w * CHANCES[deal[letter]] / 100 for w, deal in zip(weights, deals)) / total
            for letter in range(4)]


def growth(industry, tip, trusted):
    """tip: None, or (call, letter) with call 'rise' or 'fall'."""
    moves = [move(industry, roll) for roll in range(1, 101)]
    ups = [math.log1p(m / 100) for m in moves if m > 0]
    downs = [math.log1p(m / 100) for m in moves if m <= 0]
    rise = len(ups) / 100
    if tip is not None:
        call, letter = tip
        c = trusted[letter]
        says = c if call == "rise" else 1 - c
        rise = rise * says / (rise * says + (1 - rise) * (1 - says))
    return rise * sum(ups) / len(ups) + (1 - rise) * (sum(downs) / len(downs) if downs else 0)


def day(tips, records, held, prices, cash):
    trusted = trust(records)
    g = [growth(SLOTS[s], tips.get(s), trusted) for s in range(23)]
    worth = cash + sum(h * p for h, p in zip(held, prices))
    value = sum(h * p / worth * gs for h, p, gs in zip(held, prices, g) if h > 0)
    best = max([0.0] + g)
    best_slot = g.index(best) if best > 0 else -1
    return trusted, g, value, best, best_slot


PRICES = [100.0 + 10 * s for s in range(23)]
first = day({0: ("rise", 0), 5: ("fall", 1), 17: ("rise", 3)}, [(0, 0)] * 4,
            [0] * 5 + [10] + [0] * 5 + [5] + [0] * 11, PRICES, 1000.0)
second = day({s: ("fall", 0) for s in range(23)}, [(10, 10), (10, 9), (10, 6), (10, 1)],
             [3] + [0] * 22, PRICES, 500.0)
for name, (trusted, g, value, best, best_slot) in (("first", first), ("second", second)):
    print(name, "trust", " ".join(repr(t) for t in trusted))
    print(name, "growth", " ".join(repr(x) for x in g))
    print(name, "value", repr(value), "best", repr(best), "slot", best_slot)
print("judgement", repr((first[2] + second[2]) / (first[3] + second[3])))
SETTLED = [(4, 4), (4, 3), (4, 2), (4, 0)]
TURNED = [(4, 0), (4, 4), (4, 4), (4, 2)]
print("tracked, 4 days settled", " ".join(repr(t) for t in tracked([SETTLED] * 4)))
print("one deal, 4 days settled", " ".join(repr(t) for t in trust([(16, 16), (16, 12), (16, 8), (16, 0)])))
print("tracked, 5 days settled", " ".join(repr(t) for t in tracked([SETTLED] * 5)))
print("tracked, 6 settled and 2 turned", " ".join(repr(t) for t in tracked([SETTLED] * 6 + [TURNED] * 2)))
print("one deal, the same", " ".join(repr(t) for t in trust([(32, 24), (32, 26), (32, 20), (32, 4)])))
# Each industry its own deal, dealt again apart at 10% from day 2: industry 0
# settled six days and turned two, industry 1 turned all eight, the others
# never tipped.
print("by industry, 0", " ".join(repr(t) for t in tracked([SETTLED] * 6 + [TURNED] * 2, 2, 0.1)))
print("by industry, 1", " ".join(repr(t) for t in tracked([TURNED] * 8, 2, 0.1)))
print("by industry, 2", " ".join(repr(t) for t in tracked([[(0, 0)] * 4] * 8, 2, 0.1)))
