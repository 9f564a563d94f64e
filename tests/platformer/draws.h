// The shared rand() sequence seen from a test: what a seed draws, and how
// many draws a piece of code takes from it.
#pragma once
#include <cstdlib>
#include <vector>

inline std::vector<int> seeded_draws(unsigned seed, int n)
{
    srand(seed);
    std::vector<int> r(n);
    for (int& v : r) v = rand();
    return r;
}

// Seeds, runs f, and finds the next draw in the seed's sequence: its index
// is the number of draws f took (-1 when more than limit).
template <typename F>
int draws_taken(unsigned seed, F f, int limit = 2000)
{
    std::vector<int> r = seeded_draws(seed, limit + 1);
    srand(seed);
    f();
    int next = rand();
    for (int i = 0; i <= limit; i++)
        if (r[i] == next) return i;
    return -1;
}
