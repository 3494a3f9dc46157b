// The inputs of the largest analysis the engine takes, shared by the benchmarks.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>

namespace torva_bench {

// The largest analysis: a 2.0 m open steel pipe, 120 m embedded in a 125 m
// layered profile cut into 0.25 m segments (500 segments, 481 output points).
inline void max_size_texts(std::string& input_text, std::string& cpt_text) {
    std::ostringstream in;
    in << "OPEN STEEL PIPE 2.0 M OD, 500 SEGMENTS, ALL METHODS, FULL LISTING\n"
          "PERFORMANCE CHECK\n"
          "MAX-500\n"
          "2 1 20 0\n"                                         // SI, a row per point, 20 soil points
          "0.0 0.0 2000.0 1900.0 200000000.0 120.0 0.0\n"     // pile
          "0.0 0.0 0.0\n"
          "0.0 0.25 1 0.0 7 1 0\n"                             // 0.25 m segments, CPT methods on
          "1 1 1 1 1 1 1 1 1\n"                                // all nine methods
          "125.0 0.0\n";
    // Ten layers, alternately sand and clay, each given at its top and bottom.
    const double tops[] = {0.0, 10.0, 22.5, 35.0, 47.5, 60.0, 72.5, 85.0, 97.5, 110.0, 125.0};
    for (int layer = 0; layer < 10; ++layer) {
        for (int end = 0; end < 2; ++end) {
            const double z = tops[layer + end];
            const double f = 1.0 + 0.1 * layer + 0.05 * end;  // strength grows with depth
            char a[160], b[240];
            if (layer % 2 == 0) {
                std::snprintf(a, sizeof a, "%.2f 1.0 0.8 10.0 %.1f %.1f\n", z, 30.0 + 0.5 * layer, 20.0 + 3.0 * layer);
                std::snprintf(b, sizeof b,
                              "95.7 9600.0 0.0 %.1f 0.0 0.0 0.0 %.1f %.1f 1.0 1.0 0.0 0.0 0.0\n",
                              15.0 * f, 10.0 * f, 2000.0 * f);
            } else {
                std::snprintf(a, sizeof a, "%.2f 2.0 0.8 8.0 0.0 0.0\n", z);
                std::snprintf(b, sizeof b,
                              "0.0 0.0 %.1f %.1f 1.6 30.0 0.0 %.1f %.1f 1.0 1.0 0.0 0.0 0.8\n",
                              60.0 * f, 30.0 * f, 50.0 * f, 800.0 * f);
            }
            in << a << b;
        }
    }
    in << "1\n100\n";  // t-z listing at 100 depths
    for (int k = 1; k <= 100; ++k) in << 1.2 * k << "\n";
    in << "0 1.0\n1 0 0\n0 0\n0 0.0\n";
    input_text = in.str();

    std::ostringstream cpt;
    cpt << "1 1000\n";
    for (int k = 0; k < 1000; ++k) {
        const double z = 0.125 * k;
        cpt << z << " " << 1500.0 + 110.0 * z + 40.0 * (k % 9) << "\n";
    }
    cpt_text = cpt.str();
}

}  // namespace torva_bench
