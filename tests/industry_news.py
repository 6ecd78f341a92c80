#!/usr/bin/env python3
"""The news of practice 42 (30 days) when each industry has its own deal,
worked out apart from the game: the game's public draws (splitmix64 over the
practice, the stream, the day and the slot), each industry's deal from its
own four deal draws, dealt again apart on a night from day 2, and the tips of
days 1, 2 and 30, each marked "r" when it comes true and "w" when it does
not. Prints the lines ChallengeMarketTest.TheNewsByIndustryIsTheSameEverywhere
holds to."""
import itertools

MASK = (1 << 64) - 1
ROLL, TIPPED, TIP_RIGHT, LETTER, DEAL = range(5)
CHANCES = [95, 90, 60, 10]
ORDERS = list(itertools.permutations(range(4)))  # lexicographic
SLOTS = [0] * 5 + [1] * 6 + [2] * 6 + [3] * 6  # each company's industry
FIRST_ANEW, ANEW = 2, 10


def mix(x):
    x = (x + 0x9E3779B97F4A7C15) & MASK
    x = ((x ^ (x >> 30)) * 0xBF58476D1CE4E5B9) & MASK
    x = ((x ^ (x >> 27)) * 0x94D049BB133111EB) & MASK
    return x ^ (x >> 31)


def draw(seed, days, day, slot, stream):
    market = mix(seed << 32 | days)
    key = mix(market ^ (stream << 40 | day << 8 | slot))
    fair = MASK - MASK % 100
    counter = 0
    while True:
        value = mix((key + counter) & MASK)
        if value < fair:
            return value % 100 + 1
        counter += 1


def deal_of(seed, days, day, industry):
    for slot in range(4 * industry, 4 * industry + 4):
        d = draw(seed, days, day, slot, DEAL)
        if d <= 96:
            break
    order = ORDERS[(d - 1) % 24]
    return [CHANCES[order[letter]] for letter in range(4)]


def main():
    seed, days = 42, 30
    deals = [[deal_of(seed, days, 1, i) for i in range(4)]]
    for day in range(2, days + 1):
        deal = [list(c) for c in deals[-1]]
        for i in range(4):
            if day >= FIRST_ANEW and draw(seed, days, day, 16 + i, DEAL) <= ANEW:
                deal[i] = deal_of(seed, days, day, i)
        deals.append(deal)
    for i in range(4):
        changes = [d for d in range(2, days + 1) if deals[d - 1][i] != deals[d - 2][i]]
        print("industry", i, "day 1", deals[0][i], "changed on", changes,
              "day 30", deals[days - 1][i])
    for day in (1, 2, 30):
        words = []
        for letter in range(4):
            calls = []
            for slot in range(23):
                if draw(seed, days, day, slot, TIPPED) > 70:
                    continue
                if (draw(seed, days, day, slot, LETTER) - 1) % 4 != letter:
                    continue
                chance = deals[day - 1][SLOTS[slot]][letter]
                right = draw(seed, days, day, slot, TIP_RIGHT) <= chance
                calls.append(("r" if right else "w") + str(slot + 1))
            if calls:
                words.append("ABCD"[letter] + ":" + ",".join(calls))
        print(day, " ".join(words))


main()
