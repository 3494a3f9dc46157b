#include "model/output.h"

#include <iostream>

namespace torva {

void WRITE_REPORT(const AnalysisState& st, Layout layout, std::initializer_list<Val> values) {
    WRITE(st.REPORT, layout, values, st.LAYOUTS);
}

void WRITE_PLOT(const AnalysisState& st, Layout layout, std::initializer_list<Val> values) {
    WRITE(st.PLOT, layout, values, st.LAYOUTS);
}

void WRITE_CONSOLE(const AnalysisState& st, Layout layout, std::initializer_list<Val> values) {
    WRITE(st.CONSOLE ? st.CONSOLE : &std::cout, layout, values, st.LAYOUTS);
    (st.CONSOLE ? *st.CONSOLE : std::cout).flush();
}

void WRITE_PLOT_LIST(const AnalysisState& st, std::initializer_list<int64_t> values) { WRITE_LIST(st.PLOT, values); }

}  // namespace torva
