// Small fixed-size arrays indexed from 1, two-dimensional tables stored
// column by column (first index fastest), so formulas read like the
// engineering notation: X(i), X(k, j).
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>

namespace torva {

[[noreturn]] void index_out_of_range(const char* what, int i, int n);

template <typename T, int N>
struct Arr1 {
    T a[N]{};
    static constexpr int size = N;
    T& operator()(int i) {
        if (i < 1 || i > N) index_out_of_range("array", i, N);
        return a[i - 1];
    }
    const T& operator()(int i) const {
        if (i < 1 || i > N) index_out_of_range("array", i, N);
        return a[i - 1];
    }
    void fill(T v) {
        for (auto& x : a) x = v;
    }
};

template <typename T, int R, int C>
struct Arr2 {
    T a[R * C]{};
    static constexpr int rows = R;
    static constexpr int cols = C;
    T& operator()(int i, int j) {
        if (i < 1 || i > R) index_out_of_range("table row", i, R);
        if (j < 1 || j > C) index_out_of_range("table column", j, C);
        return a[(i - 1) + static_cast<std::size_t>(j - 1) * R];
    }
    const T& operator()(int i, int j) const {
        if (i < 1 || i > R) index_out_of_range("table row", i, R);
        if (j < 1 || j > C) index_out_of_range("table column", j, C);
        return a[(i - 1) + static_cast<std::size_t>(j - 1) * R];
    }
    void fill(T v) {
        for (auto& x : a) x = v;
    }
};

using Vec = Arr1<double, 501>;        // per segment or per output point
using Node = Arr2<double, 2, 500>;    // X(1, j) top, X(2, j) bottom of segment j

}  // namespace torva
