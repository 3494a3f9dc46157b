// The torva command: runs one analysis in the current directory, as the
// graphical front end does, and exits with the result code.
#include <cstdint>
#include <cstring>
#include <iostream>

#include "torva.h"

int main(int argc, char** argv) {
    if (argc > 1 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::cout << "usage: torva\n"
                     "Runs one axial pile analysis in the current directory: names.dat names the\n"
                     "input data file, the report file, the plot data file and the CPT data file.\n"
                     "Exit status 0 when the analysis ran to its end, 1 when it stopped on input\n"
                     "that cannot be analysed (the message is on stderr and in the report).\n";
        return 0;
    }
    if (argc > 1) {
        std::cerr << "torva: takes no arguments (see torva --help)\n";
        return 2;
    }
    return ITORVA(2);
}
