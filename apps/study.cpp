// torva study STUDY.json: every case of a grid or Monte Carlo study on all
// cores, rows as CSV and .xlsx, and an HTML summary.
#include "study.h"

#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <iostream>
#include <mutex>
#include <thread>

#include "input_cli.h"
#include "stop_signals.h"
#include "torva/output_files.h"
#include "study_html.h"
#include "study_pool.h"
#ifdef TORVA_HAVE_XLSX
#include "xlsx_sheet.h"
#endif

namespace torva_cli {

namespace {

namespace fs = std::filesystem;

std::atomic<bool> interrupted{false};

std::string csv_number(double v) {
    if (std::isnan(v)) return "";
    char b[64];
    auto r = std::to_chars(b, b + sizeof b, v);
    return std::string(b, r.ptr);
}

std::string csv_text(const std::string& s) {
    if (s.find_first_of(",\"\r\n") == std::string::npos) return s;
    std::string out = "\"";
    for (char c : s) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

std::string clock_text(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "--:--";
    const auto s = static_cast<long long>(seconds + 0.5);
    char b[32];
    if (s >= 3600) {
        std::snprintf(b, sizeof b, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
    } else {
        std::snprintf(b, sizeof b, "%lld:%02lld", s / 60, s % 60);
    }
    return b;
}

// One line on the terminal: bar, count, rate and time left.
void draw_progress(int64_t done, int64_t total, double seconds) {
    const int width = 30;
    const int fill = total > 0 ? static_cast<int>(width * done / total) : width;
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    const double left = rate > 0 ? static_cast<double>(total - done) / rate : NAN;
    char b[160];
    std::snprintf(b, sizeof b, "\r[%s%s] %lld/%lld cases  %.1f/s  %s left \033[K", std::string(fill, '#').c_str(),
                  std::string(width - fill, ' ').c_str(), static_cast<long long>(done), static_cast<long long>(total),
                  rate, clock_text(left).c_str());
    std::cerr << b << std::flush;
}

}  // namespace

int do_study(const StudyArgs& a) {
    torva::Study s;
    std::string error;
    if (!torva::read_study_file(a.study, s, error)) {
        std::cerr << "torva: " << error << "\n";
        return 1;
    }
    if (a.keep_files) s.keep_files = true;
    if (!a.output.empty()) s.output = a.output;
    const int64_t total = torva::case_count(s);
    const int jobs = a.jobs > 0 ? a.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

    const std::string csv_path = s.output + ".csv", xlsx_path = s.output + ".xlsx", html_path = s.output + ".html";
    const std::string cases_dir = s.output + "_cases";
    // Every output passes the one guard before any case runs.
    torva::RunFiles run_files;
    run_files.add_input("the study file", a.study);
    run_files.add_input("the base input", s.base_path);
    run_files.add_input("the CPT data file", s.cpt_path);
    std::vector<std::pair<std::string, std::string>> outputs{{"rows CSV file", csv_path}, {"study summary", html_path}};
#ifdef TORVA_HAVE_XLSX
    outputs.emplace_back("rows workbook", xlsx_path);
#endif
    for (const auto& [what, path] : outputs)
        if (std::string refusal = run_files.claim_output(what, path); !refusal.empty()) {
            std::cerr << "torva: " << refusal << "\n";
            return 1;
        }
    // The kept case files are claimed here as one pattern, before any case
    // runs, so that a study that would be refused writes nothing at all.
    if (s.keep_files)
        if (std::string refusal = run_files.claim_numbered("kept case files", cases_dir, "case", {".out", ".plt"}, total);
            !refusal.empty()) {
            std::cerr << "torva: " << refusal << "\n";
            return 1;
        }
    if (s.keep_files) {
        std::error_code ec;
        fs::create_directories(cases_dir, ec);
        if (ec) {
            std::cerr << "torva: cannot create " << cases_dir << "\n";
            return 1;
        }
    }

    // Fractile bands keep a few numbers per case; past this many cases the
    // bands are drawn from the first ones only, and the page says so.
    constexpr int64_t BANDED_CASES = 200000;
    const std::vector<double> band_pen = s.monte_carlo ? band_penetrations(s) : std::vector<double>{};
    const std::vector<int> methods = torva::study_methods(s);

    // Per finished case its numbers (the message cell NaN) and its message:
    // about 200 bytes a case, so 10^6 cases fit in memory.
    std::vector<std::vector<double>> cells(static_cast<std::size_t>(total));
    std::vector<std::string> messages(static_cast<std::size_t>(total));
    std::vector<SummaryCase> summary(static_cast<std::size_t>(total));
    std::vector<char> finished(static_cast<std::size_t>(total), 0);
    std::mutex file_error_lock;
    std::string file_error;

    // The first stop (Ctrl-C, kill, a closed terminal) lets the running cases
    // finish and the finished rows be written; a second ends the program at once.
    interrupted.store(false);
    stop_gently(&interrupted);
    const bool progress = isatty(STDERR_FILENO) == 1;
    std::atomic<int64_t> done{0};
    const auto start = std::chrono::steady_clock::now();
    auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

    std::thread pool([&] {
        run_cases(total, jobs, interrupted, done, [&](int64_t i) {
            const torva::StudyCase c = torva::make_case(s, i);
            torva::StudyRow row;
            if (s.keep_files) {
                torva::TextRun text;
                row = torva::run_case(s, c, &text);
                const std::string stem = (fs::path(cases_dir) / ("case" + std::to_string(i))).string();
                std::string err;
                if (c.error.empty())  // (claimed with the pattern of the kept case files)
                    torva::write_outputs({{"report file", stem + ".out", text.report, true},
                                          {"plot data file", stem + ".plt", text.plot, true}},
                                         err);
                if (!err.empty()) {
                    std::lock_guard<std::mutex> g(file_error_lock);
                    if (file_error.empty()) file_error = err;
                }
            } else {
                row = torva::run_case(s, c);
            }
            const auto k = static_cast<std::size_t>(i);
            for (const torva::Cell& cell : torva::study_cells(s, row)) {
                cells[k].push_back(cell.is_text ? std::nan("") : cell.number);
                if (cell.is_text) messages[k] = cell.text;
            }
            SummaryCase& sc = summary[k];
            sc.index = i;
            sc.values = row.values;
            sc.result_code = row.result_code;
            for (int slot : methods) sc.tip.push_back(torva::capacity_at_tip(row, slot));
            if (s.monte_carlo && i < BANDED_CASES)
                for (int slot : methods)
                    for (double p : band_pen) sc.bands.push_back(static_cast<float>(torva::capacity_at(row, slot, p)));
            finished[k] = 1;
        });
    });
    if (progress) {
        while (done.load() < total && !interrupted.load()) {
            draw_progress(done.load(std::memory_order_acquire), total, seconds());
            for (int k = 0; k < 10 && done.load() < total && !interrupted.load(); ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    pool.join();
    stop_gently(nullptr);  // a stop while the rows are written ends the program; the old files stay whole
    const int64_t ran = done.load();
    if (progress) {
        draw_progress(ran, total, seconds());
        std::cerr << "\n";
    }

    // The finished rows, in case order.
    std::vector<SummaryCase> rows_done;
    std::string csv;
    const std::vector<std::string> columns = torva::study_columns(s);
    const std::size_t message_column = s.parameters.size() + 2;  // case, parameters, result_code, message
    for (std::size_t c = 0; c < columns.size(); ++c) {
        if (c) csv += ',';
        csv += csv_text(columns[c]);
    }
    csv += "\n";
#ifdef TORVA_HAVE_XLSX
    // Its bytes go through the output guard with the other outputs.
    XlsxWorkbook book;
    const int sheet = book.add_sheet("cases", columns);
#endif
    int xrow = 1;
    for (std::size_t k = 0; k < finished.size(); ++k) {
        if (!finished[k]) continue;
        const auto& row = cells[k];
        for (std::size_t c = 0; c < row.size(); ++c) {
            const bool text = c == message_column;
            csv += c ? "," : "";
            csv += text ? csv_text(messages[k]) : csv_number(row[c]);
#ifdef TORVA_HAVE_XLSX
            if (text) {
                book.text(sheet, xrow, static_cast<int>(c), messages[k]);
            } else {
                book.number(sheet, xrow, static_cast<int>(c), row[c]);
            }
#endif
        }
        csv += "\n";
        ++xrow;
        rows_done.push_back(std::move(summary[k]));
    }
    bool ok = true;
    const std::string page = study_html(s, rows_done, band_pen, total, fs::path(a.study).filename().string());
    std::vector<torva::OutputText> texts{{"rows CSV file", csv_path, csv}, {"study summary", html_path, page}};
#ifdef TORVA_HAVE_XLSX
    std::string xlsx_bytes;
    if (!book.finish(xlsx_bytes, error)) {
        std::cerr << "torva: " << xlsx_path << ": " << error << "\n";
        ok = false;
    } else {
        texts.push_back({"rows workbook", xlsx_path, xlsx_bytes});
    }
#else
    (void)xrow;
#endif
    if (!torva::write_outputs(texts, error)) {
        std::cerr << "torva: " << error << "\n";
        ok = false;
    }
    if (!file_error.empty()) {
        std::cerr << "torva: " << file_error << "\n";
        ok = false;
    }
    int64_t refused = 0;
    for (const auto& r : rows_done) refused += r.result_code != 0;
    std::cerr << "torva: " << ran << " of " << total << " cases (" << refused << " refused): " << csv_path << ", ";
#ifdef TORVA_HAVE_XLSX
    std::cerr << xlsx_path << ", ";
#endif
    std::cerr << html_path;
    if (s.keep_files) std::cerr << ", reports in " << cases_dir;
    std::cerr << "\n";
    if (ran < total) {
        std::cerr << "torva: the study was stopped after " << ran << " of " << total
                  << " cases; the finished rows are written\n";
        return 128 + (gentle_stop_signal() ? gentle_stop_signal() : SIGINT);
    }
    return ok ? 0 : 1;
}

}  // namespace torva_cli
