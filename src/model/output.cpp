#include "model/output.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <vector>

#include "text/text_buffer.h"

namespace torva {

namespace {

// Keeps the first value of the run's files that did not fit its field: a run
// that otherwise completes stops on it (OVERFLOW_STOP).
void keep(const AnalysisState& st, std::ostream* os, FieldOverflow o, const char* file) {
    if (o.value == 0 || st.LAYOUTS.first_overflow.value != 0) return;
    o.file = file;
    // A table row names its quantity by the column headings above it: the
    // text before the line is kept (once a run, so its cost does not count).
    const std::size_t keep_chars = 16384;
    auto keep_end = [&](const std::string& all) {
        o.before = all.size() > keep_chars ? all.substr(all.size() - keep_chars) : all;
    };
    if (const auto* text = dynamic_cast<const TextBuffer*>(os))
        keep_end(text->text());
    else if (const auto* stream = dynamic_cast<const std::ostringstream*>(os))
        keep_end(stream->str());
    st.LAYOUTS.first_overflow = std::move(o);
}

std::string trimmed(const std::string& s, bool label) {
    const auto keep_char = [label](char ch) {
        return ch != ' ' && (!label || (ch != '=' && ch != '-' && ch != ':' && ch != '('));
    };
    std::size_t a = 0, b = s.size();
    while (a < b && !keep_char(s[a])) ++a;
    while (b > a && !keep_char(s[b - 1])) --b;
    return s.substr(a, b - a);
}

// The words of the column headings over a table row's field: the nearest
// lines above it holding letters, read within the field's columns.
std::string column_heading(const FieldOverflow& o) {
    std::vector<std::string> lines;
    std::istringstream in(o.before);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    // The overflowing line itself was written last: it is the last line here.
    if (!lines.empty()) lines.pop_back();
    const std::size_t from = o.line_start.size(), width = static_cast<std::size_t>(o.width);
    // A heading holds a word; a row of numbers at most an exponent's letter.
    auto is_heading = [](const std::string& l) {
        for (std::size_t i = 1; i < l.size(); ++i)
            if (std::isalpha(static_cast<unsigned char>(l[i])) && std::isalpha(static_cast<unsigned char>(l[i - 1])))
                return true;
        return false;
    };
    // A heading line whose words run across the field's edges is not the
    // field's own heading (the text of the section above the table).
    auto blank_at = [](const std::string& l, std::size_t i) { return i >= l.size() || l[i] == ' '; };
    std::size_t k = lines.size();
    while (k > 0 && !is_heading(lines[k - 1])) --k;  // the rows above it
    std::vector<std::string> words;
    for (int n = 0; k > 0 && is_heading(lines[k - 1]) && n < 4; --k, ++n) {
        const std::string& l = lines[k - 1];
        if ((from > 0 && !blank_at(l, from - 1) && !blank_at(l, from)) ||
            (!blank_at(l, from + width - 1) && !blank_at(l, from + width)))
            break;
        const std::string cell = from < l.size() ? trimmed(l.substr(from, width), false) : std::string();
        if (!cell.empty()) words.insert(words.begin(), cell);
    }
    std::string out;
    for (const std::string& w : words) out += (out.empty() ? "" : " ") + w;
    return out;
}

}  // namespace

void WRITE_REPORT(const AnalysisState& st, Layout layout, std::initializer_list<Val> values) {
    keep(st, st.REPORT, WRITE(st.REPORT, layout, values, st.LAYOUTS), "report");
}

void WRITE_PLOT(const AnalysisState& st, Layout layout, std::initializer_list<Val> values) {
    keep(st, st.PLOT, WRITE(st.PLOT, layout, values, st.LAYOUTS), "plot data file");
}

void OVERFLOW_STOP(const AnalysisState& st) {
    const FieldOverflow& o = st.LAYOUTS.first_overflow;
    if (o.value == 0) return;
    char number[40];
    std::snprintf(number, sizeof number, "%.6g", o.number);
    std::string label = trimmed(o.label, true);
    std::string what = "'" + label + "'";
    if (label.empty()) label = column_heading(o);
    if (!label.empty()) what = "'" + label + "'";
    if (label.empty()) {
        std::string start = trimmed(o.line_start, false);
        if (start.size() > 40) start = start.substr(0, 40) + "...";
        what = start.empty() ? "the first value of a line" : "the value after '" + start + "' in a line";
    }
    throw RunStop(std::string("the ") + o.file + " cannot show " + what + ": " + number + " does not fit its " +
                  std::to_string(o.width) + " columns (an input value behind it lies far outside its physical range)");
}

void WRITE_CONSOLE(const AnalysisState& st, Layout layout, std::initializer_list<Val> values) {
    WRITE(st.CONSOLE ? st.CONSOLE : &std::cout, layout, values, st.LAYOUTS);
    (st.CONSOLE ? *st.CONSOLE : std::cout).flush();
}

void WRITE_PLOT_LIST(const AnalysisState& st, std::initializer_list<int64_t> values) { WRITE_LIST(st.PLOT, values); }

}  // namespace torva
