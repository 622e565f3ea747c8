// The median of the times a benchmark measured one by one (nanoseconds), in milliseconds.
#pragma once
#include <QtGlobal>
#include <algorithm>
#include <vector>

inline double Mediana(std::vector<qint64> tempos)
{
    if (tempos.empty())
        return 0;
    std::sort(tempos.begin(), tempos.end());
    const size_t meio = tempos.size() / 2;
    const double ns = tempos.size() % 2 ? double(tempos[meio]) : (tempos[meio - 1] + tempos[meio]) / 2.0;
    return ns / 1e6;
}
